#!/usr/bin/env bash
# The whole assistant listening with the offline recogniser while nobody speaks: the share of
# one core it uses, how often it is switched in and out (its threads' voluntary and involuntary
# context switches a second, from /proc/PID/task/*/status) and its resident memory. Goals: at
# most 0.5 % of a core, under 150 MB.
#   bench/listening_idle_bench.sh [MAVU [SECONDS]]
# MAVU defaults to build/src/mavu; SECONDS (default 30) is the length of each measurement. The
# assistant runs as `mavu --console --recogniser offline` under Xvfb and a private PulseAudio
# daemon (scripts/with_pulseaudio.sh) whose default source is the monitor of a null sink: first
# digital silence, then the same sink playing quiet white noise (-50 dBFS), as a room would.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${PULSE_SERVER:-}" ]; then
  exec "$top/scripts/with_pulseaudio.sh" "$0" "$@"
fi
mavu=$(realpath "${1:-$top/build/src/mavu}")
seconds=${2:-30}
source "$top/tests/platform/linux/listening_room.sh"

mkfifo input
sleep 100000 >input &
pids+=($!)
# The shell's id becomes mavu's own by exec. Stopping timeout stops its whole process group:
# xvfb-run, its X server and mavu.
timeout $((2 * seconds + 600)) xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
  sh -c 'echo $$ >mavu.pid; exec "$0" --console --recogniser offline' "$mavu" <input >out.txt 2>err.txt &
pids+=($!)
wait_for 300 grep -q "Output: Just say" out.txt ||
  { echo "the assistant never listened"; cat out.txt err.txt; exit 1; }
pid=$(cat mavu.pid)
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# At start the assistant walks the file system once for programs, films and music (seconds to
# minutes, by the disk and its cache); idle is measured once two seconds in a row used under
# 2 % of a core.
hz=$(getconf CLK_TCK)
quiet=0
for _ in $(seq 300); do
  before=$(ticks)
  sleep 1
  if [ $(( ($(ticks) - before) * 50 )) -lt "$hz" ]; then quiet=$((quiet + 1)); else quiet=0; fi
  [ $quiet -ge 2 ] && break
done
[ $quiet -ge 2 ] || echo "note: the assistant never went quiet after its start"

switches() { # all threads' voluntary and involuntary context switches so far
  cat /proc/"$pid"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}'
}

measure() { # measure LABEL: CPU share and switches a second over the next $seconds s, and memory
  local ticks_before ticks_after switches_before switches_after start end
  ticks_before=$(ticks)
  switches_before=$(switches)
  start=$(date +%s.%N)
  sleep "$seconds"
  ticks_after=$(ticks)
  switches_after=$(switches)
  end=$(date +%s.%N)
  python3 - "$1" "$ticks_before" "$ticks_after" "$start" "$end" "$(getconf CLK_TCK)" \
    "$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")" "$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")" \
    "$switches_before" "$switches_after" <<'PY'
import sys
label, t0, t1, s0, s1, hz, rss, hwm, c0, c1 = sys.argv[1:]
seconds = float(s1) - float(s0)
cpu = (int(t1) - int(t0)) / int(hz) / seconds * 100
print("%-34s CPU %5.2f %% of a core (goal <= 0.50 %%)   %6.1f context switches/s   "
      "resident %6.1f MB (peak %6.1f MB; goal < 150 MB)" % (
          label, cpu, (int(c1) - int(c0)) / seconds, int(rss) * 1024 / 1e6, int(hwm) * 1024 / 1e6))
PY
}

measure "listening to digital silence"
python3 - noise.wav <<'PY'
import random, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(16000)
    level = 32768 * 10 ** (-50 / 20)
    w.writeframes(b"".join(struct.pack("<h", int(random.gauss(0, level))) for _ in range(16000 * 5)))
PY
(while true; do paplay --device=mavu_other noise.wav 2>/dev/null; done) &
pids+=($!)
sleep 3
measure "listening to -50 dBFS white noise"
grep -c '^Said: \|Unrecognised speech' out.txt | sed 's/^/phrases heard while nobody spoke: /'
