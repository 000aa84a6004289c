# Sourced by the listening tests and benchmark, which run under scripts/with_pulseaudio.sh: a
# fresh folder (dir, the working folder, removed at exit with every process in pids), the
# program's pictures in it, its cache there, and the monitor of "mavu_other" (the room) as the
# microphone.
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
