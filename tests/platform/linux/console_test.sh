#!/usr/bin/env bash
# console_test.sh MAVU: `mavu --console` on a machine with no X display and no session bus.
# Typed lines are heard, replies are printed, the missing services are reported once in the
# log, and the end of the input ends the program. A configured key never shows, and control
# characters in a phrase reach neither the terminal nor the log.
set -u
mavu=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
touch loading.png Mavu_logo.png Mavu_logo.ico microphone.png
printf '%s\n' 'Mavu say hello $(id) & world' 'say it again' '' > input.txt
# A configured key that a phrase repeats, and a phrase with an escape sequence and a bell in it:
# neither the key nor the raw characters reach the terminal or the log.
printf 'say my key is sk-file-5678\nsay \033[2J\033[31mred\a alert\n' >> input.txt
mkdir -p "$dir/home/config/mavu"
printf 'translation_api_key = sk-file-5678\n' > "$dir/home/config/mavu/settings"

# The program writes its launchers at every start: into a home of the test's own.
env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus" \
    HOME="$dir/home" XDG_DATA_HOME="$dir/home/share" XDG_CONFIG_HOME="$dir/home/config" \
    timeout 30 "$mavu" --console <input.txt >out.txt 2>err.txt
status=$?

fail=0
check() {  # check FILE LINE: the file holds the line exactly
    grep -Fxq -- "$2" "$1" || { echo "missing in $1: $2"; fail=1; }
}
[ $status -eq 0 ] || { echo "mavu --console exited with $status"; fail=1; }
check out.txt "Output: Just say 'Mavu' or 'Hey Mavu'"
check out.txt 'Said: Mavu Say Hello $(Id) & World'
check out.txt 'Mavu:  hello $(id) & world'
check out.txt "Output: Say something, I'm listening..."
check out.txt 'Said: Say It Again'
check out.txt 'Mavu:  again'
check out.txt "Output: I didn't catch that"
check out.txt 'Said: Say My Key Is ********'
check out.txt 'Mavu:  my key is ********'
check out.txt 'Said: Say  [2J [31Mred  Alert'
check out.txt 'Mavu:   [2J [31mred  alert'
grep -qi 'sk-file-5678' out.txt mavu_logs.log && { echo "the key reached the terminal or the log"; fail=1; }
grep -q $'[\033\a]' out.txt mavu_logs.log && { echo "a raw control character was written"; fail=1; }
grep -q -- ' DEBUG say my key is \*\*\*\*\*\*\*\*$' mavu_logs.log || { echo "the masked phrase is not logged"; fail=1; }
[ -s err.txt ] && { echo "unexpected error output:"; cat err.txt; fail=1; }

log=mavu_logs.log
grep -q -- ' DEBUG ----------------------------------------$' $log || { echo "no separator in the log"; fail=1; }
grep -q -- ' DEBUG Mavu say hello \$(id) & world$' $log || { echo "utterance not logged"; fail=1; }
grep -q -- ' WARNING keyboard and mouse: no X display (DISPLAY is not set); key commands will fail$' $log ||
    { echo "no line about the missing display"; fail=1; }
grep -q -- ' WARNING desktop notifications: no D-Bus session bus' $log ||
    { echo "no line about the missing session bus"; fail=1; }
[ "$(grep -c 'keyboard and mouse:' $log)" = 1 ] || { echo "the display is reported more than once"; fail=1; }

if [ $fail -ne 0 ]; then
    echo "--- output"; cat out.txt; echo "--- log"; cat $log
fi
exit $fail
