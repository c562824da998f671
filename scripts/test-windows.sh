#!/usr/bin/env bash
# The Windows stage of the tests: scripts/test-windows.sh [LINUX_BUILD_DIR]
#
# Builds the x86_64 and i686 Windows targets with MinGW-w64 (build-win64/, build-win32/) and, in
# a throw-away Wine prefix: runs the x86_64 tests; runs vizod-cli.exe generate on the sample dumps
# in manual mode and in automatic mode, the printer being the Linux emulator behind COM5, and
# compares each RPS file byte for byte with the one the Linux build writes; checks the window's
# layout at 192 DPI on a 1366x768 desktop (tests/win32/main_window_test.cpp); drives the window,
# vizod-u.exe, with the keyboard through a manual run on Xvfb (tests/win32/drive_window.sh), its
# screenshots left in build-win64/window-test/. The whole i686 tree, tests included, is compiled
# and its files checked (PE32, the DLL's exports), not run: this kernel runs no 32-bit programs
# (scripts/test-i686.sh runs its conversion's arithmetic under qemu-i386).
# LINUX_BUILD_DIR (default build) holds the Linux vizod-cli and kavro-ecf-emulator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
linux=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)
stage_start=$(date +%s)
samples=$root/samples/printer
period=(--from 2026-11-01 --to 2026-11-30)
rps=RPS_KV0820190004711_20261101_20261130.TXT

elapsed() { echo $(($(date +%s) - $1)); }

echo "-- cross builds"
build_start=$(date +%s)
scripts/build-windows.sh x86_64 build-win64
# What a 32-bit Windows PC gets, and its tests, which would not run here but must compile.
scripts/build-windows.sh i686 build-win32
ctest --test-dir build-win32 -R windows_binaries --output-on-failure
echo "cross builds in $(elapsed "$build_start") s"

work=$(mktemp -d /tmp/vizod-windows-XXXXXX)
# A laptop's screen, the smallest the window is made for.
wine_screen=1366x768
. scripts/wine-desktop.sh
emulator_pid=
cleanup() {
  [ -n "$emulator_pid" ] && kill "$emulator_pid" 2>/dev/null || true
  stop_wine_desktop
  rm -rf "$work"
}
trap cleanup EXIT

echo "-- Wine prefix"
boot_start=$(date +%s)
# A desktop for the shell's folder browser and the window; one Wine server for the whole stage.
start_wine_desktop
# No serial port but the one this stage leads to the emulator: the machine's own (COM1 is
# usually its console) must not be probed.
rm -f "$WINEPREFIX"/dosdevices/com*
echo "prefix ready in $(elapsed "$boot_start") s"

echo "-- tests under Wine"
tests_start=$(date +%s)
LANG=pt_BR.UTF-8 VIZOD_EXPECTED_SHORT_DATE=dd/MM/yyyy \
  ctest --test-dir build-win64 --output-on-failure -j "$jobs"
# The short date form follows the user's regional settings.
LANG=en_US.UTF-8 VIZOD_EXPECTED_SHORT_DATE=M/d/yyyy \
  "$wine" build-win64/bin/device_tests.exe --gtest_filter='ShortDate.*' --gtest_brief=1

echo "-- large fonts: 192 and 288 DPI on the 1366x768 desktop"
# The window, Gera and the status bars within the work area, at the full 192 DPI.
desktop_key='HKCU\Control Panel\Desktop'
"$wine" reg add "$desktop_key" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1
VIZOD_EXPECTED_DPI=192 "$wine" build-win64/bin/win32_tests.exe \
  --gtest_filter='MainWindowTest.*' --gtest_brief=1
# At 288 DPI the desktop cannot hold the window: its controls shrink until it fits.
"$wine" reg add "$desktop_key" /v LogPixels /t REG_DWORD /d 288 /f >/dev/null 2>&1
"$wine" build-win64/bin/win32_tests.exe --gtest_filter='MainWindowTest.Shows*' --gtest_brief=1
"$wine" reg delete "$desktop_key" /v LogPixels /f >/dev/null 2>&1

echo "-- the sample month, Linux build"
mkdir -p "$work/linux"
"$linux/bin/vizod-cli" generate --mf "$samples/SAMPLE.MF" --mfd "$samples/SAMPLE.MFD" \
  "${period[@]}" --out "$work/linux" >/dev/null

# The program and its library installed side by side, as on a Windows PC.
install=$work/install
mkdir -p "$install" "$work/manual" "$work/automatic"
cp build-win64/bin/vizod-cli.exe build-win64/bin/KVMFD.DLL "$install/"

echo "-- manual mode under Wine"
LANG=pt_BR.UTF-8 "$wine" "$install/vizod-cli.exe" generate --mf "$samples/SAMPLE.MF" \
  --mfd "$samples/SAMPLE.MFD" "${period[@]}" --out "$work/manual"
