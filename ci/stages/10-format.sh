#!/usr/bin/env bash
# Every C++ source follows .clang-format.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash ci/require-packages.sh 10-format format
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: $(git ls-files '*.cpp' '*.h' | wc -l) files as .clang-format has them"
