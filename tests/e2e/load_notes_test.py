#!/usr/bin/env python3
"""The box "Hinweis" as a terminal shows it: files a lab has, run headless with piped input.

    load_notes_test.py PROGRAM EXAMPLE_CSV [--group fit|lines]

For each file the whole standard output must be what the independent reference model prints
(the box changes nothing there), and the whole standard error must be the chooser's prompt,
the box "Hinweis" (or none), and one result box per iteration. Group "fit" holds the files
whose box comes from the count and the start values alone; group "lines" the files whose box
lists lines that the load read oddly.
"""

import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "reference"))
import hartmann_reference as reference  # noqa: E402

PROMPT = "Bitte Datei zum Laden auswählen: "
COUNTS_HEADING = "Zeilen, die anders gelesen werden, als sie vermutlich gemeint sind:\n"
# After each tip: the report reads such files, and the two ways there.
REPORT_READS_IT = ("Der Bericht liest solche Dateien, wie sie sind: „Hartmann-Fit Bericht“ im "
                   "Menü oder in „Öffnen mit“, im Terminal hartmann-fit --report DATEI.")
NO_START_VALUES = (
    "Es lassen sich keine Startwerte bestimmen: Die Kurve wird durch das erste, das mittlere "
    "und das letzte Paar gelegt, und dafür sind drei Paare mit verschiedenen x-Werten nötig, "
    "die nicht auf einer Geraden liegen. Die Ergebnisse lauten daher NaN.")
TOO_FEW_PAIRS = (
    "Für eine Anpassung sind mindestens drei Paare mit verschiedenen x-Werten nötig; die "
    "Ergebnisse lauten daher NaN.")
THREE_PAIRS = (
    "Drei Paare legen die Kurve genau fest; mittlere Fehler lassen sich nicht angeben (kein "
    "Freiheitsgrad) und erscheinen als +Infinity oder NaN.")


def fit_note(data):
    """What the box says about the fit, from the reference's reading of the same bytes."""
    table = reference.read_measurement_bytes(data)
    start = reference.start_values(table)
    if table[0] < 3:
        return TOO_FEW_PAIRS
    if any(v != v or v in (float("inf"), float("-inf")) for v in start):
        return NO_START_VALUES
    return THREE_PAIRS if table[0] == 3 else None


def cases(example):
    bk7 = example
    bk7_lines = bk7.decode().splitlines()
    spreadsheet = "".join(line.replace(",", ";").replace(".", ",") + "\n" for line in bk7_lines)
    fdc = b"486.1327,1.52238\n587.5618,1.51680\n656.2725,1.51432\n"
    equal_x = b"400,1.53085\n400,1.52141\n400,1.51306\n"
    two = b"400,1.53085\n700,1.51306\n"
    fit = [
        ("N-BK7 as it should be", bk7, 2, None),
        ("three pairs with equal x", equal_x, 2,
         "Aus der Datei wurden 3 Paare gelesen.\n" + fit_note(equal_x)),
        ("N-BK7 at the F, d and C lines", fdc, 2,
         "Aus der Datei wurden 3 Paare gelesen.\n" + fit_note(fdc)),
        ("two pairs", two, 1, "Aus der Datei wurden 2 Paare gelesen.\n" + TOO_FEW_PAIRS),
    ]
    lines = [
        ("N-BK7 with a heading line", b"lambda,n\n" + bk7, 2,
         "Aus der Datei wurden 17 Paare gelesen.\n\n" + COUNTS_HEADING +
         "1 Zeile mit einem Feld ohne Zahl\n\n"
         "Zeile 1 („lambda,n“): keine Zahl, zählt als 0\n\n"
         "Tipp: Überschriften weglassen.\n" + REPORT_READS_IT),
        ("N-BK7 with three empty lines at the end", bk7 + b"\n\n\n", 1,
         "Aus der Datei wurden 19 Paare gelesen.\n\n" + COUNTS_HEADING +
         "3 Zeilen ohne Komma\n\n"
         "Zeile 17 (leer): kein Komma, wiederholt das Paar davor\n"
         "Zeile 18 (leer): kein Komma, wiederholt das Paar davor\n"
         "Zeile 19 (leer): kein Komma, wiederholt das Paar davor\n\n"
         "Tipp: leere Zeilen weglassen.\n" + REPORT_READS_IT),
        ("N-BK7 as a German spreadsheet exports it", spreadsheet.encode(), 1,
         "Aus der Datei wurden 16 Paare gelesen.\n\n" + COUNTS_HEADING +
         "16 Zeilen mit Text hinter einer Zahl\n\n"
         "Die ersten fünf davon:\n"
         "Zeile 1 („400;1,53085“): Text hinter der Zahl, übergangen\n"
         "Zeile 2 („420;1,52839“): Text hinter der Zahl, übergangen\n"
         "Zeile 3 („440;1,52627“): Text hinter der Zahl, übergangen\n"
         "Zeile 4 („460;1,52443“): Text hinter der Zahl, übergangen\n"
         "Zeile 5 („480;1,52283“): Text hinter der Zahl, übergangen\n\n"
         "Tipp: den Punkt als Dezimalzeichen schreiben, x und n durch ein Komma trennen.\n" +
         REPORT_READS_IT),
    ]
    return {"fit": fit, "lines": lines}


def expected_streams(data, iterations, note):
    """Standard output and standard error as the reference model has them."""
    table = reference.read_measurement_bytes(data)
    params = reference.start_values(table)
    stdout = ""
    stderr = PROMPT
    if note is not None:
        stderr += "Hinweis\n" + note + "\n"
    for _ in range(iterations):
        params, result = reference.run_iteration(table, params)
        errors = reference.mean_errors(result, table[0])
        stderr += "Ergebnis\n" + reference.result_box_text(params) + "\n"
        stdout += "".join(line + "\n" for line in reference.report_lines(params, errors))
    return stdout, stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("example")
    parser.add_argument("--group", choices=("fit", "lines"), required=True)
    args = parser.parse_args()
    with open(args.example, "rb") as stream:
        example = stream.read()
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["LC_ALL"] = "C.UTF-8"
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name, data, iterations, note in cases(example)[args.group]:
            path = os.path.join(folder, "data.csv")
            with open(path, "wb") as stream:
                stream.write(data)
            stdin = (path + "\n" + "\n" * (iterations - 1)).encode()
            run = subprocess.run([args.program], input=stdin, capture_output=True, env=env,
                                 timeout=60)
            stdout, stderr = expected_streams(data, iterations, note)
            problems = []
            if run.returncode != 0:
                problems.append("exit status %d" % run.returncode)
            if run.stdout != stdout.encode():
                problems.append("standard output:\n--- expected\n%s--- actual\n%s"
                                % (stdout, run.stdout.decode("utf-8", "replace")))
            if run.stderr != stderr.encode():
                problems.append("standard error:\n--- expected\n%s--- actual\n%s"
                                % (stderr, run.stderr.decode("utf-8", "replace")))
            if problems:
                failures += 1
                print("FAIL: %s\n%s" % (name, "\n".join(problems)))
            else:
                print("ok: %s" % name)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
