#!/usr/bin/env bash
# with_pipewire.sh COMMAND [ARGS...]: as with_pulseaudio.sh, but the sound server is a private
# PipeWire (pipewire, wireplumber and pipewire-pulse, which speaks PulseAudio's protocol) with
# a D-Bus session bus of its own. The same two null sinks: "mavu_speakers" (the default) and
# "mavu_other". Everything lives in a fresh folder that is removed at the end; every process
# started here is stopped by its id. The command gets PULSE_SERVER, XDG_RUNTIME_DIR and
# DBUS_SESSION_BUS_ADDRESS pointing there. Exits with the command's status, or 125 when the
# server does not come up.
set -u
[ $# -ge 1 ] || { echo "usage: with_pipewire.sh COMMAND [ARGS...]" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/mavu-pipewire.XXXXXX")
pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  pids=()
}
trap 'stop_all; rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM

export XDG_RUNTIME_DIR=$dir
export HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
export PULSE_SERVER=unix:$dir/pulse/native
unset PULSE_SINK PULSE_SOURCE PULSE_RUNTIME_PATH PULSE_STATE_PATH
# No real devices: only the null sinks below.
export PIPEWIRE_RUNTIME_DIR=$dir
lifetime=${MAVU_PULSE_LIFETIME:-900}

dbus-daemon --session --nofork --address="unix:path=$dir/bus" >"$dir/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
for _ in $(seq 50); do [ -S "$dir/bus" ] && break; sleep 0.1; done

for server in pipewire wireplumber pipewire-pulse; do
  timeout -k 5 "$lifetime" "$server" >"$dir/$server.log" 2>&1 &
  pids+=($!)
  [ "$server" = pipewire ] && for _ in $(seq 50); do [ -S "$dir/pipewire-0" ] && break; sleep 0.1; done
done

ready=0
for _ in $(seq 100); do
  if pactl info >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
if [ $ready -ne 1 ]; then
  echo "with_pipewire.sh: PipeWire's PulseAudio server did not come up within 10 s; its logs:" >&2
  tail -n 20 "$dir"/*.log >&2
  exit 125
fi
for sink in mavu_speakers mavu_other; do
  pactl load-module module-null-sink sink_name=$sink >/dev/null ||
    { echo "with_pipewire.sh: cannot make the sink $sink" >&2; exit 125; }
done
# The sinks are nodes the session manager must see before one can be the default.
for _ in $(seq 50); do
  [ "$(pactl list short sinks | grep -c 'mavu_')" -ge 2 ] && break
  sleep 0.1
done
pactl set-default-sink mavu_speakers >/dev/null

"$@"
status=$?
stop_all
exit $status
