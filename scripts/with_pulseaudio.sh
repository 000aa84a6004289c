#!/usr/bin/env bash
# with_pulseaudio.sh COMMAND [ARGS...]: runs the command against a private PulseAudio daemon and
# stops that daemon afterwards, by its process id. The daemon has two null sinks:
# "mavu_speakers" (the default) and "mavu_other". Its socket, runtime and state files live in a
# fresh folder that is removed at the end, so it works as root, without a desktop session, and
# beside a user's own sound server. The command gets PULSE_SERVER and XDG_RUNTIME_DIR pointing
# there. Exits with the command's status, or 125 when the daemon does not come up.
# MAVU_SOUND_DAEMON names another daemon script with pulse_daemon.sh's arguments and socket
# (scripts/pipewire_daemon.sh, which with_pipewire.sh chooses).
set -u
[ $# -ge 1 ] || { echo "usage: with_pulseaudio.sh COMMAND [ARGS...]" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/mavu-pulse.XXXXXX")
daemon=""

stop_daemon() {
  [ -n "$daemon" ] || return 0
  kill -TERM "$daemon" 2>/dev/null
  for _ in $(seq 50); do kill -0 "$daemon" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$daemon" 2>/dev/null && kill -KILL "$daemon" 2>/dev/null
  wait "$daemon" 2>/dev/null
  daemon=""
}
trap 'stop_daemon; rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM

export XDG_RUNTIME_DIR=$dir
export PULSE_RUNTIME_PATH=$dir/runtime
export PULSE_STATE_PATH=$dir/state
export PULSE_SERVER=unix:$dir/native
unset PULSE_SINK PULSE_SOURCE

"${MAVU_SOUND_DAEMON:-$(dirname "$0")/pulse_daemon.sh}" "$dir" >"$dir/daemon.log" 2>&1 &
daemon=$!  # the daemon's (or timeout's) id: stopping it stops the daemon

# PipeWire's session manager makes the chosen sink the default a moment after it is chosen.
ready=0
for _ in $(seq 150); do
  if ! kill -0 "$daemon" 2>/dev/null; then break; fi
  if [ "$(pactl list short sinks 2>/dev/null | grep -c 'mavu_')" -ge 2 ] &&
    pactl set-default-sink mavu_speakers >/dev/null 2>&1 &&
    [ "$(pactl get-default-sink 2>/dev/null)" = mavu_speakers ]; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ $ready -ne 1 ]; then
  echo "with_pulseaudio.sh: the sound server did not come up within 15 s; its log:" >&2
  tail -n 40 "$dir/daemon.log" >&2
  exit 125
fi

"$@"
status=$?
stop_daemon
exit $status
