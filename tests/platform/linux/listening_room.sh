# Sourced by the listening tests and benchmark, which run under scripts/with_pulseaudio.sh: a
# fresh folder (dir, the working folder, removed at exit with every process in pids), the
# program's pictures in it, its cache there, and the monitor of "mavu_other" (the room) as the
# microphone. start_room makes the room one continuous stream (room_stream.py), and room_play
# speaks into it.
room_tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir" || exit 1
touch loading.png Mavu_logo.png Mavu_logo.ico microphone.png
export XDG_CACHE_HOME=$dir/cache XDG_DATA_HOME=$dir/data
pactl set-default-source mavu_other.monitor >/dev/null

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local limit=$1
  shift
  for _ in $(seq $((limit * 5))); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# start_room: the room's stream. Its low latency sets the pace of the room's monitor, so the
# idle benchmark, which measures how seldom the microphone wakes the assistant, goes without.
start_room() {
  mkdir "$dir/room"
  python3 "$room_tools/room_stream.py" "$dir/room" |
    pacat --playback --device=mavu_other --raw --rate=16000 --channels=1 --format=s16le \
      --latency-msec=300 &
  pids+=($!)
}

# start_listening_assistant MAVU SECONDS: `mavu --console --recogniser offline` under an X server
# of its own for at most SECONDS, its output in out.txt and err.txt, its id in mavu_pid. Its
# standard input stays open (the console would end with it) until the test is done.
start_listening_assistant() {
  mkfifo input
  sleep 600 >input &
  pids+=($!)
  timeout "$2" xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
    "$1" --console --recogniser offline <input >out.txt 2>err.txt &
  mavu_pid=$!
  pids+=($mavu_pid)
}
# prompts: how many times the assistant has shown its listening prompt.
prompts() { grep -c "Output: Just say 'Mavu' or 'Hey Mavu'\|Output: Say something" out.txt; }

# room_play WAV [GAIN]: plays the file into the room (GAIN a factor, 1 by default) and returns
# once it has been heard.
room_play() {
  local raw="$dir/room/next.tmp" seconds
  sox "$1" -r 16000 -c 1 -b 16 -e signed-integer -t raw "$raw" vol "${2:-1}" || return 1
  seconds=$(stat -c %s "$raw" | awk '{print $1 / 32000}')
  mv "$raw" "$dir/room/$(date +%s%N).raw"
  wait_for 10 bash -c "! ls '$dir/room/'*.raw >/dev/null 2>&1" || return 1
  sleep "$seconds"
}
