#!/usr/bin/env bash
# Times the whole headless program (load, start values, one iteration) on a generated file,
# side by side with `wc -l` and, where Debian's python3-numpy and python3-scipy are there,
# numpy loadtxt + scipy curve_fit on the same file; prints medians, ratios and peak memory.
#
#   bench/compare-speed.sh [--lines N] [--runs K] [--program PATH] [--work DIR] [--long-line]
#
# --long-line also times single lines of 50 MB and 100 MB (the time should double).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lines=10000000
runs=5
program=$here/../build/release/hartmann-fit
work=${TMPDIR:-/tmp}/hartmann-fit-bench
long_line=0
while [ $# -gt 0 ]; do
  case $1 in
    --lines) lines=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --long-line) long_line=1; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time, Debian package time) is needed" >&2; exit 1; }
mkdir -p "$work"
file=$work/n-bk7-$lines.csv
if [ ! -s "$file" ]; then
  echo "writing $file"
  python3 "$here/make_dispersion_data.py" --lines "$lines" "$file"
fi

# Runs a command K times; prints the median wall time in seconds and the largest peak RSS.
# The command's standard output goes to $work/last.out.
measure() {
  local input=$1; shift
  local times=() peak=0 k
  for ((k = 0; k < runs; k++)); do
    if ! /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" <"$input" >"$work/last.out" 2>"$work/last.err"; then
      echo "failed: $*" >&2; cat "$work/last.err" >&2; exit 1
    fi
    read -r t m <"$work/time.txt"
    times+=("$t")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(( (runs + 1) / 2 ))p")
  echo "$median $peak"
}

printf '%s\n' "$file" >"$work/choice.txt"
: >"$work/empty.txt"
cat "$file" >/dev/null  # into the page cache

read -r wc_time wc_peak < <(measure "$work/empty.txt" wc -l "$file")
read -r fit_time fit_peak < <(measure "$work/choice.txt" env -u DISPLAY -u WAYLAND_DISPLAY "$program")
if [ "$(wc -l <"$work/last.out")" -ne 10 ]; then
  echo "the program did not print the ten lines of one iteration:" >&2
  cat "$work/last.out" "$work/last.err" >&2
  exit 1
fi
cp "$work/last.out" "$work/fit.out"

py_time="" py_peak=""
if /usr/bin/python3 -c 'import numpy, scipy.optimize' 2>/dev/null; then
  cat >"$work/scipy_fit.py" <<'PY'
import sys
import numpy as np
from scipy.optimize import curve_fit
data = np.loadtxt(sys.argv[1], delimiter=",", dtype=np.float64)
x, n = data[:, 0], data[:, 1]
model = lambda x, n0, c, x0: n0 + c / (x - x0)
p, cov = curve_fit(model, x, n, p0=(1.5, 10.0, 150.0))
print(p, np.sqrt(np.diag(cov)))
PY
  read -r py_time py_peak < <(measure "$work/empty.txt" /usr/bin/python3 "$work/scipy_fit.py" "$file")
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }'; }
echo
echo "file: $file ($lines lines, $(stat -c %s "$file") bytes), median of $runs runs"
printf '%-36s %10s %14s\n' "what" "seconds" "peak memory"
printf '%-36s %10s %11s MB\n' "wc -l" "$wc_time" "$((wc_peak / 1024))"
printf '%-36s %10s %11s MB\n' "hartmann-fit (load + 1 iteration)" "$fit_time" "$((fit_peak / 1024))"
if [ -n "$py_time" ]; then
  printf '%-36s %10s %11s MB\n' "numpy loadtxt + scipy curve_fit" "$py_time" "$((py_peak / 1024))"
fi
echo
echo "hartmann-fit / wc -l: $(ratio "$fit_time" "$wc_time")x the time"
if [ -n "$py_time" ]; then
  echo "loadtxt + curve_fit / hartmann-fit: $(ratio "$py_time" "$fit_time")x faster"
else
  echo "(python3-numpy / python3-scipy not installed: no comparison with curve_fit)"
fi
echo "tables: $((lines * 8 / 1048576)) MB; peak beyond them: $(( (fit_peak - lines * 8 / 1024) / 1024 )) MB"

if [ "$long_line" -eq 1 ]; then
  echo
  for mb in 50 100; do
    long=$work/long-$mb.csv
    if [ ! -s "$long" ]; then
      python3 -c "import sys; sys.stdout.write('1.' + '0' * ($mb * 1000000 - 8) + '1,1.5\n')" >"$long"
    fi
    printf '%s\n' "$long" >"$work/choice-long.txt"
    read -r t m < <(measure "$work/choice-long.txt" env -u DISPLAY -u WAYLAND_DISPLAY "$program")
    echo "one line of $mb MB: $t s, peak $((m / 1024)) MB"
  done
fi
