#!/usr/bin/env bash
# The 32-bit conversion against the x86_64 one: scripts/test-i686.sh [LINUX_BUILD_DIR]
#
# A shop with a 32-bit maker's KVMFD.DLL runs the i686 Windows program, whose arithmetic this
# machine cannot run. The same compiler settings (SSE2 doubles, x87 long doubles) give a static
# 32-bit Linux vizod-cli (build-linux32/), which qemu-i386 runs here: it converts the sample
# month's COTEPE file and every COTEPE fixture of the conversion tests, with the discounts on and
# off, and each RPS file and exit status must be the x86_64 build's of this same run.
# LINUX_BUILD_DIR (default build) holds the x86_64 vizod-cli and dumps_to_cotepe.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
linux=$(realpath "${1:-build}")
jobs=$(nproc 2>/dev/null || echo 2)
stage_start=$(date +%s)

cmake -S "$root" -B build-linux32 -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-linux-i686.cmake" -DVIZOD_CONVERSION_ONLY=ON \
  >/dev/null
cmake --build build-linux32 -j "$jobs" --target vizod-cli
cli32=(qemu-i386 build-linux32/bin/vizod-cli)
cli64=("$linux/bin/vizod-cli")
# Not a 64-bit program by mistake: qemu-i386 would refuse it, but say so plainly.
[ "$(od -An -tx1 -j4 -N1 build-linux32/bin/vizod-cli | tr -d ' ')" = 01 ] ||
  { echo "build-linux32/bin/vizod-cli is not a 32-bit program" >&2; exit 1; }

work=$(mktemp -d /tmp/vizod-i686-XXXXXX)
trap 'rm -rf "$work"' EXIT
compared=0

# convert NAME COTEPE IM [--no-discount]: both programs, the same status and the same bytes.
convert() {
  local name=$1 cotepe=$2 im=$3
  shift 3
  local status32=0 status64=0
  "${cli64[@]}" convert "$@" --im "$im" "$cotepe" "$work/$name.64" >"$work/$name.64.out" 2>&1 ||
    status64=$?
  "${cli32[@]}" convert "$@" --im "$im" "$cotepe" "$work/$name.32" >"$work/$name.32.out" 2>&1 ||
    status32=$?
  if [ "$status32" != "$status64" ]; then
    echo "$name: the 32-bit program ended with $status32, the x86_64 one with $status64" >&2
    cat "$work/$name.32.out" >&2
    exit 1
  fi
  [ -e "$work/$name.64" ] || { echo "$name: no RPS file" >&2; exit 1; }
  cmp "$work/$name.64" "$work/$name.32"
  compared=$((compared + 1))
}

samples=$root/samples/printer
im=$("$linux/bin/dumps_to_cotepe" "$samples/SAMPLE.MF" "$samples/SAMPLE.MFD" 2026-11-01 \
  2026-11-30 "$work/sample-month.txt")
convert sample-month "$work/sample-month.txt" "$im"
convert sample-month-no-discount "$work/sample-month.txt" "$im" --no-discount
for fixture in tests/data/convert/*.txt; do
  name=$(basename "$fixture" .txt)
  convert "$name" "$fixture" 4567
  convert "$name-no-discount" "$fixture" 4567 --no-discount
done
echo "32-bit conversion: $compared RPS files byte for byte the x86_64 build's" \
  "($(($(date +%s) - stage_start)) s)"
