#!/usr/bin/env bash
# Builds the speed benchmark and runs it once on a small generated file, only to see that it
# works and that the fast sums equal the literal loop's; the real figures come from
# bench/compare-speed.sh and the benchmark on large files, outside CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bash "$root/ci/require-packages.sh" 60-bench-smoke core bench
build=$root/build/ci-bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARTMANN_FIT_WERROR=ON \
  -DHARTMANN_FIT_TESTS=OFF -DHARTMANN_FIT_BENCH=ON
cmake --build "$build" --target hartmann-fit hartmann-fit-bench

python3 "$root/bench/make_dispersion_data.py" --lines 20000 "$work/small.csv"
timeout 120 "$build/hartmann-fit-bench" --benchmark_min_time=0.01 "$work/small.csv" \
  | tee "$work/bench.txt"
# A benchmark that stops with an error (the sums differ from the literal loop's) says so.
if grep -q 'ERROR OCCURRED' "$work/bench.txt"; then
  echo "benchmark reported an error" >&2
  exit 1
fi
for name in BM_ReadLine BM_ReadMeasurementFile BM_ParseDecimal BM_PlainNormalSums \
  BM_NormalSumsLiteral BM_GatherNormalSums BM_RunAdjustmentIteration; do
  grep -q "^$name " "$work/bench.txt" || { echo "missing benchmark $name" >&2; exit 1; }
done

# The program headless on the same file: one iteration, ten lines.
printf '%s\n' "$work/small.csv" | timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY \
  "$build/hartmann-fit" >"$work/fit.out" 2>"$work/fit.err"
if [ "$(wc -l <"$work/fit.out")" -ne 10 ]; then
  echo "the program did not print the ten lines of one iteration" >&2
  cat "$work/fit.out" "$work/fit.err" >&2
  exit 1
fi

# The whole-program comparison, one run, where GNU time is there (it is not a CI package).
if [ -x /usr/bin/time ]; then
  timeout 120 bash "$root/bench/compare-speed.sh" --lines 20000 --runs 1 \
    --program "$build/hartmann-fit" --work "$work"
fi
echo "bench smoke passed"
