#!/usr/bin/env bash
# Takes the Windows window's screenshots for docs/screenshots/ under Wine:
#   scripts/windows-screenshots.sh [BUILD_DIR]
# BUILD_DIR (default build-win64) holds vizod-u.exe and KVMFD.DLL. The program runs in a Wine
# virtual desktop on an Xvfb of its own, so that Wine draws the Windows title bars, in a
# throw-away prefix with the pt_BR language; writes windows-main-window.png and
# windows-about-box.png, each cropped to the windows shown.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=${1:-build-win64}
shots=$root/docs/screenshots
desktop=VIZODU

work=$(mktemp -d /tmp/vizod-screenshots-XXXXXX)
export LANG=pt_BR.UTF-8
. "$root/scripts/wine-desktop.sh"
cleanup() {
  stop_wine_desktop
  rm -rf "$work"
}
trap cleanup EXIT
start_wine_desktop

mkdir -p "$work/install"
cp "$build/bin/vizod-u.exe" "$build/bin/KVMFD.DLL" "$work/install/"
"$wine" explorer "/desktop=$desktop,640x600" "Z:${work//\//\\}\\install\\vizod-u.exe" \
  >"$work/program.log" 2>&1 &

screen=
for _ in $(seq 300); do
  screen=$(xdotool search --onlyvisible --name "^$desktop - " 2>/dev/null | head -n 1 || true)
  [ -n "$screen" ] && break
  sleep 0.2
done
[ -n "$screen" ] || { echo "the Wine desktop did not appear" >&2; exit 1; }
# The desktop's plain background is trimmed away: what stays is the windows. A shot is taken
# again until it shows the windows painted, and, with `before`, until it differs from that; then
# until two shots in a row are the same, as a window that has just appeared paints its controls
# one by one.
shoot() {
  local name=$1 before=${2:-} ready=
  for _ in $(seq 100); do
    import -window "$screen" "$work/$name"
    if [ -n "$ready" ] &&
      (($(compare -metric AE "$work/previous.png" "$work/$name" null: 2>&1 || true) == 0)); then
      break
    fi
    if [ -z "$ready" ] && (($(convert "$work/$name" -format %k info:) > 50)); then
      if [ -z "$before" ] ||
        (($(compare -metric AE "$work/$before" "$work/$name" null: 2>&1 || true) > 1000)); then
        ready=yes
      fi
    fi
    cp "$work/$name" "$work/previous.png"
    sleep 0.3
  done
  convert "$work/$name" -trim +repage -strip "$shots/$name"
  echo "$shots/$name"
}

shoot windows-main-window.png
xdotool windowfocus --sync "$screen"
xdotool key alt+s
shoot windows-about-box.png windows-main-window.png
xdotool key Return
sleep 0.5
xdotool key alt+r
