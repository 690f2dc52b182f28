#!/usr/bin/python3
"""Holds hartmann-fit --report (in double) to the independent reference minimum on realistic
glass files: catalogue glasses over the ranges labs measure, 4 to 2,000 pairs, with and
without noise, shuffled lines, nm and µm, the four-pair file whose sum of squares is nearly
flat towards x0 → ±∞, one file of 10^6 pairs, a shuffled one of 2.2 * 10^6, and a straight
line (no minimum).

    double_report_test.py PROGRAM

For every file with a minimum: exit status 0 for the run and "converged": true; n0, c and x0
within 1e-5 of the reference's mean errors; the mean errors and m0 within 1e-5 relative; the
correlations within 1e-6; residual_rms within 1e-9 relative; "precision": "double". Where
they disagree, ss is evaluated at both points in mpmath, so that the table says which is
lower. Exit status 77 when no Python with numpy, scipy and mpmath runs this.
"""

import concurrent.futures
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "reference"))

try:
    import double_reference as ref  # noqa: E402
    import glass_files  # noqa: E402
except ImportError as missing:
    print("SKIP: this Python (%s) has no %s; the test needs numpy, scipy and mpmath "
          "(Debian: python3-numpy python3-scipy python3-mpmath)" % (sys.executable, missing.name))
    sys.exit(77)

PARAMETER_TOLERANCE = 1e-5  # of the parameter's mean error
ERROR_TOLERANCE = 1e-5  # relative, the mean errors and m0
CORRELATION_TOLERANCE = 1e-6
RMS_TOLERANCE = 1e-9  # relative
# A residual n - f worked out in double carries the rounding of n: on pairs that lie on the
# curve to 1e-10 that is more than 1e-9 of residual_rms. Up to this many units of the last
# place of the largest n the difference is rounding.
RMS_ROUNDING_ULPS = 4

# Exactly a straight line in binary: n falls by 2^-10 per 16 nm. x0 → ±∞ is its limit, and
# no finite x0 reaches it.
STRAIGHT_LINE = "".join("%d,%.10f\n" % (400 + 16 * k, 1.5 - k / 1024.0) for k in range(12))


def reference_of(path):
    with open(path, "rb") as handle:
        x, n = ref.read_pairs(handle.read())
    result = ref.fit(x, n)
    plain = json.loads(ref.as_json(result))
    plain["largest_n"] = float(abs(n).max())
    return path, plain


def run_program(program, directory, names):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    run = subprocess.run([program, "--report", "--format", "json"] + names, cwd=directory,
                         capture_output=True, env=env, timeout=300)
    objects = [json.loads(line) for line in run.stdout.decode("utf-8").splitlines()]
    return run.returncode, objects, run.stderr.decode("utf-8", "replace")


def compare(name, got, expected, path):
    """(problems, worst distances) of one file."""
    problems = []
    if got.get("precision") != "double":
        problems.append("precision %r" % got.get("precision"))
    if got.get("converged") is not True:
        problems.append("converged %r (problem %r)" % (got.get("converged"), got.get("problem")))
    distance = {}
    for key in ("n0", "c", "x0"):
        value = got.get(key)
        if value is None:
            problems.append("%s is null" % key)
            distance[key] = math.inf
            continue
        distance[key] = abs(value - expected[key]) / expected[key + "_error"]
        if not distance[key] <= PARAMETER_TOLERANCE:
            problems.append("%s %r, reference %r ± %r: %.3g mean errors off"
                            % (key, value, expected[key], expected[key + "_error"],
                               distance[key]))
    for key in ("n0_error", "c_error", "x0_error", "m0"):
        value = got.get(key)
        d = math.inf if value is None else abs(value - expected[key]) / expected[key]
        distance[key] = d
        if not d <= ERROR_TOLERANCE:
            problems.append("%s %r, reference %r (%.3g relative)" % (key, value, expected[key], d))
    worst_rho = 0.0
    for key in ("n0_c", "n0_x0", "c_x0"):
        value = (got.get("correlation") or {}).get(key)
        d = math.inf if value is None else abs(value - expected["correlation"][key])
        worst_rho = max(worst_rho, d)
        if not d <= CORRELATION_TOLERANCE:
            problems.append("correlation %s %r, reference %r" % (key, value,
                                                                  expected["correlation"][key]))
    distance["rho"] = worst_rho
    value = got.get("residual_rms")
    d = math.inf if value is None else abs(value - expected["residual_rms"]) / expected[
        "residual_rms"]
    distance["rms"] = d
    rounding = RMS_ROUNDING_ULPS * math.ulp(expected["largest_n"]) / expected["residual_rms"]
    if not d <= max(RMS_TOLERANCE, rounding):
        problems.append("residual_rms %r, reference %r (%.3g relative)"
                        % (value, expected["residual_rms"], d))
    if problems and all(got.get(k) is not None for k in ("n0", "c", "x0")):
        # Which point is lower, in 40 digits: the reference's minimum or the program's?
        with open(path, "rb") as handle:
            x, n = ref.read_pairs(handle.read())
        ss_program = ref.ss_at(x, n, (got["n0"], got["c"], got["x0"]))
        ss_reference = ref.ss_at(x, n, (expected["n0"], expected["c"], expected["x0"]))
        problems.append("ss in 40 digits: program %s, reference %s"
                        % (ref.mpmath.nstr(ss_program, 17), ref.mpmath.nstr(ss_reference, 17)))
    return problems, distance


