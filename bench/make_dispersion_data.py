#!/usr/bin/env python3
"""Writes a measurement file of noisy N-BK7 dispersion: one "x,n" pair per line.

x is the wavelength in nm (an even sweep from 380 nm to 1060 nm with a little jitter), n the
refractive index from the Sellmeier formula of N-BK7 plus Gaussian noise. The same seed
gives the same file, byte for byte.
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


def write_lines(out, lines, seed, noise):
    rng = random.Random(seed)
    start, stop = 380.0, 1060.0
    step = (stop - start) / max(lines - 1, 1)
    chunk = []
    for i in range(lines):
        x = start + i * step + rng.uniform(-0.25, 0.25) * step
        n = refractive_index(x) + rng.gauss(0.0, noise)
        chunk.append("%.4f,%.7f\n" % (x, n))
        if len(chunk) == 65536:
            out.write("".join(chunk))
            chunk.clear()
    out.write("".join(chunk))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--lines", type=int, default=1_000_000, help="number of pairs")
    parser.add_argument("--seed", type=int, default=20240611, help="random seed")
    parser.add_argument("--noise", type=float, default=2e-5, help="standard deviation of n")
    parser.add_argument("output", help="file to write, - for standard output")
    args = parser.parse_args()
    if args.lines < 1:
        parser.error("--lines must be at least 1")
    if args.output == "-":
        write_lines(sys.stdout, args.lines, args.seed, args.noise)
    else:
        with open(args.output, "w", encoding="ascii", newline="\n") as out:
            write_lines(out, args.lines, args.seed, args.noise)


if __name__ == "__main__":
    main()
