#!/usr/bin/env bash
# Runs every fuzz target until one million executions or ten minutes, whichever comes first, with
# AddressSanitizer and UBSan, from the checked-in corpus (new inputs go to build/fuzz-campaign/).
# Prints one line per target: name, executions, seconds, result. Crashes are kept as
# build/fuzz-campaign/<target>/crash-*.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
cmake --preset fuzz >/dev/null
cmake --build build/fuzz -j"$(nproc)" >/dev/null
OUT=build/fuzz-campaign
mkdir -p "$OUT"
status=0
for exe in build/fuzz/tests/fuzz/fuzz_*; do
  name=$(basename "$exe" | sed 's/^fuzz_//')
  dir="$OUT/$name"
  mkdir -p "$dir/corpus"
  cp -r "tests/fuzz/corpus/$name/." "$dir/corpus/" 2>/dev/null || true
  start=$(date +%s)
  ASAN_OPTIONS=detect_leaks=0 "$exe" -runs=1000000 -max_total_time="${VLM_FUZZ_CAMPAIGN_SECONDS:-600}" \
    -print_final_stats=1 -rss_limit_mb=2048 -timeout=10 -artifact_prefix="$dir/" "$dir/corpus" > "$dir/log.txt" 2>&1
  rc=$?
  secs=$(( $(date +%s) - start ))
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' | tail -1)
  if [ -z "$execs" ]; then execs=$(grep -oE '#[0-9]+' "$dir/log.txt" | tail -1 | tr -d '#'); fi
  result=ok
  if [ $rc -ne 0 ]; then result="FAILED (see $dir/log.txt)"; status=1; fi
  printf '%-18s %10s executions %5ss  %s\n' "$name" "${execs:-?}" "$secs" "$result"
done
exit $status
