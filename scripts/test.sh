#!/usr/bin/env bash
# Installs what is missing, checks the layers, builds, checks the formatting and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install_packages.sh
scripts/check_layers.sh
build=${MAVU_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${MAVU_BUILD_TYPE:-RelWithDebInfo} -DMAVU_WERROR=ON
cmake --build "$build" -j "$(nproc)"
scripts/check_format.sh
cd "$build"
ctest --output-on-failure -j "$(nproc)"
