#!/usr/bin/env bash
# halts_test.sh PROGRAM: a sanitizer build's program stops at its first report instead of
# carrying on with status 0, for each kind of undefined behaviour the build is to catch.
set -u
failures=0
for kind in signed-overflow nan-to-long huge-to-int; do
  out=$("$1" "$kind" 2>&1)
  status=$?
  if [ $status -eq 0 ] || [[ "$out" == *"carried on"* ]] || [[ "$out" != *"runtime error:"* ]]; then
    echo "$kind: the program did not stop at the report (status $status):"; echo "$out"
    failures=$((failures + 1))
    continue
  fi
  echo "$kind: stopped with status $status at: $(grep -m1 'runtime error:' <<<"$out")"
done
exit $failures
