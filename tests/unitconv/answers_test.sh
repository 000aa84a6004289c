#!/usr/bin/env bash
# answers_test.sh [EMULATOR] UNITCONV ANSWERS: runs unitconv on each case of ANSWERS (argument,
# status, output; see the file) and compares status and output byte for byte. EMULATOR runs a
# cross-built program (wine for the Windows build), so both systems answer the same table.
set -u
command=("${@:1:$#-1}")
answers=${!#}
failures=0
cases=0
while IFS=$'\t' read -r argument status expected; do
  case $argument in '#'*) continue ;; esac
  cases=$((cases + 1))
  out=$("${command[@]}" "$argument" 2>/tmp/unitconv_answers_err.$$)
  got=$?
  err=$(cat /tmp/unitconv_answers_err.$$)
  if [ "$got" -ne "$status" ]; then
    echo "'$argument': status $got, expected $status (stderr: $err)"; failures=$((failures + 1))
    continue
  fi
  shown=$out
  [ "$status" -ne 0 ] && shown=$err
  if [ "$shown" != "$expected" ]; then
    printf "'%s':\n  got      %q\n  expected %q\n" "$argument" "$shown" "$expected"
    failures=$((failures + 1))
  fi
done <"$answers"
rm -f /tmp/unitconv_answers_err.$$
echo "unitconv answers: $((cases - failures)) of $cases as expected"
[ "$failures" -eq 0 ] && [ "$cases" -gt 0 ]
