#!/usr/bin/env python3
"""The mistakes a lab's file has, as a user meets them in the report, each beside its clean
twin: small files of a flint glass written the wrong way (n before λ, Ångström with thousands
separators, an uncertainty column not asked for, an instrument's footer), run through the
built program in JSON and text.

- a file whose heading names n and λ in either order fits as its twin with λ first (the same
  doubles), and says so in its remarks;
- columns that look swapped without such a heading fit as read, with `columns_swapped`;
- `4.046,56` in Å fits as the twin written `4046.56`; Å from the heading or `--unit A` give
  the Abbe numbers of the nm twin (the lines in Å are the nm times 10);
- a column of thousands separators with another kind of point is refused with both lines;
- a third column named `u_n` is not used (the fit is the two-column twin's), `unused_column`;
- footer lines are named, neither "nicht lesbar" nor counted towards the exit status.

    lab_mistakes_test.py PROGRAM
"""

import json
import os
import subprocess
import sys
import tempfile

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)
        print("FAIL:", text)


# A flint glass (F2 by its Sellmeier formula, rounded) at seven lines, in nm.
FLINT = [("404.66", "1.64210"), ("435.83", "1.63240"), ("486.13", "1.62250"),
         ("546.07", "1.61890"), ("587.56", "1.61480"), ("656.27", "1.61260"),
         ("706.52", "1.61050")]


def comma(text):
    return text.replace(".", ",")


def lines(rows, heading=None, separator=";"):
    # The fields as given.
    out = [] if heading is None else [heading]
    for row in rows:
        out.append(separator.join(row))
    return ("\n".join(out) + "\n").encode("utf-8")


def german(rows):
    return [tuple(comma(f) for f in row) for row in rows]


def angstrom_grouped(nm):
    # 404.66 nm as 4.046,6 Å: the digits of the nm with the point one place on, grouped.
    whole, decimals = nm.split(".")
    digits = whole + decimals[0]
    grouped = digits[:-3] + "." + digits[-3:] if len(digits) > 3 else digits
    return grouped + "," + decimals[1:]


def angstrom_plain(nm):
    whole, decimals = nm.split(".")
    return whole + decimals[0] + "." + decimals[1:]


# name: (bytes, extra arguments)
GROUPED = [(angstrom_grouped(x), comma(n)) for x, n in FLINT]
FILES = {
    "clean.csv": (lines(german(FLINT), "Wellenlänge / nm;Brechzahl n"), []),
    "n_first_named.csv": (lines(german([(n, x) for x, n in FLINT]),
                                "Brechzahl n;Wellenlänge / nm"), []),
    "n_first_english.csv": (lines(german([(n, x) for x, n in FLINT]),
                                  "refractive index;lambda (nm)"), []),
    "clean_no_heading.csv": (lines(german(FLINT)), []),
    "n_first.csv": (lines(german([(n, x) for x, n in FLINT])), []),
    "angstrom_grouped.csv": (lines(GROUPED, "Wellenlänge (Å);n"), []),
    "angstrom_plain.csv": (lines([(angstrom_plain(x), n) for x, n in FLINT], "x,n", ","),
                           ["--unit", "A"]),
    "grouping_open.csv": (lines(GROUPED[:6] + [("7.065", "1,61050")] + GROUPED[1:6] * 2), []),
    "u_not_used.csv": (lines(german([(x, n, "0.00002") for x, n in FLINT]), "lambda_nm;n;u_n"),
                       []),
    "u_used.csv": (lines(german([(x, n, "0.00002") for x, n in FLINT]), "lambda_nm;n;u_n"),
                   ["--columns", "1,2,3"]),
    "footer.txt": (lines(FLINT, "x n", " ") +
                   "\nEnde der Messung\nMittelwert: 546.14 1.6234\nGerät: XY-200\n".encode(), []),
    "clean.txt": (lines(FLINT, "x n", " "), []),
}


def run(program, args, folder):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    return subprocess.run([program, "--report"] + args, cwd=folder, capture_output=True,
                          env=env, timeout=120)


def report(program, folder, name, *more):
    data, args = FILES[name]
    result = run(program, ["--format", "json"] + args + list(more) + [name], folder)
    text = run(program, args + list(more) + [name], folder)
    objects = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
    return result.returncode, (objects[0] if objects else None), text.stdout.decode("utf-8")


def codes(j):
    return [w["code"] for w in j["warnings"]]


