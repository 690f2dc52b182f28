#!/usr/bin/env python3
"""The report on the files labs have, as a user runs it, against independent expectations:

- every dialect file of tests/dialects fits to the same n0, c and x0 (as doubles, exactly) as
  its plain twin, with exit status 0, and says in `read` what it found;
- --strict reads by the interactive program's rules: its pairs, rounded to float, are the
  pairs of --precision float;
- weighted fits (an uncertainty column) against scipy: the weighted least-squares minimum,
  the errors from the uncertainties alone and scaled by sqrt(chi2/dof), chi2 and its p-value
  from scipy.stats;
- uncertainties that are zero, negative or no number are refused with the line, exit 1.

    lab_files_test.py PROGRAM PYTHON_WITH_SCIPY
"""

import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DIALECTS = os.path.join(HERE, "..", "dialects")

# What the reading must find in each dialect file: separator, decimal mark, encoding.
FOUND = {
    "german_spreadsheet.csv": ("semicolon", "comma", "utf-8-bom"),
    "german_spreadsheet_1252.csv": ("semicolon", "comma", "windows-1252"),
    "unicode_text.txt": ("tab", "comma", "utf-16le"),
    "quoted_comma.csv": ("comma", "comma", "utf-8"),
    "quoted_point.csv": ("comma", "point", "utf-8"),
    "instrument.tsv": ("tab", "point", "utf-8"),
    "numpy_savetxt.txt": ("blanks", "point", "utf-8"),
    "aligned.txt": ("blanks", "point", "utf-8"),
    "cr_line_ends.csv": ("comma", "point", "utf-8"),
    "micrometres.csv": (None, None, None),
    "uncertainty.csv": ("comma", "point", "utf-8"),
}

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


def json_lines(result):
    return [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]


def dialects(program):
    names = sorted(n for n in os.listdir(DIALECTS) if n + ".plain" in os.listdir(DIALECTS))
    check(len(names) >= 10, "the dialect folder holds its files (%d)" % len(names))
    for name in names:
        result = run(program, ["--format", "json", name, name + ".plain"], DIALECTS)
        check(result.returncode == 0, "%s: exit status %d (%s)" % (
            name, result.returncode, result.stderr.decode("utf-8", "replace").strip()))
        objects = json_lines(result)
        if len(objects) != 2:
            check(False, "%s: two JSON objects" % name)
            continue
        dialect, plain = objects
        for key in ("pairs", "n0", "c", "x0", "n0_error", "m0", "converged"):
            check(dialect[key] == plain[key],
                  "%s: %s %r, the plain twin %r" % (name, key, dialect[key], plain[key]))
        check(dialect["converged"] is True, "%s: converged" % name)
        separator, decimal, encoding = FOUND.get(name, (None, None, None))
        read = dialect["read"]
        if separator is not None:
            check((read["separator"], read["decimal"], read["encoding"]) ==
                  (separator, decimal, encoding),
                  "%s: read %s/%s/%s, expected %s/%s/%s" % (
                      name, read["separator"], read["decimal"], read["encoding"], separator,
                      decimal, encoding))
        skipped = read["heading_lines"] + read["comment_lines"] + read["blank_lines"]
        text = run(program, [name], DIALECTS).stdout.decode("utf-8")
        if skipped > 0:
            check("übergangen" in text, "%s: the text names the lines it skipped" % name)


def strict_is_the_interactive_reading(program):
    # Lines that the line rules read oddly: a heading, a line without a comma, decimal commas.
    data = b"lambda,n\n400,1.53085\n\n450,1,52532\n500,1.52141 nm\n550,1.51853\n600,1.51633\n"
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "odd.csv"), "wb") as handle:
            handle.write(data)
        strict = json_lines(run(program, ["--strict", "--format", "json", "--residuals",
                                          "odd.csv"], folder))[0]
        floats = json_lines(run(program, ["--precision", "float", "--format", "json",
                                          "--residuals", "odd.csv"], folder))[0]
    check(strict["read"] == {"strict": True, "encoding": "utf-8"}, "--strict: read says so")
    check(strict["pairs"] == floats["pairs"] == 7, "--strict: every line is a pair")
    check([n["kind"] for n in strict["notes"]] == [n["kind"] for n in floats["notes"]],
          "--strict: the interactive program's notes")
    f32 = lambda v: __import__("struct").unpack("f", __import__("struct").pack("f", v))[0]
    for a, b in zip(strict["residuals"], floats["residuals"]):
        check(f32(a["x"]) == f32(b["x"]) and f32(a["n"]) == f32(b["n"]),
              "--strict: line %d reads as the interactive program reads it" % a["line"])


