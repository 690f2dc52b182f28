#!/usr/bin/env python3
"""The report's warnings as a user meets them: small lab files, each with one mistake, and the
clean twin of each, through the built program in JSON and text. Each row names the codes the
JSON must list (in order), the lines each is about and the exit status; the text must list
the same sentences under "Warnungen" ("Warnungen: keine" exactly when the list is empty).

    report_warnings_test.py PROGRAM
"""

import json
import math
import os
import subprocess
import sys
import tempfile

# N-BK7 from its published Sellmeier coefficients (SCHOTT), lambda in nm.
B = (1.03961212, 0.231792344, 1.01046945)
C = (0.00600069867, 0.0200179144, 103.560653)


def bk7(nm):
    l2 = (nm / 1000.0) ** 2
    return math.sqrt(1.0 + sum(b * l2 / (l2 - c) for b, c in zip(B, C)))


# The spectral lines of a lab course's prism spectrometer (Hg, He, Cd, H), in nm.
LINES = [404.656, 435.834, 479.991, 486.133, 546.074, 587.562, 643.847, 656.273, 667.815,
         706.519]


def lab_file(lines=LINES, heading="Wellenlänge / nm;Brechzahl n", decimal=",", change=None):
    """A spreadsheet's export: a heading, then "x;n" with five decimals of n. change(k, x, n)
    may return another (x, n) text pair for line k (from 0) of the data."""
    rows = [heading] if heading else []
    for k, nm in enumerate(lines):
        x, n = "%.3f" % nm, "%.5f" % bk7(nm)
        if change is not None:
            x, n = change(k, x, n)
        rows.append(x.replace(".", decimal) + ";" + n.replace(".", decimal))
    return ("\n".join(rows) + "\n").encode("utf-8")


def replaced(at, x=None, n=None):
    return lambda k, xs, ns: ((x if x is not None else xs), (n if n is not None else ns)) \
        if k == at else (xs, ns)


# name, file bytes, arguments, [(code, lines)] in order, exit status.
CASES = [
    ("clean", lab_file(), [], [], 0),
    ("two_pairs", lab_file(LINES[:2]), [], [("no_fit", [])], 1),
    ("three_pairs", lab_file(LINES[:3]), [], [("fewer_than_four_pairs", [])], 0),
    ("not_converged", lab_file(), ["--max-iterations", "1"], [("not_converged", [])], 1),
    ("unit_contradicted", lab_file(heading=None), ["--unit", "um"],
     [("unit_contradicted", [])], 0),
    ("clean_unit_given", lab_file(heading=None), ["--unit", "nm"], [], 0),
    # Lines that do not read: one of ten is more than 1 %; one in 200 is not.
    ("lines_left_out", lab_file(change=replaced(4, n="n. a.")), [], [("lines_left_out", [6])],
     1),
]


failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAIL:", text)


def run(program, args, cwd):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    return subprocess.run([program, "--report"] + args, cwd=cwd, capture_output=True, env=env,
                          timeout=120)


def warnings_of_text(text):
    """The sentences under "Warnungen:" of a one-file text report (None: "keine")."""
    lines = text.splitlines()
    if "Warnungen: keine" in lines:
        return None
    start = lines.index("Warnungen:") + 1
    out = []
    for line in lines[start:]:
        if not line.startswith("  "):
            break
        out.append(line[2:])
    return out


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        for name, data, args, expected, status in CASES:
            path = name + ".csv"
            with open(os.path.join(folder, path), "wb") as handle:
                handle.write(data)
            got = run(program, ["--format", "json"] + args + [path], folder)
            check(got.returncode == status, "%s: exit status %d, expected %d (%s)" % (
                name, got.returncode, status, got.stderr.decode("utf-8", "replace").strip()))
            report = json.loads(got.stdout.decode("utf-8"))
            codes = [(w["code"], w["lines"]) for w in report["warnings"]]
            check(codes == expected, "%s: warnings %r, expected %r" % (name, codes, expected))
            text = run(program, args + [path], folder)
            check(text.returncode == status, "%s: the text's exit status %d" % (
                name, text.returncode))
            listed = warnings_of_text(text.stdout.decode("utf-8"))
            sentences = [w["text"] for w in report["warnings"]]
            check((listed or []) == sentences,
                  "%s: the text lists %r, the JSON %r" % (name, listed, sentences))
            check(listed is None or status == 1 or expected,
                  "%s: warnings listed where none are expected" % name)
            check(not (status == 1 and listed is None),
                  "%s: \"Warnungen: keine\" beside exit status 1" % name)
    print("%d cases, %d failures" % (len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
