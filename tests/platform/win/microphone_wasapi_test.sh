#!/usr/bin/env bash
# Runs the WASAPI microphone's test under wine against a private PulseAudio daemon
# (scripts/with_pulseaudio.sh): the monitor of the sink "mavu_other" is the default source, and
# a spoken phrase (espeak-ng, between seconds of silence) plays into that sink over and over
# while the test listens.
#
# Usage: microphone_wasapi_test.sh EMULATOR TEST-PROGRAM   (run inside with_pulseaudio.sh)
set -euo pipefail
emulator=$1
program=$2
work=$(mktemp -d)
player=
cleanup() {
  [ -n "$player" ] && kill "$player" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

espeak-ng -w "$work/spoken.wav" "what time is it"
# A null sink's monitor is silent while nothing plays, where a real microphone hears the room
# before the first word: a second of silence first, and one after.
seconds=$(python3 - "$work/spoken.wav" "$work/phrase.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as w:
    params, frames = w.getparams(), w.readframes(w.getnframes())
silence = b"\0" * (params.sampwidth * params.nchannels * params.framerate)
with wave.open(sys.argv[2], "wb") as out:
    out.setparams(params)
    out.writeframes(silence + frames + silence)
print(round(len(frames) / (params.sampwidth * params.nchannels * params.framerate), 2))
PY
)
pactl set-default-source mavu_other.monitor
# Again and again until the test ends: how long wine takes to start is not known here.
(while true; do paplay --device=mavu_other "$work/phrase.wav" 2>/dev/null; sleep 0.5; done) &
player=$!
MAVU_PHRASE_SECONDS=$seconds $emulator "$program"
