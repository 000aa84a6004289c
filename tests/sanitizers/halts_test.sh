#!/usr/bin/env bash
# halts_test.sh PROGRAM: a sanitizer build's program stops at its first report instead of
# carrying on with status 0.
set -u
out=$("$1" 2>&1)
status=$?
if [ $status -eq 0 ] || [[ "$out" == *"carried on"* ]] || [[ "$out" != *"runtime error:"* ]]; then
  echo "the program did not stop at the report (status $status):"; echo "$out"; exit 1
fi
echo "stopped with status $status at: $(grep -m1 'runtime error:' <<<"$out")"
