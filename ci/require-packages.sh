#!/usr/bin/env bash
# Called by each stage before it starts:
#   bash ci/require-packages.sh STAGE LIST...
# Fails, naming them, when Debian packages of the lists ci/packages/LIST.txt are not installed,
# and says how to install them; the stage would otherwise fail somewhere in the middle, or
# skip what it should test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
stage=$1
shift
missing=()
for list in "$@"; do
  for package in $(grep -hv '^\s*#' "$here/ci/packages/$list.txt"); do
    status=$(dpkg-query -W -f '${db:Status-Abbrev}' "$package" 2>/dev/null || true)
    if [[ "$status" != ii* ]] && [[ " ${missing[*]-} " != *" $package "* ]]; then
      missing+=("$package")
    fi
  done
done
if [ ${#missing[@]} -gt 0 ]; then
  lists=$(printf 'ci/packages/%s.txt, ' "$@")
  echo "$stage needs Debian packages that are not installed: ${missing[*]}" >&2
  echo "(from ${lists%, }); install them with: bash tools/install-deps" \
    "(it installs every list, through sudo when not root)" >&2
  exit 1
fi
