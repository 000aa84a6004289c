#!/usr/bin/env bash
# Installs what is missing, builds, and starts the assistant on this desktop: the window, the
# tray icon and spoken replies, listening on the microphone (--recogniser typed: phrases typed
# in this terminal, one line each).
# Arguments go to mavu (--console: no window; --simulate SCRIPT: the simulation).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install_packages.sh
build=${MAVU_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${MAVU_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" -j "$(nproc)"
program=$(cd "$build/src" && pwd)/mavu
# The program finds its pictures in the folder it starts in; the build puts them beside it.
# With arguments (a script path, say) it stays in the caller's folder.
[ $# -eq 0 ] && cd "$build/src"
exec "$program" "$@"
