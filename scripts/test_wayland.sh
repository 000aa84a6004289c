#!/usr/bin/env bash
# Installs a headless KWin with KDE's portal (scripts/packages-wayland.txt) and runs the tests
# of the portal input on it (the `wayland` label) in the build folder scripts/test.sh made.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install_packages.sh scripts/packages-wayland.txt
cd "${MAVU_BUILD_DIR:-build}"
ctest --output-on-failure -L wayland
