#!/usr/bin/env bash
# The whole test suite (unit and end-to-end) once more, in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer that stops at the first report.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash ci/require-packages.sh 20-asan core asan plot packaging
export ASAN_SYMBOLIZER_PATH="${ASAN_SYMBOLIZER_PATH:-$(command -v llvm-symbolizer || true)}"
[ -n "$ASAN_SYMBOLIZER_PATH" ] || unset ASAN_SYMBOLIZER_PATH
timeout --kill-after=30 1500 cmake --workflow --preset asan </dev/null
