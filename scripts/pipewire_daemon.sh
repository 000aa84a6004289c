#!/usr/bin/env bash
# pipewire_daemon.sh DIR [LOG]: as pulse_daemon.sh, but the sound server is a private PipeWire
# (pipewire, wireplumber and pipewire-pulse, which speaks PulseAudio's protocol at DIR/native)
# with a D-Bus session bus of its own at DIR/bus, and the same two null sinks: "mavu_speakers"
# and "mavu_other". Runs in the foreground until SIGTERM, which stops every process it started
# by its id; exits early, non-zero, when a server ends or does not come up. Runtime, state and
# configuration files live under DIR, and are kept from one start to the next as a user's are.
set -u
[ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: pipewire_daemon.sh DIR [LOG]" >&2; exit 2; }
dir=$1
if [ $# -eq 2 ]; then exec >>"$2" 2>&1; fi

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
trap 'stop_all' EXIT
trap 'exit 0' TERM INT

export XDG_RUNTIME_DIR=$dir PIPEWIRE_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir
export HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
export PULSE_SERVER=unix:$dir/native
unset PULSE_SINK PULSE_SOURCE PULSE_STATE_PATH
# Each server lives at most MAVU_PULSE_LIFETIME seconds, so it goes away even when this script
# is killed outright.
lifetime=${MAVU_PULSE_LIFETIME:-900}

rm -f "$dir/bus"
dbus-daemon --session --nofork --address="unix:path=$dir/bus" &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/bus
for _ in $(seq 50); do [ -S "$dir/bus" ] && break; sleep 0.1; done

for server in pipewire wireplumber pipewire-pulse; do
  timeout -k 5 "$lifetime" "$server" &
  pids+=($!)
  [ "$server" = pipewire ] && for _ in $(seq 50); do [ -S "$dir/pipewire-0" ] && break; sleep 0.1; done
done

ready=0
for _ in $(seq 100); do
  if pactl info >/dev/null 2>&1; then ready=1; break; fi
  sleep 0.1
done
[ $ready -eq 1 ] || { echo "pipewire_daemon.sh: PipeWire's PulseAudio server did not come up within 10 s" >&2; exit 1; }
for sink in mavu_speakers mavu_other; do
  pactl load-module module-null-sink sink_name=$sink >/dev/null ||
    { echo "pipewire_daemon.sh: cannot make the sink $sink" >&2; exit 1; }
done

# Until a server ends or this script is told to stop.
wait -n
echo "pipewire_daemon.sh: a server ended" >&2
exit 1
