#!/usr/bin/env bash
# run_scenario.sh MAVU SCRIPT.sim: runs the script twice and compares each trace with SCRIPT.trace
# (the second run checks that the trace is the same on every run).
# With MAVU_UPDATE_TRACES=1 it writes the trace instead, for a reviewed update.
set -u
mavu=$1
script=$2
expected=${script%.sim}.trace
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
"$mavu" --simulate "$script" >"$dir/out1" 2>"$dir/err1"
status=$?
if [ $status -ne 0 ]; then
  echo "mavu exited with $status"; cat "$dir/err1"; exit 1
fi
if [ "${MAVU_UPDATE_TRACES:-0}" = 1 ]; then
  cp "$dir/out1" "$expected"; echo "wrote $expected"; exit 0
fi
"$mavu" --simulate "$script" >"$dir/out2" 2>/dev/null
if ! cmp -s "$dir/out1" "$dir/out2"; then
  echo "two runs of the same script printed different traces:"; diff "$dir/out1" "$dir/out2" | head -20; exit 1
fi
if ! diff -u "$expected" "$dir/out1"; then
  echo "trace differs from $expected"; exit 1
fi