def weighted(program, python):
    cases = []
    # N-BK7 from its Sellmeier formula; uncertainties that vary by pair, noise drawn from them.
    script = r'''
import json, sys
import numpy as np
from scipy.optimize import curve_fit
from scipy.stats import chi2 as chi2_distribution
B = (1.03961212, 0.231792344, 1.01046945); C = (0.00600069867, 0.0200179144, 103.560653)
def sellmeier(nm):
    l2 = (nm / 1000.0) ** 2
    return np.sqrt(1 + sum(b * l2 / (l2 - c) for b, c in zip(B, C)))
def hartmann(x, n0, c, x0):
    return n0 + c / (x - x0)
out = []
for seed, (lo, hi, count, scale) in enumerate([(400, 700, 16, 1.0), (365, 1014, 40, 3.0),
                                               (436, 656, 8, 0.5), (400, 1000, 300, 1.0)]):
    rng = np.random.default_rng(seed)
    x = np.linspace(lo, hi, count)
    s = np.round(rng.uniform(1e-5, 4e-5, count), 7)
    n = np.round(sellmeier(x) + scale * s * rng.standard_normal(count), 7)
    lines = [";".join(t.replace(".", ",") for t in ("%g" % xi, "%.7f" % ni, "%.7f" % si))
             for xi, ni, si in zip(x, n, s)]
    # The file as the program reads it: numbers parsed back from their texts.
    xs = np.array([float("%g" % v) for v in x]); ns = np.array([float("%.7f" % v) for v in n])
    ss_ = np.array([float("%.7f" % v) for v in s])
    q = 1 / (xs - 160.0)
    A = np.stack([np.ones_like(q), q], 1) / ss_[:, None]
    n0, c = np.linalg.lstsq(A, ns / ss_, rcond=None)[0]
    best = None
    for start in [(n0, c, 160.0), (n0, c, 100.0), (n0, c, 200.0)]:
        p, cov = curve_fit(hartmann, xs, ns, p0=start, sigma=ss_, absolute_sigma=True,
                           xtol=1e-15, ftol=1e-15, gtol=1e-15, maxfev=100000)
        r = (ns - hartmann(xs, *p)) / ss_
        if best is None or r @ r < best[2]:
            best = (p, cov, r @ r)
    p, cov, chi2 = best
    # Polished by Gauss-Newton steps on the analytic Jacobian (curve_fit's own is one of
    # finite differences), the covariance (J'WJ)^-1 from its singular values.
    for _ in range(8):
        d = xs - p[2]
        J = np.stack([np.ones_like(d), 1 / d, p[1] / d ** 2], 1) / ss_[:, None]
        r = (ns - hartmann(xs, *p)) / ss_
        p = p + np.linalg.lstsq(J, r, rcond=None)[0]
    d = xs - p[2]
    J = np.stack([np.ones_like(d), 1 / d, p[1] / d ** 2], 1) / ss_[:, None]
    u, w, vt = np.linalg.svd(J, full_matrices=False)
    cov = (vt.T / w ** 2) @ vt
    r = (ns - hartmann(xs, *p)) / ss_
    chi2 = r @ r
    dof = count - 3
    out.append({"lines": lines, "p": list(p), "abs": list(np.sqrt(np.diag(cov))),
                "scaled": list(np.sqrt(np.diag(cov) * chi2 / dof)), "chi2": chi2,
                "chi2_p": chi2_distribution.sf(chi2, dof)})
json.dump(out, sys.stdout)
'''
    reference = subprocess.run([python, "-c", script], capture_output=True, check=True)
    cases = json.loads(reference.stdout)
    with tempfile.TemporaryDirectory() as folder:
        names = []
        for k, case in enumerate(cases):
            name = "weighted_%d.csv" % k
            with open(os.path.join(folder, name), "w") as handle:
                handle.write("Wellenlänge (nm);Brechzahl;Unsicherheit\n")
                handle.write("\n".join(case["lines"]) + "\n")
            names.append(name)
        for scaled in (False, True):
            args = ["--format", "json", "--columns", "1,2,3"] + (["--scale-errors"] if scaled else [])
            result = run(program, args + names, folder)
            check(result.returncode == 0, "weighted: exit status %d (%s)" % (
                result.returncode, result.stderr.decode("utf-8", "replace").strip()))
            for case, got in zip(cases, json_lines(result)):
                errors = case["scaled" if scaled else "abs"]
                check(got["weighted"] is True and got["errors_scaled"] is scaled,
                      "weighted: the keys say so")
                for j, key in enumerate(("n0", "c", "x0")):
                    distance = abs(got[key] - case["p"][j]) / case["abs"][j]
                    check(distance < 1e-5, "weighted %s: %s %.17g, scipy %.17g (%.2g errors)" % (
                        got["file"], key, got[key], case["p"][j], distance))
                    relative = abs(got[key + "_error"] / errors[j] - 1)
                    check(relative < 1e-5, "weighted %s: %s_error %.9g, scipy %.9g" % (
                        got["file"], key, got[key + "_error"], errors[j]))
                check(math.isclose(got["chi2"], case["chi2"], rel_tol=1e-8),
                      "weighted %s: chi2 %r, scipy %r" % (got["file"], got["chi2"], case["chi2"]))
                check(math.isclose(got["chi2_p"], case["chi2_p"], rel_tol=1e-6, abs_tol=1e-300),
                      "weighted %s: chi2_p %r, scipy %r" % (got["file"], got["chi2_p"],
                                                            case["chi2_p"]))
                check(math.isclose(got["chi2_dof"], case["chi2"] / (got["pairs"] - 3),
                                   rel_tol=1e-8), "weighted %s: chi2_dof" % got["file"])
        text = run(program, ["--columns", "1,2,3", names[0]], folder).stdout.decode("utf-8")
        check("χ² = " in text and ("Die Streuung passt" in text or "Die Streuung ist" in text),
              "weighted: the text gives χ² and what it says")


