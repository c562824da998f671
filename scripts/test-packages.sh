#!/usr/bin/env bash
# The packages' stage of the tests: scripts/test-packages.sh [LINUX_BUILD_DIR]
#
# Makes every package (scripts/package.sh) into a scratch folder, with a throw-away code-signing
# certificate and release key, and checks SHA256SUMS, its signature and the Windows files'
# signatures. The Debian package: lintian finds no error, no maintainer script (no ldconfig), the
# hardening of its programs, KVMFD.INI a configuration file, the menu entry and the AppStream
# metadata valid, every link of its documents leading to a file it installs; installed with dpkg
# into a throw-away root, it writes the sample month's RPS file byte for byte as the build's
# (with the sample's own settings), takes a stand-in maker's library from /etc/vizod-u/ and keeps
# it, and the shop's KVMFD.INI, through an upgrade; purged, it leaves only the maker's library.
# The installers under Wine: the x86_64 one installs with no questions into Program
# Files\VIZOD-U with its Start menu shortcuts (the guide's web page), its vizod-cli.exe writes the
# same RPS file, takes a stand-in maker's library from %APPDATA%\VIZOD-U and keeps it through an
# upgrade that also asks for the desktop icon, refuses an older version (by the fourth field
# alone), and removal leaves no program file; the per-user one installs into the user's
# %LOCALAPPDATA%\Programs\VIZOD-U and removes cleanly.
# LINUX_BUILD_DIR (default build) holds the Linux build, tests included (the stand-in library);
# build-win64/ and build-win32/ the Windows ones (built when missing).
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
  gpgconf --homedir "$work/gnupg" --kill gpg-agent 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$*" >&2
  exit 1
}

echo "-- a test certificate and release key"
# A self-signed code-signing certificate, as a release's would come from a certificate authority.
# Valid from before the commit, whose time the signatures carry.
epoch=$(git log -1 --format=%ct 2>/dev/null || date +%s)
faketime "@$((epoch - 86400))" openssl req -x509 -newkey rsa:2048 -nodes -days 3650 \
  -subj "/CN=VIZOD-U teste/O=VIZOD-U" -addext extendedKeyUsage=codeSigning \
  -keyout "$work/sign.key" -out "$work/sign.crt" 2>/dev/null
openssl pkcs12 -export -inkey "$work/sign.key" -in "$work/sign.crt" -passout pass:teste \
  -out "$work/sign.p12"
export GNUPGHOME=$work/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --pinentry-mode loopback --passphrase '' --quick-generate-key "VIZOD-U teste <teste@example.com>" \
  ed25519 sign never 2>/dev/null

echo "-- the packages"
VIZOD_SIGN_PKCS12=$work/sign.p12 VIZOD_SIGN_PASSWORD=teste \
  VIZOD_RELEASE_KEY=teste@example.com scripts/package.sh "$work/out" "$linux" >/dev/null
(cd "$work/out" && sha256sum --quiet -c SHA256SUMS)
gpg --quiet --verify "$work/out/SHA256SUMS.asc" "$work/out/SHA256SUMS" 2>/dev/null ||
  fail "SHA256SUMS.asc does not verify"
