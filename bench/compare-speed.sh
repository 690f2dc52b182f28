#!/usr/bin/env bash
# Times the whole headless program (load, start values, one iteration), the lab report
# (--report --format json: load, iterations until the parameters settle or 100, residuals) and,
# where the program has it, the comparison of six formulas (--report --compare) on a generated
# file, side by side with `wc -l` and, where Debian's python3-numpy and python3-scipy are
# there, numpy loadtxt + scipy curve_fit on the same file; prints medians, ratios and peak
# memory. The comparison is also timed on a file of 10^4 pairs.
#
#   bench/compare-speed.sh [--lines N] [--runs K] [--program PATH] [--also PATH] [--work DIR]
#                          [--form FORM] [--long-line] [--no-batch]
#
# A lab's batch is timed too (--no-batch leaves it out): 2,000 files of 16 pairs in one
# --report call, with and without --compare, on all cores and on one (taskset), against a
# Python loop of numpy.loadtxt + one scipy curve_fit a file in one interpreter.
#
# --also times a second build of the program in the same rounds (another version, or the one
# without the faster readers), headless and as the report; --form writes the data in another form (make_dispersion_data.py
# --help); --long-line also times single lines of 50 MB and 100 MB (the time should double).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lines=10000000
runs=5
program=$here/../build/release/hartmann-fit
work=${TMPDIR:-/tmp}/hartmann-fit-bench
long_line=0
batch=1
also=""
form=plain
while [ $# -gt 0 ]; do
  case $1 in
    --also) also=$2; shift 2 ;;
    --form) form=$2; shift 2 ;;
    --lines) lines=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --program) program=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    --long-line) long_line=1; shift ;;
    --no-batch) batch=0; shift ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time, Debian package time) is needed" >&2; exit 1; }
mkdir -p "$work"
[ -z "$also" ] || [ -x "$also" ] || { echo "no program at $also" >&2; exit 1; }
file=$work/n-bk7-$lines.csv
[ "$form" = plain ] || file=$work/n-bk7-$form-$lines.csv
if [ ! -s "$file" ]; then
  echo "writing $file"
  python3 "$here/make_dispersion_data.py" --lines "$lines" --form "$form" "$file"
fi

# One run of a command: its wall time in seconds (from bash's microsecond clock) and its peak
# RSS in kB (from GNU time). Standard output goes to $work/<name>.out.
# The report's exit status 1 (a fit that did not converge) is a result, not a failure.
run_once() {
  local name=$1 input=$2; shift 2
  local before after m status=0
  before=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/$name.mem" "$@" <"$input" >"$work/$name.out" 2>"$work/$name.err" || status=$?
  if [ "$status" -ne 0 ] && ! { [ "$name" != wc ] && [ "$name" != fit ] && [ "$name" != also ] &&
    [ "$name" != py ] && [ "$status" -eq 1 ]; }; then
    echo "failed: $*" >&2; cat "$work/$name.err" >&2; exit 1
  fi
  after=$EPOCHREALTIME
  m=$(tail -n 1 "$work/$name.mem")  # GNU time writes a line of its own before it on status 1
  echo "$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.3f", b - a }') $m"
}

# Median of the numbers in the named file, one a line.
median() { sort -g "$1" | sed -n "$(( (runs + 1) / 2 ))p"; }
peak() { sort -g "$1" | tail -n 1; }

printf '%s\n' "$file" >"$work/choice.txt"
small=$work/n-bk7-10000.csv
[ -s "$small" ] || python3 "$here/make_dispersion_data.py" --lines 10000 "$small"
have_compare=0
"$program" --help 2>/dev/null | grep -q -- '--compare' && have_compare=1
: >"$work/empty.txt"
cat "$file" >/dev/null  # into the page cache

have_python=0
if /usr/bin/python3 -c 'import numpy, scipy.optimize' 2>/dev/null; then
  have_python=1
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
fi

# The commands take turns, round after round, so that a machine that gets busier or quieter
# during the runs changes all of them alike and the ratios stay fair.
for name in wc fit report compare compare_small also also_report py; do : >"$work/$name.times"; : >"$work/$name.peaks"; done
for ((k = 0; k < runs; k++)); do
  read -r t m < <(run_once wc "$work/empty.txt" wc -l "$file")
  echo "$t" >>"$work/wc.times"; echo "$m" >>"$work/wc.peaks"
  read -r t m < <(run_once fit "$work/choice.txt" env -u DISPLAY -u WAYLAND_DISPLAY "$program")
  echo "$t" >>"$work/fit.times"; echo "$m" >>"$work/fit.peaks"
  if [ "$(wc -l <"$work/fit.out")" -ne 10 ]; then
    echo "the program did not print the ten lines of one iteration:" >&2
    cat "$work/fit.out" "$work/fit.err" >&2
    exit 1
  fi
  read -r t m < <(run_once report "$work/empty.txt" "$program" --report --format json "$file")
  echo "$t" >>"$work/report.times"; echo "$m" >>"$work/report.peaks"
  if [ "$have_compare" -eq 1 ]; then
    read -r t m < <(run_once compare "$work/empty.txt" "$program" --report --compare --format json "$file")
    echo "$t" >>"$work/compare.times"; echo "$m" >>"$work/compare.peaks"
    read -r t m < <(run_once compare_small "$work/empty.txt" "$program" --report --compare --format json "$small")
    echo "$t" >>"$work/compare_small.times"; echo "$m" >>"$work/compare_small.peaks"
  fi
  if [ -n "$also" ]; then
    read -r t m < <(run_once also "$work/choice.txt" env -u DISPLAY -u WAYLAND_DISPLAY "$also")
    echo "$t" >>"$work/also.times"; echo "$m" >>"$work/also.peaks"
    cmp -s "$work/fit.out" "$work/also.out" || { echo "the two programs print other lines" >&2; exit 1; }
    read -r t m < <(run_once also_report "$work/empty.txt" "$also" --report --format json "$file")
    echo "$t" >>"$work/also_report.times"; echo "$m" >>"$work/also_report.peaks"
  fi
  if [ "$have_python" -eq 1 ]; then
    read -r t m < <(run_once py "$work/empty.txt" /usr/bin/python3 "$work/scipy_fit.py" "$file")
    echo "$t" >>"$work/py.times"; echo "$m" >>"$work/py.peaks"
  fi
