#!/usr/bin/env bash
# console_win_test.sh EMULATOR MAVU: `mavu.exe --console` on Windows (through the emulator when
# cross-built), with and without `--recogniser typed`. Typed lines are heard and answered on the
# terminal, a service that this build lacks is reported once in the log and not at every reply,
# and the end of the input ends the program with status 0.
set -u
emulator=$1
mavu=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
touch loading.png Mavu_logo.png Mavu_logo.ico microphone.png
printf '%s\r\n' 'Mavu say hello world' 'say it again' '' 'Mavu say Жар é' > input.txt

fail=0
check() {  # check FILE LINE: the file holds the line exactly
    grep -Fxq -- "$2" "$1" || { echo "missing in $1: $2"; fail=1; }
}
for args in "--console" "--console --recogniser typed"; do
    rm -f mavu_logs.log
    # shellcheck disable=SC2086 # the arguments are split on purpose
    timeout 60 $emulator "$mavu" $args <input.txt >raw.txt 2>err.txt
    status=$?
    tr -d '\r' <raw.txt >out.txt
    [ $status -eq 0 ] || { echo "mavu $args exited with $status"; fail=1; }
    check out.txt "Output: Just say 'Mavu' or 'Hey Mavu'"
    check out.txt 'Said: Mavu Say Hello World'
    check out.txt 'Mavu:  hello world'
    check out.txt 'Said: Say It Again'
    check out.txt 'Mavu:  again'
    check out.txt "Output: I didn't catch that"
    check out.txt 'Mavu:  Жар é'
    log=mavu_logs.log
    grep -q -- ' DEBUG ----------------------------------------$' $log ||
        { echo "$args: no separator in the log"; fail=1; }
    grep -q -- ' DEBUG Mavu say hello world$' $log || { echo "$args: utterance not logged"; fail=1; }
    # The missing speech engine is said once, at the start; the replies are only printed.
    [ "$(grep -c 'WARNING speech: ' $log)" = 1 ] ||
        { echo "$args: the missing speech engine is not reported exactly once"; fail=1; }
    grep -q 'speech is not available' $log out.txt &&
        { echo "$args: a reply tried to speak"; fail=1; }
    if [ $fail -ne 0 ]; then
        echo "--- output"; cat out.txt; echo "--- errors"; cat err.txt; echo "--- log"; cat $log
        exit 1
    fi
done
echo "mavu --console on Windows: typed phrases answered, status 0 at the end of the input"
