#!/usr/bin/env bash
# Makes every package into OUT_DIR (default out/), with their SHA256SUMS:
#   scripts/package.sh [OUT_DIR] [LINUX_BUILD_DIR]
# the Debian package vizod-u_VERSION_amd64.deb (CPack, from LINUX_BUILD_DIR, default build, which
# is configured without the tests when it does not exist yet), and the Windows zips and
# installers (scripts/package-windows.sh, from build-win64/ and build-win32/).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-out}
linux=${2:-build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

[ -f "$linux/CMakeCache.txt" ] || scripts/build.sh "$linux" -DVIZOD_TESTS=OFF
cmake --build "$linux" -j "$jobs" --target vizod-u vizod-cli kvmfd kvmfd-dumps \
  kavro-ecf-emulator vizod_packaging_files
cpack_dir=$(mktemp -d)
trap 'rm -rf "$cpack_dir"' EXIT
(cd "$linux" && cpack -G DEB -B "$cpack_dir" >/dev/null)
rm -f "$out"/vizod-u_*.deb
mv "$cpack_dir"/vizod-u_*.deb "$out/"
ls "$out"/vizod-u_*.deb

scripts/package-windows.sh "$out"

(cd "$out" && sha256sum vizod-u_*.deb vizod-u-windows-*.zip vizod-u-windows-*.msi >SHA256SUMS)
echo "$out/SHA256SUMS"