def same_fit(a, b, what, relative=0.0):
    for key in ("pairs", "n0", "m0"):
        if relative == 0.0 or key == "pairs":
            check(a[key] == b[key], "%s: %s %r, the twin %r" % (what, key, a[key], b[key]))
        else:
            check(abs(a[key] - b[key]) <= relative * abs(b[key]),
                  "%s: %s %r, the twin %r" % (what, key, a[key], b[key]))


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        for name, (data, _) in FILES.items():
            with open(os.path.join(folder, name), "wb") as handle:
                handle.write(data)
        status, clean, clean_text = report(program, folder, "clean.csv")
        check(status == 0 and "Warnungen: keine" in clean_text, "the clean file: no warning")
        check(clean["read"]["remarks"] == [], "the clean file: no remark")
        check(codes(clean) == [], "the clean file: no warning code %r" % codes(clean))
        for name in ("n_first_named.csv", "n_first_english.csv"):
            status, j, text = report(program, folder, name)
            check(status == 0, "%s: exit status %d" % (name, status))
            check((j["read"]["columns"]["x"]["number"], j["read"]["columns"]["n"]["number"]) ==
                  (2, 1), "%s: x from column 2, n from column 1" % name)
            same_fit(j, clean, name)
            check(j["c"] == clean["c"] and j["x0"] == clean["x0"], "%s: c and x0" % name)
            check(any(r.startswith("Spalten aus der Überschrift: x aus Spalte 2")
                      for r in j["read"]["remarks"]), "%s: the remark" % name)
            check("Spalten aus der Überschrift: x aus Spalte 2" in text, "%s: the text" % name)
            check(codes(j) == [], "%s: no warning %r" % (name, codes(j)))

        status, twin, _ = report(program, folder, "clean_no_heading.csv")
        check(status == 0 and codes(twin) == [], "no heading: no warning %r" % codes(twin))
        status, j, text = report(program, folder, "n_first.csv")
        check(status == 0, "n first without a heading: fitted as read, exit 0")
        check(j["read"]["columns"]["x"]["number"] == 1, "n first without a heading: x as read")
        check(codes(j) == ["columns_swapped"], "n first: columns_swapped %r" % codes(j))
        check("Spalten vertauscht?" in text and "--columns 2,1 tauscht sie" in text,
              "n first: the text names --columns 2,1")

        # Å with thousands separators: the fit of the twin written without them, and the nm
        # file's Abbe numbers.
        status, grouped, text = report(program, folder, "angstrom_grouped.csv")
        status_plain, plain, plain_text = report(program, folder, "angstrom_plain.csv")
        check(status == 0 and status_plain == 0, "Å: exit status 0")
        check(codes(grouped) == [] and codes(plain) == [],
              "Å: no warning %r %r" % (codes(grouped), codes(plain)))
        same_fit(grouped, plain, "Å grouped against plain")
        check(grouped["c"] == plain["c"] and grouped["x0"] == plain["x0"], "Å: c and x0")
        check(grouped["unit"] == "A" and grouped["read"]["unit"] == "A", "Å from the heading")
        check(plain["unit"] == "A", "Å from --unit A")
        columns = grouped["read"]["columns"]
        check((columns["x"]["number"], columns["n"]["number"], columns["s"]) == (1, 2, None),
              "Å: x and n from columns 1 and 2 (%r)" % columns)
        check(any("Tausendertrennzeichen" in r for r in grouped["read"]["remarks"]),
              "Å: the thousands separators are named")
        check(abs(grouped["x0"] - 10 * clean["x0"]) <= 1e-6 * abs(10 * clean["x0"]),
              "Å: x0 ten times the nm's (%r, %r)" % (grouped["x0"], clean["x0"]))
        # The same minimum in another unit, each found to within its convergence rule (a step
        # below 10^-6 of each mean error): a line taken in the wrong unit would move them by far
        # more.
        for key in ("vd", "ve", "nd", "ne"):
            check(abs(grouped["abbe"][key] - clean["abbe"][key]) <= 1e-7 * abs(clean["abbe"][key]),
                  "Å: %s %r, in nm %r" % (key, grouped["abbe"][key], clean["abbe"][key]))
        check("Einheit von x: Å (aus der Kopfzeile" in text, "Å: the text names the unit")
        check("(5875.618 Å, He)" in text, "Å: the line d in Å")
        check("Einheit von x: Å (--unit)" in plain_text, "--unit A: the text names it")
        status, j, text = report(program, folder, "clean.csv", "--unit", "Å")
        check(status == 0 and "--unit A passt nicht zu den Daten" in text and
              "(--unit nm)" in text, "--unit Å on nm data: contradicted, nm named")

        status, j, text = report(program, folder, "angstrom_grouped.csv", "--unit", "nm")
        check("--unit nm passt nicht zu den Daten" in text and "nach Å aus (--unit A)" in text,
              "--unit nm on Å data: contradicted, Å named")
        status, j, text = report(program, folder, "grouping_open.csv")
        check(status == 1, "thousands separators left open: refused, exit 1 (%d)" % status)
        check("Punkten als Tausendertrennzeichen (Zeile 1" in text and
              "Punkten anderer Art (Zeile 7: „7.065;1,61050“)" in text,
              "thousands separators left open: both lines named")

        status, j, text = report(program, folder, "u_not_used.csv")
        status_used, used, _ = report(program, folder, "u_used.csv")
        check(status == 0 and status_used == 0, "u_n: exit status 0")
        check(j["read"]["columns"]["s"] is None and j["weighted"] is False,
              "u_n not asked for: an unweighted fit")
        check(used["weighted"] is True, "u_n asked for: a weighted fit")
        same_fit(j, clean, "u_n not used against the clean twin")
        check(codes(j) == ["unused_column"], "u_n: unused_column %r" % codes(j))
        check("--columns 1,2,3 gewichtet die Paare" in text, "u_n: the text names --columns 1,2,3")
        check(codes(used) == [], "u_n used: no warning %r" % codes(used))

        status, j, text = report(program, folder, "footer.txt")
        status_clean, twin, _ = report(program, folder, "clean.txt")
        check(status == 0, "footer: exit status 0 (%d)" % status)
        check(j["read"]["footer_lines"] == 3 and j["read"]["skipped_lines"] == 0,
              "footer: three footer lines, none left out")
        check(j["read"]["data_lines"] == 7, "footer: seven data lines")
        same_fit(j, twin, "footer against the clean twin")
        check("3 Fußzeilen nach der letzten Datenzeile übergangen" in text and
              "Zeile 10 („Ende der Messung“): Fußzeile" in text and "nicht lesen" not in text,
              "footer: named as footer lines")
        check(twin["read"]["footer_lines"] == 0, "the twin has no footer")
        check(codes(j) == [] and codes(twin) == [], "footer: no warning %r" % codes(j))
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    print("all lab-file mistakes named")


if __name__ == "__main__":
    main()
