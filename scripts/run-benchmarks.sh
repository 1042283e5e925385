#!/usr/bin/env bash
# Runs every benchmark program of a Release tree and prints its figures.
set -euo pipefail
build_dir="$1"
for bench in "$build_dir"/bin/bench/*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" --benchmark_min_time=0.2
done
