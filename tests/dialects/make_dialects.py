#!/usr/bin/env python3
"""Writes the dialect files of tests/dialects/ and their plain twins.

Each dialect file holds the refractive index of N-BK7 at 16 wavelengths from 400 to 700 nm
(Sellmeier formula, 5 decimals) written as a lab's program writes it; its twin NAME.plain
holds the same numbers, digit for digit, as "x,n" lines (",s" with an uncertainty column)
with full-stop decimals. The lenient reading of a dialect file must give exactly the pairs
of its twin. Run from anywhere; it rewrites the files beside itself.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Sellmeier coefficients of N-BK7 (wavelength in micrometres, C in square micrometres).
B = (1.03961212, 0.231792344, 1.01046945)
C = (0.00600069867, 0.0200179144, 103.560653)


def refractive_index(nm):
    lam2 = (nm / 1000.0) ** 2
    return math.sqrt(1.0 + sum(b * lam2 / (lam2 - c) for b, c in zip(B, C)))


WAVELENGTHS = [400 + 20 * k for k in range(16)]
N_TEXT = ["%.5f" % refractive_index(x) for x in WAVELENGTHS]


def write(name, text, encoding="utf-8", bom=b""):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(bom + text.encode(encoding))


def twin(name, rows):
    write(name + ".plain", "".join(",".join(row) + "\n" for row in rows))


def german(rows, separator, end):
    return "".join(separator.join(field.replace(".", ",") for field in row) + end for row in rows)


def main():
    pairs = [(str(x), n) for x, n in zip(WAVELENGTHS, N_TEXT)]

    # A German spreadsheet's CSV: byte-order mark, semicolons, decimal commas, CR LF.
    text = "Wellenlänge (nm);Brechzahl\r\n" + german(pairs, ";", "\r\n")
    write("german_spreadsheet.csv", text, bom=b"\xef\xbb\xbf")
    twin("german_spreadsheet.csv", pairs)

    # The same saved by an older program in Windows-1252 (ä is the byte E4).
    write("german_spreadsheet_1252.csv", text, encoding="cp1252")
    twin("german_spreadsheet_1252.csv", pairs)

    # A spreadsheet's "Unicode text": UTF-16 LE with its mark, tabs, CR LF, decimal commas.
    text = "Wellenlänge\tBrechzahl\r\n" + german(pairs, "\t", "\r\n")
    write("unicode_text.txt", text, encoding="utf-16-le", bom=b"\xff\xfe")
    twin("unicode_text.txt", pairs)

    # A quoted CSV, every field in quotes, with decimal points ...
    quoted = lambda fields: ",".join('"%s"' % f for f in fields) + "\n"
    write("quoted_point.csv", quoted(["wavelength", "n"]) + "".join(quoted(p) for p in pairs))
    twin("quoted_point.csv", pairs)
    # ... and with decimal commas, which only the quotes keep apart from the separator.
    write("quoted_comma.csv",
          quoted(["wavelength", "n"]) + "".join(quoted([x, n.replace(".", ",")]) for x, n in pairs))
    twin("quoted_comma.csv", pairs)

    # An instrument's tab-separated file: comments, a heading, a temperature column.
    rows = [("%.1f" % x, n, "%.1f" % (20.0 + 0.1 * (k % 3))) for k, (x, n) in
            enumerate(zip(WAVELENGTHS, N_TEXT))]
    text = ("# Spektrometer SP-200, Messprotokoll\n# Probe: N-BK7, Prisma 3\n"
            "lambda/nm\tn\tT/°C\n" + "".join("\t".join(r) + "\n" for r in rows))
    write("instrument.tsv", text)
    twin("instrument.tsv", [(x, n) for x, n, _ in rows])

    # numpy's savetxt(fname, a, header="x n"): "# x n", spaces, %.18e.
    rows = [("%.18e" % float(x), "%.18e" % float(n)) for x, n in pairs]
    write("numpy_savetxt.txt", "# x n\n" + "".join(" ".join(r) + "\n" for r in rows))
    twin("numpy_savetxt.txt", rows)

    # Columns aligned with spaces (and a tab), a heading above them.
    text = "  lambda         n\n" + "".join(
        "%8s\t%10s\n" % (x + ".0", n) if k % 5 == 0 else "%8s   %10s\n" % (x + ".0", n)
        for k, (x, n) in enumerate(pairs))
    write("aligned.txt", text)
    twin("aligned.txt", [(x + ".0", n) for x, n in pairs])

    # CR line ends, as old Mac programs write them.
    write("cr_line_ends.csv", "lambda,n\r" + "".join("%s,%s\r" % p for p in pairs))
    twin("cr_line_ends.csv", pairs)

    # Wavelengths in micrometres, the unit in the heading.
    rows = [("%.3f" % (x / 1000.0), n) for x, n in zip(WAVELENGTHS, N_TEXT)]
    write("micrometres.csv", "lambda [um],n\n" + "".join("%s,%s\n" % r for r in rows))
    twin("micrometres.csv", rows)

    # An uncertainty column (read with --columns 1,2,3); blank lines around the data.
    rows = [(x, n, "0.0000%d" % (2 + k % 2)) for k, (x, n) in enumerate(pairs)]
    write("uncertainty.csv",
          "wavelength_nm,n,u_n\n\n" + "".join(",".join(r) + "\n" for r in rows) + "\n")
    twin("uncertainty.csv", rows)


if __name__ == "__main__":
    main()
