#!/usr/bin/env bash
# Runs the machine fuzzer for a number of seconds on a corpus seeded from our ROM set and
# small fixtures. Fails when the fuzzer finds anything; the finding is left in FINDINGS.
set -euo pipefail
build=$1
seconds=${2:-60}
corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
mkdir -p "$corpus" "$findings"
"$build/tests/fuzz/tamo_make_seeds" "$corpus"
echo "Fuzzing for $seconds s (corpus $corpus, findings go to $findings)"
"$build/tests/fuzz/tamo_fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
  -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" 2>&1 | tail -n 25
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$findings")" ]; then
  echo "The fuzzer found a fault; inputs are in $findings" >&2
  exit 1
fi
