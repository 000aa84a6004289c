#!/usr/bin/env bash
# check_layers_test.sh: the layer check itself. Each row plants one file of one line (none for
# "-") in a copy of today's src/ and runs scripts/check_layers.sh on the copy; its status and
# its whole output must be the row's. A failing row's output is its one message and the count of
# one break. The planted file is taken out again after its row.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
check=$top/scripts/check_layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$top/src" "$work/src"

passed=0
failed=0
summary_one='check_layers: 1 include(s) or call(s) break the layers'
ok='check_layers: every include follows the table'

# planted file | its line | expected status | expected message (the whole output when 0)
while IFS='|' read -r file line status message; do
  [ -z "$file" ] && continue
  if [ "$file" != - ]; then
    if [ -e "$work/src/$file" ]; then echo "FAIL: $file is already in src/"; exit 1; fi
    mkdir -p "$(dirname "$work/src/$file")"
    printf '%s\n' "$line" >"$work/src/$file"
  fi
  output=$("$check" "$work/src" 2>&1)
  got=$?
  [ "$file" != - ] && rm "$work/src/$file"
  if [ "$status" = 0 ]; then expected=$message; else expected=$(printf '%s\n%s' "$message" "$summary_one"); fi
  if [ "$got" = "$status" ] && [ "$output" = "$expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL: $file: $line"
    echo "  expected status $status and:"; printf '%s\n' "$expected" | sed 's/^/    /'
    echo "  got status $got and:"; printf '%s\n' "$output" | sed 's/^/    /'
  fi
done <<EOF_CASES
-|-|0|$ok
shell/planted.cpp|#include <unistd.h>|1|shell/planted.cpp:1: <unistd.h> is a POSIX header: only platform/linux may include it
core/planted.cpp|#include <sys/stat.h>|1|core/planted.cpp:1: <sys/stat.h> is a POSIX header: only platform/linux may include it
core/planted.h|  #  include <csignal>|1|core/planted.h:1: <csignal> is a POSIX header: only platform/linux may include it
commands/planted.cpp|#include <dlfcn.h>|1|commands/planted.cpp:1: <dlfcn.h> is a POSIX header: only platform/linux may include it
core/planted.cpp|#include <paths.h>|1|core/planted.cpp:1: <paths.h> is a POSIX header: only platform/linux may include it
core/planted.cpp|#include "platform/paths.h"|0|$ok
core/planted.cpp|    const char* exe = "/proc/self/exe";|1|core/planted.cpp:1: /proc/ is the Linux process file system: only platform/linux may name it
shell/planted.cpp|// read /proc/self/exe|1|shell/planted.cpp:1: /proc/ is the Linux process file system: only platform/linux may name it
platform/linux/planted.cpp|    const char* exe = "/proc/self/exe";|0|$ok
platform/linux/planted.cpp|#include <unistd.h>|0|$ok
platform/linux/planted.cpp|#include <windows.h>|1|platform/linux/planted.cpp:1: <windows.h> is a Win32 header: only platform/win may include it
core/planted.cpp|#include <windows.h>|1|core/planted.cpp:1: <windows.h> is a Win32 header: only platform/win may include it
core/planted.cpp|#include <Windows.h>|1|core/planted.cpp:1: <Windows.h> is a Win32 header: only platform/win may include it
shell/planted.cpp|#include <mmdeviceapi.h>|1|shell/planted.cpp:1: <mmdeviceapi.h> is a Win32 header: only platform/win may include it
tasks/planted.cpp|#include <shlobj.h>|1|tasks/planted.cpp:1: <shlobj.h> is a Win32 header: only platform/win may include it
platform/sim/planted.cpp|#include <winsock2.h>|1|platform/sim/planted.cpp:1: <winsock2.h> is a Win32 header: only platform/win may include it
platform/planted.h|#include <processthreadsapi.h>|1|platform/planted.h:1: <processthreadsapi.h> is a Win32 header: only platform/win may include it
platform/win/planted.cpp|#include <windows.h>|0|$ok
platform/win/planted.cpp|#include <sapi.h>|0|$ok
platform/win/planted.cpp|#include <unistd.h>|1|platform/win/planted.cpp:1: <unistd.h> is a POSIX header: only platform/linux may include it
platform/win/planted.cpp|#include <cxxabi.h>|0|$ok
core/planted.cpp|#include <cxxabi.h>|1|core/planted.cpp:1: <cxxabi.h> is a compiler ABI header: only platform/linux platform/win may include it
core/planted.cpp|#include "shell/assistant.h"|1|core/planted.cpp:1: core may not include shell (shell/assistant.h)
platform/win/planted.cpp|#include "core/rules.h"|1|platform/win/planted.cpp:1: platform/win may not include core (core/rules.h)
shell/planted.cpp|#include "platform/linux/microphone_pulse.h"|1|shell/planted.cpp:1: shell may not include platform/linux (platform/linux/microphone_pulse.h)
shell/planted.cpp|#include "platform/net/http.h"|1|shell/planted.cpp:1: shell may not include platform/net (platform/net/http.h)
shell/planted.cpp|#include <fcntl.h>|1|shell/planted.cpp:1: <fcntl.h> is a POSIX header: only platform/linux may include it
platform/win/planted.cpp|#include <fcntl.h>|1|platform/win/planted.cpp:1: <fcntl.h> is a POSIX header: only platform/linux may include it
EOF_CASES

echo "check_layers_test: $passed passed, $failed failed"
[ "$failed" = 0 ]
