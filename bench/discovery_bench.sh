#!/usr/bin/env bash
# Times the Linux drive walk of the discovery scan against `find -xdev` (and fd, when it is
# installed) over one generated tree of at least 200 000 files, in the same run: warm cache
# (best of RUNS) and, when this user may drop the page cache, cold cache. Prints each time and
# the ratios find/walk and fd/walk (above 1: the walk is faster). Target: ratio >= 1 for find.
#   bench/discovery_bench.sh [FILES] [RUNS]   (defaults 200000 and 5; builds discovery_walk in
#   build/, or $MAVU_BENCH_BUILD_DIR)
set -euo pipefail
files=${1:-200000}
runs=${2:-5}
top=$(cd "$(dirname "$0")/.." && pwd)
build=${MAVU_BENCH_BUILD_DIR:-$top/build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
ninja -C "$build" -j2 discovery_walk >/dev/null
walk=$build/bench/discovery_walk

tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

# 100 files a folder in three levels of folders; a few films, songs and program names among them.
python3 - "$tree" "$files" <<'PY'
import os, sys
root, total = sys.argv[1], int(sys.argv[2])
per_folder = 100
folders = (total + per_folder - 1) // per_folder
made = 0
for f in range(folders):
    d = os.path.join(root, "a%d" % (f // 400), "b%d" % (f // 20 % 20), "c %d" % (f % 20))
    os.makedirs(d, exist_ok=True)
    for i in range(per_folder):
        if made == total:
            break
        name = "file %d.txt" % i
        if i == 0: name = "film %d.mkv" % f
        elif i == 1: name = "song %d.mp3" % f
        open(os.path.join(d, name), "wb").close()
        made += 1
os.makedirs(os.path.join(root, "usr", "bin"), exist_ok=True)
open(os.path.join(root, "usr", "bin", "vlc"), "wb").close()
print("generated %d files in %d folders" % (made, folders))
PY

fd_cmd=""
if command -v fd >/dev/null 2>&1; then fd_cmd=fd
elif command -v fdfind >/dev/null 2>&1; then fd_cmd=fdfind; fi

now() { date +%s.%N; }
time_of() {  # prints the seconds one run of the command takes, its output discarded
  local start end
  start=$(now); "$@" >/dev/null; end=$(now)
  echo "$end - $start" | bc -l
}
best_of() {
  local best="" t
  for _ in $(seq 1 "$runs"); do
    t=$(time_of "$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}
ratio() { echo "scale=2; $1 / $2" | bc -l; }

run_walk() { "$walk" "$tree"; }
run_find() { find "$tree" -xdev; }
run_fd() { "$fd_cmd" --unrestricted --no-ignore --hidden . "$tree"; }

echo "walk reports: $("$walk" "$tree")"
echo "find lists:   $(find "$tree" -xdev | wc -l) entries"

walk_t=$(best_of run_walk)
find_t=$(best_of run_find)
printf 'warm  walk %.4f s  find -xdev %.4f s  find/walk %s\n' "$walk_t" "$find_t" \
  "$(ratio "$find_t" "$walk_t")"
if [ -n "$fd_cmd" ]; then
  fd_t=$(best_of run_fd)
  printf 'warm  fd %.4f s  fd/walk %s\n' "$fd_t" "$(ratio "$fd_t" "$walk_t")"
else
  echo "fd: not installed"
fi

drop_caches() { sync && echo 3 >/proc/sys/vm/drop_caches; }
if drop_caches 2>/dev/null; then
  walk_c=$(time_of run_walk); drop_caches
  find_c=$(time_of run_find)
  printf 'cold  walk %.4f s  find -xdev %.4f s  find/walk %s\n' "$walk_c" "$find_c" \
    "$(ratio "$find_c" "$walk_c")"
  if [ -n "$fd_cmd" ]; then
    drop_caches; fd_c=$(time_of run_fd)
    printf 'cold  fd %.4f s  fd/walk %s\n' "$fd_c" "$(ratio "$fd_c" "$walk_c")"
  fi
else
  echo "cold: this user cannot drop the page cache; only warm figures"
fi
