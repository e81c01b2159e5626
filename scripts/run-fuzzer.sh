#!/usr/bin/env bash
# Runs every fuzz target on its own corpus, seeded from our ROM set and small fixtures.
#   run-fuzzer.sh BUILD SECONDS share     the targets one after another, SECONDS between them
#   run-fuzzer.sh BUILD SECONDS parallel  all at once, SECONDS each
# Prints each target's inputs and inputs per second. Fails when a fuzzer finds anything; the
# finding is left in BUILD/fuzz-findings/<target>/ (keep it in tests/fuzz/regressions/<target>/).
set -euo pipefail
build=$1
seconds=${2:-60}
mode=${3:-share}
corpus=$build/fuzz-corpus
findings=$build/fuzz-findings
logs=$build/fuzz-logs
mapfile -t targets < "$build/tests/fuzz/fuzz-targets.txt"
rm -rf "$logs"
mkdir -p "$corpus" "$findings" "$logs"
"$build/tests/fuzz/tamo_make_seeds" "$corpus"

each=$seconds
if [ "$mode" = share ]; then each=$(( seconds / ${#targets[@]} )); fi
[ "$each" -ge 1 ] || each=1
echo "Fuzzing ${#targets[@]} targets, $each s each ($mode; corpora in $corpus)"

run() {
  local target=$1
  mkdir -p "$corpus/$target" "$findings/$target"
  "$build/tests/fuzz/tamo_fuzz_$target" -max_total_time="$each" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$target/" -print_final_stats=1 "$corpus/$target" \
    > "$logs/$target.log" 2>&1
}

failed=0
if [ "$mode" = parallel ]; then
  pids=()
  for target in "${targets[@]}"; do run "$target" & pids+=($!); done
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
else
  for target in "${targets[@]}"; do run "$target" || failed=1; done
fi

printf '%-14s %12s %14s\n' target inputs inputs/s
for target in "${targets[@]}"; do
  units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$logs/$target.log")
  printf '%-14s %12s %14s\n' "$target" "${units:-?}" "${rate:-?}"
  if [ -n "$(ls -A "$findings/$target")" ]; then
    echo "tamo_fuzz_$target found a fault; its log:" >&2
    tail -n 40 "$logs/$target.log" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "The fuzzers found a fault; inputs are in $findings" >&2
  exit 1
fi
