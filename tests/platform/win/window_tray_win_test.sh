#!/usr/bin/env bash
# window_tray_win_test.sh EMULATOR MAVU SCREENSHOT: the window-and-tray mavu.exe under wine (the
# emulator) on the run's X server, with a tray host (trayer) and a private PulseAudio server
# (run under scripts/with_pulseaudio.sh) where another program plays: the window and the tray
# icon shown, a typed phrase answered, a screenshot of the screen kept at SCREENSHOT, then
# Quit from the tray menu ends the program with the other program's volume and the speakers'
# level as they were.
set -u
emulator=$1
mavu=$2
screenshot=$3
fail() {
  echo "window and tray: $*"
  for f in out.txt mavu_logs.log; do
    [ -f "$work/$f" ] && { echo "--- $f"; tr -d '\r' <"$work/$f"; }
  done
  exit 1
}
[ -n "${DISPLAY:-}" ] || { echo "window and tray: no X server (DISPLAY)"; exit 1; }
# shellcheck source=../../desktop/x_session.sh
. "$(dirname "$0")/../../desktop/x_session.sh"
mavu_class='mavu\.exe'

# The tray host the run's wine desktop docks its notification-area icons into.
if ! xdotool search --class trayer >/dev/null 2>&1; then
  trayer --edge top --align right --widthtype request --height 32 --transparent false \
    >/dev/null 2>&1 &
  pids+=($!)
  wait_until 10 xdotool search --class trayer >/dev/null || fail "trayer did not start"
fi
# The docked icons are windows of wine's desktop process inside trayer's panel.
panel_icon() {
  local panel
  panel=$(xdotool search --classname '^panel$' 2>/dev/null | head -n1)
  [ -n "$panel" ] || return 1
  geometry "$panel"
  [ "$WIDTH" -ge 16 ]
}

pactl load-module module-sine sink=mavu_other frequency=440 >/dev/null ||
  fail "no second program's stream on the private sound server"
other_volume() { pactl list sink-inputs | grep -m1 '^[[:space:]]*Volume:'; }
speakers_volume() { pactl get-sink-volume mavu_speakers; }
before_other=$(other_volume)
before_speakers=$(speakers_volume)

cd "$work" || exit 1
cp "$(dirname "$0")/../../../resources/pictures/"* .
mkfifo typed
$emulator "$mavu" --recogniser typed <typed >out.txt 2>err.txt &
mavu_pid=$!
pids+=($mavu_pid)
exec 3>typed  # held open: the end of the input would end the program

wait_until 60 is_shown || fail "the main window did not appear"
wait_until 20 panel_icon || fail "the tray icon did not appear in the tray"
wait_until 30 grep -q "Output: Just say 'Mavu' or 'Hey Mavu'" out.txt || fail "no greeting"
printf 'Mavu say hello world\r\n' >&3
wait_until 20 grep -q 'Mavu:  hello world' out.txt || fail "the typed phrase was not answered"
grep -q 'Said: Mavu Say Hello World' out.txt || fail "the phrase heard was not shown"
sleep 1
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot" || fail "no screenshot"

# Quit, the last entry of the tray's menu.
geometry "$(xdotool search --classname '^panel$' | head -n1)"
xdotool mousemove $((X + WIDTH - 11)) $((Y + HEIGHT / 2)) click 3
wait_until 10 open_menu >/dev/null || fail "the tray menu did not open"
geometry "$(open_menu)"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 9 / 10)) click 1
ended_within 15 "$mavu_pid" || fail "the process did not end within 15 s of Quit"
exec 3>&-
[ "$status" = 0 ] || fail "mavu.exe ended with status $status"
grep -q 'Mavu: Have a good time!' out.txt || fail "no goodbye"
[ "$(other_volume)" = "$before_other" ] ||
  fail "the other program's volume is $(other_volume), not $before_other"
[ "$(speakers_volume)" = "$before_speakers" ] ||
  fail "the speakers' level is $(speakers_volume), not $before_speakers"
echo "window and tray: window and tray icon shown, typed phrase answered, Quit ended it (screenshot $screenshot)"
