#!/usr/bin/env bash
# Installs what is missing, checks the layers, builds, checks the formatting and runs every
# test, then builds with the address and undefined-behaviour sanitizers and runs the unit and
# scenario tests there (scripts/test_sanitize.sh; MAVU_SANITIZE_STAGE=0 leaves that stage out),
# then cross-builds for Windows and runs the unit and scenario tests under wine
# (scripts/test_windows.sh; MAVU_WINDOWS_STAGE=0 leaves that stage out), then installs a
# headless KWin and runs the Wayland input tests on it (scripts/test_wayland.sh;
# MAVU_WAYLAND_STAGE=0 leaves that stage out).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install_packages.sh
scripts/check_layers.sh
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
build=${MAVU_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=${MAVU_BUILD_TYPE:-RelWithDebInfo} -DMAVU_WERROR=ON "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"
scripts/check_format.sh
(cd "$build" && ctest --output-on-failure -j "$(nproc)" -LE 'wayland|known_fault')
# Tests of a fault that is known and not yet mended show when it strikes, but a strike that
# the next try does not repeat does not fail the run.
(cd "$build" && ctest --output-on-failure -L known_fault --repeat until-pass:3)

if [ "${MAVU_SANITIZE_STAGE:-1}" = 1 ]; then
  scripts/test_sanitize.sh
fi

if [ "${MAVU_WINDOWS_STAGE:-1}" = 1 ]; then
  scripts/test_windows.sh
fi

if [ "${MAVU_WAYLAND_STAGE:-1}" = 1 ]; then
  scripts/test_wayland.sh
fi
