#!/usr/bin/env bash
# Runs a cross-built test program under wine with the stand-in services it asks for. A program
# under wine cannot start or stop a Linux one, so the services are started here first and
# named in the environment as tests/support/python_server.h looks them up:
# MAVU_STAND_IN_<KEY>="BASE [CERTIFICATE]", KEY being the script's name without ".py" and its
# arguments, each character other than a letter or digit "_", letters upper case. Each service
# runs until the program ends (its own time limit, the first argument, is raised to 600 s).
#
# Usage: with_stand_ins.sh "SCRIPT [ARGS...]"... -- PROGRAM [ARGS...]
set -euo pipefail
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
  read -r -a words <<<"$1"
  shift
  script=${words[0]}
  args=("${words[@]:1}")
  key=$(printf '%s' "$(basename "$script" .py)${args[*]:+ ${args[*]}}" |
    tr -c 'A-Za-z0-9' '_' | tr 'a-z' 'A-Z')
  run_args=("${args[@]}")
  [ "${#run_args[@]}" -gt 0 ] && run_args[0]=600
  python3 "$script" "${run_args[@]}" >"$work/$key" &
  pids+=("$!")
  for _ in $(seq 100); do
    grep -q . "$work/$key" 2>/dev/null && [ "$(tail -c1 "$work/$key" | od -An -c | tr -d ' ')" = '\n' ] && break
    sleep 0.1
  done
  line=$(head -n1 "$work/$key")
  [ -n "$line" ] || { echo "with_stand_ins: $script did not start" >&2; exit 1; }
  if [[ $line == *" "* ]]; then
    # By its name: wine's WinHTTP matches a certificate's DNS names only, not its addresses.
    named="https://localhost:${line%% *} $(winepath -w "${line#* }" 2>/dev/null)"
  else
    named="http://127.0.0.1:$line"
  fi
  export "MAVU_STAND_IN_$key=$named"
done
[ "${1:-}" = "--" ] && shift
"$@"