ls "$work/out"
for msi in "$work"/out/*.msi; do
  osslsigncode verify -CAfile "$work/sign.crt" -in "$msi" >"$work/verify.txt" 2>&1 ||
    { cat "$work/verify.txt" >&2; fail "$(basename "$msi") is not signed"; }
done
mkdir -p "$work/zip"
(cd "$work/zip" && unzip -q "$work/out/vizod-u-windows-x86_64.zip")
zipped=$work/zip/vizod-u-windows-x86_64
for program in vizod-u.exe vizod-cli.exe KVMFD.DLL kvmfd-dumps.exe; do
  osslsigncode verify -CAfile "$work/sign.crt" -in "$zipped/$program" >/dev/null 2>&1 ||
    fail "$program in the zip is not signed"
done
echo "SHA256SUMS, the installers and the programs signed"

# Every relative link and picture of the installed documents leads to a file that is there.
check_links() {  # FOLDER
  local document target file bad=0
  while IFS= read -r -d '' document; do
    while IFS= read -r target; do
      target=${target%%#*}
      [ -n "$target" ] || continue
      case $target in *://* | mailto:*) continue ;; esac
      file=$(dirname "$document")/$target
      [ -e "$file" ] || { echo "$document: $target leads nowhere" >&2; bad=1; }
    done < <(grep -oE '\]\([^)]*\)|(href|src)="[^"]*"' "$document" |
      sed -E 's/^\]\(//; s/\)$//; s/^(href|src)="//; s/"$//')
  done < <(find "$1" \( -name '*.md' -o -name '*.html' \) -print0)
  [ "$bad" = 0 ] || fail "links of the documents in $1 lead nowhere"
}
check_links "$zipped"
[ -f "$zipped/LEIA-ME.html" ] && [ -f "$zipped/docs/guia-do-usuario.html" ] &&
  [ -f "$zipped/docs/report.md" ] || fail "the zip lacks LEIA-ME.html, the guide's page or report.md"

echo "-- the sample month, the build's"
mkdir -p "$work/expected"
"$linux/bin/vizod-cli" generate --mf "$samples/SAMPLE.MF" --mfd "$samples/SAMPLE.MFD" \
  "${period[@]}" --out "$work/expected" >/dev/null

echo "-- the Debian package"
deb=$(ls "$work"/out/vizod-u_*.deb)
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "conffiles control md5sums " ] || fail "control files: $control"
[ "$(dpkg-deb -f "$deb" Description | grep -c 'O VIZOD-U transforma')" = 1 ] ||
  fail "the package's description has no Portuguese"
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
grep -qx /etc/vizod-u/KVMFD.INI <(dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles) ||
  fail "KVMFD.INI is no configuration file"
# (readelf's whole answer first: a grep that stops at the first match would end readelf early.)
for elf in "$unpacked"/usr/bin/* "$unpacked"/usr/lib/vizod-u/libkvmfd.so; do
  LC_ALL=C readelf -d -lW "$elf" >"$work/elf.txt"
  grep -q 'FLAGS.*NOW' "$work/elf.txt" && grep -q GNU_RELRO "$work/elf.txt" ||
    fail "$(basename "$elf") is not linked with -z relro -z now"
done
LC_ALL=C readelf --dyn-syms -W "$unpacked/usr/bin/vizod-cli" >"$work/elf.txt"
grep -q '__[a-z]*_chk' "$work/elf.txt" ||
  fail "vizod-cli calls none of glibc's checked functions (_FORTIFY_SOURCE)"
desktop-file-validate "$unpacked"/usr/share/applications/vizod-u.desktop
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml >/dev/null
for page in vizod-cli kvmfd-dumps kavro-ecf-emulator; do
  [ -f "$unpacked/usr/share/man/man1/$page.1.gz" ] || fail "no manual page for $page"
done
check_links "$unpacked/usr/share/doc/vizod-u"
check_links "$unpacked/usr/share/vizod-u"

# Installed by dpkg into a root of its own, as on a PC (maintainer scripts would run chrooted
# there, where there is no shell: the package must have none).
debroot=$work/debroot
mkdir -p "$debroot/var/lib/dpkg/info" "$debroot/var/lib/dpkg/updates"
: >"$debroot/var/lib/dpkg/status"
# The root has none of the package's dependencies, which dpkg says at length: its words go to a
# log, shown when it fails.
dpkg_root() {
  dpkg --root="$debroot" --force-not-root --force-depends --force-bad-path --log=/dev/null "$@" \
    >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg $*"; }
}
dpkg_root -i "$deb"
installed_cli() {  # OUT_DIR
  mkdir -p "$1"
  "$debroot/usr/bin/vizod-cli" generate --mf "$debroot/usr/share/vizod-u/samples/printer/SAMPLE.MF" \
    --mfd "$debroot/usr/share/vizod-u/samples/printer/SAMPLE.MFD" "${period[@]}" --out "$1" 2>&1
}
KVMFD_INI_FOLDER=$debroot/usr/share/vizod-u/samples/printer installed_cli "$work/deb" >/dev/null
cmp "$work/expected/$rps" "$work/deb/$rps"
echo "the installed package, with the sample's settings: $rps byte for byte the build's"

# A maker's library in /etc/vizod-u/ is the one in use (a stand-in without the printer's
# operations, which the run's message names), and an upgrade keeps it and the shop's settings.
maker=$debroot/etc/vizod-u/libkvmfd.so
cp "$linux/bin/libkvmfd_unrelated.so" "$maker"
uses_maker() {  # WHEN
  local said
  said=$(installed_cli "$work/deb-maker" || true)
  grep -qF "$maker" <<<"$said" || { echo "$said" >&2; fail "$1: the maker's library is not in use"; }
}
uses_maker "installed"
echo "; a setting of the shop's" >>"$debroot/etc/vizod-u/KVMFD.INI"
newer=$work/newer-deb
dpkg-deb -R "$deb" "$newer"
sed -i 's/^Version: .*/Version: 9.0.0.1/' "$newer/DEBIAN/control"
dpkg-deb --root-owner-group -b "$newer" "$work/newer.deb" >/dev/null
dpkg_root -i "$work/newer.deb"
[ "$(dpkg-query --admindir="$debroot/var/lib/dpkg" -W -f '${Version}' vizod-u)" = 9.0.0.1 ] ||
  fail "the newer package did not replace the older"
