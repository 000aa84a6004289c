#!/usr/bin/env bash
# with_pipewire.sh COMMAND [ARGS...]: as with_pulseaudio.sh, but the sound server is a private
# PipeWire (scripts/pipewire_daemon.sh: pipewire, wireplumber and pipewire-pulse, which speaks
# PulseAudio's protocol) with a D-Bus session bus of its own. The same two null sinks:
# "mavu_speakers" (the default) and "mavu_other". Everything lives in a fresh folder that is
# removed at the end; the servers are stopped by their ids. The command gets PULSE_SERVER,
# XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS pointing there. Exits with the command's status,
# or 125 when the server does not come up.
set -u
[ $# -ge 1 ] || { echo "usage: with_pipewire.sh COMMAND [ARGS...]" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/mavu-pipewire.XXXXXX")
daemon=""
stop_daemon() {
  [ -n "$daemon" ] || return 0
  kill -TERM "$daemon" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$daemon" 2>/dev/null && kill -KILL "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  daemon=""
}
trap 'stop_daemon; rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM

export XDG_RUNTIME_DIR=$dir
export PULSE_SERVER=unix:$dir/native
export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
unset PULSE_SINK PULSE_SOURCE PULSE_RUNTIME_PATH PULSE_STATE_PATH

"$(dirname "$0")/pipewire_daemon.sh" "$dir" "$dir/daemon.log" &
daemon=$!

# The sinks are nodes the session manager must see before one can be the default.
ready=0
for _ in $(seq 150); do
  if ! kill -0 "$daemon" 2>/dev/null; then break; fi
  if [ "$(pactl list short sinks 2>/dev/null | grep -c 'mavu_')" -ge 2 ] &&
    pactl set-default-sink mavu_speakers >/dev/null 2>&1; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ $ready -ne 1 ]; then
  echo "with_pipewire.sh: PipeWire's PulseAudio server did not come up within 15 s; its log:" >&2
  tail -n 20 "$dir/daemon.log" >&2
  exit 125
fi

"$@"
status=$?
stop_daemon
exit $status