cmp "$work/linux/$rps" "$work/manual/$rps"
echo "manual mode: $rps byte for byte the Linux build's"

echo "-- a 32-bit KVMFD.DLL beside the 64-bit program, under Wine"
# What a shop with the maker's 32-bit DLL sees: what is wrong, and which package to take.
mkdir -p "$work/width"
cp build-win64/bin/vizod-cli.exe "$work/width/"
cp build-win32/bin/KVMFD.DLL "$work/width/"
said=$("$wine" "$work/width/vizod-cli.exe" generate --mf "$samples/SAMPLE.MF" \
  --mfd "$samples/SAMPLE.MFD" "${period[@]}" --out "$work/manual" 2>&1 || true)
grep -q "é de 32 bits e este VIZOD-U é de 64 bits" <<<"$said" &&
  grep -q "vizod-u-windows-i686" <<<"$said" || { echo "$said"; exit 1; }
echo "the 32-bit DLL named as such, with the package to take"

echo "-- device names, a long folder and a folder the code page cannot name, under Wine"
# A device is refused by its name before it is opened: a serial port or the console would wait.
manual=("${period[@]}" --out "$work/manual")
for args in "check COM1" "check aux.txt" "check \\\\.\\COM1" \
  "generate --mf COM1 --mfd $samples/SAMPLE.MFD ${manual[*]}" \
  "generate --mf $samples/SAMPLE.MF --mfd AUX ${manual[*]}"; do
  status=0
  # shellcheck disable=SC2086 # the words of each case are its arguments
  timeout 60 "$wine" "$install/vizod-cli.exe" $args >"$work/device.out" 2>&1 </dev/null ||
    status=$?
  if [ "$status" = 0 ] || [ "$status" = 124 ] ||
    { [ "${args%% *}" = check ] && ! grep -q "não é um arquivo comum" "$work/device.out"; }; then
    echo "vizod-cli.exe $args: status $status, a device name must be refused at once"
    cat "$work/device.out"
    exit 1
  fi
done
long=$work/long
for _ in 1 2 3; do long=$long/$(printf 'pasta-de-nome-comprido-%.0s' 1 2 3 4); done
wide="$work/out_日本語 ação"
mkdir -p "$long" "$wide"
for out in "$long" "$wide"; do
  LANG=pt_BR.UTF-8 "$wine" "$install/vizod-cli.exe" generate --mf "$samples/SAMPLE.MF" \
    --mfd "$samples/SAMPLE.MFD" "${period[@]}" --out "$out" >"$work/folder.out"
  cmp "$work/linux/$rps" "$out/$rps"
  # The console gets UTF-8 alone: the folder's name as it is.
  grep -qF "$(basename "$out")" "$work/folder.out" || { cat "$work/folder.out"; exit 1; }
  left=$(find "$out" -name '*.tmp')
  [ -z "$left" ] || { echo "left behind: $left"; exit 1; }
done
echo "devices refused; a folder of ${#long} characters and \"$(basename "$wide")\" written"

echo "-- the window under Wine"
window_start=$(date +%s)
mkdir -p "$work/window-install" "$work/window"
cp build-win64/bin/vizod-u.exe build-win64/bin/KVMFD.DLL "$work/window-install/"
timeout 300 tests/win32/drive_window.sh "$work/window-install" "$samples" "$work/linux/$rps" \
  "$work/window" build-win64/bin/dialog_texts.exe build-win64/bin/record_open.exe
rm -rf build-win64/window-test
mkdir -p build-win64/window-test
cp "$work/window"/*.png build-win64/window-test/
echo "the window in $(elapsed "$window_start") s"

echo "-- automatic mode under Wine, the emulator behind COM5"
"$linux/bin/kavro-ecf-emulator" --unpaced --mf "$samples/SAMPLE.MF" --mfd "$samples/SAMPLE.MFD" \
  >"$work/emulator.out" 2>"$work/emulator.err" &
emulator_pid=$!
for _ in $(seq 100); do
  [ -s "$work/emulator.out" ] && break
  sleep 0.1
done
port=$(head -n 1 "$work/emulator.out")
[ -e "$port" ] || { echo "the emulator gave no port"; cat "$work/emulator.err"; exit 1; }
ln -s "$port" "$WINEPREFIX/dosdevices/com5"
VIZOD_TEST_COM_PORT=COM5 "$wine" build-win64/bin/serial_tests.exe --gtest_filter='ComPort.*' \
  --gtest_brief=1
# The library's own defaults: COM1 to COM16 tried in turn, captures in the user's temporary folder.
LANG=en_US.UTF-8 "$wine" "$install/vizod-cli.exe" generate --automatic "${period[@]}" \
  --out "$work/automatic"
cmp "$work/linux/$rps" "$work/automatic/$rps"
echo "automatic mode: $rps byte for byte the Linux build's"

echo "tests under Wine in $(elapsed "$tests_start") s"
echo "Windows stage: $(elapsed "$stage_start") s"
