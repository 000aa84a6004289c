#!/usr/bin/env bash
# signal_restore_test.sh MAVU TONE_PLAYER: run through scripts/with_pulseaudio.sh. A second
# program plays (TONE_PLAYER) while `mavu --console` speaks, and mavu ends in the middle of a
# reply, while the other program is turned down to 10 % and the master volume is raised. One
# row per way it ends:
#   INT, TERM, HUP, QUIT   the signal (Ctrl-C, kill, the terminal closed, Ctrl-\) comes during a
#                          reply of the listening thread; mavu ends as that signal ends a program
#   end-of-input           the typed input ends while a reminder (a worker) speaks; mavu ends
#                          with status 0
#   nohup-HUP              started with the hang-up ignored (nohup): HUP changes nothing, and
#                          TERM ends it later
# In every row mavu ends within a few seconds with the other program back at full volume and
# the master volume back where it was.
set -u
mavu=$1
tone_player=$2
dir=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$dir"' EXIT
case_name=
fail() {
  echo "FAIL ($case_name): $*"
  echo "--- output"; cat "$dir/out.txt"; echo "--- log"; cat "$dir/mavu_logs.log"
  exit 1
}
cd "$dir" || exit 1
touch loading.png Mavu_logo.png Mavu_logo.ico microphone.png
# SIGQUIT dumps core; the test wants only the way the program ends.
ulimit -c 0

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
# ducked: the other program at 10 % and the master above where it was.
ducked() {
  read -r master other <<<"$(volumes)"
  [ "$other" = 6554 ] && [ "$master" -gt "$master_before" ]
}
wait_ducked() {
  for _ in $(seq 100); do ducked && return 0; sleep 0.1; done
  return 1
}
# ended_within SECONDS: mavu has ended; sets status.
ended_within() {
  status=
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$mavu_pid" 2>/dev/null; then wait "$mavu_pid" 2>/dev/null; status=$?; return 0; fi
    sleep 0.1
  done
  return 1
}
long_reply="Mavu say $(printf 'this is a long reply that goes on %.0s' 1 2 3 4 5 6)"

for case_name in INT TERM HUP QUIT end-of-input nohup-HUP; do
  pactl set-sink-volume mavu_speakers 50%
  "$tone_player" 120 &
  player=$!
  pids+=($player)
  for _ in $(seq 50); do [ "$(volumes | cut -d' ' -f2)" != none ] && break; sleep 0.1; done
  read -r master_before other_before <<<"$(volumes)"
  [ "$other_before" = 65536 ] || fail "the other program does not play at full volume ($other_before)"

  rm -f in.fifo out.txt mavu_logs.log
  mkfifo in.fifo
  if [ "$case_name" = nohup-HUP ]; then
    (trap '' HUP; exec "$mavu" --console <in.fifo >out.txt 2>&1) &
  else
    "$mavu" --console <in.fifo >out.txt 2>&1 &
  fi
  mavu_pid=$!
  pids+=($mavu_pid)
  exec 4>in.fifo
  # Once the greeting is over.
  for _ in $(seq 100); do grep -q "^Output: Just say" out.txt && break; sleep 0.1; done

  case $case_name in
    end-of-input)
      echo "Mavu remind me in 2 seconds" >&4
      # The reminder's worker prints its reply as it starts to speak it: turned down and raised.
      for _ in $(seq 100); do grep -q "^Mavu: I am reminding you that" out.txt && break; sleep 0.05; done
      grep -q "^Mavu: I am reminding you that" out.txt || fail "the reminder never spoke"
      ducked || fail "the reminder's reply did not turn the other program down and the master up"
      exec 4>&-
      ended_within 5 || fail "mavu did not end within 5 s of the end of its input"
      [ "$status" = 0 ] || fail "mavu exited with $status"
      ;;
    nohup-HUP)
      echo "$long_reply" >&4
      wait_ducked || fail "the reply never turned the other program down and the master up"
      kill -s HUP "$mavu_pid"
      sleep 1.5
      kill -0 "$mavu_pid" 2>/dev/null || { wait "$mavu_pid"; fail "mavu ended on HUP with status $?"; }
      # The reply goes on to its end and puts the volumes back itself.
      for _ in $(seq 200); do ducked || break; sleep 0.1; done
      sleep 1
      kill -s TERM "$mavu_pid"
      ended_within 5 || fail "mavu did not end within 5 s of TERM"
      [ "$status" = 143 ] || fail "mavu exited with $status"
      ;;
    *)
      echo "$long_reply" >&4
      wait_ducked || fail "the reply never turned the other program down and the master up"
      kill -s "$case_name" "$mavu_pid"
      ended_within 5 || fail "mavu did not end within 5 s"
      [ "$status" = $((128 + $(kill -l "$case_name"))) ] || fail "mavu exited with $status"
      ;;
  esac
  read -r master_after other_after <<<"$(volumes)"
  [ "$other_after" = 65536 ] || fail "the other program stays turned down ($other_after)"
  # Back through decibels: within a tenth of a percent; raised it would be 20 points higher.
  diff=$((master_after - master_before))
  [ "${diff#-}" -le 66 ] || fail "the master volume is $master_after, not $master_before"
  case $case_name in
    INT | TERM | HUP | QUIT)
      grep -q "WARNING Ending on signal $(kill -l "$case_name")" mavu_logs.log ||
        fail "the log does not say which signal ended it"
      ;;
  esac
  exec 4>&-
  kill "$player" 2>/dev/null
  wait "$player" 2>/dev/null
done
echo "INT, TERM, HUP, QUIT, the end of the input during a worker's reply and HUP under nohup:" \
  "the other program back at full volume and the master volume restored"