cmp -s "$linux/bin/libkvmfd_unrelated.so" "$maker" || fail "the upgrade changed the maker's library"
grep -q "a setting of the shop's" "$debroot/etc/vizod-u/KVMFD.INI" ||
  fail "the upgrade lost the shop's KVMFD.INI"
uses_maker "upgraded"
dpkg_root --purge vizod-u
left=$(cd "$debroot" && find . -path ./var/lib/dpkg -prune -o \( -type f -o -type l \) -print)
[ "$left" = "./etc/vizod-u/libkvmfd.so" ] || fail "after the purge: $left"
echo "the maker's library in use, kept through an upgrade with the shop's settings and the purge"

echo "-- the installers under Wine"
start_wine_desktop
winpath() { echo "Z:${1//\//\\}"; }
msi=$work/out/vizod-u-windows-x86_64.msi
user_folder=$WINEPREFIX/drive_c/users/$(id -un)
"$wine" msiexec /i "$(winpath "$msi")" /qn
program_files=$WINEPREFIX/drive_c/Program\ Files/VIZOD-U
# Wine puts a per-machine installation's shortcuts in the user's Start menu folder, Windows in
# the one for all users: either will do here.
start_menu=$(find "$WINEPREFIX/drive_c" -type d -path '*/Start Menu/Programs/VIZOD-U' | head -n 1)
for file in vizod-u.exe vizod-cli.exe KVMFD.DLL KVMFD.INI kvmfd-dumps.exe VIZOD-U.installed \
  LEIA-ME.html docs/guia-do-usuario.html docs/screenshots/main-window.png samples/printer/SAMPLE.MF; do
  [ -f "$program_files/$file" ] || fail "the installer left out $file"
done
for shortcut in "VIZOD-U.lnk" "Guia do usuário do VIZOD-U.lnk"; do
  [ -n "$start_menu" ] && [ -f "$start_menu/$shortcut" ] || fail "no Start menu shortcut $shortcut"
done
[ ! -e "$user_folder/Desktop/VIZOD-U.lnk" ] || fail "a desktop icon that nobody asked for"
msi_cli() {  # OUT_DIR [SETTINGS_FOLDER]
  mkdir -p "$1"
  KVMFD_INI_FOLDER=${2:-} "$wine" "$program_files/vizod-cli.exe" generate \
    --mf "$samples/SAMPLE.MF" --mfd "$samples/SAMPLE.MFD" "${period[@]}" --out "$1" 2>&1
}
msi_cli "$work/msi" 'C:\Program Files\VIZOD-U\samples\printer' >/dev/null
cmp "$work/expected/$rps" "$work/msi/$rps"
echo "the installed program, with the sample's settings: $rps byte for byte the build's"

