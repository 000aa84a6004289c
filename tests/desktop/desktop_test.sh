#!/usr/bin/env bash
# desktop_test.sh MAVU PICTURES ARTIFACTS: the real program on an X server (Xvfb) with a tray
# host (trayer), in `--simulate gui.sim --gui` mode. Finds the main window and the tray icon,
# sees the script close the window, picks "Open Mavu" from the real tray menu and sees the window
# back, saves a screenshot to ARTIFACTS/desktop.png, then picks "Quit" and sees the process end
# by itself. Every wait is bounded; the servers it starts are stopped by process id.
set -u
mavu=$1
pictures=$2
artifacts=$3
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb trayer xdotool import; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/packages.txt)"; exit 1; }
done

. "$here/x_session.sh"
fail() {
  echo "FAIL: $*"
  echo "--- trace:"; cat "$work/trace.txt" 2>/dev/null
  echo "--- stderr:"; cat "$work/err.txt" 2>/dev/null
  exit 1
}
# No session bus: Qt talks to the tray host over XEmbed, and nothing starts a bus of its own.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
start_x_with_tray "$work"

cp "$pictures"/* "$work/"
cd "$work" || exit 1
"$mavu" --simulate "$here/gui.sim" --gui >trace.txt 2>err.txt &
mavu_pid=$!
pids+=($mavu_pid)

trace_has() { grep -q -P "$1" trace.txt; }
# Shown at start-up, then again by Open Mavu after the close.
shown_again() { [ "$(grep -c -P '\twindow\tshown$' trace.txt)" -ge 2 ]; }

wait_until 20 has_window || fail "the main window did not appear"
wait_until 10 main_geometry || fail "the main window's size could not be read"
[ "$WIDTH" = 580 ] && [ "$HEIGHT" = 790 ] || fail "main window is ${WIDTH}x${HEIGHT}, not 580x790"
wait_until 10 tray_icon >/dev/null || fail "the tray icon did not appear in the tray"

# The script closes the window after its utterance: hidden, not gone.
wait_until 30 trace_has '\twindow\thidden$' || fail "the script's close-window did not arrive"
wait_until 10 is_hidden || fail "the main window is still visible after close-window"
has_window || fail "closing destroyed the main window"

pick 1  # Open Mavu
wait_until 10 is_shown || fail "Open Mavu did not show the window"
wait_until 10 shown_again || fail "no 'window shown' in the trace after Open Mavu"
trace_has '\tsaid\tMavu Say Hello From The Desktop Test$' || fail "the script's utterance is missing"

sleep 1  # let the window paint
mkdir -p "$artifacts"
import -window root "$artifacts/desktop.png" || fail "screenshot failed"
[ -s "$artifacts/desktop.png" ] || fail "empty screenshot"

pick 5  # Quit
status=
for _ in $(seq 1 200); do
  if ! kill -0 "$mavu_pid" 2>/dev/null; then wait "$mavu_pid"; status=$?; break; fi
  sleep 0.1
done
[ -n "$status" ] || fail "the process did not end after Quit"
[ "$status" = 0 ] || fail "mavu exited with $status"
trace_has '\tsay\t215\tHave a good time!$' || fail "no goodbye"
trace_has '\twindows\tshow\t2$' || fail "the exit procedure did not show the windows"
[ "$(tail -n1 trace.txt | cut -f2)" = end ] || fail "the trace does not end with 'end'"
echo "desktop: window 580x790, tray icon, Open Mavu and Quit from the tray; screenshot $artifacts/desktop.png"
