#!/usr/bin/env bash
# The packages' stage of the tests: scripts/test-packages.sh [LINUX_BUILD_DIR]
#
# Makes every package (scripts/package.sh) into a scratch folder and checks its SHA256SUMS. The
# Debian package: lintian finds no error, the menu entry and the AppStream metadata validate, and
# unpacked into a throw-away root its vizod-cli, finding its device library there, writes the
# sample month's RPS file byte for byte as the build's. The x86_64 installer under Wine: installs
# with no questions into Program Files\VIZOD-U with its Start menu shortcuts, its vizod-cli.exe
# writes the same RPS file, a newer build replaces it in place, and removal leaves no program file.
# LINUX_BUILD_DIR (default build) holds the Linux build; build-win64/ and build-win32/ the Windows
# ones (built when missing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
linux=${1:-build}
stage_start=$(date +%s)
samples=$root/samples/printer
period=(--from 2026-11-01 --to 2026-11-30)
rps=RPS_KV0820190004711_20261101_20261130.TXT

work=$(mktemp -d /tmp/vizod-packages-XXXXXX)
. scripts/wine-desktop.sh
cleanup() {
  stop_wine_desktop
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- the packages"
scripts/package.sh "$work/out" "$linux" >/dev/null
(cd "$work/out" && sha256sum --quiet -c SHA256SUMS)
ls "$work/out"

echo "-- the sample month, the build's"
mkdir -p "$work/expected"
"$linux/bin/vizod-cli" generate --mf "$samples/SAMPLE.MF" --mfd "$samples/SAMPLE.MFD" \
  "${period[@]}" --out "$work/expected" >/dev/null

echo "-- the Debian package"
deb=$(ls "$work"/out/vizod-u_*.deb)
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"
debroot=$work/debroot
dpkg-deb -x "$deb" "$debroot"
desktop-file-validate "$debroot"/usr/share/applications/vizod-u.desktop
appstreamcli validate --no-net "$debroot"/usr/share/metainfo/*.metainfo.xml >/dev/null
for page in vizod-cli kvmfd-dumps kavro-ecf-emulator; do
  [ -f "$debroot/usr/share/man/man1/$page.1.gz" ] || { echo "no manual page for $page" >&2; exit 1; }
done
mkdir -p "$work/deb"
"$debroot/usr/bin/vizod-cli" generate --mf "$debroot/usr/share/vizod-u/samples/printer/SAMPLE.MF" \
  --mfd "$debroot/usr/share/vizod-u/samples/printer/SAMPLE.MFD" "${period[@]}" \
  --out "$work/deb" >/dev/null
cmp "$work/expected/$rps" "$work/deb/$rps"
echo "the unpacked package: $rps byte for byte the build's"

echo "-- the installer under Wine"
start_wine_desktop
msi=$work/out/vizod-u-windows-x86_64.msi
winpath() { echo "Z:${1//\//\\}"; }
"$wine" msiexec /i "$(winpath "$msi")" /qn
program_files=$WINEPREFIX/drive_c/Program\ Files/VIZOD-U
# Wine puts a per-machine installation's shortcuts in the user's Start menu folder, Windows in
# the one for all users: either will do here.
start_menu=$(find "$WINEPREFIX/drive_c" -type d -path '*/Start Menu/Programs/VIZOD-U' | head -n 1)
for file in vizod-u.exe vizod-cli.exe KVMFD.DLL kvmfd-dumps.exe VIZOD-U.installed \
  docs/guia-do-usuario.md samples/printer/SAMPLE.MF; do
  [ -f "$program_files/$file" ] || { echo "the installer left out $file" >&2; exit 1; }
done
for shortcut in "VIZOD-U.lnk" "Guia do usuário do VIZOD-U.lnk"; do
  [ -n "$start_menu" ] && [ -f "$start_menu/$shortcut" ] ||
    { echo "no Start menu shortcut $shortcut" >&2; exit 1; }
done
mkdir -p "$work/msi"
"$wine" "$program_files/vizod-cli.exe" generate --mf "$samples/SAMPLE.MF" \
  --mfd "$samples/SAMPLE.MFD" "${period[@]}" --out "$work/msi" >/dev/null
cmp "$work/expected/$rps" "$work/msi/$rps"
echo "the installed program: $rps byte for byte the build's"

# A newer build: the same files under the next version, which must replace the installed one.
cmake --install build-win64 --prefix "$work/newer-files" >/dev/null
echo "newer build" >>"$work/newer-files/README.md"
scripts/make-msi.sh "$work/newer-files" x86_64 "$work/newer.msi" 9.0.0.1 >/dev/null
"$wine" msiexec /i "$(winpath "$work/newer.msi")" /qn
grep -q "newer build" "$program_files/README.md" ||
  { echo "the newer installer did not replace the program" >&2; exit 1; }
# One entry in the installed programs' list, the newer one's, with its publisher.
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s \
  >"$work/uninstall.txt" 2>/dev/null || true
entries=$(grep -c 'DisplayName.*VIZOD-U' "$work/uninstall.txt" || true)
[ "$entries" = 1 ] || { echo "$entries VIZOD-U entries after the upgrade" >&2; exit 1; }
grep -q 'DisplayVersion.*9\.0\.0\.1' "$work/uninstall.txt" &&
  grep -q 'Publisher.*VIZOD-U' "$work/uninstall.txt" ||
  { echo "the entry lacks the version or the publisher" >&2; exit 1; }
"$wine" msiexec /x "$(winpath "$work/newer.msi")" /qn
left=$(find "$program_files" "$start_menu" -type f 2>/dev/null || true)
[ -z "$left" ] || { echo "left after removal:" >&2; echo "$left" >&2; exit 1; }
echo "installed, upgraded in place and removed cleanly"
echo "packages stage: $(($(date +%s) - stage_start)) s"
