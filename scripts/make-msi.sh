#!/usr/bin/env bash
# Makes the Windows installer of a staged install tree with wixl (msitools):
#   scripts/make-msi.sh STAGE_DIR x86_64|i686 OUT.msi [VERSION]
# STAGE_DIR is what `cmake --install` of a Windows build writes (the programs, KVMFD.DLL, the
# documents, the sample printer); VERSION (default the project's) is the version the installer
# carries, four numbers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stage=$(realpath "${1:?usage: make-msi.sh STAGE_DIR x86_64|i686 OUT.msi [VERSION]}")
arch=${2:?usage: make-msi.sh STAGE_DIR x86_64|i686 OUT.msi [VERSION]}
msi=$(realpath -m "${3:?usage: make-msi.sh STAGE_DIR x86_64|i686 OUT.msi [VERSION]}")
version=${4:-$(sed -n 's/^project(vizod_u VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")}
[[ "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)\.[0-9]+$ ]] ||
  { echo "make-msi.sh: version $version is not four numbers" >&2; exit 2; }
next="${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.$((BASH_REMATCH[3] + 1))"
# One upgrade code per architecture, never to be changed: it is how an installed copy is found.
case "$arch" in
  x86_64) wixarch=x64 win64=yes programfiles=ProgramFiles64Folder
    upgrade=5B0C9D1E-2F3A-4B5C-8D6E-7F8091A2B3C4 ;;
  i686) wixarch=x86 win64=no programfiles=ProgramFilesFolder
    upgrade=C4B3A291-807F-46E5-9D4C-3B2A1F0E9D8C ;;
  *) echo "make-msi.sh: unknown architecture $arch (x86_64 or i686)" >&2; exit 2 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$stage" "$work/files"
# The program that finds it beside it knows that it is installed.
: >"$work/files/VIZOD-U.installed"
# The documents and the sample printer, listed as they are; the programs are named in the .wxs.
(cd "$work" && find files/docs files/samples -type f | LC_ALL=C sort |
  wixl-heat -p files/ --directory-ref INSTALLDIR --component-group Documents \
    --var var.SourceDir --win64 >documents.wxs)
cp "$root/packaging/windows/vizod-u.wxs" "$work/"
# wixl reads the sources by relative paths only.
(cd "$work" && wixl -a "$wixarch" -D Version="$version" -D NextVersion="$next" -D SourceDir=files \
  -D Win64="$win64" -D ProgramFiles="$programfiles" -D UpgradeCode="$upgrade" \
  -o "$msi" vizod-u.wxs documents.wxs)
echo "$msi"
