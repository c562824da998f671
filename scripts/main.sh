#!/usr/bin/env bash
# Installs what the programs need and is missing, builds the programs (no tests), and generates
# the RPS batch file of the bundled sample printer for its sample month (manual mode, the sample
# dumps) into out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh program
scripts/build.sh build -DVIZOD_TESTS=OFF
mkdir -p out
build/bin/vizod-cli generate --mf samples/printer/SAMPLE.MF --mfd samples/printer/SAMPLE.MFD \
  --from 2026-11-01 --to 2026-11-30 --out out
