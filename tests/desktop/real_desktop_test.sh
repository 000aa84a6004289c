#!/usr/bin/env bash
# real_desktop_test.sh MAVU PICTURES KEYLOGGER: the program in its real desktop mode (Linux
# backends, Qt window and tray, phrases typed on standard input) on an X server (Xvfb) with a
# tray host (trayer), with no sound server and no session bus.
#  - Quit from the tray while standard input stays open and nothing is typed (`sleep 600 |
#    mavu`) ends the process within a few seconds, and no key chord reaches another program's
#    window that has the keyboard focus (KEYLOGGER, which prints the keys it receives).
#  - At the end of the typed input the window and the terminal say that the assistant cannot
#    hear any more, the log too, and the program goes on until Quit.
#  - SIGTERM, SIGINT, SIGHUP and SIGQUIT end it within a few seconds, as those signals do.
# Every wait is bounded; the programs it starts are stopped by process id.
set -u
mavu=$1
pictures=$2
keylogger=$3
here=$(cd "$(dirname "$0")" && pwd)

for tool in Xvfb trayer xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/packages.txt)"; exit 1; }
done

. "$here/x_session.sh"
case_name=
fail() {
  echo "FAIL ($case_name): $*"
  for f in out.txt err.txt keys.txt mavu_logs.log; do
    echo "--- $f:"; cat "$work/run/$f" 2>/dev/null
  done
  exit 1
}
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
export PULSE_SERVER=unix:$work/no-sound-server
start_x_with_tray "$work"

# start_mavu: a fresh folder with the pictures; the program's input comes from in.fifo, which
# the caller writes or holds open. Sets mavu_pid.
start_mavu() {
  rm -rf "$work/run"
  mkdir "$work/run"
  cp "$pictures"/* "$work/run/"
  cd "$work/run" || exit 1
  mkfifo in.fifo
  "$mavu" --recogniser typed <in.fifo >out.txt 2>err.txt &
  mavu_pid=$!
  pids+=($mavu_pid)
}
out_has() { grep -Fxq -- "$1" out.txt; }
log_has() { grep -Fq -- "$1" mavu_logs.log; }

case_name="Quit with the input held open"
start_mavu
sleep 600 >in.fifo &
holder=$!
pids+=($holder)
wait_until 20 has_window || fail "the main window did not appear"
wait_until 10 tray_icon >/dev/null || fail "the tray icon did not appear in the tray"
wait_until 10 out_has "Output: Just say 'Mavu' or 'Hey Mavu'" || fail "no prompt on the terminal"
# Another program's window with the keyboard focus, as a terminal the user works in would be.
"$keylogger" >keys.txt &
keylogger_pid=$!
pids+=($keylogger_pid)
wait_until 10 grep -qx ready keys.txt || fail "the key-logging window did not start"
other=$(xdotool search --name '^keylogger$' | head -n1)
# It covers the screen; moved aside, the tray stays within reach of the mouse.
xdotool windowsize "$other" 300 200 windowmove "$other" 0 600
pick 5  # Quit
# The exit procedure shows the program's windows again; the focus is given back to the other
# window all along, so that a chord sent to the focused window would reach it.
for _ in $(seq 30); do
  kill -0 "$mavu_pid" 2>/dev/null || break
  xdotool windowfocus "$other" 2>/dev/null
  sleep 0.1
done
ended_within 5 "$mavu_pid" || fail "the process did not end within 8 s of Quit"
[ "$status" = 0 ] || fail "mavu exited with $status"
grep -q 'F4' keys.txt && fail "a key chord reached the other program's window"
kill -0 "$keylogger_pid" 2>/dev/null || fail "the other program ended"
kill "$holder" "$keylogger_pid" 2>/dev/null

case_name="End of the typed input"
start_mavu
printf 'Mavu say hello from the test\n' >in.fifo &
wait_until 20 has_window || fail "the main window did not appear"
wait_until 20 out_has "Output: The typed phrases have ended, I can't hear you any more" || fail "the terminal does not say that input has ended"
out_has "Output: Just say 'Mavu' or 'Hey Mavu'" || fail "no prompt on the terminal"
out_has 'Said: Mavu Say Hello From The Test' || fail "the phrase is not on the terminal"
out_has 'Mavu:  hello from the test' || fail "the reply is not on the terminal"
log_has "WARNING The typed phrases have ended" || fail "the log does not say that input has ended"
sleep 1
kill -0 "$mavu_pid" 2>/dev/null || fail "the program ended with its input"
wait_until 10 is_shown || fail "the window is not shown"
wait_until 10 tray_icon >/dev/null || fail "the tray icon did not appear in the tray"
pick 5  # Quit
ended_within 8 "$mavu_pid" || fail "the process did not end within 8 s of Quit"
[ "$status" = 0 ] || fail "mavu exited with $status"

# SIGQUIT dumps core; the test wants only the way the program ends.
ulimit -c 0
for signal in TERM INT HUP QUIT; do
  case_name="SIG$signal"
  start_mavu
  sleep 600 >in.fifo &
  holder=$!
  pids+=($holder)
  wait_until 20 has_window || fail "the main window did not appear"
  wait_until 10 out_has "Output: Just say 'Mavu' or 'Hey Mavu'" || fail "no prompt on the terminal"
  kill -s "$signal" "$mavu_pid"
  ended_within 5 "$mavu_pid" || fail "the process did not end within 5 s of SIG$signal"
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" = "$expected" ] || fail "mavu exited with $status, not $expected (SIG$signal)"
  log_has "WARNING Ending on signal" || fail "the log does not say why it ended"
  kill "$holder" 2>/dev/null
done
echo "real desktop: Quit with the input held open, end of input, SIGTERM, SIGINT, SIGHUP and SIGQUIT"
