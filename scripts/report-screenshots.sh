#!/usr/bin/env bash
# Takes the pictures of the period's report in docs/screenshots/ with headless Chromium: the top
# of the sample month's report as a desktop shows it, its charts, and on a phone its top and its
# day table.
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
  chromium --headless --allow-file-access-from-files --no-sandbox --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/profile-$1" \
    --hide-scrollbars --window-size="$2,$3" --screenshot="$out/$1.png" "file://$4" \
    >/dev/null 2>&1
  echo "$out/$1.png"
}
# A phone's 390 px: Chromium's window is never narrower than 500 px, so the page is shown in a
# frame of the phone's width, the top of the page and the day table.
days="$work/days.html"
sed 's|</head>|<style>section{display:none}#dias{display:block}</style></head>|' "$page" >"$days"
phone() {  # NAME PAGE
  printf '<!DOCTYPE html><html><body style="margin:0"><iframe src="%s" style="width:390px;height:844px;border:0"></iframe></body></html>' \
    "file://$2" >"$work/frame-$1.html"
  shot "$1" 390 844 "$work/frame-$1.html"
}
shot report 1000 900 "$page"
shot report-charts 1000 760 "$charts"
phone report-phone "$page"
phone report-phone-days "$days"
