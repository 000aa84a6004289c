#!/usr/bin/env bash
# Builds with the address and undefined-behaviour sanitizers into a folder of its own (no
# benchmarks) and runs the unit and scenario tests there; any sanitizer report fails them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
build=${MAVU_SANITIZE_BUILD_DIR:-build-sanitize}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMAVU_WERROR=ON \
  -DMAVU_SANITIZE=ON -DMAVU_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build "$build" -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)" -L 'unit|scenario'
