#!/usr/bin/env bash
# Runs every benchmark program of a Release tree and prints its figures.
set -euo pipefail
build_dir="$1"
for bench in "$build_dir"/bin/bench/*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  case "$bench" in
    # Programs that open windows get an X server of their own.
    *_window) bash "$(dirname "$0")/../cmake/run-with-xvfb.sh" "$bench" --benchmark_min_time=0.2 ;;
    *) "$bench" --benchmark_min_time=0.2 ;;
  esac
done
