#!/usr/bin/env bash
# Runs every benchmark, one after the other, and ends with one summary: each figure beside its
# goal and its reference (what the same run measured of another program doing the same work),
# where the bench has one. Each bench stays runnable alone; their whole output is shown as they
# run and kept in a folder named at the end.
#   bench/all.sh [--recognition]
# --recognition: the offline recognition bench as well (it takes a long time).
# MAVU_BENCH_BUILD_DIR: the build directory (default build-release/, configured as Release when
# missing); only the benches' targets are built.
set -uo pipefail
recognition=0
for arg in "$@"; do
  case $arg in
    --recognition) recognition=1 ;;
    *) echo "usage: bench/all.sh [--recognition]" >&2; exit 2 ;;
  esac
done
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MAVU_BENCH_BUILD_DIR:-$top/build-release}
export MAVU_BENCH_BUILD_DIR=$build
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
fi
targets=(mavu rule_lists_bench calc_bench speedtest_bench window_probe bare_window discovery_walk
  speech_latency_bench)
[ "$recognition" = 1 ] && targets+=(recognition_bench)
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null || exit 1

logs=$(mktemp -d "${TMPDIR:-/tmp}/mavu-bench.XXXXXX")
run() {  # NAME COMMAND [ARGS...]
  local name=$1; shift
  echo "=== $name: $*"
  "$@" 2>&1 | tee "$logs/$name.txt"
  echo "=== $name ended with status ${PIPESTATUS[0]}"
}
run rule_lists "$build/bench/rule_lists_bench"
run calc "$build/bench/calc_bench"
run speedtest "$build/bench/speedtest_bench"
run startup "$top/bench/startup_bench.sh"
run speech_latency "$top/scripts/with_pulseaudio.sh" "$build/bench/speech_latency_bench"
run listening_idle "$top/bench/listening_idle_bench.sh" "$build/src/mavu"
run discovery "$top/bench/discovery_bench.sh"
[ "$recognition" = 1 ] && run recognition "$build/bench/recognition_bench" "$logs/recognition"

# The first line of a bench's output matching a pattern, or nothing.
line() { grep -m1 -E "$2" "$logs/$1.txt" 2>/dev/null; }
# The Nth whitespace-separated field after the first match of WORD on a line.
after() { awk -v w="$2" -v n="${3:-1}" '{ for (i = 1; i <= NF; ++i) if ($i == w) { print $(i + n); exit } }' <<<"$1"; }
# The figure after "bare window" on a line of startup_bench.sh.
bare() { sed -nE 's/.*bare window ([0-9.]+).*/\1/p' <<<"$1"; }
row() { printf '%-42s %-16s %-20s %s\n' "$1" "${2:-n/a}" "$3" "$4"; }

echo
echo "=== Summary (each bench's whole output: $logs)"
row "figure" "measured" "goal" "reference"
for mode in wake conversation; do
  l=$(line rule_lists "^  $mode +median")
  row "matching, $mode mode, median phrase" "$(after "$l" median) us" "<= 1 us" "-"
  row "matching, $mode mode, worst phrase" "$(after "$l" worst) us" "<= 2 us" "-"
done
for mode in wake conversation; do
  l=$(line rule_lists "^  $mode +median .* per phrase")
  row "handlers, $mode mode, median phrase" "$(after "$l" median) us" "-" "-"
done
l=$(line calc "^12 x 4 \\+ 3 ")
row "calculator, \"12 x 4 + 3\"" "$(awk '{ print $NF }' <<<"$l") us" "-" "-"
slowest=$(awk '$NF ~ /^[0-9.]+$/ && $NF + 0 > m { m = $NF + 0; n = $0 } END { print n }' \
  "$logs/calc.txt" 2>/dev/null)
row "calculator, slowest: $(sed -E 's/ +[0-9.]+$//' <<<"$slowest")" \
  "$(awk '{ print $NF }' <<<"$slowest") us" "-" "-"
l=$(line speedtest "^median ratio, 1 stream")
row "speed test, client / curl, 1 stream" "$(after "$l" "stream:")" ">= 0.9" "curl, same server"
l=$(line startup "^window shown:")
row "start-up, window shown" "$(after "$l" mavu) ms" "<= 1.3x bare" \
  "bare Qt window $(bare "$l") ms (ratio $(after "$l" ratio | tr -d ,))"
l=$(line startup "^resident memory after 5 s:")
row "start-up, resident memory after 5 s" "$(after "$l" mavu) MiB" "<= 40 MiB, <= 1.3x" \
  "bare Qt window $(bare "$l") MiB (ratio $(after "$l" ratio | tr -d ,))"
l=$(line speech_latency "^latency, text handed over")
row "speech, text to first audio, median" "$(after "$l" median) ms" "<= 210 ms" \
  "designed wait 200 ms"
l=$(line speech_latency "^  beyond the designed 1.0 s")
row "speech, ducking beyond the waits, median" "$(after "$l" median) ms" "<= 10 ms" \
  "designed waits 1.0 s"
while IFS= read -r l; do
  what=$(sed -E 's/^listening to //; s/ +CPU.*//' <<<"$l")
  row "idle, $what, CPU" "$(after "$l" CPU) %" "< 2 % of a core" "-"
  row "idle, $what, resident" "$(after "$l" resident) MB" "< 150 MB" "-"
done < <(grep -E "^listening to .* CPU" "$logs/listening_idle.txt" 2>/dev/null)
l=$(line discovery "^warm +walk")
row "drive walk, warm cache, find / walk" "$(after "$l" find/walk)" ">= 1" \
  "find -xdev $(after "$l" -xdev) s, walk $(after "$l" walk) s"
l=$(line discovery "^cold +walk")
[ -n "$l" ] && row "drive walk, cold cache, find / walk" "$(after "$l" find/walk)" ">= 1" \
  "find -xdev $(after "$l" -xdev) s, walk $(after "$l" walk) s"
if [ "$recognition" = 1 ]; then
  l=$(line recognition "^process resident memory")
  row "recognition, resident memory" "$(after "$l" end:) MiB" "-" \
    "accuracy tables: $logs/recognition.txt"
fi