def bad_uncertainties(program):
    rows = [
        ("zero", "400,1.53085,0.00002\n450,1.52532,0\n500,1.52141,0.00002\n550,1.51853,1e-5\n",
         "Zeile 2: die Unsicherheit ist null"),
        ("negative", "400,1.53085,-0.00002\n450,1.52532,1e-5\n500,1.52141,1e-5\n550,1.51853,1e-5\n",
         "Zeile 1: die Unsicherheit ist negativ"),
        ("text", "x,n,s\n400,1.53085,1e-5\n450,1.52532,k. A.\n500,1.52141,1e-5\n550,1.51853,1e-5\n",
         "Zeile 3: die Unsicherheit ist keine Zahl"),
    ]
    with tempfile.TemporaryDirectory() as folder:
        for name, data, words in rows:
            with open(os.path.join(folder, name + ".csv"), "w") as handle:
                handle.write(data)
            result = run(program, ["--columns", "1,2,3", name + ".csv"], folder)
            error = result.stderr.decode("utf-8")
            check(result.returncode == 1, "bad uncertainty %s: exit status %d" % (
                name, result.returncode))
            check(words in error, "bad uncertainty %s: %r not in %r" % (name, words, error))


def large_file_in_pieces(program):
    """A file of some megabytes is read in pieces on several cores: odd lines anywhere in it
    (a text, a blank line, a run of lines ending in a lone CR, a last line without its end)
    give the pairs a reading line by line gives, with their lines."""
    lines = ["wavelength,n"]
    expected = []  # (line, x, n)
    odd = {40000: "400.5,n. a.", 90000: "", 120000: "# Lampe gewechselt"}
    for k in range(2, 160002):
        if k in odd:
            lines.append(odd[k])
            continue
        x = "%.4f" % (380 + (k % 68000) / 100.0)
        n = "%.7f" % (1.499 + 7.6 / (float(x) - 162.0) + 1e-6 * (k % 7 - 3))
        lines.append(x + "," + n)
        expected.append((k, float(x), float(n)))
    data = "\n".join(lines[:100000]) + "\n"
    data += "\r".join(lines[100000:100500]) + "\r"
    data += "\n".join(lines[100500:])  # no line end at the end
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "large.csv"), "w", newline="") as handle:
            handle.write(data)
        result = run(program, ["--format", "json", "--residuals", "large.csv"], folder)
    got = json_lines(result)[0]
    check(result.returncode == 0, "large file: exit status %d" % result.returncode)
    check(got["pairs"] == len(expected), "large file: %s pairs, expected %d" % (
        got["pairs"], len(expected)))
    wrong = [(r["line"], r["x"], r["n"]) for r, e in zip(got["residuals"], expected)
             if (r["line"], r["x"], r["n"]) != e]
    check(not wrong, "large file: pairs differ from the line-by-line reading, first %r" % (
        wrong[:1],))
    read = got["read"]
    check((read["heading_lines"], read["comment_lines"], read["blank_lines"],
           read["skipped_lines"]) == (1, 1, 1, 1),
          "large file: one heading, comment, blank and skipped line: %r" % read)


def main():
    program = os.path.abspath(sys.argv[1])
    python = sys.argv[2] if len(sys.argv) > 2 else sys.executable
    dialects(program)
    strict_is_the_interactive_reading(program)
    weighted(program, python)
    bad_uncertainties(program)
    large_file_in_pieces(program)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