done
wc_time=$(median "$work/wc.times") wc_peak=$(peak "$work/wc.peaks")
fit_time=$(median "$work/fit.times") fit_peak=$(peak "$work/fit.peaks")
report_time=$(median "$work/report.times") report_peak=$(peak "$work/report.peaks")
report_iterations=$(sed -n 's/.*"iterations":\([0-9]*\).*"converged":\([a-z]*\).*/\1 iterations, converged: \2/p' "$work/report.out")
py_time="" py_peak=""
if [ "$have_python" -eq 1 ]; then
  py_time=$(median "$work/py.times") py_peak=$(peak "$work/py.peaks")
fi

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }'; }
echo
echo "file: $file ($lines lines, $(stat -c %s "$file") bytes), median of $runs runs"
printf '%-36s %10s %14s\n' "what" "seconds" "peak memory"
printf '%-36s %10s %11s MB\n' "wc -l" "$wc_time" "$((wc_peak / 1024))"
printf '%-36s %10s %11s MB\n' "hartmann-fit (load + 1 iteration)" "$fit_time" "$((fit_peak / 1024))"
printf '%-36s %10s %11s MB\n' "hartmann-fit --report --format json" "$report_time" "$((report_peak / 1024))"
if [ "$have_compare" -eq 1 ]; then
  compare_time=$(median "$work/compare.times") compare_peak=$(peak "$work/compare.peaks")
  compare_small_time=$(median "$work/compare_small.times")
  printf '%-36s %10s %11s MB\n' "hartmann-fit --report --compare" "$compare_time" "$((compare_peak / 1024))"
  printf '%-36s %10s\n' "the same, 10^4 pairs" "$compare_small_time"
fi
if [ -n "$also" ]; then
  also_name="$(basename "$(dirname "$also")")/$(basename "$also")"
  also_time=$(median "$work/also.times") also_peak=$(peak "$work/also.peaks")
  also_report_time=$(median "$work/also_report.times") also_report_peak=$(peak "$work/also_report.peaks")
  printf '%-36s %10s %11s MB\n' "$also_name (load + 1 iteration)" "$also_time" "$((also_peak / 1024))"
  printf '%-36s %10s %11s MB\n' "$also_name --report" "$also_report_time" \
    "$((also_report_peak / 1024))"
fi
if [ -n "$py_time" ]; then
  printf '%-36s %10s %11s MB\n' "numpy loadtxt + scipy curve_fit" "$py_time" "$((py_peak / 1024))"
fi
echo
echo "hartmann-fit / wc -l: $(ratio "$fit_time" "$wc_time")x the time"
echo "hartmann-fit --report / wc -l: $(ratio "$report_time" "$wc_time")x the time"
if [ -n "$also" ]; then
  echo "$also_name / wc -l: $(ratio "$also_time" "$wc_time")x; its --report: $(ratio "$also_report_time" "$wc_time")x"
fi
if [ "$have_compare" -eq 1 ]; then
  echo "--report --compare / --report: $(ratio "$compare_time" "$report_time")x the time"
fi
if [ -n "$py_time" ]; then
  echo "loadtxt + curve_fit / hartmann-fit: $(ratio "$py_time" "$fit_time")x faster"
  echo "loadtxt + curve_fit / hartmann-fit --report: $(ratio "$py_time" "$report_time")x faster"
else
  echo "(python3-numpy / python3-scipy not installed: no comparison with curve_fit)"
fi
echo "--report: $report_iterations"
echo "float table: $((lines * 8 / 1048576)) MB; peak beyond it: $(( (fit_peak - lines * 8 / 1024) / 1024 )) MB"
echo "--report: peak $((report_peak / 1024)) MB, $(ratio "$report_peak" "$((lines * 8 / 1024))")x the float table" \
  "(x and n in double: $((lines * 16 / 1048576)) MB)"

