#!/usr/bin/env bash
# with_pipewire.sh COMMAND [ARGS...]: as with_pulseaudio.sh, but the sound server is a private
# PipeWire (scripts/pipewire_daemon.sh: pipewire, wireplumber and pipewire-pulse, which speaks
# PulseAudio's protocol) with a D-Bus session bus of its own. The same two null sinks:
# "mavu_speakers" (the default) and "mavu_other". The command also gets
# DBUS_SESSION_BUS_ADDRESS pointing at the private bus. Exits with the command's status, or 125
# when the server does not come up.
set -u
[ $# -ge 1 ] || { echo "usage: with_pipewire.sh COMMAND [ARGS...]" >&2; exit 2; }
here=$(dirname "$0")
# The bus lives in the folder with_pulseaudio.sh makes, which only it knows: the command is
# started through a shell that reads it from XDG_RUNTIME_DIR, with the arguments passed on
# as they are.
MAVU_SOUND_DAEMON=$here/pipewire_daemon.sh exec "$here/with_pulseaudio.sh" \
  sh -c 'DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus exec "$@"' with_pipewire "$@"
