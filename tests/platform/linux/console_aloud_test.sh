#!/usr/bin/env bash
# console_aloud_test.sh MAVU: `mavu --console` under an X server of its own and a PulseAudio
# daemon (run through scripts/with_pulseaudio.sh) answers a typed utterance aloud: the reply is
# printed, and sound reaches the default sink while it is spoken.
set -u
mavu=$1
dir=$(mktemp -d)
recorder=""
trap '[ -n "$recorder" ] && kill "$recorder" 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir" || exit 1
touch loading.png Mavu_logo.png Mavu_logo.ico microphone.png
printf '%s\n' 'Mavu say hello there, can you hear me' > input.txt

parec -d mavu_speakers.monitor --format=s16le --rate=16000 --channels=1 --raw >rec.raw &
recorder=$!
sleep 0.5
# The program writes its launchers at every start: into a home of the test's own.
HOME="$dir/home" XDG_DATA_HOME="$dir/home/share" XDG_CONFIG_HOME="$dir/home/config" \
    timeout 60 xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
    "$mavu" --console <input.txt >out.txt 2>err.txt
status=$?
sleep 0.5
kill "$recorder" 2>/dev/null
wait "$recorder" 2>/dev/null
recorder=""

fail=0
[ $status -eq 0 ] || { echo "mavu --console exited with $status"; fail=1; }
grep -Fxq 'Mavu:  hello there, can you hear me' out.txt || { echo "the reply was not printed"; fail=1; }
grep -q 'is unavailable\|not available' mavu_logs.log && { echo "a service was unavailable"; fail=1; }
# The loudest sample of the recording: speech is far above the silence of a null sink.
peak=$(python3 -c 'import array; d = open("rec.raw", "rb").read(); a = array.array("h", d[:len(d) // 2 * 2]); print(max(map(abs, a), default=0))')
[ "$peak" -gt 1000 ] || { echo "no sound reached the sink (peak $peak)"; fail=1; }
if [ $fail -ne 0 ]; then
    echo "--- output"; cat out.txt; echo "--- errors"; cat err.txt; echo "--- log"; cat mavu_logs.log
fi
exit $fail
