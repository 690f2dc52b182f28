#!/usr/bin/env python3
"""What goes from the report into a lab protocol, through the built program on realistic files:

- the German text report writes every number with the full stop (the file's own texts, quoted
  in „…“, keep what they hold);

    protocol_test.py PROGRAM
"""

import math
import os
import re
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


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as work:
        decimal_mark(program, work)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
