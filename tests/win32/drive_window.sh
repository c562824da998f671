#!/usr/bin/env bash
# Drives vizod-u.exe under Wine with the keyboard, as a user would, and checks what it shows and
# writes: the main window's title, a screenshot that is not blank, the About box, a manual run on
# the sample dumps (dates typed whole, the MF refused in the MFD's chooser, a typed path, the MF
# dump's chooser and the folder it remembers, Alt+G,
# the folder browser opening on the remembered output folder "C:\Relatórios ção", the completion
# message with its summary, its verdict against the Z reductions and its "OK" and "Abrir pasta"
# buttons, left by "Ver relatório", which must hand the shell the report in that accented folder)
# whose RPS file must equal EXPECTED_RPS byte for byte, the COTEPE file gone, and the exit by
# "Sai&r".
#
#   drive_window.sh INSTALL_DIR SAMPLES_DIR EXPECTED_RPS WORK_DIR DIALOG_TEXTS_EXE RECORD_OPEN_EXE
#
# DIALOG_TEXTS_EXE prints the texts of the open dialog boxes (tests/win32/dialog_texts.cpp);
# RECORD_OPEN_EXE stands in for the browser, made the prefix's program for web pages: it writes
# the path it was given into opened.txt beside itself (tests/win32/record_open.cpp).
# INSTALL_DIR holds vizod-u.exe and KVMFD.DLL (its settings files land there). Needs DISPLAY (an
# X server without a window manager), WINEPREFIX, xdotool and ImageMagick's import. The dates are
# typed in the pt_BR short date form (dd/MM/yyyy), so Wine runs with LANG=pt_BR.UTF-8. Every
# wait is bounded; a window that does not come fails the test.
set -euo pipefail
install=$1
samples=$2
expected=$3
work=$4
dialog_texts=$5
record_open=$6
wine=${WINE:-/usr/lib/wine/wine64}
caption='Gerador de Arquivo RPS de Cupons Fiscais (NFS-e) Versão 1.0.0.1'
done_title='Concluído'
rps=$(basename "$expected")
# The folder chooser opens on the output folder that the settings remember, where Enter leaves
# the files: a folder whose name has accents, which every path of the run must keep.
out_windows='C:\Relatórios ção'
out="$WINEPREFIX/drive_c/Relatórios ção"
mkdir -p "$out"
rm -f "$out/$rps" "$out"/TDM* "$out"/RELATORIO_*
export LANG=pt_BR.UTF-8
# The settings files are Windows-1252.
printf '[PATH]\r\nSaida=%s\r\n' "$out_windows" | iconv -f UTF-8 -t WINDOWS-1252 >"$install/RPS.INI"

fail() {
  echo "window test: $*" >&2
  # What the desktop showed then, beside the test's other pictures.
  import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}
# A Linux path as Wine's drive Z: names it.
windows_path() { echo "Z:${1//\//\\}"; }

visible_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null || true; }

# The first visible window, other than those named in $2 (blank-separated ids), whose title
# matches the regular expression $1; waits up to $3 seconds.
wait_window() {
  local pattern=$1 except=" $2 " deadline=$((SECONDS + $3)) id
  while ((SECONDS < deadline)); do
    for id in $(visible_windows); do
      [[ $except == *" $id "* ]] && continue
      if [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $pattern ]]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.2
  done
  fail "no window matching '$pattern' after $3 s"
}

# As wait_window, but gives up quietly: status 1 when no such window came.
window_within() {
  local pattern=$1 except=" $2 " deadline=$((SECONDS + $3)) id
  while ((SECONDS < deadline)); do
    for id in $(visible_windows); do
      [[ $except == *" $id "* ]] && continue
      if [[ $(xdotool getwindowname "$id" 2>/dev/null) =~ $pattern ]]; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.2
  done
  return 1
}

wait_gone() {
  local id=$1 deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    visible_windows | grep -qx "$id" || return 0
    sleep 0.2
  done
  fail "window $id still open after $2 s"
}

keys() { xdotool key --delay 80 "$@"; }
type_text() { xdotool type --delay 15 "$1"; }

# Web pages open with the stand-in browser.
cp "$record_open" "$work/record_open.exe"
rm -f "$work/opened.txt"
"$wine" reg add 'HKCR\.html' /ve /d VizodTestPage /f >/dev/null 2>&1
"$wine" reg add 'HKCR\VizodTestPage\shell\open\command' /ve \
  /d "\"$(windows_path "$work/record_open.exe")\" \"%1\"" /f >/dev/null 2>&1

"$wine" "$install/vizod-u.exe" >"$work/window.log" 2>&1 &
program=$!
trap 'kill "$program" 2>/dev/null || true' EXIT

main=$(wait_window '^Gerador de Arquivo' '' 60)
title=$(xdotool getwindowname "$main")
[ "$title" = "$caption" ] || fail "main window titled '$title'"
sleep 1
import -window root "$work/main-window.png"
colours=$(convert "$work/main-window.png" -format %k info:)
((colours > 16)) || fail "the screenshot has only $colours colours"

