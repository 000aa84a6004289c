#!/usr/bin/env bash
# pulse_daemon.sh DIR [LOG]: runs a private PulseAudio daemon in the foreground (as the last step of
# this script, so the script's process id is the daemon's to stop) with its socket at DIR/native,
# its runtime and state files under DIR and two null sinks: "mavu_speakers" and "mavu_other".
# scripts/with_pulseaudio.sh starts it for a command; the audio tests that restart the sound
# server start it themselves.
set -u
[ $# -eq 1 ] || [ $# -eq 2 ] || { echo "usage: pulse_daemon.sh DIR [LOG]" >&2; exit 2; }
dir=$1
if [ $# -eq 2 ]; then exec >>"$2" 2>&1; fi
export XDG_RUNTIME_DIR=$dir
export PULSE_RUNTIME_PATH=$dir/runtime
export PULSE_STATE_PATH=$dir/state
# -n: no configuration script, only the modules named here. HOME is the private folder too, so
# the daemon writes no cookie or state into the real home. The daemon lives at most
# MAVU_PULSE_LIFETIME seconds, so it goes away even when its starter is killed outright.
HOME=$dir exec timeout -k 5 "${MAVU_PULSE_LIFETIME:-900}" pulseaudio -n --daemonize=no \
  --exit-idle-time=-1 --use-pid-file=no --realtime=no --high-priority=no --log-target=stderr \
  -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
  -L "module-null-sink sink_name=mavu_speakers" \
  -L "module-null-sink sink_name=mavu_other"
