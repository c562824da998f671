#!/usr/bin/env bash
# Measures how long the program takes from its start until its main window is on the screen
# (mapped and viewable), on a real X server:
#   xvfb-run -a -s "-screen 0 1024x768x24" tests/app/measure_startup.sh build/bin/vizod-u [runs]
# The program runs from a copy in a temporary folder, so its settings files land there.
set -euo pipefail
program=$(realpath "$1")
runs=${2:-10}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/"
title="Gerador de Arquivo RPS de Cupons Fiscais"

viewable() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null | grep "$title" | awk '{print $1}' | head -1)
  [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable
}

# The X server may still be starting.
for ((tries = 0; tries < 500; tries++)); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.02
done

for ((i = 1; i <= runs; i++)); do
  start=$(date +%s%N)
  "$folder/$(basename "$program")" &
  pid=$!
  deadline=$((start + 10000000000))
  until viewable; do
    if ! kill -0 "$pid" 2>/dev/null || [ "$(date +%s%N)" -gt "$deadline" ]; then
      echo "run $i: the window did not appear" >&2
      exit 1
    fi
    sleep 0.002
  done
  end=$(date +%s%N)
  # Processor time the program used up to then, in clock ticks: the figure that the load of
  # other processes on the machine does not inflate.
  read -r -a stat <"/proc/$pid/stat"
  ticks=$((stat[13] + stat[14]))
  echo "run $i: $(((end - start) / 1000000)) ms wall, $((ticks * 1000 / $(getconf CLK_TCK))) ms processor"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
