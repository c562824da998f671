#!/usr/bin/env bash
# Takes the pictures of the period's report in docs/screenshots/ with headless Chromium: the top
# of the sample month's report as a desktop shows it, its charts, and the top on a phone.
#   scripts/report-screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
# BUILD_DIR (default build) holds bin/vizod-cli and bin/libkvmfd.so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
out=$(realpath -m "${2:-$root/docs/screenshots}")
mkdir -p "$out"
work=$(mktemp -d /tmp/relatorio.XXXX)
trap 'rm -rf "$work"' EXIT

"$build/bin/vizod-cli" generate --mf "$root/samples/printer/SAMPLE.MF" \
  --mfd "$root/samples/printer/SAMPLE.MFD" --from 2026-11-01 --to 2026-11-30 --out "$work" >/dev/null
page=$(ls "$work"/RELATORIO_*.html)

# The charts alone: the same page with the other sections hidden.
charts="$work/charts.html"
sed 's|</head>|<style>section{display:none}#graficos{display:block}</style></head>|' "$page" >"$charts"

shot() {  # NAME WIDTH HEIGHT PAGE
  mkdir -p "$work/profile-$1"
  chromium --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile-$1" \
    --hide-scrollbars --window-size="$2,$3" --screenshot="$out/$1.png" "file://$4" \
    >/dev/null 2>&1
  echo "$out/$1.png"
}
shot report 1000 900 "$page"
shot report-charts 1000 760 "$charts"
shot report-phone 390 844 "$page"
