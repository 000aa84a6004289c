# Sourced by the desktop tests: a fresh folder (work) removed at exit with every process in pids
# stopped by its id, an X server with or without a tray host, and the program's main window and
# tray menu as xdotool sees them. The caller defines fail MESSAGE.

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

title='Mavu - Dozev Zavar Zavodedir'

# wait_until SECONDS COMMAND...: polls every 0.1 s until COMMAND succeeds.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

# start_x FOLDER: Xvfb on a free display, exported as DISPLAY.
start_x() {
  Xvfb -displayfd 3 -screen 0 1024x900x24 -nolisten tcp 3>"$1/display" >/dev/null 2>&1 &
  pids+=($!)
  wait_until 10 test -s "$1/display" || fail "Xvfb did not start"
  export DISPLAY=:$(head -n1 "$1/display")
}

# start_x_with_tray FOLDER: start_x and trayer.
start_x_with_tray() {
  start_x "$1"
  trayer --edge top --align right --widthtype request --height 32 --transparent false \
    >/dev/null 2>&1 &
  pids+=($!)
  wait_until 10 xdotool search --class trayer >/dev/null || fail "trayer did not start"
}

main_window() { xdotool search --name "^$title\$" 2>/dev/null | head -n1; }
visible_main_window() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1; }
has_window() { [ -n "$(main_window)" ]; }
is_shown() { [ -n "$(visible_main_window)" ]; }
is_hidden() { [ -z "$(visible_main_window)" ]; }
# geometry WINDOW: sets X Y WIDTH HEIGHT.
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
# Sets X Y WIDTH HEIGHT of the shown main window; fails while there is none. Qt may replace the
# native window while it first shows it, so the id is looked up and read in one step.
main_geometry() {
  local window shell
  window=$(visible_main_window)
  [ -n "$window" ] && shell=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null) &&
    eval "$shell"
}
# The other visible windows of the program: the tray icon (small) and an open menu. mavu_class:
# the program's X window class as a pattern (mavu; mavu\.exe under wine).
other_windows() {
  local main; main=$(main_window)
  xdotool search --onlyvisible --class "^${mavu_class:-mavu}\$" 2>/dev/null | grep -v -x "${main:-none}"
}
tray_icon() {
  local w
  for w in $(other_windows); do
    geometry "$w"
    if [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ]; then echo "$w"; return 0; fi
  done
  return 1
}
open_menu() {
  local w
  for w in $(other_windows); do
    geometry "$w"
    if [ "$HEIGHT" -gt 64 ]; then echo "$w"; return 0; fi
  done
  return 1
}
# pick ENTRY_NUMBER: right-clicks the tray icon and clicks that entry of its menu (1 to 5).
pick() {
  local icon menu
  icon=$(tray_icon) || fail "no tray icon"
  geometry "$icon"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  wait_until 10 open_menu >/dev/null || fail "the tray menu did not open"
  menu=$(open_menu)
  geometry "$menu"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * (2 * $1 - 1) / 10)) click 1
}
# ended_within SECONDS PID: waits for the child PID to end; sets status to its exit status.
ended_within() {
  local deadline=$((SECONDS + $1))
  status=
  while [ $SECONDS -lt $deadline ]; do
    if ! kill -0 "$2" 2>/dev/null; then wait "$2"; status=$?; return 0; fi
    sleep 0.1
  done
  return 1
}
