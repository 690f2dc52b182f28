#!/usr/bin/env python3
"""What goes from the report into a lab protocol, through the built program on realistic files:

- the German text report writes every number with the full stop (the file's own texts, quoted
  in „…“, keep what they hold);
- --plot writes what the name says: SVG, or PNG and PDF where the renderer module is built
  (checked by their magic bytes, the PNG's size against the SVG's, the PDF's one page); any
  other name, and PNG or PDF without the module (the program copied alone into a folder),
  is refused with exit status 2 naming .svg and --format html, and writes nothing;
- --plot-dir makes its folder and the folders on the way; a file in the way is named and the
  files are still reported;
- --csv-dialect excel-de writes every CSV of the report (a row per file, the comparison's,
  the pairs') as the standard CSV of the same call, field for field, with the byte-order mark,
  semicolons and the decimal comma in the numbers only (a file named like a number keeps its
  name);
- --residuals --format csv is the table of pairs, the numbers of the JSON's residuals.

    protocol_test.py PROGRAM RENDERER   (RENDERER: "png" when the module is built, else "svg")
"""

import csv
import io
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
DIALECTS = os.path.join(HERE, "..", "dialects")
EXAMPLE = os.path.join(ROOT, "examples", "n-bk7.csv")

failures = []


def check(condition, text, result=None):
    if not condition:
        failures.append(text)
        print("FAIL:", text)
        if result is not None:
            print("  exit status", result.returncode)
            print("  stderr:", result.stderr.decode("utf-8", "replace")[:2000])


def run(program, args, cwd=None):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    return subprocess.run([program] + args, cwd=cwd, capture_output=True, env=env, timeout=300)


def n_bk7(wavelength_nm):
    """N-BK7 from Schott's Sellmeier coefficients (λ in µm)."""
    l2 = (wavelength_nm / 1000.0) ** 2
    terms = ((1.03961212, 0.00600069867), (0.231792344, 0.0200179144),
             (1.01046945, 103.560653))
    return math.sqrt(1.0 + sum(b * l2 / (l2 - c) for b, c in terms))


def write_spreadsheet(path, pairs):
    """A German spreadsheet's export: byte-order mark, heading, semicolons, decimal commas."""
    lines = ["Wellenlänge (nm);Brechzahl n"]
    lines += [("%.1f;%.7f" % pair).replace(".", ",") for pair in pairs]
    with open(path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + "\r\n".join(lines).encode("utf-8") + b"\r\n")


# A number with a decimal comma: digits, a comma, digits (a list such as "(0, 0)" has a blank).
DECIMAL_COMMA = re.compile(r"\d,\d")
QUOTED = re.compile(r"„[^“\n]*“")


def decimal_mark(program, work):
    """The text report of realistic files, with every part that writes numbers in sentences:
    the comparison's verdict (p, ΔAICc, how many times larger), the χ² sentence of a weighted
    fit, notes that quote lines with decimal commas."""
    # 301 pairs of N-BK7 without noise: Hartmann's residuals run in waves (p < 0.0001).
    spreadsheet = os.path.join(work, "n-bk7-tabelle.csv")
    write_spreadsheet(spreadsheet, [(x, n_bk7(x)) for x in range(400, 701)])
    runs = [
        (["--compare", "--at", "d,F,C,632.8", "--residuals", EXAMPLE], ["ΔAICc", "-mal"]),
        (["--compare", spreadsheet], ["p < 0.0001"]),
        (["--columns", "1,2,3", "--compare", "uncertainty.csv"], ["Die Streuung", "(p = "]),
        (["german_spreadsheet.csv", "german_spreadsheet_1252.csv", "quoted_comma.csv",
          "unicode_text.txt", "aligned.txt"], ["Dezimalkomma"]),
    ]
    for args, expected in runs:
        result = run(program, ["--report"] + args, cwd=DIALECTS)
        text = (result.stdout + result.stderr).decode("utf-8")
        check(result.returncode == 0, "%s: exit status 0" % args, result)
        for part in expected:
            check(part in text, "%s: the report says %r" % (args, part))
        for line in text.splitlines():
            bare = QUOTED.sub("", line)
            check(not DECIMAL_COMMA.search(bare),
                  "%s: a decimal comma in the text report: %r" % (args, line))
        # The verdict and the χ² sentence write their numbers as the tables do.
        for sentence in re.findall(r"(?:p [=<] |ΔAICc |das )[\d.]+", text):
            check("," not in sentence, "%s: %r" % (args, sentence))


def svg_size(path):
    with open(path, encoding="utf-8") as f:
        head = f.read(2000)
    root = re.search(r"<svg\b[^>]*>", head).group(0)
    return (int(re.search(r'\bwidth="(\d+)"', root).group(1)),
            int(re.search(r'\bheight="(\d+)"', root).group(1)))


