#!/usr/bin/env bash
# Measures a Release build of mavu under Xvfb (with the trayer tray host), over several runs,
# beside a bare Qt window with a line of text, a window icon and a tray icon
# (bench/bare_window.cpp), started alternately in the same run: the time from process start to
# the main window being shown (mapped on the X server), and the resident memory 5 s after
# start, for both and as ratios.
# Goals: memory <= 40 MiB and <= 1.3x the bare window's; window shown <= 1.3x the bare window's.
#   bench/startup_bench.sh [RUNS]     (default 7; builds into build-release/)
# MAVU_BENCH_BUILD_DIR: another build directory; one already configured is used as it is.
# The program runs as `mavu --simulate SCRIPT --gui`: the real start-up, splash, tray and window
# over the simulated platform, which touches no audio, network or desktop input.
set -euo pipefail
runs=${1:-7}
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MAVU_BENCH_BUILD_DIR:-$top/build-release}
title='Mavu - Dozev Zavar Zavodedir'
bare_title='bare window'

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAVU_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j2 --target mavu window_probe bare_window >/dev/null
mavu=$build/src/mavu
probe=$build/bench/window_probe
bare=$build/bench/bare_window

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

# One probe: "MS KB" of the window shown and the resident memory after 5 s.
measure() {
  local line ms kb
  line=$("$probe" "$@" 2>/dev/null | tail -n1)
  ms=${line#shown_ms=}; ms=${ms%% *}
  kb=${line##*rss_kb=}
  echo "$ms $kb"
}

shown=(); rss=(); bare_shown=(); bare_rss=()
for run in $(seq 1 "$runs"); do
  # Alternately, so that whatever else the machine does falls on both.
  read -r bms bkb < <(measure "$bare_title" 5 "$bare" "$bare_title")
  read -r ms kb < <(measure "$title" 5 "$mavu" --simulate bench.sim --gui --log bench.log)
  printf 'run %d: shown after %7s ms (bare window %7s ms), resident %6s MiB (bare window %6s MiB)\n' \
    "$run" "$ms" "$bms" "$(awk -v k="$kb" 'BEGIN{printf "%.1f", k/1024}')" \
    "$(awk -v k="$bkb" 'BEGIN{printf "%.1f", k/1024}')"
  shown+=("$ms"); rss+=("$kb"); bare_shown+=("$bms"); bare_rss+=("$bkb")
done

median() {  # VALUES...
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 }
    END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# NAME UNIT MAVU BARE ABSOLUTE_GOAL(or -) RATIO_GOAL
report() {
  awk -v n="$1" -v u="$2" -v m="$3" -v b="$4" -v g="$5" -v r="$6" 'BEGIN {
    ratio = (b > 0) ? m / b : 0
    printf "%s: mavu %.1f %s, bare window %.1f %s, ratio %.2f (goal <= %.1fx: %s)", n, m, u, b, u,
      ratio, r, (b > 0 && ratio <= r) ? "met" : "missed"
    if (g != "-") printf "; goal <= %s %s: %s", g, u, (m <= g) ? "met" : "missed"
    printf "\n"
  }'
}
echo "--- $runs runs each, alternately, $(basename "$build"), Xvfb; medians"
report "window shown" ms "$(median "${shown[@]}")" "$(median "${bare_shown[@]}")" - 1.3
report "resident memory after 5 s" MiB "$(median "${rss[@]}" | awk '{print $1/1024}')" \
  "$(median "${bare_rss[@]}" | awk '{print $1/1024}')" 40 1.3
