#!/usr/bin/env bash
# no_tray_test.sh MAVU PICTURES: the real program on an X server with no tray host, as on GNOME
# without an indicator extension, in `--simulate SCRIPT --gui` mode. It says once that there is
# no tray; the window carries the tray's menu, and its Quit ends the program; closing the window
# ends it too. Both ways the goodbye is said and the other program's volume is put back.
set -u
mavu=$1
pictures=$2
here=$(cd "$(dirname "$0")" && pwd)

. "$here/x_session.sh"
fail() {
  echo "FAIL: $*"
  echo "--- trace:"; cat "$work/trace.txt" 2>/dev/null
  echo "--- stderr:"; cat "$work/err.txt" 2>/dev/null
  exit 1
}
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
start_x "$work"

cp "$pictures"/* "$work/"
cd "$work" || exit 1
trace_has() { grep -q -P "$1" trace.txt; }

# run_until_it_ends HOW SCRIPT_LINES...: starts the program on a script; HOW ("menu" or
# "close") is how the user ends it; checks that it ended with the goodbye and the volume back.
run_until_it_ends() {
  local how=$1; shift
  printf '%s\n' "session Music" "clock 2024-05-01 09:00:00" "$@" >script.sim
  "$mavu" --simulate script.sim --gui >trace.txt 2>err.txt &
  local mavu_pid=$!
  pids+=($mavu_pid)
  wait_until 20 has_window || fail "($how) the main window did not appear"
  wait_until 10 main_geometry || fail "($how) the main window's size could not be read"
  trace_has '\tconsole\tThis desktop has no system tray: ' || fail "($how) the missing tray was not said"
  [ "$(grep -c -P '\tconsole\tThis desktop has no system tray' trace.txt)" = 1 ] || fail "($how) the missing tray was said more than once"
  wait_until 30 trace_has '\tsay\t\d+\tHello there$' || fail "($how) the script's utterance was not answered"
  if [ "$how" = menu ]; then
    # The menu bar's one menu, at the window's top left; Quit is its fifth entry.
    xdotool mousemove $((X + 20)) $((Y + 10)) click 1
    wait_until 10 open_menu >/dev/null || fail "the window's menu did not open"
    geometry "$(open_menu)"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 9 / 10)) click 1
  fi
  ended_within 20 "$mavu_pid" || fail "($how) the process did not end"
  [ "$status" = 0 ] || fail "($how) mavu exited with $status"
  trace_has '\tsay\t215\tHave a good time!$' || fail "($how) no goodbye"
  [ "$(grep -P '\tsession\tMusic\t' trace.txt | tail -n1 | cut -f4)" = 1.00 ] ||
    fail "($how) the other program's volume was not put back"
}

run_until_it_ends menu "hear Mavu"
run_until_it_ends close "hear Mavu" "close-window"
echo "no tray: said once; the window's menu and its closing both end the program, volumes back"
