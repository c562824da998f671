#!/usr/bin/env bash
# Configures and builds one build folder: scripts/build.sh DIR [cmake options...]
# The tests are built unless the options say -DVIZOD_TESTS=OFF: a folder configured without
# them (scripts/main.sh) gets them back when built again for the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
shift
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B "$root/$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIZOD_TESTS=ON "$@" >/dev/null
cmake --build "$root/$dir" -j "$jobs"
