#!/usr/bin/env bash
# log_per_start.sh MAVU: three starts in one folder append to one "mavu_logs.log", each with
# exactly one separator line before its own lines, and each recognised utterance once.
set -u
mavu=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
fail() { echo "FAIL: $*"; echo "--- mavu_logs.log:"; cat mavu_logs.log; exit 1; }
for run in 1 2 3; do
  printf 'hear Mavu say run %s\nhear nothing handles this\n' "$run" >script.sim
  "$mavu" --simulate script.sim >/dev/null 2>err.txt || { cat err.txt; fail "run $run exited with $?"; }
done
[ -f mavu_logs.log ] || fail "no mavu_logs.log in the working directory"
separators=$(grep -c -- ' DEBUG ----------------------------------------$' mavu_logs.log)
[ "$separators" = 3 ] || fail "$separators separator lines for 3 starts"
for run in 1 2 3; do
  n=$(grep -c " DEBUG Mavu say run $run\$" mavu_logs.log)
  [ "$n" = 1 ] || fail "utterance of run $run logged $n times"
done
[ "$(grep -c ' DEBUG nothing handles this$' mavu_logs.log)" = 3 ] || fail "'nothing handles this' not logged once a run"
# Each run's lines follow its own separator: separator, run N, nothing handles this.
expected=$(printf -- '----------------------------------------\nMavu say run %s\nnothing handles this\n' 1 2 3)
actual=$(sed -E 's/^[0-9-]+ [0-9:,]+ DEBUG //' mavu_logs.log)
[ "$actual" = "$expected" ] || fail "lines out of order"
# --log sends the file elsewhere and leaves the working directory's file alone.
before=$(wc -l <mavu_logs.log)
"$mavu" --simulate script.sim --log other.log >/dev/null || fail "--log run failed"
[ "$(wc -l <mavu_logs.log)" = "$before" ] || fail "--log still wrote mavu_logs.log"
[ "$(grep -c -- '----------------------------------------$' other.log)" = 1 ] || fail "other.log has no separator"
echo "log per start: 3 starts, 3 separators, every utterance once"