# The maker's library in the user's %APPDATA%\VIZOD-U is the one in use, through an upgrade.
appdata=$user_folder/AppData/Roaming/VIZOD-U
mkdir -p "$appdata"
cp build-win64/bin/libkvmfd_unrelated.dll "$appdata/KVMFD.DLL"
msi_uses_maker() {  # WHEN
  local said
  said=$(msi_cli "$work/msi-maker" || true)
  grep -qF 'VIZOD-U\KVMFD.DLL' <<<"$said" && grep -qiF 'Roaming' <<<"$said" ||
    { echo "$said" >&2; fail "$1: the maker's library is not in use"; }
}
msi_uses_maker "installed"

# A newer build: the same files under a newer version, which must replace the installed one.
cmake --install build-win64 --prefix "$work/newer-files" >/dev/null
echo "newer build" >>"$work/newer-files/README.md"
scripts/make-msi.sh "$work/newer-files" x86_64 "$work/newer.msi" 9.0.0.1 >/dev/null
"$wine" msiexec /i "$(winpath "$work/newer.msi")" /qn DESKTOPICON=1
grep -q "newer build" "$program_files/README.md" || fail "the newer installer did not replace the program"
cmp -s build-win64/bin/libkvmfd_unrelated.dll "$appdata/KVMFD.DLL" ||
  fail "the upgrade changed the maker's library"
msi_uses_maker "upgraded"
[ -f "$user_folder/Desktop/VIZOD-U.lnk" ] || fail "no desktop icon with DESKTOPICON=1"
# One entry in the installed programs' list, the newer one's, with its publisher.
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s \
  >"$work/uninstall.txt" 2>/dev/null || true
entries=$(grep -c 'DisplayName.*VIZOD-U' "$work/uninstall.txt" || true)
[ "$entries" = 1 ] || fail "$entries VIZOD-U entries after the upgrade"
grep -q 'DisplayVersion.*9\.0\.0\.1' "$work/uninstall.txt" &&
  grep -q 'Publisher.*VIZOD-U' "$work/uninstall.txt" ||
  fail "the entry lacks the version or the publisher"
# An older version is refused, the one that differs in the fourth field alone too.
for older in "$msi" "$work/older.msi"; do
  [ "$older" = "$msi" ] ||
    scripts/make-msi.sh "$work/newer-files" x86_64 "$older" 9.0.0.0 >/dev/null
  if "$wine" msiexec /i "$(winpath "$older")" /qn; then fail "$(basename "$older") went in over 9.0.0.1"; fi
  grep -q "newer build" "$program_files/README.md" || fail "$(basename "$older") replaced 9.0.0.1"
done
"$wine" msiexec /x "$(winpath "$work/newer.msi")" /qn
left=$(find "$program_files" "$start_menu" "$user_folder/Desktop/VIZOD-U.lnk" -type f 2>/dev/null || true)
[ -z "$left" ] || fail "left after removal: $left"
[ -f "$appdata/KVMFD.DLL" ] || fail "the removal took the maker's library"
rm -f "$appdata/KVMFD.DLL"
echo "installed, upgraded in place, older versions refused, removed cleanly; the maker's library kept"

# For the user alone, with no administrator rights: into the user's own programs' folder.
"$wine" msiexec /i "$(winpath "$work/out/vizod-u-windows-x86_64-usuario.msi")" /qn
own=$user_folder/AppData/Local/Programs/VIZOD-U
[ -f "$own/vizod-cli.exe" ] && [ -f "$own/docs/guia-do-usuario.html" ] ||
  fail "the per-user installer did not install into $own"
mkdir -p "$work/own"
KVMFD_INI_FOLDER="$(winpath "$own")\\samples\\printer" "$wine" "$own/vizod-cli.exe" generate \
  --mf "$samples/SAMPLE.MF" --mfd "$samples/SAMPLE.MFD" "${period[@]}" --out "$work/own" >/dev/null
cmp "$work/expected/$rps" "$work/own/$rps"
"$wine" msiexec /x "$(winpath "$work/out/vizod-u-windows-x86_64-usuario.msi")" /qn
left=$(find "$own" -type f 2>/dev/null || true)
[ -z "$left" ] || fail "left after the per-user removal: $left"
echo "the per-user installer: installed in the user's folder, the same RPS file, removed cleanly"
echo "packages stage: $(($(date +%s) - stage_start)) s"
