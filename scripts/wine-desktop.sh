# Sourced by the scripts that run the Windows programs under Wine on an X server of their own.
# Needs $work, a scratch folder of the caller's. Sets wine and wineserver, a Wine prefix in
# $work/prefix; start_wine_desktop starts Xvfb on a free display (exported as DISPLAY), the Wine
# server and the prefix; stop_wine_desktop ends them (for the caller's exit trap). The screen is
# $wine_screen pixels (WIDTHxHEIGHT, 1024x768 unless the caller sets it).
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=

start_wine_desktop() {
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "${wine_screen:-1024x768}x24" 3>"$work/display" \
    2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$(cat "$work/display")
  # The server and its background services started here, as a program on a Windows PC finds its
  # system running: programs started later leave nothing behind that holds their callers' output.
  "$wineserver" -p </dev/null >/dev/null 2>&1 || true
  "$wine" wineboot --init </dev/null >"$work/wineboot.log" 2>&1
}

stop_wine_desktop() {
  "$wineserver" -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