if [ "$long_line" -eq 1 ]; then
  echo
  for mb in 50 100; do
    long=$work/long-$mb.csv
    if [ ! -s "$long" ]; then
      python3 -c "import sys; sys.stdout.write('1.' + '0' * ($mb * 1000000 - 8) + '1,1.5\n')" >"$long"
    fi
    printf '%s\n' "$long" >"$work/choice-long.txt"
    : >"$work/long.times"; : >"$work/long.peaks"
    for ((k = 0; k < runs; k++)); do
      read -r t m < <(run_once long "$work/choice-long.txt" env -u DISPLAY -u WAYLAND_DISPLAY "$program")
      echo "$t" >>"$work/long.times"; echo "$m" >>"$work/long.peaks"
    done
    t=$(median "$work/long.times") m=$(peak "$work/long.peaks")
    echo "one line of $mb MB: $t s, peak $((m / 1024)) MB"
  done
fi

if [ "$batch" -eq 1 ]; then
  batch_dir=$work/batch-2000x16
  if [ ! -s "$batch_dir/f1999.csv" ]; then
    mkdir -p "$batch_dir"
    # N-BK7 from its Sellmeier coefficients with noise of 1e-5, 16 wavelengths from 400 to
    # 700 nm each a little off the even grid: a fixed seed, the same files each time.
    python3 - "$batch_dir" <<'PY'
import math, random, sys
rng = random.Random(7)
b = (1.03961212, 0.231792344, 1.01046945)
c = (0.00600069867, 0.0200179144, 103.560653)
for f in range(2000):
    lines = []
    for k in range(16):
        nm = 400 + 300 * k / 15 + rng.uniform(-2, 2)
        l2 = (nm / 1000) ** 2
        n = math.sqrt(1 + sum(bi * l2 / (l2 - ci) for bi, ci in zip(b, c))) + rng.gauss(0, 1e-5)
        lines.append("%.2f,%.6f\n" % (nm, n))
    with open("%s/f%04d.csv" % (sys.argv[1], f), "w") as handle:
        handle.write("".join(lines))
PY
  fi
  batch_files=("$batch_dir"/f*.csv)
  one_core=()
  command -v taskset >/dev/null && one_core=(taskset -c 0)
  cat >"$work/scipy_batch.py" <<'PY'
import glob
import sys
import numpy as np
from scipy.optimize import curve_fit
model = lambda x, n0, c, x0: n0 + c / (x - x0)
for path in sorted(glob.glob(sys.argv[1] + "/*.csv")):
    data = np.loadtxt(path, delimiter=",", dtype=np.float64)
    p, cov = curve_fit(model, data[:, 0], data[:, 1], p0=(1.5, 10.0, 150.0))
PY
  for name in batch_report batch_compare batch_compare_one batch_py; do : >"$work/$name.times"; done
  for ((k = 0; k < runs; k++)); do
    read -r t m < <(run_once batch_report "$work/empty.txt" "$program" --report --format json "${batch_files[@]}")
    echo "$t" >>"$work/batch_report.times"
    if [ "$have_compare" -eq 1 ]; then
      read -r t m < <(run_once batch_compare "$work/empty.txt" "$program" --report --compare --format json "${batch_files[@]}")
      echo "$t" >>"$work/batch_compare.times"
      if [ ${#one_core[@]} -gt 0 ] && [ "$k" -eq 0 ]; then
        read -r t m < <(run_once batch_compare_one "$work/empty.txt" "${one_core[@]}" "$program" --report --compare --format json "${batch_files[@]}")
        echo "$t" >>"$work/batch_compare_one.times"
      fi
    fi
    if [ "$have_python" -eq 1 ]; then
      read -r t m < <(run_once py "$work/empty.txt" /usr/bin/python3 "$work/scipy_batch.py" "$batch_dir")
      echo "$t" >>"$work/batch_py.times"
    fi
  done
  echo
  echo "batch: ${#batch_files[@]} files of 16 pairs in one call, median of $runs runs"
  batch_report_time=$(median "$work/batch_report.times")
  printf '%-44s %10s\n' "hartmann-fit --report --format json" "$batch_report_time"
  if [ "$have_compare" -eq 1 ]; then
    batch_compare_time=$(median "$work/batch_compare.times")
    printf '%-44s %10s\n' "hartmann-fit --report --compare" "$batch_compare_time"
    if [ -s "$work/batch_compare_one.times" ]; then
      one=$(head -n 1 "$work/batch_compare_one.times")
      printf '%-44s %10s  (%s ms a file)\n' "the same on one core (one run)" "$one" \
        "$(awk -v t="$one" -v n="${#batch_files[@]}" 'BEGIN { printf "%.2f", 1000 * t / n }')"
    fi
  fi
  if [ "$have_python" -eq 1 ]; then
    batch_py_time=$(median "$work/batch_py.times")
    printf '%-44s %10s\n' "python: loadtxt + curve_fit a file" "$batch_py_time"
    echo "python loop / --report: $(ratio "$batch_py_time" "$batch_report_time")x"
    [ "$have_compare" -eq 1 ] &&
      echo "python loop / --report --compare: $(ratio "$batch_py_time" "$batch_compare_time")x"
  fi
fi
