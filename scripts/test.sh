#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests, in stages:
#   plain    the format check, the plain build and its tests
#   windows  the Windows builds with their tests under Wine (scripts/test-windows.sh), the 32-bit
#            conversion, the packages and whether they are reproducible
#   asan     the same suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     the same suite but the windows' (ctest label gui) under ThreadSanitizer
#   tidy     clang-tidy with the repository's .clang-tidy over the project's sources
#   fuzz     the fuzz targets for a bounded time
# scripts/test.sh runs them all; scripts/test.sh STAGE... only those named, in the order above.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

all=(plain windows asan tsan tidy fuzz)
usage() {
  echo "usage: scripts/test.sh [plain|windows|asan|tsan|tidy|fuzz]..." >&2
  exit 2
}
declare -A chosen=()
for stage in "$@"; do
  case $stage in
    plain | windows | asan | tsan | tidy | fuzz) chosen[$stage]=1 ;;
    *) usage ;;
  esac
done
if [ $# -eq 0 ]; then
  for stage in "${all[@]}"; do chosen[$stage]=1; done
fi

scripts/deps.sh
# Wine, the installer's shortcuts and the tests name files with accented letters, which a locale
# without UTF-8 (none set, as in a minimal system, a container or a cron job) cannot make.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
  unset LC_ALL LC_CTYPE
  export LANG=C.UTF-8
fi
jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen

# The project's own C++ files: those git knows, or, outside a checkout, those outside the build
# folders.
cpp_files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.h'
  else
    find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}

stage_plain() {
  echo "== format check (clang-format)"
  cpp_files | xargs -0 clang-format --dry-run -Werror
  echo "== plain build"
  scripts/build.sh build
  ctest --test-dir build --output-on-failure -j "$jobs"
}

stage_windows() {
  echo "== Windows (MinGW-w64 cross builds, tests under Wine)"
  # The Windows stage compares with, and drives the printer emulator of, the plain build.
  [ -n "${chosen[plain]:-}" ] || scripts/build.sh build
  scripts/test-windows.sh build
  scripts/test-i686.sh build      # the 32-bit conversion under qemu-i386
  scripts/test-packages.sh build  # the .deb, the MSIs (installed under Wine) and the zips
  scripts/test-reproducible.sh    # the same packages from two clean clones
}

stage_asan() {
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
  scripts/build.sh build-asan -DVIZOD_SANITIZE=ON -DVIZOD_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"
}

stage_tsan() {
  echo "== ThreadSanitizer"
  # Qt's own threads are not built with it, so the windows' tests would report what is not ours.
  scripts/build.sh build-tsan -DVIZOD_SANITIZE_THREAD=ON -DVIZOD_GUI=OFF -DVIZOD_BENCH=OFF
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest --test-dir build-tsan --output-on-failure -j "$jobs" -LE gui
}

stage_tidy() {
  echo "== clang-tidy"
  # The plain build's compile commands; the checks are the repository's .clang-tidy.
  [ -f build/compile_commands.json ] || scripts/build.sh build
  # The sources of the programs and libraries (the tests' are left to the compiler's warnings),
  # those of the plain build.
  cpp_files | grep -z '\.cpp$' | grep -zv '^tests/\|_win32\.cpp$\|^app/win32/' |
    xargs -0 run-clang-tidy -quiet -p build -j "$jobs" >build/clang-tidy.log 2>&1 ||
    { grep -E 'warning:|error:' build/clang-tidy.log; exit 1; }
}

stage_fuzz() {
  echo "== fuzz targets"
  CC=clang CXX=clang++ scripts/build.sh build-fuzz -DVIZOD_FUZZ=ON
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" --no-tests=ignore
}

for stage in "${all[@]}"; do
  if [ -n "${chosen[$stage]:-}" ]; then "stage_$stage"; fi
done
echo "All tests passed."
