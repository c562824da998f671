#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64: scripts/build-windows.sh x86_64|i686 DIR
# [TARGET...]. Everything but the Qt window lands in DIR/bin: the libraries, KVMFD.DLL,
# vizod-cli.exe, kvmfd-dumps.exe and the tests that need no Qt; or only the targets named.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
arch=${1:?usage: build-windows.sh x86_64|i686 DIR}
dir=${2:?usage: build-windows.sh x86_64|i686 DIR}
shift 2
case "$arch" in
  x86_64 | i686) ;;
  *) echo "build-windows.sh: unknown architecture $arch (x86_64 or i686)" >&2; exit 2 ;;
esac
case "$dir" in
  /*) ;;
  *) dir="$root/$dir" ;;
esac
jobs=$(nproc 2>/dev/null || echo 2)
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-$arch.cmake" \
  -DVIZOD_GUI=OFF -DVIZOD_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$jobs" "${targets[@]}"
