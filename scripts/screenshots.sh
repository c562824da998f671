#!/usr/bin/env bash
# Takes the pictures of docs/screenshots/ on a virtual X server with a window manager, as a
# shop owner on a Brazilian desktop sees the program: both modes, the About box, and the sample
# printer captured through the printer emulator in automatic mode (the detection box, the capture
# under way, the folder chooser and the completion message).
#   scripts/screenshots.sh [BUILD_DIR] [OUTPUT_DIR]
# BUILD_DIR (default build) holds bin/vizod-u, bin/libkvmfd.so and bin/kavro-ecf-emulator.
# Needs Xvfb, openbox, xdotool and ImageMagick (scripts/deps.sh installs them). The capture of the
# sample month takes about a minute at the printer's 115200 bit/s.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
out=$(realpath -m "${2:-$root/docs/screenshots}")
mkdir -p "$out"
work=$(mktemp -d /tmp/loja.XXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The virtual screen takes the first free display number and says which.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 10 number <&"$display_fd"
export DISPLAY=":$number"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# The printer on a pseudo-terminal, answering from the sample dumps at the printer's own pace.
samples="$root/samples/printer"
"$build/bin/kavro-ecf-emulator" --mf "$samples/SAMPLE.MF" --mfd "$samples/SAMPLE.MFD" \
  >"$work/emulator.out" 2>"$work/emulator.err" &
pids+=($!)
for ((tries = 0; tries < 100; tries++)); do
  port=$(grep -o '/dev/pts/[0-9]*' "$work/emulator.out" | head -1 || true)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "the emulator did not start" >&2; exit 1; }

# The program installed with its library, the library's settings pointing at the emulator, and
# the output folder remembered so that the folder chooser opens there.
install="$work/VIZOD-U"
mkdir -p "$install" "$work/Dumps" "$work/RPS"
cp "$build/bin/vizod-u" "$build/bin/libkvmfd.so" "$install/"
printf '[Serial]\r\nPorts=%s\r\nSpeeds=115200\r\nDetectTimeout=2000\r\n[Capture]\r\nFolder=%s\r\n[Assinatura]\r\nChavePublica1=%s\r\n' \
  "$port" "$work/Dumps" "$root/samples/printer/demo-public.pem" >"$install/KVMFD.INI"
printf '[PATH]\r\nSaida=%s\r\n' "$work/RPS" >"$install/RPS.INI"

(cd "$install" && LANG=pt_BR.UTF-8 LC_ALL=pt_BR.UTF-8 ./vizod-u >"$work/vizod-u.log" 2>&1) &
pids+=($!)

# Waits for a window whose title is exactly $1 and prints its id.
window() {
  timeout 120 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -1
}

# Presses Enter in the window $1, as the user would on its default button.
press_enter() {
  xdotool windowactivate --sync "$1"
  xdotool key Return
}

# Saves the window $1, with its window manager's frame, as a small PNG.
shoot() {
  sleep 0.7
  import -frame -window "$1" "$work/shot.png"
  convert "$work/shot.png" -strip +dither -colors 128 "PNG8:$out/$2"
  echo "$out/$2"
}

main=$(window 'Gerador de Arquivo RPS de Cupons Fiscais \(NFS-e\) Versão 1\.0\.0\.1')
xdotool windowactivate --sync "$main"
shoot "$main" main-window.png

# The sample printer's month, typed field by field into the two dates (the start date has the
# focus, its day selected); the keyboard order then reaches the manual mode's radio button after
# seven more steps (the files, the discount, Gera), and the arrow selects the automatic mode.
xdotool type --delay 120 01112026
xdotool key Tab
xdotool type --delay 120 30112026
xdotool key --delay 80 Tab Tab Tab Tab Tab Tab Tab Down
shoot "$main" main-window-automatic.png

xdotool key --delay 80 alt+s
about=$(window 'Sobre')
shoot "$about" about-box.png
press_enter "$about"

xdotool windowactivate --sync "$main"
xdotool key alt+g
detection=$(window 'Detecção Automática')
shoot "$detection" detection-box.png
press_enter "$detection"

# Well into the MFD capture, which takes most of the time.
sleep 20
shoot "$main" capture-progress.png

chooser=$(xdotool search --sync --onlyvisible --name '^Selecione a pasta' | head -1)
shoot "$chooser" folder-chooser.png
press_enter "$chooser"

completion=$(window 'Concluído')
shoot "$completion" completion-message.png
press_enter "$completion"
ls "$work/RPS"
