#!/usr/bin/env bash
# file_name_test.sh [EMULATOR] MAVU SCRIPT.sim: the scenario under a file name with letters
# beyond ASCII and a space must run as under its own name (on Windows the name reaches the
# program through the code page its manifest sets, UTF-8).
set -u
runner=$(dirname "$0")/run_scenario.sh
script=${!#}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
name="$dir/日本語 シナリオ é"
cp "$script" "$name.sim"
cp "${script%.sim}.trace" "$name.trace"
"$runner" "${@:1:$#-1}" "$name.sim"