def refused(result, name, text):
    """Exit status 2, nothing on standard output, a message naming .svg and the HTML page."""
    err = result.stderr.decode("utf-8")
    check(result.returncode == 2 and result.stdout == b"" and ".svg" in err and
          "--format html" in err and "„%s“" % name in err and
          err.endswith("Aufruf: hartmann-fit --help\n"), text, result)


def plots(program, renderer, work):
    os.chdir(work)
    result = run(program, ["--report", "--plot", "fit.svg", EXAMPLE])
    check(result.returncode == 0, "--plot fit.svg", result)
    width, height = svg_size("fit.svg")
    check((width, height) == (800, 600), "the SVG picture is 800 x 600: %r" % ((width, height),))
    if renderer == "png":
        for name in ("fit.png", "Fit.PNG"):
            result = run(program, ["--report", "--plot", name, EXAMPLE])
            check(result.returncode == 0 and ("Bild: " + name).encode() in result.stdout,
                  "--plot %s writes the picture and names it" % name, result)
            with open(name, "rb") as f:
                data = f.read()
            check(data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR",
                  "%s is a PNG" % name)
            check(struct.unpack(">II", data[16:24]) == (width, height),
                  "%s is as large as the SVG: %r" % (name, struct.unpack(">II", data[16:24])))
            check(len(data) > 10000, "%s holds a picture (%d bytes)" % (name, len(data)))
        result = run(program, ["--report", "--plot", "fit.pdf", EXAMPLE])
        check(result.returncode == 0, "--plot fit.pdf", result)
        with open("fit.pdf", "rb") as f:
            data = f.read()
        check(data.startswith(b"%PDF-") and data.rstrip().endswith(b"%%EOF"), "fit.pdf is a PDF")
        pages = re.findall(rb"/Type\s*/Page(?![a-zA-Z])", data)
        check(len(pages) == 1, "fit.pdf has one page (%d)" % len(pages))
        # 800 x 600 pixels at 96 to the inch are 600 x 450 points.
        boxes = re.findall(rb"/MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]", data)
        check([tuple(float(v) for v in box) for box in boxes] == [(width * 0.75, height * 0.75)],
              "fit.pdf's page is the picture's size: %r" % boxes)
    else:
        refused(run(program, ["--report", "--plot", "fit.png", EXAMPLE]), "fit.png",
                "a build without the renderer refuses --plot fit.png")
        check(not os.path.exists("fit.png"), "no fit.png without the renderer")

    # Any other name is refused before a file is read: never SVG under another name.
    for name in ("fit.jpg", "fit", "fit.svg.gz", "bilder.png/fit"):
        refused(run(program, ["--report", "--plot", name, EXAMPLE]), name,
                "--plot %s is refused" % name)
        check(not os.path.exists(name), "--plot %s writes nothing" % name)

    # The program without its renderer module, as where librsvg or cairo is not installed.
    alone = os.path.join(work, "alone")
    os.mkdir(alone)
    shutil.copy(program, alone)
    copy = os.path.join(alone, os.path.basename(program))
    for name in ("fit.png", "fit.pdf"):
        result = run(copy, ["--report", "--plot", name, EXAMPLE], cwd=alone)
        refused(result, name, "without the module, --plot %s is refused" % name)
        check("hartmann-fit-render.so" in result.stderr.decode("utf-8"),
              "the refusal names the missing module", result)
        check(not os.path.exists(os.path.join(alone, name)), "%s is not written" % name)
    result = run(copy, ["--report", "--plot", "fit.svg", EXAMPLE], cwd=alone)
    check(result.returncode == 0 and svg_size(os.path.join(alone, "fit.svg")) == (800, 600),
          "without the module the SVG picture is written", result)


def plot_folders(program, work):
    os.chdir(work)
    other = os.path.join(work, "other")
    os.mkdir(other)
    shutil.copy(EXAMPLE, other)
    result = run(program, ["--report", "--plot-dir", "neu/bilder", EXAMPLE,
                           os.path.join(other, "n-bk7.csv")])
    check(result.returncode == 0 and sorted(os.listdir("neu/bilder")) ==
          ["n-bk7-2.svg", "n-bk7.svg"], "--plot-dir makes its folder and its parents", result)
    result = run(program, ["--report", "--plot-dir", "neu/bilder", EXAMPLE])
    check(result.returncode == 0, "--plot-dir takes an existing folder", result)
    with open("belegt", "w") as f:
        f.write("keine Bilder hier\n")
    for folder in ("belegt", "belegt/bilder"):
        result = run(program, ["--report", "--plot-dir", folder, EXAMPLE])
        err = result.stderr.decode("utf-8")
        check(result.returncode == 1 and
              "Der Ordner „%s“ für die Bilder kann nicht angelegt werden: „belegt“ ist eine "
              "Datei, kein Ordner" % folder in err and b"n0 = 1.498967 \xc2\xb1 0.000028" in
              result.stdout and b"Bild:" not in result.stdout,
              "--plot-dir %s: the file in the way is named, the report still written" % folder,
              result)
        check(err.count("hartmann-fit:") == 1, "the folder is named once: %r" % err)


