#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs each from its seed corpus for a bounded
# time; any crash, sanitizer report, broken property, timeout or memory blow-up fails the stage.
# HARTMANN_FIT_FUZZ_SECONDS sets the time per target (default 60).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash ci/require-packages.sh 50-fuzz core fuzz
root=$(pwd)
seconds="${HARTMANN_FIT_FUZZ_SECONDS:-60}"
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || true)}"
[ -n "$ASAN_SYMBOLIZER_PATH" ] || unset ASAN_SYMBOLIZER_PATH
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"

timeout --kill-after=30 900 cmake --preset fuzz </dev/null
timeout --kill-after=30 900 cmake --build --preset fuzz </dev/null

work="$root/build/fuzz/runs"
rm -rf "$work"
failed=0
# target, longest input, dictionary
while read -r target max_len dict; do
  corpus="$work/$target/corpus"
  artifacts="$work/$target/artifacts"
  mkdir -p "$corpus" "$artifacts"
  echo "-- $target: ${seconds} s from fuzz/corpus/$target"
  # New inputs go to the scratch corpus; the seed corpus in the repository stays as it is.
  if ! (cd "$work/$target" && timeout --kill-after=30 $((seconds + 120)) \
        "$root/build/fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=4096 -max_len="$max_len" -dict="$root/fuzz/$dict" -print_final_stats=1 \
        -artifact_prefix="$artifacts/" "$corpus" "$root/fuzz/corpus/$target" </dev/null \
        >"$work/$target/log.txt" 2>&1); then
    failed=1
  fi
  if compgen -G "$artifacts/*" >/dev/null; then failed=1; fi
  if [ "$failed" -ne 0 ]; then
    tail -n 60 "$work/$target/log.txt"
    ls -l "$artifacts"
    echo "FAIL: $target found a fault; reproduce with: build/fuzz/fuzz/$target <artifact>"
    exit 1
  fi
  grep -E "^stat::number_of_executed_units|^Done" "$work/$target/log.txt" || true
done <<'TARGETS'
load_fuzzer 16384 load.dict
parse_decimal_fuzzer 256 parse_decimal.dict
lab_pairs_fuzzer 16384 load.dict
report_fuzzer 4096 report.dict
TARGETS
echo "fuzzing found nothing"
