#!/usr/bin/env bash
# signal_restore_test.sh MAVU TONE_PLAYER: run through scripts/with_pulseaudio.sh. A second
# program plays (TONE_PLAYER) while `mavu --console` speaks a long reply; SIGINT or SIGTERM in
# the middle of the reply, while the other program is turned down to 10 % and the master volume
# is raised, ends mavu within a few seconds with the other program back at full volume and the
# master volume back where it was.
set -u
mavu=$1
tone_player=$2
dir=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$dir"' EXIT
fail() {
  echo "FAIL (SIG$signal): $*"
  echo "--- output"; cat "$dir/out.txt"; echo "--- log"; cat "$dir/mavu_logs.log"
  exit 1
}
cd "$dir" || exit 1
touch loading.png Mavu_logo.png Mavu_logo.ico microphone.png

# volumes: "MASTER OTHER" as raw PulseAudio volumes (the other program's first channel).
volumes() {
  pactl -f json list sinks 2>/dev/null >sinks.json
  pactl -f json list sink-inputs 2>/dev/null >inputs.json
  python3 - <<'PY'
import json
sinks = json.load(open("sinks.json"))
inputs = json.load(open("inputs.json"))
master = next(s for s in sinks if s["name"] == "mavu_speakers")
other = [i for i in inputs if i["properties"].get("application.process.binary") == "pulse_tone_player"]
level = lambda v: max(int(c["value"]) for c in v["volume"].values())
print(level(master), level(other[0]) if other else "none")
PY
}

for signal in INT TERM; do
  pactl set-sink-volume mavu_speakers 50%
  "$tone_player" 120 &
  player=$!
  pids+=($player)
  for _ in $(seq 50); do [ "$(volumes | cut -d' ' -f2)" != none ] && break; sleep 0.1; done
  read -r master_before other_before <<<"$(volumes)"
  [ "$other_before" = 65536 ] || fail "the other program does not play at full volume ($other_before)"

  mkfifo in.fifo
  "$mavu" --console <in.fifo >out.txt 2>&1 &
  mavu_pid=$!
  pids+=($mavu_pid)
  exec 4>in.fifo
  # Once the greeting is over, a reply long enough to be interrupted.
  for _ in $(seq 100); do grep -q "^Output: Just say" out.txt && break; sleep 0.1; done
  echo "Mavu say $(printf 'this is a long reply that goes on %.0s' 1 2 3 4 5 6)" >&4
  ducked=
  for _ in $(seq 100); do
    read -r master other <<<"$(volumes)"
    if [ "$other" = 6554 ] && [ "$master" -gt "$master_before" ]; then ducked=1; break; fi
    sleep 0.1
  done
  [ -n "$ducked" ] || fail "the reply never turned the other program down and the master up"
  kill -s "$signal" "$mavu_pid"
  status=
  for _ in $(seq 50); do
    if ! kill -0 "$mavu_pid" 2>/dev/null; then wait "$mavu_pid"; status=$?; break; fi
    sleep 0.1
  done
  [ -n "$status" ] || fail "mavu did not end within 5 s"
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "mavu exited with $status"
  read -r master_after other_after <<<"$(volumes)"
  [ "$other_after" = 65536 ] || fail "the other program stays turned down ($other_after)"
  # Back through decibels: within a tenth of a percent; raised it would be 20 points higher.
  diff=$((master_after - master_before))
  [ "${diff#-}" -le 66 ] || fail "the master volume is $master_after, not $master_before"
  exec 4>&-
  rm -f in.fifo
  kill "$player" 2>/dev/null
  wait "$player" 2>/dev/null
done
echo "signals: the other program back at full volume and the master volume restored"
