#!/usr/bin/env bash
# Seeds the corpora and runs each fuzzer for a bounded time; any crash, leak or abort fails the test.
set -euo pipefail
seeder="$1" decoder="$2" player="$3" seconds="$4"
pdus="$(pwd)/pdu_fuzz_corpus" recordings="$(pwd)/playback_fuzz_corpus"
rm -rf "$pdus" "$recordings" && mkdir -p "$pdus" "$recordings"
"$seeder" "$pdus" "$recordings"
"$decoder" -max_total_time="$seconds" -max_len=9000 -rss_limit_mb=2048 -print_final_stats=1 "$pdus"
"$player" -max_total_time="$seconds" -max_len=20000 -rss_limit_mb=2048 -print_final_stats=1 "$recordings"
# The playback fuzzer's scratch file (one per process) has served its purpose.
rm -f playback_fuzz_input.*
