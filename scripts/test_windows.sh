#!/usr/bin/env bash
# Cross-builds for Windows (scripts/build_windows.sh) and runs the unit and scenario tests under
# wine, byte for byte: every scenario's trace and unitconv's answers must equal the Linux
# build's. wine runs in a prefix of its own, made for this run, with a private X server.
#
# Usage: scripts/test_windows.sh [FOLDER [CTEST_ARGUMENTS...]]   (default build-windows/; the
# arguments, e.g. -R installer, replace the choice of tests by label)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-windows}
shift || true
chosen=(-L 'unit|scenario|net|audio|install|desktop')
[ $# -gt 0 ] && chosen=("$@")
"$top/scripts/build_windows.sh" "$build"

work=$(mktemp -d)
display_pid=
cleanup() {
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No .NET or HTML engine: nothing to download or ask about when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
display_pid=$!
export DISPLAY=$display
# One wine server for the whole run, started first: each test program then starts in a
# fraction of a second.
mkdir -p "$WINEPREFIX"
wineserver -p
echo "test_windows: making a wine prefix"
wineboot --init >/dev/null 2>&1
# A crashing program prints its backtrace and ends, instead of waiting on a crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
cd "$build"
# A test program that fails is run once more before the stage fails: under wine a program now and
# then fails for wine's own reasons (seen once in many runs: the trusted-places check of the
# drive walk, which passed in every rerun). ctest prints both runs, so a test that needed the
# second one shows in the log.
ctest --output-on-failure -j "$(nproc)" "${chosen[@]}" --repeat until-pass:2
