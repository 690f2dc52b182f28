#!/usr/bin/python3
"""Holds hartmann-fit --report (in double) to the profile reference (tests/reference/
profile_reference.py) on the files of tests/reference/profile_cases.py: flat valleys (x0 far
outside a narrow range, n0 and c correlated to 1.0000; one weighted, one of 6,000 pairs) and
files with no finite minimum outside the data.

    profile_report_test.py PROGRAM

Where the reference finds a minimum: exit status 0, "converged": true, n0, c and x0 within
1e-5 of the reference's mean errors, the mean errors and m0 within 1e-5 relative, and the
text report says "konvergiert". Where it finds none: exit status 1, no parameters,
"converged": false and the reason of the same kind (x0 running off, or the pole closing in
on the data). Exit status 77 when no Python with numpy and mpmath runs this.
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
    import profile_cases  # noqa: E402
    import profile_reference as ref  # noqa: E402
except ImportError as missing:
    print("SKIP: this Python (%s) has no %s; the test needs numpy and mpmath "
          "(Debian: python3-numpy python3-mpmath)" % (sys.executable, missing.name))
    sys.exit(77)

PARAMETER_TOLERANCE = 1e-5  # of the parameter's mean error
ERROR_TOLERANCE = 1e-5  # relative, the mean errors and m0
REASONS = {"runaway": "x0 runs off to", "pole": "no minimum with its pole outside the data"}


def reference_of(path):
    with open(path, "rb") as handle:
        x, n, s = ref.read_pairs(handle.read())
    return path, ref.fit(x, n, s)


def run(program, directory, arguments):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    return subprocess.run([program, "--report"] + arguments, cwd=directory, capture_output=True,
                          env=env, timeout=120)


def compare(got, expected):
    problems = []
    if got.get("converged") is not True:
        problems.append("converged %r (problem %r)" % (got.get("converged"), got.get("problem")))
    for key in ("n0", "c", "x0"):
        value = got.get(key)
        d = math.inf if value is None else abs(value - expected[key]) / expected[key + "_error"]
        if not d <= PARAMETER_TOLERANCE:
            problems.append("%s %r, reference %r ± %r (%.3g mean errors off)"
                            % (key, value, expected[key], expected[key + "_error"], d))
    for key in ("n0_error", "c_error", "x0_error", "m0"):
        value = got.get(key)
        d = math.inf if value is None else abs(value - expected[key]) / expected[key]
        if not d <= ERROR_TOLERANCE:
            problems.append("%s %r, reference %r (%.3g relative)" % (key, value, expected[key], d))
    return problems


def main():
    program = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as directory:
        for case in profile_cases.CASES:
            profile_cases.write(case, directory)
        paths = [os.path.join(directory, profile_cases.file_name(c)) for c in profile_cases.CASES]
        with concurrent.futures.ProcessPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as p:
            references = dict(p.map(reference_of, paths))
        for case, path in zip(profile_cases.CASES, paths):
            name = profile_cases.file_name(case)
            weighted = case[6] is not None
            has_minimum = case[7]
            expected = references[path]
            if expected["minimum"] != has_minimum:
                failures.append("%s: the reference %s a minimum (%s)"
                                % (name, "finds" if expected["minimum"] else "finds no",
                                   expected.get("reason")))
                continue
            columns = ["--columns", "1,2,3"] if weighted else []
            got = run(program, directory, ["--format", "json"] + columns + [name])
            lines = got.stdout.decode("utf-8").splitlines()
            report = json.loads(lines[0]) if len(lines) == 1 else {}
            if has_minimum:
                problems = compare(report, expected)
                if got.returncode != 0:
                    problems.append("exit status %d" % got.returncode)
                text = run(program, directory, columns + [name]).stdout.decode("utf-8")
                if "Anpassung: konvergiert (Profil über x0: " not in text:
                    problems.append("the text does not say it converged after the profile")
            else:
                problems = []
                if got.returncode != 1 or report.get("n0") is not None or report.get(
                        "converged") is not False:
                    problems.append("exit status %d, %r; expected no fit and exit status 1"
                                    % (got.returncode, report))
                if REASONS[expected["reason"]] not in (report.get("problem") or ""):
                    problems.append("problem %r, expected one with %r"
                                    % (report.get("problem"), REASONS[expected["reason"]]))
            if problems:
                failures.append("%s:\n    %s" % (name, "\n    ".join(problems)))
    for failure in failures:
        print("FAIL", failure)
    print("%d files compared, %d failures" % (len(profile_cases.CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
