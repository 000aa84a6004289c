#!/usr/bin/env bash
# listening_aloud_test.sh MAVU: `mavu --console --recogniser offline` under an X server of its
# own and a PulseAudio daemon (run through scripts/with_pulseaudio.sh) hears phrases spoken
# into the room and answers them aloud. The sink "mavu_other" stands in for the room and its
# monitor is the default source (the microphone); the default sink "mavu_speakers" is the
# assistant's voice. Each phrase, synthesized by espeak-ng, is played into the room once the
# assistant listens; the log must hold a recognised line for each, the console the reply of
# each, and the assistant's voice must reach the speakers after each phrase. What counts is
# that the assistant does what was asked: the recognised words may differ where the rules act
# the same ("what does your name" gets the name too), as the room's timing differs from run to
# run; the recognition bench measures the words.
set -u
mavu=$1
voice=${MAVU_LISTENING_VOICE:-en-us+klatt}
source "$(dirname "$0")/listening_room.sh"
start_room

# A short latency makes parec hand over what the speakers got every few tens of milliseconds;
# without it PipeWire's pipewire-pulse delivers the monitor in blocks of about two seconds, and
# a reply heard just before the next prompt is not in the file yet when it is looked at.
parec -d mavu_speakers.monitor --format=s16le --rate=16000 --channels=1 --raw \
  --latency-msec=50 >voice.raw &
pids+=($!)
start_listening_assistant "$mavu" 500
# The loudest sample the speakers got from the given byte on.
peak_from() {
  python3 -c 'import array, sys
d = open("voice.raw", "rb").read()[int(sys.argv[1]):]
a = array.array("h", d[:len(d) // 2 * 2])
print(max(map(abs, a), default=0))' "$1"
}

fail=0
# The first start builds the command model, then greets, then listens.
wait_for 300 bash -c "[ \$(grep -c \"Output: Just say 'Mavu' or 'Hey Mavu'\" out.txt) -ge 1 ]" || {
  echo "the assistant never listened"
  cat out.txt err.txt
  exit 1
}

# What is spoken and the reply it must get. In a conversation "Mavu" before a command is a
# filler the rules drop.
spoken=("Mavu" "what is your name" "Mavu what time is it" "twelve times four plus three")
replies=("Mavu: Hello there" "Mavu: My name is Mavu" "Mavu: It's" "Mavu: 51.0")
recognised() { grep -c '^[^ ]* [^ ]* DEBUG [^-]' mavu_logs.log; }
for n in "${!spoken[@]}"; do
  espeak-ng -v "$voice" -w "phrase$n.wav" "${spoken[$n]}"
  before=$(prompts)
  lines=$(recognised)
  from=$(stat -c %s voice.raw)
  room_play "phrase$n.wav"
  # The utterance is done when the next prompt shows.
  wait_for 60 bash -c "[ \$(grep -c \"Output: Just say 'Mavu' or 'Hey Mavu'\|Output: Say something\" out.txt) -gt $before ]" ||
    { echo "no next prompt after \"${spoken[$n]}\""; fail=1; }
  [ "$(recognised)" -gt "$lines" ] || { echo "nothing was recognised for \"${spoken[$n]}\""; fail=1; }
  grep -Fq "${replies[$n]}" out.txt || { echo "no reply \"${replies[$n]}\""; fail=1; }
  # The monitor's last samples may still be on their way to the file.
  reply_heard() { peak=$(peak_from "$from"); [ "$peak" -gt 1000 ]; }
  wait_for 3 reply_heard || { echo "no reply reached the speakers after \"${spoken[$n]}\" (peak $peak)"; fail=1; }
done
kill "$mavu_pid" 2>/dev/null

echo "--- recognised"
grep '^Said: ' out.txt
if [ $fail -ne 0 ]; then
  echo "--- output"; cat out.txt
  echo "--- errors"; cat err.txt
  echo "--- log"; cat mavu_logs.log
fi
exit $fail
