#!/usr/bin/env bash
# run_scenario.sh [EMULATOR] MAVU SCRIPT.sim: runs the script twice and compares each trace with
# SCRIPT.trace byte for byte (the second run checks that the trace is the same on every run).
# EMULATOR runs a cross-built program (wine for the Windows build). A sanitizer report on
# standard error fails the scenario even when the program ended with status 0.
# With MAVU_UPDATE_TRACES=1 it writes the trace instead, for a reviewed update.
set -u
mavu=("${@:1:$#-1}")
script=${!#}
expected=${script%.sim}.trace
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

sanitizer_report='(ERROR|WARNING): [A-Za-z]*Sanitizer|runtime error:|SUMMARY: [A-Za-z]*Sanitizer'

# run N: one run into outN and errN; fails on a non-zero status or a sanitizer report.
run() {
  "${mavu[@]}" --simulate "$script" >"$dir/out$1" 2>"$dir/err$1"
  local status=$?
  if [ $status -ne 0 ]; then
    echo "mavu exited with $status"; cat "$dir/err$1"; exit 1
  fi
  if grep -Eq "$sanitizer_report" "$dir/err$1"; then
    echo "a sanitizer reported on standard error (status 0):"; cat "$dir/err$1"; exit 1
  fi
}

run 1
if [ "${MAVU_UPDATE_TRACES:-0}" = 1 ]; then
  cp "$dir/out1" "$expected"; echo "wrote $expected"; exit 0
fi
run 2
if ! cmp -s "$dir/out1" "$dir/out2"; then
  echo "two runs of the same script printed different traces:"; diff "$dir/out1" "$dir/out2" | head -20; exit 1
fi
if ! diff -u "$expected" "$dir/out1"; then
  echo "trace differs from $expected"; exit 1
fi
