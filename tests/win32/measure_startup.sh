#!/usr/bin/env bash
# Measures how long vizod-u.exe takes under Wine from its start until its main window is mapped,
# on an X server of its own, in a throw-away Wine prefix:
#   tests/win32/measure_startup.sh BUILD_DIR [runs]
# BUILD_DIR (such as build-win64) holds vizod-u.exe and KVMFD.DLL. The Wine server and its
# services are started before the runs, as a program on a Windows PC finds its system running.
# Prints each run, then the best and the median.
set -euo pipefail
build=$(realpath "$1")
runs=${2:-7}
work=$(mktemp -d /tmp/vizod-startup-XXXXXX)
export LANG=pt_BR.UTF-8
. "$(dirname "$0")/../../scripts/wine-desktop.sh"
cleanup() {
  stop_wine_desktop
  rm -rf "$work"
}
trap cleanup EXIT
start_wine_desktop
mkdir -p "$work/install"
cp "$build/bin/vizod-u.exe" "$build/bin/KVMFD.DLL" "$work/install/"

times=()
for ((i = 1; i <= runs; i++)); do
  coproc XEV { stdbuf -oL xev -root -event substructure; }
  xev_pid=$XEV_PID
  sleep 0.3
  start=$(date +%s%N)
  "$wine" "$work/install/vizod-u.exe" >/dev/null 2>&1 &
  pid=$!
  mapped=
  # Wine maps helper windows of its own too: the main window is the one with the caption.
  while read -r -t 30 line <&"${XEV[0]}"; do
    if [[ $line == MapNotify* ]]; then
      read -r line <&"${XEV[0]}"
      window=$(sed -n 's/.* window \(0x[0-9a-f]*\),.*/\1/p' <<<"$line")
      if [[ $(xdotool getwindowname "$window" 2>/dev/null) == Gerador* ]]; then
        mapped=$window
        break
      fi
    fi
  done
  end=$(date +%s%N)
  # The processor time the program had used by then: the figure that other processes' load does
  # not inflate.
  cpu=?
  if read -r -a stat <"/proc/$pid/stat" 2>/dev/null; then
    cpu=$(((stat[13] + stat[14]) * 1000 / $(getconf CLK_TCK)))
  fi
  kill "$xev_pid" 2>/dev/null || true
  wait "$xev_pid" 2>/dev/null || true
  [ -n "$mapped" ] || { echo "run $i: the window did not appear" >&2; exit 1; }
  ms=$(((end - start) / 1000000))
  echo "run $i: $ms ms to the main window, $cpu ms processor"
  times+=("$ms")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
if ((${#times[@]} > 0)); then
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  echo "best ${sorted[0]} ms, median ${sorted[$((${#sorted[@]} / 2))]} ms"
fi
