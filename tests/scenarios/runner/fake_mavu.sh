#!/usr/bin/env bash
# Stands in for mavu in the scenario runner's own test: prints the trace next to the script and
# writes FAKE_STDERR to standard error, then ends with FAKE_STATUS (0 by default).
script=$2
cat "${script%.sim}.trace"
printf '%b' "${FAKE_STDERR:-}" >&2
exit "${FAKE_STATUS:-0}"
