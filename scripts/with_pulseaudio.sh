#!/usr/bin/env bash
# with_pulseaudio.sh COMMAND [ARGS...]: runs the command against a private PulseAudio daemon and
# stops that daemon afterwards, by its process id. The daemon has two null sinks:
# "mavu_speakers" (the default) and "mavu_other". Its socket, runtime and state files live in a
# fresh folder that is removed at the end, so it works as root, without a desktop session, and
# beside a user's own sound server. The command gets PULSE_SERVER and XDG_RUNTIME_DIR pointing
# there. Exits with the command's status, or 125 when the daemon does not come up.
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

"$(dirname "$0")/pulse_daemon.sh" "$dir" >"$dir/daemon.log" 2>&1 &
daemon=$!  # timeout's id: stopping it stops the daemon

ready=0
for _ in $(seq 100); do
  if ! kill -0 "$daemon" 2>/dev/null; then break; fi
  if pactl info >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
if [ $ready -ne 1 ]; then
  echo "with_pulseaudio.sh: the PulseAudio daemon did not come up within 10 s; its log:" >&2
  cat "$dir/daemon.log" >&2
  exit 125
fi
pactl set-default-sink mavu_speakers >/dev/null

"$@"
status=$?
stop_daemon
exit $status
