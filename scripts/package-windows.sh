#!/usr/bin/env bash
# Makes the Windows packages: scripts/package-windows.sh [OUT_DIR] (default out/) writes
# vizod-u-windows-x86_64.zip and vizod-u-windows-i686.zip, each with the window vizod-u.exe,
# vizod-cli.exe, KVMFD.DLL, kvmfd-dumps.exe, the sample printer and the documents. The C and C++
# runtimes are linked into the programs and the DLL, so nothing else is needed on the PC; this is
# checked before packing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=${1:-out}
mkdir -p "$out"
out=$(cd "$out" && pwd)
programs=(vizod-u.exe vizod-cli.exe KVMFD.DLL kvmfd-dumps.exe)
# What every Windows PC has; a program that needs anything else would not start there.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|comctl32|comdlg32|ws2_32|msvcrt)\.dll$'

for arch in x86_64 i686; do
  # The folders scripts/test-windows.sh builds in.
  if [ "$arch" = x86_64 ]; then build=build-win64; else build=build-win32; fi
  triple=$arch-w64-mingw32
  scripts/build-windows.sh "$arch" "$build" kvmfd vizod-u vizod-cli kvmfd-dumps

  name=vizod-u-windows-$arch
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  folder=$stage/$name
  mkdir -p "$folder/docs"
  for program in "${programs[@]}"; do
    "$triple-strip" -o "$folder/$program" "$build/bin/$program"
    needed=$(LC_ALL=C "$triple-objdump" -p "$folder/$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
    for dll in $needed; do
      if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system_dlls"; then
        echo "$program needs $dll, which a Windows PC does not have" >&2
        exit 1
      fi
    done
  done
  cp README.md "$folder/"
  cp docs/*.md "$folder/docs/"
  mkdir -p "$folder/samples/printer"
  cp samples/printer/* "$folder/samples/printer/"
  rm -f "$out/$name.zip"
  (cd "$stage" && zip -q -r -X "$out/$name.zip" "$name")
  rm -rf "$stage"
  trap - EXIT
  echo "$out/$name.zip"
done
