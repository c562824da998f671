#!/usr/bin/env bash
# Makes the Windows packages: scripts/package-windows.sh [OUT_DIR] (default out/) writes, for
# x86_64 and i686, the portable zip vizod-u-windows-ARCH.zip (a folder to unpack anywhere), the
# installer vizod-u-windows-ARCH.msi for every user of the PC and vizod-u-windows-ARCH-usuario.msi
# for the user alone (scripts/make-msi.sh); the programs, the DLL and the installers signed when a
# certificate is given (scripts/sign-windows.sh). Both hold what the build installs
# (cmake/Install.cmake): the window vizod-u.exe, vizod-cli.exe, KVMFD.DLL, kvmfd-dumps.exe, the
# sample printer and the documents. The C and C++ runtimes are linked into the programs and the
# DLL, so nothing else is needed on the PC; this is checked before packing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-out}
mkdir -p "$out"
out=$(cd "$out" && pwd)
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH
programs=(vizod-u.exe vizod-cli.exe KVMFD.DLL kvmfd-dumps.exe)
# What every Windows PC has; a program that needs anything else would not start there.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|comctl32|comdlg32|ws2_32|msvcrt)\.dll$'

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
for arch in x86_64 i686; do
  # The folders scripts/test-windows.sh builds in.
  if [ "$arch" = x86_64 ]; then build=build-win64; else build=build-win32; fi
  triple=$arch-w64-mingw32
  scripts/build-windows.sh "$arch" "$build" kvmfd vizod-u vizod-cli kvmfd-dumps vizod_pages

  name=vizod-u-windows-$arch
  folder=$stage/$name
  cmake --install "$build" --prefix "$folder" >/dev/null
  for program in "${programs[@]}"; do
    "$triple-strip" "$folder/$program"
    needed=$(LC_ALL=C "$triple-objdump" -p "$folder/$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
    for dll in $needed; do
      if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
        echo "$program needs $dll, which a Windows PC does not have" >&2
        exit 1
      fi
    done
  done
  scripts/sign-windows.sh "${programs[@]/#/$folder/}"
  # The same commit gives the same zip: the files' dates are the commit's, in one order.
  find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  rm -f "$out/$name.zip"
  (cd "$stage" && find "$name" | LC_ALL=C sort | zip -q -X -@ "$out/$name.zip")
  echo "$out/$name.zip"
  scripts/make-msi.sh "$folder" "$arch" "$out/$name.msi"
  scripts/make-msi.sh "$folder" "$arch" "$out/$name-usuario.msi" "" user
done
