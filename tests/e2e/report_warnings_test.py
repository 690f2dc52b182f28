#!/usr/bin/env python3
"""The report's warnings as a user meets them: small lab files, each with one mistake, and the
clean twin of each, through the built program in JSON and text. Each row names the codes the
JSON must list (in order), the lines each is about and the exit status; the text must list
the same sentences under "Warnungen" ("Warnungen: keine" exactly when the list is empty).

    report_warnings_test.py PROGRAM
"""

import csv
import io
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


def lab_file(lines=LINES, heading="Wellenlänge / nm;Brechzahl n", decimal=",", change=None,
             scale=1.0):
    """A spreadsheet's export: a heading, then "x;n" with five decimals of n (x in nm, or
    times scale). change(k, x, n) may return another (x, n) text pair for line k (from 0) of
    the data."""
    rows = [heading] if heading else []
    for k, nm in enumerate(lines):
        x, n = "%.*f" % (6 if scale < 1.0 else 3, nm * scale), "%.5f" % bk7(nm)
        if change is not None:
            x, n = change(k, x, n)
        rows.append(x.replace(".", decimal) + ";" + n.replace(".", decimal))
    return ("\n".join(rows) + "\n").encode("utf-8")


def replaced(at, x=None, n=None):
    return lambda k, xs, ns: ((x if x is not None else xs), (n if n is not None else ns)) \
        if k == at else (xs, ns)


def swapped_digits(n):
    """The first two decimals of n swapped: 1.51511 -> 1.15511."""
    return n[:2] + n[3] + n[2] + n[4:]


# 300 wavelengths 0.05 nm apart, as an instrument's scan gives them.
DENSE = [540.0 + 0.05 * k for k in range(300)]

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
    # Outliers: two digits of n swapped, a decimal point of x shifted, the last digits of n
    # mistyped at the end of the range; each named by its line.
    ("digits_swapped", lab_file(change=replaced(6, n=swapped_digits("%.5f" % bk7(LINES[6])))),
     [], [("outlier", [8])], 0),
    ("decimal_shifted", lab_file(change=replaced(4, x="5460.74")), [], [("outlier", [6])], 0),
    ("end_mistyped", lab_file(change=replaced(0, n="%.5f" % (bk7(LINES[0]) + 0.01))), [],
     [("outlier", [2])], 0),
    ("outlier_excluded", lab_file(change=replaced(6, x="5460.74")), ["--exclude", "8"], [], 0),
    ("exclude_no_pair", lab_file(), ["--exclude", "1,40-41"],
     [("exclude_not_data", []), ("exclude_not_data", [])], 0),
    # n rising with x: anomalous dispersion, or the wrong columns.
    ("rising", lab_file(change=lambda k, x, n: (x, "%.5f" % (3.1 - float(n)))), [],
     [("rising_index", [])], 0),
    ("falling_reversed_order", lab_file(LINES[::-1]), [], [], 0),
    # The table pasted twice: the repeats named by their lines.
    ("pasted_twice", lab_file(LINES + LINES), [],
     [("duplicate_pairs", [12, 13, 14, 15, 16])], 0),
    # A long table: one wavelength measured twice gives the same pair at the table's digits by
    # chance; a block of one percent of its pairs and more pasted twice is a mistake.
    ("long_measured_twice", lab_file(sorted(DENSE + [DENSE[150]])), [], [], 0),
    ("long_block_pasted_twice", lab_file(DENSE + DENSE[100:110]), [],
     [("duplicate_pairs", [302, 303, 304, 305, 306])], 0),
    ("measured_twice", lab_file(sorted(LINES + [LINES[3]]),
                                change=lambda k, x, n: (x, "%.5f" % (float(n) + 2e-5))
                                if k == 4 else (x, n)), [], [], 0),
    # --at: a decimal comma, a position beyond the pole, a position in the other unit.
    ("at_decimal_comma", lab_file(), ["--at", "632,8"],
     [("at_beyond_pole", []), ("at_outside_data", [])], 0),
    ("at_beyond_pole", lab_file(), ["--at", "150"], [("at_beyond_pole", [])], 0),
    ("at_in_micrometres", lab_file(), ["--at", "0.6328"],
     [("at_beyond_pole", []), ("at_unit", []), ("at_outside_data", [])], 0),
    ("at_in_nanometres", lab_file(scale=0.001, heading="Wellenlänge / µm;n"),
     ["--at", "632.8"], [("at_unit", []), ("at_outside_data", [])], 0),
    ("at_nm_for_angstrom", lab_file(scale=10.0, heading="Wellenlänge / Å;n"), ["--at", "632.8"],
     [("at_beyond_pole", []), ("at_unit", []), ("at_outside_data", [])], 0),
    ("at_far_line", lab_file(LINES[:5]), ["--at", "t"], [("at_outside_data", [])], 0),
    ("at_clean", lab_file(), ["--at", "d,F,C,632.8,380"], [], 0),
]


# What else a row's report must say: (JSON object, text, the CSV's row as a dict) -> None.
def excluded_everywhere(report, text, row):
    check(report["excluded"] == [8], "--exclude 8: JSON excluded %r" % report["excluded"])
    check("Ausgelassen (--exclude): Zeile 8; angepasst ohne dieses Paar" in text,
          "--exclude 8: the text says so")
    check(row["excluded"] == "8", "--exclude 8: the CSV's excluded %r" % row["excluded"])
    check(report["pairs"] == len(LINES) - 1, "--exclude 8: one pair less")


def no_index_beyond_the_pole(report, text, row):
    check(report["at"][0]["n"] is None and report["at"][0]["error"] is None,
          "beyond the pole: n is null")
    check("n(150 nm) = keiner  (jenseits des Pols" in text, "beyond the pole: the text says so")
    check(row["n(150)"] == "", "beyond the pole: an empty CSV field")


def comma_named(report, text, row):
    outside = [w for w in report["warnings"] if w["code"] == "at_outside_data"][0]
    check("„632,8“" in outside["text"] and "--at 632.8" in outside["text"],
          "the decimal comma is named with the way to write it: %r" % outside["text"])


EXTRA = {"outlier_excluded": excluded_everywhere, "at_beyond_pole": no_index_beyond_the_pole,
         "at_decimal_comma": comma_named}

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
            table = run(program, ["--format", "csv"] + args + [path], folder)
            rows = list(csv.DictReader(io.StringIO(table.stdout.decode("utf-8"))))
            check(len(rows) == 1 and rows[0]["warnings"] == " ".join(c for c, _ in codes),
                  "%s: the CSV's codes %r" % (name, rows[0]["warnings"] if rows else None))
            if name in EXTRA:
                EXTRA[name](report, text.stdout.decode("utf-8"), rows[0])
        # The picture rings the outlier and names its line; a clean file has no ring.
        for name, ringed in (("digits_swapped", True), ("clean", False)):
            picture = os.path.join(folder, name + ".svg")
            run(program, ["--plot", picture, name + ".csv"], folder)
            with open(picture, encoding="utf-8") as handle:
                svg = handle.read()
            check(('r="6"' in svg and ">Zeile 8</text>" in svg) == ringed,
                  "%s: the picture %s the outlier" % (name, "rings" if ringed else "has no ring of"))
    print("%d cases, %d failures" % (len(CASES), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
