#!/usr/bin/env bash
# The report's HTML page: parsed strictly by html5lib and checked against the text and JSON
# reports, then rendered by headless Chromium to a screenshot and a PDF on A4 (page count, and
# nothing wider than the printable width). The native suite runs these too where the tools are
# installed and skips them visibly where not; here they are required.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"
bash ci/require-packages.sh 45-html core html
export HARTMANN_FIT_HTML_REQUIRED=1 HARTMANN_FIT_BROWSER_REQUIRED=1
cmake --preset ci
cmake --build --preset ci
timeout 900 ctest --test-dir build/ci --output-on-failure --no-tests=error -L html
echo "screenshots and PDFs: build/ci/tests/html/pages"