NUMBER = re.compile(r"-?\d+(\.\d+)?([eE][+-]?\d+)?")


def csv_rows(data, delimiter):
    text = data.decode("utf-8")
    return list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter))


def csv_forms(program, work):
    os.chdir(work)
    # A data file named like a number: its name is a text in every form.
    shutil.copy(EXAMPLE, "3.5")
    with open("zwei_paare.csv", "w") as f:
        f.write("400,1.53\n500,1.52\n")
    files = [os.path.join(DIALECTS, "german_spreadsheet.csv"),
             os.path.join(DIALECTS, "quoted_comma.csv"), "3.5", "zwei_paare.csv"]
    for extra in (["--at", "d,F,632.8"], ["--compare"], ["--residuals"],
                  ["--columns", "1,2,3", "--residuals", "--precision", "double"]):
        args = ["--report", "--format", "csv"] + extra
        inputs = files if "--columns" not in extra else [os.path.join(DIALECTS, "uncertainty.csv")]
        standard = run(program, args + inputs)
        german = run(program, args + ["--csv-dialect", "excel-de"] + inputs)
        check(german.returncode == standard.returncode and german.stderr == standard.stderr,
              "%s: the dialect changes nothing but the CSV" % extra, german)
        out = german.stdout
        check(out.startswith(b"\xef\xbb\xbf") and not standard.stdout.startswith(b"\xef"),
              "%s: the byte-order mark in front, only in excel-de" % extra)
        check(out.endswith(b"\r\n") and out.count(b"\r\n") == standard.stdout.count(b"\r\n"),
              "%s: CR LF after each row" % extra)
        plain = csv_rows(standard.stdout, ",")
        rows = csv_rows(out[3:], ";")
        check(len(rows) == len(plain) and len(rows) > 1, "%s: %d rows, %d in the standard form"
              % (extra, len(rows), len(plain)))
        header = plain[0]
        numbers = 0
        for got, want in zip(rows, plain):
            check(len(got) == len(want), "%s: the fields of %r" % (extra, want[:2]))
            for name, g, w in zip(header, got, want):
                if name != "file" and got is not rows[0] and NUMBER.fullmatch(w):
                    numbers += 1
                    check(g == w.replace(".", ","), "%s: %s %r for %r" % (extra, name, g, w))
                else:
                    check(g == w, "%s: %s %r stays %r" % (extra, name, g, w))
        check(numbers > 20, "%s: numbers were compared (%d)" % (extra, numbers))
        if "--residuals" not in extra:
            check(["3.5"] == sorted({r[0] for r in rows[1:]} & {"3.5", "3,5"}),
                  "%s: the file named 3.5 keeps its name" % extra)
        if extra == ["--at", "d,F,632.8"]:
            at = rows[0].index("n(d)")
            check(rows[0][at:at + 6] == ["n(d)", "n(d)_error", "n(F)", "n(F)_error", "n(632.8)",
                                         "n(632.8)_error"], "the headings keep their points")
            check(rows[1][header.index("n0")].startswith("1,49896"), "n0 with a comma: %r"
                  % rows[1][header.index("n0")])

    # The table of pairs against the JSON's residuals of the same files.
    result = run(program, ["--report", "--format", "csv", "--residuals"] + files)
    check(result.returncode == 1, "a file without a fit makes the exit status 1", result)
    rows = csv_rows(result.stdout, ",")
    check(rows[0] == ["file", "line", "x", "n", "n_fit", "residual"], "the pairs' header: %r"
          % rows[0])
    reports = [json.loads(line) for line in
               run(program, ["--report", "--format", "json", "--residuals"] + files)
               .stdout.decode("utf-8").splitlines()]
    expected = []
    for report, name in zip(reports, files):
        for pair in report["residuals"] or []:
            expected.append([name] + [json.dumps(pair[k]) for k in
                                      ("line", "x", "n", "n_fit", "residual")])
    check(rows[1:] == expected and len(expected) == 16 * 3,
          "the pairs' rows are the JSON's residuals (%d rows, %d expected)"
          % (len(rows) - 1, len(expected)))
    result = run(program, ["--report", "--format", "csv", "--residuals", "--precision", "float",
                           EXAMPLE])
    rows = csv_rows(result.stdout, ",")
    check(result.returncode == 0 and rows[1][1:4] == ["1", "400", "1.53085"],
          "--precision float: x and n as the floats' shortest texts: %r" % rows[1:2])


def main():
    program = os.path.abspath(sys.argv[1])
    renderer = sys.argv[2]
    here = os.getcwd()
    with tempfile.TemporaryDirectory() as work:
        decimal_mark(program, work)
        plots(program, renderer, work)
        plot_folders(program, work)
        csv_forms(program, work)
        os.chdir(here)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