dates() { "$wine" "$dialog_texts" --dates 2>/dev/null | tr -d '\r' | paste -sd ' '; }
# Dates typed whole, separators and all, each into its own field; the start date has the focus,
# as the window opened, and shows a 30-day month. A date the calendar lacks is refused at the
# field, which keeps its date.
xdotool windowfocus --sync "$main"
type_text "31/12/2026"
keys Tab
type_text "31/11/2026"
[ "$(dates)" = "31/12/2026 30/11/2026" ] || fail "the typed dates came out as $(dates)"
# The run's period, typed; its file is named by the period it took.
keys shift+Tab
type_text "01/11/2026"
keys Tab
type_text "30/11/2026"
[ "$(dates)" = "01/11/2026 30/11/2026" ] || fail "the typed period came out as $(dates)"
# The MF chosen in the MFD's chooser is named as such at once, and the field is left empty.
keys Tab Tab Tab Tab space
chooser=$(wait_window '.' "$main" 30)
xdotool windowfocus --sync "$chooser"
type_text "$(windows_path "$samples/SAMPLE.MF")"
keys Return
wait_gone "$chooser" 20
warning=$(wait_window '^Atenção$' "$main" 30)
warning_text=$("$wine" "$dialog_texts" 2>/dev/null | iconv -f WINDOWS-1252 -t UTF-8 | tr -d '\r')
grep -qF "Este arquivo é a MF da impressora; escolha a MFD." <<<"$warning_text" ||
  fail "the MF in the MFD's chooser was not named as such: $warning_text"
xdotool windowfocus --sync "$warning"
keys Return
wait_gone "$warning" 20
xdotool windowfocus --sync "$main"
keys shift+Tab
type_text "$(windows_path "$samples/SAMPLE.MFD")"
# The MF dump through its chooser, the control before the MFD's field: the file-open dialog
# starts in its file-name field.
keys shift+Tab space
chooser=$(wait_window '.' "$main" 30)
xdotool windowfocus --sync "$chooser"
type_text "$(windows_path "$samples/SAMPLE.MF")"
keys Return
wait_gone "$chooser" 20
folder="Binarios=$(windows_path "$samples")\\"
# The chooser writes the folder once its dialog has gone.
for _ in $(seq 50); do
  grep -qF "$folder" "$install/RPS.INI" 2>/dev/null && break
  sleep 0.2
done
grep -qF "$folder" "$install/RPS.INI" 2>/dev/null ||
  fail "the chooser did not remember its folder: $(cat "$install/RPS.INI" 2>/dev/null)"
# The chosen dump is read before its field takes it: a moment for the small sample.
sleep 1
xdotool windowfocus --sync "$main"
keys alt+g

browser=$(wait_window '.' "$main" 60)
xdotool windowfocus --sync "$browser"
keys Return
done_message=$(wait_window '.' "$main $browser" 120)
message_title=$(xdotool getwindowname "$done_message")
[ "$message_title" = "$done_title" ] || fail "the run ended with a message titled '$message_title'"
# The message's own texts: the summary, whose count of RPS lines is the file's detail records (3),
# the reconciliation with the printer's Z reductions, and the three buttons.
message_text=$("$wine" "$dialog_texts" 2>/dev/null | iconv -f WINDOWS-1252 -t UTF-8 | tr -d '\r')
echo "$message_text" >"$work/completion-message.txt"
detail_lines=$(grep -c '^3' "$expected")
for said in "Gerado o arquivo " "Linhas de RPS: $detail_lines" "Total dos serviços: R\$ " \
  "Conferido com as reduções Z: sem diferença" "  OK" "  Ver relatório" "  Abrir pasta" \
  "Relatórios ção"; do
  grep -qF -- "$said" <<<"$message_text" || fail "the completion message lacks '$said': $message_text"
done
import -window root "$work/completion-message.png"
# "Ver relatório", the button after "OK": the shell gets the report's path as it is.
xdotool windowfocus --sync "$done_message"
keys Tab space
wait_gone "$done_message" 20
report="$out_windows\\RELATORIO_${rps#RPS_}"
report=${report%.TXT}.html
for _ in $(seq 100); do
  [ -s "$work/opened.txt" ] && break
  sleep 0.2
done
[ -s "$work/opened.txt" ] || fail "\"Ver relatório\" opened nothing"
[ "$(cat "$work/opened.txt")" = "$report" ] ||
  fail "\"Ver relatório\" opened '$(cat "$work/opened.txt")', not '$report'"
# The browser took the focus: the user comes back to the window with a click on its status bar,
# once the browser has ended.
for _ in $(seq 50); do
  pgrep -f record_open.exe >/dev/null || break
  sleep 0.2
done

[ -f "$out/$rps" ] || fail "no $rps in the chosen folder"
cmp "$expected" "$out/$rps" || fail "$rps differs from the Linux build's"
if ls "$out"/TDM* >/dev/null 2>&1; then fail "the COTEPE file was left behind"; fi

# The About box, and back.
about=
for _ in 1 2 3; do
  xdotool mousemove --window "$main" 75 240 click 1
  sleep 0.5
  xdotool windowfocus --sync "$main"
  keys alt+s
  about=$(window_within '^Sobre$' "$main" 10) && break
done
[ -n "$about" ] || fail "no window matching '^Sobre$' after three tries"
import -window root "$work/about-box.png"
xdotool windowfocus --sync "$about"
keys Return
wait_gone "$about" 20

# "Sai&r" ends the program.
xdotool windowfocus --sync "$main"
keys alt+r
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$program" 2>/dev/null && fail "the program did not end after Sai&r"
trap - EXIT
echo "window test: title, typed dates, the MF refused as the MFD, About box, MF chooser, manual run into \"$out_windows\" ($rps byte for byte the Linux build's, its summary in the completion message, its report opened), exit"
