#!/usr/bin/env bash
# Runs every CTest test of a build tree on a private headless X server with Mesa's software GL. A failed
# test is run once more before it counts: LeakSanitizer's exit-time scan can crash in its own tracer
# ("Tracer caught signal 11") while the GL driver's threads wind down, which says nothing of the test.
set -euo pipefail
build_dir="$1"
jobs="${2:-$(nproc)}"
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe
exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX +render -noreset" \
  ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --no-tests=error --repeat until-pass:2 "${@:3}"
