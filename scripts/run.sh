#!/usr/bin/env bash
# Installs what is missing, builds, and starts the assistant. Arguments go to mavu.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install_packages.sh
build=${MAVU_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${MAVU_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" -j "$(nproc)"
exec "$build/src/mavu" "$@"
