#!/usr/bin/env bash
# Seeds a corpus and fuzzes the PDU factory for a bounded time; any crash or leak fails the test.
set -euo pipefail
seeder="$1" fuzzer="$2" seconds="$3"
corpus="$(pwd)/pdu_fuzz_corpus"
rm -rf "$corpus" && mkdir -p "$corpus"
"$seeder" "$corpus"
exec "$fuzzer" -max_total_time="$seconds" -max_len=9000 -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
