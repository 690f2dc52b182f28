#!/usr/bin/env bash
# The plain program alone: built without the faster readers and sums (HARTMANN_FIT_ACCELERATED
# off, src/accelerated/ not built at all), warnings as errors, and the whole suite run on it;
# then its output compared byte for byte with the default build's on the benchmark data in every
# form and on damaged copies of it.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash ci/require-packages.sh 15-plain core plot packaging
plain=build/stage-plain
accelerated=build/stage-plain-accelerated
unset DISPLAY WAYLAND_DISPLAY

cmake -S . -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARTMANN_FIT_WERROR=ON \
  -DHARTMANN_FIT_ACCELERATED=OFF </dev/null
cmake --build "$plain" </dev/null
if grep -q "src/accelerated/" "$plain/build.ninja"; then
  echo "15-plain: the plain build compiles files of src/accelerated/" >&2
  exit 1
fi
timeout 1500 ctest --test-dir "$plain" --output-on-failure --no-tests=error -j4 </dev/null

cmake -S . -B "$accelerated" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHARTMANN_FIT_WERROR=ON \
  -DHARTMANN_FIT_TESTS=OFF </dev/null
cmake --build "$accelerated" --target hartmann-fit </dev/null
timeout 900 python3 tests/e2e/compare_builds.py --accelerated "$accelerated/hartmann-fit" \
  --plain "$plain/hartmann-fit" --work "$plain/compare-builds"
echo "15-plain passed"
