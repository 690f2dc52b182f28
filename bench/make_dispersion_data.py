#!/usr/bin/env python3
"""Writes a measurement file of noisy N-BK7 dispersion: one "x,n" pair per line.

x is the wavelength in nm (an even sweep from 380 nm to 1060 nm with a little jitter), n the
refractive index from the Sellmeier formula of N-BK7 plus Gaussian noise. The same seed
gives the same file, byte for byte.

--form writes the same data otherwise: random-order (the lines shuffled), crlf (CR LF line
ends), trimmed (numbers without their trailing zeros, so that line lengths vary), exponents
("%.4e,%.6e"), spaced ("x, n"), full ("%.18e,%.18e", as numpy's savetxt writes), micrometres
("%.8f,%.9f" with x in micrometres) or long (60 decimals a number).
"""

import argparse
import math
import random
import sys

# Sellmeier coefficients of N-BK7 (wavelength in micrometres, C in square micrometres).
B = (1.03961212, 0.231792344, 1.01046945)
C = (0.00600069867, 0.0200179144, 103.560653)


def refractive_index(wavelength_nm):
    lam2 = (wavelength_nm / 1000.0) ** 2
    return math.sqrt(1.0 + sum(b * lam2 / (lam2 - c) for b, c in zip(B, C)))


def trimmed(text):
    return text.rstrip("0").rstrip(".") if "." in text else text


FORMS = {
    "plain": lambda x, n: "%.4f,%.7f" % (x, n),
    "random-order": lambda x, n: "%.4f,%.7f" % (x, n),
    "crlf": lambda x, n: "%.4f,%.7f" % (x, n),
    "trimmed": lambda x, n: trimmed("%.4f" % x) + "," + trimmed("%.7f" % n),
    "exponents": lambda x, n: "%.4e,%.6e" % (x, n),
    "spaced": lambda x, n: "%.4f, %.7f" % (x, n),
    "full": lambda x, n: "%.18e,%.18e" % (x, n),
    "micrometres": lambda x, n: "%.8f,%.9f" % (x / 1000.0, n),
    "long": lambda x, n: "%.60f,%.60f" % (x, n),
}


def write_lines(out, lines, seed, noise, form="plain"):
    rng = random.Random(seed)
    start, stop = 380.0, 1060.0
    step = (stop - start) / max(lines - 1, 1)
    text = FORMS[form]
    end = "\r\n" if form == "crlf" else "\n"
    order = list(range(lines))
    if form == "random-order":
        random.Random(seed + 1).shuffle(order)
    pairs = []
    for i in range(lines):
        x = start + i * step + rng.uniform(-0.25, 0.25) * step
        n = refractive_index(x) + rng.gauss(0.0, noise)
        pairs.append((x, n))
    chunk = []
    for i in order:
        chunk.append(text(*pairs[i]) + end)
        if len(chunk) == 65536:
            out.write("".join(chunk))
            chunk.clear()
    out.write("".join(chunk))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lines", type=int, default=1_000_000, help="number of pairs")
    parser.add_argument("--seed", type=int, default=20240611, help="random seed")
    parser.add_argument("--noise", type=float, default=2e-5, help="standard deviation of n")
    parser.add_argument("--form", choices=sorted(FORMS), default="plain",
                        help="how the numbers and lines are written")
    parser.add_argument("output", help="file to write, - for standard output")
    args = parser.parse_args()
    if args.lines < 1:
        parser.error("--lines must be at least 1")
    if args.output == "-":
        write_lines(sys.stdout, args.lines, args.seed, args.noise, args.form)
    else:
        with open(args.output, "w", encoding="ascii", newline="") as out:
            write_lines(out, args.lines, args.seed, args.noise, args.form)


if __name__ == "__main__":
    main()
