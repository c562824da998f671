#!/usr/bin/env bash
# Makes every package into OUT_DIR (default out/), with their SHA256SUMS:
#   scripts/package.sh [OUT_DIR] [LINUX_BUILD_DIR]
# the Debian package vizod-u_VERSION_amd64.deb (CPack, from LINUX_BUILD_DIR, default build, which
# is configured without the tests when it does not exist yet), and the Windows zips and
# installers (scripts/package-windows.sh, from build-win64/ and build-win32/). With
# VIZOD_RELEASE_KEY, SHA256SUMS is signed (SHA256SUMS.asc); with VIZOD_SIGN_PKCS12, the Windows
# programs and installers (scripts/sign-windows.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-out}
linux=${2:-build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)
# Every date inside the packages is the commit's, so that the same commit gives the same bytes
# wherever and whenever it is built (scripts/test-reproducible.sh).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

[ -f "$linux/CMakeCache.txt" ] || scripts/build.sh "$linux" -DVIZOD_TESTS=OFF
cmake --build "$linux" -j "$jobs" --target vizod-u vizod-cli kvmfd kvmfd-dumps \
  kavro-ecf-emulator vizod_packaging_files vizod_pages
cpack_dir=$(mktemp -d)
trap 'rm -rf "$cpack_dir"' EXIT
(cd "$linux" && cpack -G DEB -B "$cpack_dir" >/dev/null)
rm -f "$out"/vizod-u_*.deb
# CPack gives a package with a library under /usr/lib/ maintainer scripts that call ldconfig,
# which ours, loaded by its path and never linked against, has no use for: the package is made
# again without them.
deb=$(ls "$cpack_dir"/vizod-u_*.deb)
dpkg-deb -R "$deb" "$cpack_dir/unpacked"
rm -f "$cpack_dir/unpacked/DEBIAN/postinst" "$cpack_dir/unpacked/DEBIAN/postrm"
dpkg-deb --root-owner-group -b "$cpack_dir/unpacked" "$out/$(basename "$deb")" >/dev/null
ls "$out"/vizod-u_*.deb

scripts/package-windows.sh "$out"

(cd "$out" && sha256sum vizod-u_*.deb vizod-u-windows-*.zip vizod-u-windows-*.msi >SHA256SUMS)
echo "$out/SHA256SUMS"
# A release is signed with the release key named by VIZOD_RELEASE_KEY (a gpg key of the keyring,
# GNUPGHOME if set): SHA256SUMS.asc, which `gpg --verify SHA256SUMS.asc SHA256SUMS` checks.
if [ -n "${VIZOD_RELEASE_KEY:-}" ]; then
  rm -f "$out/SHA256SUMS.asc"
  gpg --batch --local-user "$VIZOD_RELEASE_KEY" --armor --detach-sign \
    --output "$out/SHA256SUMS.asc" "$out/SHA256SUMS"
  echo "$out/SHA256SUMS.asc"
fi
