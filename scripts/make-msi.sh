#!/usr/bin/env bash
# Makes the Windows installer of a staged install tree with wixl (msitools):
#   scripts/make-msi.sh STAGE_DIR x86_64|i686 OUT.msi [VERSION] [machine|user]
# STAGE_DIR is what `cmake --install` of a Windows build writes (the programs, KVMFD.DLL, the
# documents, the sample printer); VERSION (default the project's) is the version the installer
# carries, four numbers; machine (the default) installs for every user of the PC into Program
# Files, as administrator, user for the user alone into %LOCALAPPDATA%\Programs, with no
# administrator rights. With VIZOD_SIGN_PKCS12 (and VIZOD_SIGN_PASSWORD) the installer is signed
# (scripts/sign-windows.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stage=$(realpath "${1:?usage: make-msi.sh STAGE_DIR x86_64|i686 OUT.msi [VERSION]}")
arch=${2:?usage: make-msi.sh STAGE_DIR x86_64|i686 OUT.msi [VERSION]}
msi=$(realpath -m "${3:?usage: make-msi.sh STAGE_DIR x86_64|i686 OUT.msi [VERSION]}")
version=${4:-$(sed -n 's/^project(vizod_u VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")}
[[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)\.[0-9]+$ ]] ||
  { echo "make-msi.sh: version $version is not four numbers" >&2; exit 2; }
next="${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.$((BASH_REMATCH[3] + 1))"
# The whole version as one number that orders as the versions do (each field below 256).
IFS=. read -r -a fields <<<"$version"
build=$(((fields[0] << 24) + (fields[1] << 16) + (fields[2] << 8) + fields[3]))
scope=${5:-machine}
# One upgrade code per architecture and scope, never to be changed: it is how an installed copy
# is found.
case "$arch:$scope" in
  x86_64:machine) upgrade=5B0C9D1E-2F3A-4B5C-8D6E-7F8091A2B3C4 ;;
  i686:machine) upgrade=C4B3A291-807F-46E5-9D4C-3B2A1F0E9D8C ;;
  x86_64:user) upgrade=0E6F3B7A-91C4-4D28-A5E3-6B1F2C8D9A47 ;;
  i686:user) upgrade=7A2D5C19-3E84-4B6F-9C01-D8E4F7A3B562 ;;
  *) echo "make-msi.sh: unknown architecture or scope $arch $scope (x86_64 or i686; machine or user)" >&2
    exit 2 ;;
esac
case "$arch" in
  x86_64) wixarch=x64 win64=yes programfiles=ProgramFiles64Folder template=x64 ;;
  i686) wixarch=x86 win64=no programfiles=ProgramFilesFolder template=Intel ;;
esac
if [ "$scope" = user ]; then
  wixscope=perUser registry=HKCU
else
  wixscope=perMachine registry=HKLM
fi

