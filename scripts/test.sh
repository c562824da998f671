#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, the Windows builds with
# their tests under Wine, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the fuzz targets for a bounded time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

echo "== plain build"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Windows (MinGW-w64 cross builds, tests under Wine)"
scripts/test-windows.sh build
scripts/test-i686.sh build      # the 32-bit conversion under qemu-i386
scripts/test-packages.sh build  # the .deb, the MSIs (installed under Wine) and the zips

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
scripts/build.sh build-asan -DVIZOD_SANITIZE=ON -DVIZOD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz targets"
CC=clang CXX=clang++ scripts/build.sh build-fuzz -DVIZOD_FUZZ=ON
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" --no-tests=ignore
echo "All tests passed."
