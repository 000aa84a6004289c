#!/usr/bin/env bash
# listening_online_test.sh MAVU SERVER: `mavu --console --recogniser online` under an X server
# of its own and a PulseAudio daemon (run through scripts/with_pulseaudio.sh) sends a phrase
# heard from the room (the default source is the monitor of "mavu_other") to the transcription
# stand-in SERVER (tests/platform/transcription_server.py), with the key from MAVU_TRANSCRIPTION_KEY
# as a header. The log shows the service's transcript of the upload and never the key.
set -u
mavu=$1
server=$2
source "$(dirname "$0")/listening_room.sh"
start_room

python3 "$server" 120 >port.txt &
pids+=($!)
for _ in $(seq 50); do [ -s port.txt ] && break; sleep 0.2; done
port=$(head -n1 port.txt)
[ -n "$port" ] || { echo "the stand-in service did not start"; exit 1; }
mkdir -p home/.config/mavu
printf 'transcription_host = http://127.0.0.1:%s\n' "$port" >home/.config/mavu/settings
export HOME=$dir/home MAVU_TRANSCRIPTION_KEY=s3cret-key

mkfifo input
sleep 300 >input &
pids+=($!)
timeout 120 xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
  "$mavu" --console --recogniser online <input >out.txt 2>err.txt &
pids+=($!)

fail=0
if wait_for 60 grep -q "Output: Just say 'Mavu' or 'Hey Mavu'" out.txt; then
  espeak-ng -v en-us+klatt -w phrase.wav "Mavu"
  room_play phrase.wav
  wait_for 30 grep -q 'DEBUG whisper-1 phrase.wav audio/wav [0-9]* samples at 16000 Hz, 1 channel, 16 bits, format 1' mavu_logs.log ||
    { echo "the service's transcript of the phrase is not in the log"; fail=1; }
  grep -q '^Said: Whisper-1 Phrase.Wav' out.txt || { echo "the transcript was not shown"; fail=1; }
  headers=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode())' "http://127.0.0.1:$port/last")
  grep -q '"Authorization": "Bearer s3cret-key"' <<<"$headers" ||
    { echo "the key was not sent as a header: $headers"; fail=1; }
  grep -q 's3cret-key' mavu_logs.log out.txt err.txt && { echo "the key was written out"; fail=1; }
else
  echo "the assistant never listened"
  fail=1
fi
if [ $fail -ne 0 ]; then
  echo "--- output"; cat out.txt
  echo "--- errors"; cat err.txt
  echo "--- log"; cat mavu_logs.log
fi
exit $fail
