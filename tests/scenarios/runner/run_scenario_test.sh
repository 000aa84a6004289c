#!/usr/bin/env bash
# The scenario runner against a stand-in program: it passes a clean run, and fails a run whose
# standard error carries a sanitizer report even when the status is 0.
set -u
here=$(cd "$(dirname "$0")" && pwd)
runner=$here/../run_scenario.sh
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'say hello\n' >"$dir/s.sim"
printf '0.000\tsay\thello\n' >"$dir/s.trace"

failures=0
expect() {  # expect PASS|FAIL DESCRIPTION STDERR [STATUS]
  FAKE_STDERR=$3 FAKE_STATUS=${4:-0} "$runner" "$here/fake_mavu.sh" "$dir/s.sim" >"$dir/log" 2>&1
  local got=$([ $? -eq 0 ] && echo PASS || echo FAIL)
  if [ "$got" != "$1" ]; then
    echo "$2: expected $1, got $got"; cat "$dir/log"; failures=$((failures + 1))
  fi
}

expect PASS "a clean run" ""
expect PASS "ordinary log lines" "warning: no sound device\\n"
expect FAIL "a non-zero status" "" 3
expect FAIL "UBSan carrying on" "x.cpp:3:5: runtime error: signed integer overflow\\n"
expect FAIL "an ASan report" "==1==ERROR: AddressSanitizer: heap-use-after-free\\n"
expect FAIL "a LeakSanitizer report" "==1==ERROR: LeakSanitizer: detected memory leaks\\n"
expect FAIL "a ThreadSanitizer warning" "WARNING: ThreadSanitizer: data race (pid=1)\\n"
[ $failures -eq 0 ] && echo "all cases as expected"
exit $failures
