#!/usr/bin/env bash
# Builds with the address and undefined-behaviour sanitizers into a folder of its own and runs
# the unit and scenario tests there; any sanitizer report fails them. To fit CI's time it builds
# only what those tests run (the `unit_and_scenario_tests` target: no benchmarks, no desktop,
# audio or network tests), at -O1 with line tables only, which is all a report's stack needs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
build=${MAVU_SANITIZE_BUILD_DIR:-build-sanitize}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DMAVU_WERROR=ON \
  -DMAVU_SANITIZE=ON -DMAVU_BUILD_BENCH=OFF "${launcher[@]}"
cmake --build "$build" --target unit_and_scenario_tests -j "$(nproc)"
cd "$build"
ctest --output-on-failure -j "$(nproc)" -L 'unit|scenario'
