#!/usr/bin/env bash
# Measures how long the program takes from its start until its main window is mapped on the
# screen, on a real X server:
#   xvfb-run -a -s "-screen 0 1024x768x24" tests/app/measure_startup.sh build/bin/vizod-u [runs]
# xev reports the map of any top-level window as it happens; the program runs from a copy in a
# temporary folder, so its settings files land there. Also prints the processor time the
# program had used by then, the figure that the load of other processes does not inflate.
set -euo pipefail
program=$(realpath "$1")
runs=${2:-10}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/"

# The X server may still be starting.
for ((tries = 0; tries < 500; tries++)); do
  xwininfo -root >/dev/null 2>&1 && break
  sleep 0.02
done

for ((i = 1; i <= runs; i++)); do
  coproc XEV { stdbuf -oL xev -root -event substructure; }
  xev_pid=$XEV_PID
  sleep 0.3
  start=$(date +%s%N)
  "$folder/$(basename "$program")" &
  pid=$!
  mapped=""
  while read -r -t 10 line <&"${XEV[0]}"; do
    if [[ $line == MapNotify* ]]; then
      mapped=yes
      break
    fi
  done
  end=$(date +%s%N)
  if [ -z "$mapped" ]; then
    echo "run $i: the window did not appear" >&2
    exit 1
  fi
  read -r -a stat <"/proc/$pid/stat"
  ticks=$((stat[13] + stat[14]))
  echo "run $i: $(((end - start) / 1000000)) ms to the window, $((ticks * 1000 / $(getconf CLK_TCK))) ms processor"
  kill "$pid" "$xev_pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wait "$xev_pid" 2>/dev/null || true
done
