#!/usr/bin/env bash
# expect_output.sh <exit code> <text> <command...>: passes when the command exits with that code and its
# output (both streams) contains the text.
set -u
code="$1" text="$2"
shift 2
output="$("$@" 2>&1)"
status=$?
printf '%s\n' "$output"
if [ "$status" -ne "$code" ]; then
  echo "expected exit code $code, got $status" >&2
  exit 1
fi
if [[ "$output" != *"$text"* ]]; then
  echo "expected the output to contain: $text" >&2
  exit 1
fi
