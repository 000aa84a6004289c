#!/usr/bin/env bash
# listening_echo_test.sh MAVU: the assistant does not act on its own voice. As in
# listening_aloud_test.sh, `mavu --console --recogniser offline` listens to the room (the monitor
# of "mavu_other"), and here the room also hears the assistant's speakers ("mavu_speakers",
# looped back into the room a little louder than the phrases). A timer set by voice says "Time
# is up, beep beep ..." and plays its alarm sounds while the next listen is open: nothing of it
# may be recognised. Then a phrase spoken over soft white noise must be heard and answered.
# MAVU_OWN_SOUND=heard or cancelled runs the same room with the microphone's own-sound handling
# partly off, to measure what each part does (the test then reports, and fails, as it should).
set -u
mavu=$1
voice=${MAVU_LISTENING_VOICE:-en-us+klatt}
source "$(dirname "$0")/listening_room.sh"
start_room
start_listening_assistant "$mavu" 300

recognised() { grep -c '^Said: ' out.txt; }
report() {
  echo "--- recognised"; grep '^Said: ' out.txt
  echo "--- output"; cat out.txt
  echo "--- errors"; cat err.txt
}

wait_for 200 bash -c "[ \$(grep -c \"Output: Just say 'Mavu' or 'Hey Mavu'\" out.txt) -ge 1 ]" || {
  echo "the assistant never listened"; report; exit 1
}

# The speakers heard in the room: a real room hands the voice back a few milliseconds later,
# the loopback some tens of milliseconds. It is loaded once the assistant has listed the other
# programs' streams, as a room is no program whose sound it turns down while it speaks.
loop=$(pactl load-module module-loopback source=mavu_speakers.monitor sink=mavu_other \
  latency_msec=40 source_dont_move=true sink_dont_move=true) || { echo "no loopback"; exit 1; }
trap 'pactl unload-module "$loop" 2>/dev/null; cleanup' EXIT
wait_for 10 bash -c "pactl list short sink-inputs | grep -q module-loopback" || {
  echo "the loopback never played"
  exit 1
}
input_index=$(pactl list short sink-inputs | awk '/module-loopback/ {print $1; exit}')
pactl set-sink-input-volume "$input_index" 140%


fail=0
espeak-ng -v "$voice" -w timer.wav "Mavu set a timer for 6 seconds"
room_play timer.wav
wait_for 30 grep -q "Mavu: I've set it" out.txt || { echo "the timer was not set"; report; exit 1; }
wait_for 30 bash -c "[ \$(grep -c \"Output: Say something\" out.txt) -ge 1 ]" ||
  { echo "no listen after the timer was set"; report; exit 1; }
lines=$(recognised)
# The timer speaks from its worker while the listen is open, then plays its alarm sounds
# (about 22 s of them).
wait_for 30 grep -q "Time is up" out.txt || { echo "the timer never went off"; report; exit 1; }
sleep 30
if [ "$(recognised)" -ne "$lines" ]; then
  echo "the assistant heard its own voice:"
  grep '^Said: ' out.txt | tail -n +$((lines + 1))
  fail=1
fi

# A phrase over soft noise (white noise 20 dB under the voice) is heard and answered.
lines=$(recognised)
sox -n -r 22050 -c 1 noise.wav synth 4 whitenoise vol 0.03
espeak-ng -v "$voice" -w name.wav "what is your name"
sox -m name.wav noise.wav -r 16000 -c 1 name_noisy.wav
room_play name_noisy.wav
wait_for 30 grep -q "Mavu: My name is Mavu" out.txt ||
  { echo "the phrase in noise was not answered"; fail=1; }
[ "$(recognised)" -gt "$lines" ] || { echo "nothing was recognised in noise"; fail=1; }
kill "$mavu_pid" 2>/dev/null
report | head -n 20
[ $fail -eq 0 ] || report
exit $fail
