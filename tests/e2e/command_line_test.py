#!/usr/bin/env python3
"""The command line as a user meets it: usage errors, --help, --version, a file given to the
interactive program, and the report's exit statuses, messages, pictures and lost output.

    command_line_test.py PROGRAM VERSION
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, "cases")
HINT = "Aufruf: hartmann-fit --help\n"

# Every option of the command line, as the program's contract names them.
OPTIONS = {"--report", "--format", "--precision", "--strict", "--columns", "--scale-errors",
           "--exclude", "--compare", "--at", "--unit", "--residuals", "--iterations",
           "--max-iterations", "--plot", "--plot-dir", "--output",
           "--csv-dialect", "--desktop-report", "--help", "--version"}

# Arguments -> the one line on standard error before the hint; the exit status is 2 and
# standard output stays empty.
USAGE_ERRORS = [
    (["--frobnicate"], "unbekannte Option „--frobnicate“"),
    (["--report=yes", "x.csv"], "--report nimmt keinen Wert"),
    (["-v"], "unbekannte Option „-v“"),
    (["--report"], "--report braucht mindestens eine Datei"),
    (["--report", "--", "--plot"], None),  # after -- a name is a file: no usage error
    (["--report", "x.csv", "--at"], "--at braucht einen Wert"),
    (["--report", "--format", "XML", "x.csv"], "unbekanntes Format „XML“ (text, json, csv oder html)"),
    (["--report", "--unit", "µm", "x.csv"], "unbekannte Einheit „µm“ (nm, um oder A)"),
    (["--report", "--iterations=1.5", "x.csv"],
     "--iterations braucht eine ganze Zahl ab 1, nicht „1.5“"),
    (["--report", "--at", "d;F", "x.csv"],
     "--at: „d;F“ ist weder eine Zahl noch eine Fraunhofer-Linie (i h g F' F e d D C' C r s t)"),
    (["--report", "--at=", "x.csv"], "--at: leerer Eintrag in „“"),
    (["--report", "--precision", "half", "x.csv"],
     "unbekannte Genauigkeit „half“ (double oder float)"),
    (["--report", "--columns", "1", "x.csv"],
     "--columns braucht X,N oder X,N,S (Spaltennummern ab 1 oder Namen aus der Kopfzeile), "
     "nicht „1“"),
    (["--report", "--columns", "1,,3", "x.csv"],
     "--columns braucht X,N oder X,N,S (Spaltennummern ab 1 oder Namen aus der Kopfzeile), "
     "nicht „1,,3“"),
    (["--report", "--precision", "float", "--compare", "x.csv"],
     "--precision float rechnet wie das interaktive Programm: ohne --columns, --scale-errors, "
     "--compare und --exclude"),
    (["--report", "--precision", "float", "--exclude", "3", "x.csv"],
     "--precision float rechnet wie das interaktive Programm: ohne --columns, --scale-errors, "
     "--compare und --exclude"),
    (["--report", "--exclude", "3,7-5", "x.csv"],
     "--exclude braucht Zeilennummern ab 1 oder Bereiche, etwa 7 oder 3,12-14, nicht „3,7-5“"),
    (["--report", "--exclude", "0", "x.csv"],
     "--exclude braucht Zeilennummern ab 1 oder Bereiche, etwa 7 oder 3,12-14, nicht „0“"),
    (["--report", "--strict", "--columns", "1,2", "x.csv"],
     "--strict liest jede Zeile als Paar x,n: ohne --columns"),
    (["--report", "--format", "csv", "--residuals", "--compare", "x.csv"],
     "--residuals und --compare gehen nicht zusammen mit --format csv (eine Tabelle je CSV): "
     "die Residuen jedes Paares ohne --compare, beides mit --format json oder im Text"),
    (["--report", "--csv-dialect", "excel-de", "x.csv"],
     "--csv-dialect geht nur mit --format csv"),
    (["--report", "--format", "csv", "--csv-dialect", "de", "x.csv"],
     "unbekannte CSV-Form „de“ (rfc4180, oder excel-de für eine deutsche Tabellenkalkulation)"),
    (["--report", "--plot", "fit.jpg", "x.csv"],
     "--plot „fit.jpg“: das Bild gibt es als .svg, als .png oder .pdf, wo librsvg mit cairo da "
     "ist; eine Seite mit Bericht und Bild zum Drucken: --format html"),
    (["--report", "--plot", "p.svg", "a.csv", "b.csv"],
     "--plot geht nur mit einer Datei (für mehrere: --plot-dir)"),
    (["--report", "--unit", "nm", "--unit", "nm", "x.csv"], "--unit ist mehrfach angegeben"),
    (["--format", "json", "x.csv"], "--format geht nur mit --report"),
    (["--desktop-report", "--format", "json", "x.csv"],
     "--desktop-report nimmt nur Dateien, keine weiteren Optionen"),
    (["--plot-dir", "d", "x.csv"], "--plot-dir geht nur mit --report"),
    (["a.csv", "b.csv"], "ohne --report nur eine Datei (mehrere: --report)"),
]


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, ok, what, run=None):
        if ok:
            return
        self.count += 1
        print("FAIL:", what)
        if run is not None:
            print("  status", run.returncode)
            print("  stdout", run.stdout.decode("utf-8", "replace")[:2000])
            print("  stderr", run.stderr.decode("utf-8", "replace")[:2000])


def runner(program):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"

    def run(arguments, stdin=b"", cwd=CASES, stdout=None):
        return subprocess.run([program] + arguments, input=stdin, cwd=cwd, env=env,
                              stdout=stdout if stdout is not None else subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=60)
    return run


def main():
    program, version = os.path.abspath(sys.argv[1]), sys.argv[2]
    run = runner(program)
    f = Failures()

    for arguments, message in USAGE_ERRORS:
        got = run(arguments)
        if message is None:
            f.check(got.returncode == 1 and b"--plot" in got.stderr,
                    "%s: the file --plot is reported as unreadable" % arguments, got)
            continue
        expected = ("hartmann-fit: " + message + "\n" + HINT).encode("utf-8")
        f.check(got.returncode == 2 and got.stdout == b"" and got.stderr == expected,
                "%s -> %r" % (arguments, message), got)

    # --help lists exactly the options, --version the project's version.
    got = run(["--help"])
    text = got.stdout.decode("utf-8")
    f.check(got.returncode == 0 and got.stderr == b"", "--help exits 0 quietly", got)
    f.check(set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text)) == OPTIONS,
            "--help names exactly the options: %s" % sorted(set(re.findall(
                r"(?<![\w-])--[a-z][a-z-]*", text)) ^ OPTIONS))
    f.check(text.startswith("Aufruf: hartmann-fit"), "--help starts with the usage", got)
    got = run(["--report", "--help", "x.csv"])
    f.check(got.returncode == 0 and got.stdout.decode("utf-8") == text, "--help wins", got)
    got = run(["--version"])
    f.check(got.returncode == 0 and got.stdout == ("hartmann-fit %s\n" % version).encode(),
            "--version", got)

    # hartmann-fit FILE: the interactive program without the chooser.
    with open(os.path.join(CASES, "worked_example_two_iterations.out"), "rb") as handle:
        two = handle.read()
    with open(os.path.join(CASES, "worked_example_one_iteration.out"), "rb") as handle:
        one = handle.read()
    got = run(["worked_example.csv"], b"\n")
    f.check(got.returncode == 0 and got.stdout == two and
            "Bitte Datei zum Laden auswählen" not in got.stderr.decode("utf-8"),
            "FILE opens without the chooser", got)
    got = run(["--", "worked_example.csv"], b"")
    f.check(got.returncode == 0 and got.stdout == one, "-- FILE", got)
    got = run(["missing.csv"], b"worked_example.csv\n")
    err = got.stderr.decode("utf-8")
    f.check(got.returncode == 0 and got.stdout == one and "„missing.csv“" in err and
            err.index("„missing.csv“") < err.index("Bitte Datei zum Laden auswählen"),
            "a FILE that cannot be loaded: the error, then the chooser", got)
    got = run(["missing.csv"], b"")
    f.check(got.returncode == 1 and got.stdout == b"", "then cancelled: status 1", got)

    # The report: every file is reported, the failures named on standard error.
    got = run(["--report", "--format", "json", "worked_example.csv", "missing.csv",
               "two_pairs.csv", "worked_example.csv"])
    lines = got.stdout.decode("utf-8").splitlines()
    err = got.stderr.decode("utf-8")
    f.check(got.returncode == 1 and len(lines) == 4 and '"converged":true' in lines[3] and
            "„missing.csv“ kann nicht geladen werden: die Datei gibt es nicht" in err and
            "„two_pairs.csv“: keine Anpassung möglich" in err,
            "failures are named and the other files still reported", got)
    got = run(["--report", "worked_example.csv", "--iterations", "1"])
    f.check(got.returncode == 0 and
            "dann 1 voller Gauß-Newton-Schritt wie verlangt" in got.stdout.decode("utf-8"),
            "--iterations runs without a test and exits 0", got)
    got = run(["--report", "--precision", "float", "--max-iterations", "1", "worked_example.csv"])
    f.check(got.returncode == 1 and "nicht konvergiert nach 1 Iteration" in
            got.stderr.decode("utf-8"), "not converged exits 1", got)

    with tempfile.TemporaryDirectory() as work:
        data = os.path.join(work, "a")
        os.mkdir(data)
        os.mkdir(os.path.join(work, "b"))
        for folder in ("a", "b"):
            shutil.copy(os.path.join(CASES, "worked_example.csv"), os.path.join(work, folder))
        got = run(["--report", "--plot", os.path.join(work, "one.svg"), "a/worked_example.csv"],
                  cwd=work)
        f.check(got.returncode == 0 and os.path.getsize(os.path.join(work, "one.svg")) > 0 and
                ("Bild: " + os.path.join(work, "one.svg")).encode() in got.stdout,
                "--plot writes the picture", got)
        pictures = os.path.join(work, "pictures")
        os.mkdir(pictures)
        got = run(["--report", "--plot-dir", "pictures", "a/worked_example.csv",
                   "b/worked_example.csv"], cwd=work)
        f.check(got.returncode == 0 and sorted(os.listdir(pictures)) ==
                ["worked_example-2.svg", "worked_example.svg"],
                "--plot-dir: the same name twice gives two pictures", got)
        got = run(["--report", "--plot", "missing/p.svg", "a/worked_example.csv"], cwd=work)
        f.check(got.returncode == 1 and "Das Bild „missing/p.svg“ kann nicht geschrieben werden: "
                "den Ordner gibt es nicht" in got.stderr.decode("utf-8"),
                "a picture that cannot be written is named", got)

    with open("/dev/full", "wb") as full:
        got = run(["--report", "worked_example.csv"], stdout=full)
    f.check(got.returncode == 1 and b"Die Ausgabe kann nicht geschrieben werden" in got.stderr,
            "lost output exits 1 with the reason", got)

    print("%d failures" % f.count)
    return 1 if f.count else 0


if __name__ == "__main__":
    sys.exit(main())