# A GUID made from a text, the same each time (RFC 4122's name-based form, over SHA-1).
guid_of() {  # TEXT
  local h
  h=$(printf '%s' "$1" | sha1sum | cut -c1-32)
  printf '%s-%s-5%s-%x%s-%s\n' "${h:0:8}" "${h:8:4}" "${h:13:3}" $(((0x${h:16:1} & 0x3) | 0x8)) \
    "${h:17:3}" "${h:20:12}" | tr 'a-f' 'A-F'
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$stage" "$work/files"
# The program that finds it beside it knows that it is installed.
: >"$work/files/VIZOD-U.installed"
# The same commit gives the same installer: the files' dates (the cabinet keeps them) are the
# commit's, the product code is the version's, and the package code that of the files packed.
epoch=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
find "$work/files" -exec touch -h -d "@$epoch" {} +
contents=$(cd "$work/files" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum |
  sha256sum | cut -c1-64)
# The clock stopped at the commit's time (a clock that runs from it gives a build that takes a
# second longer another date).
frozen_clock=(env TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f
  "$(TZ=UTC date -d "@$epoch" '+%Y-%m-%d %H:%M:%S')")
product=$(guid_of "VIZOD-U $arch $scope $version")
package=$(guid_of "VIZOD-U $arch $scope $version $contents")
# The documents and the sample printer, listed as they are (the programs are named in the
# .wxs), each folder, component and file with a name made from its path, and so the same in
# every build (wixl-heat makes new ones each time).
hash_of() { printf '%s' "$1" | sha1sum | cut -c1-32 | tr 'a-f' 'A-F'; }
components=()
folder_xml() {  # PATH (relative to files/)
  local path=$1 entry rel
  echo "<Directory Id=\"d$(hash_of "$path")\" Name=\"${path##*/}\">"
  while IFS= read -r -d '' entry; do
    rel=${entry#files/}
    if [ -d "$entry" ]; then
      folder_xml "$rel"
    else
      components+=("c$(hash_of "$rel")")
      echo "<Component Id=\"c$(hash_of "$rel")\" Guid=\"$(guid_of "VIZOD-U $arch $scope $rel")\" Win64=\"$win64\">"
      echo "<File Id=\"f$(hash_of "$rel")\" Name=\"${rel##*/}\" Source=\"\$(var.SourceDir)/$rel\" KeyPath=\"yes\"/>"
      echo "</Component>"
    fi
  done < <(find "files/$path" -mindepth 1 -maxdepth 1 -print0 | LC_ALL=C sort -z)
  echo "</Directory>"
}
(
  cd "$work"
  echo '<?xml version="1.0" encoding="utf-8"?>'
  echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>'
  echo '<DirectoryRef Id="INSTALLDIR">'
  folder_xml docs
  folder_xml samples
  echo '</DirectoryRef>'
  echo '<ComponentGroup Id="Documents">'
  printf '<ComponentRef Id="%s"/>\n' "${components[@]}"
  echo '</ComponentGroup></Fragment></Wix>'
) >"$work/documents.wxs"
cp "$root/packaging/windows/vizod-u.wxs" "$work/"
# wixl reads the sources by relative paths only.
# wixl dates the installer with the clock and gives it a new package code each time: the clock
# is the commit's while it works, and the package code is set to the one of the files packed.
(cd "$work" && "${frozen_clock[@]}" wixl -a "$wixarch" -D Version="$version" -D NextVersion="$next" -D SourceDir=files \
  -D Win64="$win64" -D ProgramFiles="$programfiles" -D UpgradeCode="$upgrade" \
  -D ProductCode="$product" -D Build="$build" -D Scope="$wixscope" \
  -D RegistryRoot="$registry" -o "$msi" vizod-u.wxs documents.wxs)
# What wixl cannot write: the desktop icon's feature is installed when DESKTOPICON is 1, and a
# 64-bit installer looks for the installed version in the registry's 64-bit view, where its
# components write.
locator=2
[ "$win64" = no ] || locator=18
"${frozen_clock[@]}" msibuild "$msi" \
  -q "UPDATE \`RegLocator\` SET \`Type\` = $locator WHERE \`Signature_\` = 'InstalledBuild'" \
  -q 'CREATE TABLE `Condition` (`Feature_` CHAR(38) NOT NULL, `Level` SHORT NOT NULL, `Condition` CHAR(255) PRIMARY KEY `Feature_`, `Level`)' \
  -q "INSERT INTO \`Condition\` (\`Feature_\`, \`Level\`, \`Condition\`) VALUES ('Desktop', 1, 'DESKTOPICON = \"1\"')"
# The installer's dialogs (wixl writes none), and the properties they set that the installation
# itself must see.
dialogs=()
while IFS= read -r statement; do
  [[ -z "$statement" || "$statement" == --* ]] || dialogs+=(-q "$statement")
done <"$root/packaging/windows/dialogs.sql"
"${frozen_clock[@]}" msibuild "$msi" "${dialogs[@]}" \
  -q "UPDATE \`Property\` SET \`Value\` = 'OLDERVERSIONFOUND;NEWERVERSIONFOUND;DESKTOPICON;INSTALLDIR' WHERE \`Property\` = 'SecureCustomProperties'"
"${frozen_clock[@]}" msibuild "$msi" -s "VIZOD-U $version: gerador de arquivo RPS de cupons fiscais (NFS-e)" \
  VIZOD-U "$template;1046" "{$package}"
"$root/scripts/sign-windows.sh" "$msi"
echo "$msi"
