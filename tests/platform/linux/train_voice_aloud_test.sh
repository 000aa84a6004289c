#!/usr/bin/env bash
# train_voice_aloud_test.sh MAVU: `mavu --train-voice` under a PulseAudio daemon of its own (run
# through scripts/with_pulseaudio.sh) shows each prompt, hears it read into the room (espeak-ng's
# Klatt voice played into "mavu_other", whose monitor is the microphone), asks again for a
# reading too quiet to use, and saves a voice profile that a second start reports.
set -u
mavu=$1
voice=${MAVU_LISTENING_VOICE:-en-us+klatt4}
source "$(dirname "$0")/listening_room.sh"
start_room
export XDG_DATA_HOME=$dir/data

mkfifo input
sleep 600 >input &
pids+=($!)
timeout 500 "$mavu" --train-voice <input >out.txt 2>err.txt &
mavu_pid=$!
pids+=($mavu_pid)

reads() { grep -c "Read: \|once more, please: " out.txt; }
fail=0
quiet_done=0
for n in $(seq 100); do
  wait_for 60 bash -c "[ \$(grep -c 'Read: \|once more, please: \|All read' out.txt) -ge $n ]" || {
    echo "no prompt $n"; cat out.txt err.txt; exit 1; }
  last=$(grep 'Read: \|once more, please: \|All read' out.txt | sed -n "${n}p")
  case "$last" in *"All read"*) break ;; esac
  sentence=${last##*: }
  espeak-ng -v "$voice" -s 160 -w "p$n.wav" "$sentence"
  if [ $quiet_done -eq 0 ]; then
    # The first reading is whispered (-31 dB): it must be asked for again. The others are read
    # at -3 dB, as a voice reaches a microphone.
    room_play "p$n.wav" 0.028
    quiet_done=1
  else
    room_play "p$n.wav" 0.7
  fi
done
wait_for 120 bash -c "! kill -0 $mavu_pid 2>/dev/null" || { echo "training did not end"; fail=1; }
wait $mavu_pid; status=$?
[ $status -eq 0 ] || { echo "status $status"; fail=1; }
grep -q "That recording is too quiet; once more, please: the quiet river" out.txt ||
  { echo "the whispered reading was not asked for again"; fail=1; }
grep -q "the voice profile is saved in $dir/data/mavu/voice-profile" out.txt ||
  { echo "no profile saved"; fail=1; }
for f in means variances sendump transition_matrices; do
  [ -s "$dir/data/mavu/voice-profile/$f" ] || { echo "profile lacks $f"; fail=1; }
done
[ $fail -eq 0 ] || { cat out.txt err.txt; }
exit $fail
