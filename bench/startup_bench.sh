#!/usr/bin/env bash
# Measures a Release build of mavu under Xvfb (with the trayer tray host), over several runs:
# the time from process start to the main window being shown (mapped on the X server), and the
# resident memory 5 s after start. Targets: window within 300 ms, under 60 MB.
#   bench/startup_bench.sh [RUNS]     (default 7; builds into build-release/)
# The program runs as `mavu --simulate SCRIPT --gui`: the real start-up, splash, tray and window
# over the simulated platform, which touches no audio, network or desktop input.
set -euo pipefail
runs=${1:-7}
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MAVU_BENCH_BUILD_DIR:-$top/build-release}
title='Mavu - Dozev Zavar Zavodedir'

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAVU_BUILD_TESTS=OFF >/dev/null
ninja -C "$build" -j2 mavu window_probe >/dev/null
mavu=$build/src/mavu
probe=$build/bench/window_probe

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x900x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
trayer --edge top --align right --widthtype request --height 32 >/dev/null 2>&1 &
pids+=($!)
sleep 1

cp "$top"/resources/pictures/* "$work/"
printf 'hear Mavu say hello\n' >"$work/bench.sim"
cd "$work"

shown=()
rss=()
for run in $(seq 1 "$runs"); do
  line=$("$probe" "$title" 5 "$mavu" --simulate bench.sim --gui --log bench.log 2>/dev/null | tail -n1)
  ms=${line#shown_ms=}; ms=${ms%% *}
  kb=${line##*rss_kb=}
  printf 'run %d: window shown after %s ms, resident memory %s MB\n' "$run" "$ms" \
    "$(awk -v k="$kb" 'BEGIN{printf "%.1f", k/1024}')"
  shown+=("$ms")
  rss+=("$kb")
done

summary() {  # NAME UNIT TARGET SCALE VALUES...
  local name=$1 unit=$2 target=$3 scale=$4; shift 4
  printf '%s\n' "$@" | sort -n | awk -v n="$name" -v u="$unit" -v t="$target" -v s="$scale" '
    { v[NR] = $1 / s }
    END {
      med = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%s: median %.1f %s, min %.1f, max %.1f (target < %s %s: %s)\n", n, med, u, v[1], v[NR], t, u,
        (v[NR] < t ? "met by every run" : (med < t ? "met by the median" : "missed"))
    }'
}
echo "--- $runs runs, Release build, Xvfb"
summary "window shown" ms 300 1 "${shown[@]}"
summary "resident memory after 5 s" MB 60 1024 "${rss[@]}"