def print_table(rows):
    print("%-32s %8s %9s %9s %9s %9s %9s %9s" % ("file (distances: mean errors; rel.)", "pairs",
                                                  "n0", "c", "x0", "errors", "rho", "rms"))
    for name, pairs, d in sorted(rows, key=lambda r: -max(r[2]["n0"], r[2]["c"], r[2]["x0"])):
        errors = max(d["n0_error"], d["c_error"], d["x0_error"], d["m0"])
        print("%-32s %8d %9.2e %9.2e %9.2e %9.2e %9.2e %9.2e"
              % (name, pairs, d["n0"], d["c"], d["x0"], errors, d["rho"], d["rms"]))


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    rows = []
    with tempfile.TemporaryDirectory() as directory:
        names = [glass_files.file_name(case) for case in glass_files.CASES]
        for case in glass_files.CASES:
            glass_files.write(case, directory)
        bigs = [glass_files.file_name(case) for case in (glass_files.BIG, glass_files.BIG_SHUFFLED)]
        glass_files.write_big(directory)
        line_name = "straight_line.csv"
        with open(os.path.join(directory, line_name), "w") as handle:
            handle.write(STRAIGHT_LINE)

        paths = [os.path.join(directory, name) for name in bigs + names + [line_name]]
        workers = min(8, os.cpu_count() or 1)
        with concurrent.futures.ProcessPoolExecutor(max_workers=workers) as pool:
            # The big files first: they take longest.
            references = dict(pool.map(reference_of, paths))

        runs = [(names, 0)] + [([big], 0) for big in bigs]
        for run_names, status_expected in runs:
            status, objects, stderr = run_program(program, directory, run_names)
            if status != status_expected or len(objects) != len(run_names):
                failures.append("%s: exit status %d with %d objects for %d files, expected %d%s"
                                % (run_names[0] if len(run_names) == 1 else "the glass files",
                                   status, len(objects), len(run_names), status_expected,
                                   "; " + stderr.strip()[:300] if stderr.strip() else ""))
            for name, got in zip(run_names, objects):
                path = os.path.join(directory, name)
                expected = references[path]
                if not expected["minimum"]:
                    failures.append("%s: the reference finds no minimum (%s)"
                                    % (name, expected.get("reason")))
                    continue
                problems, distance = compare(name, got, expected, path)
                rows.append((name, expected["pairs"], distance))
                if problems:
                    failures.append("%s:\n    %s" % (name, "\n    ".join(problems)))

        # The straight line: no minimum, and the program says so.
        expected = references[os.path.join(directory, line_name)]
        status, objects, _ = run_program(program, directory, [line_name])
        if expected["minimum"]:
            failures.append("%s: the reference finds a minimum at x0 = %r"
                            % (line_name, expected["x0"]))
        if status != 1 or len(objects) != 1 or objects[0].get("n0") is not None or objects[0].get(
                "converged") is not False:
            failures.append("%s: exit status %d, %r; expected no fit and exit status 1"
                            % (line_name, status, objects[0] if objects else None))

    print_table(rows)
    for failure in failures:
        print("FAIL", failure)
    print("%d files compared, %d failures" % (len(rows), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
