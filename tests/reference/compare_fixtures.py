#!/usr/bin/env python3
"""Fixtures of the comparison's Sellmeier search, made here from the formula
n² = 1 + Σ Bi λ² / (λ² - Ci) (λ in µm, C in µm²):

- a table computed from an exact three-term formula, n to twelve decimals, whose least-squares
  minimum lies at the rounding of those decimals;
- realistic glass files: glasses whose coefficients lie between those of crown and flint
  glasses (drawn, not any catalogue's), measured over the ranges labs use, with the noise
  and the decimals of their instruments, 20 to 2000 pairs.

    compare_fixtures.py OUTDIR

writes the files into OUTDIR ("x,n" a line, x in nm) and prints their names. Fixed seeds: each
run writes the same bytes.
"""

import math
import os
import random
import sys

# (name, B, C, nm from, nm to, pairs, noise, decimals)
EXACT = ('exact_three_terms', (1.21, 0.27, 0.96), (0.0072, 0.031, 118.0), 320.0, 2300.0, 40,
         0.0, 12)

RANGES = [(365.0, 1014.0), (400.0, 1600.0), (300.0, 2300.0), (435.8, 706.5), (480.0, 1550.0)]
SIZES = [20, 48, 150, 400, 2000]
NOISES = [1e-6, 3e-6, 1e-5]


def index(b, c, nm):
    l2 = (nm / 1000.0) ** 2
    return math.sqrt(1.0 + sum(bi * l2 / (l2 - ci) for bi, ci in zip(b, c)))


def table(b, c, lo, hi, count, noise, decimals, rng):
    lines = []
    for i in range(count):
        # n at the wavelength as written, so that the exact table is exact to its digits.
        nm = round(lo + (hi - lo) * i / (count - 1), 2)
        n = index(b, c, nm) + (rng.gauss(0.0, noise) if noise else 0.0)
        lines.append('%.2f,%.*f\n' % (nm, decimals, n))
    return ''.join(lines)


def glasses(count, seed):
    rng = random.Random(seed)
    out = []
    for g in range(count):
        b = (rng.uniform(0.9, 1.8), rng.uniform(0.1, 0.4), rng.uniform(0.8, 2.0))
        c = (rng.uniform(0.005, 0.013), rng.uniform(0.02, 0.065), rng.uniform(90.0, 160.0))
        lo, hi = RANGES[g % len(RANGES)]
        count_of = SIZES[g % len(SIZES)]
        noise = NOISES[(g // len(SIZES)) % len(NOISES)]
        decimals = 7 if noise < 1e-5 else 6
        out.append(('glass_%02d_%d' % (g, count_of), b, c, lo, hi, count_of, noise, decimals))
    return out


def write(outdir):
    os.makedirs(outdir, exist_ok=True)
    names = []
    for k, (name, b, c, lo, hi, count, noise, decimals) in enumerate([EXACT] + glasses(10, 26)):
        path = os.path.join(outdir, name + '.csv')
        with open(path, 'w') as f:
            f.write(table(b, c, lo, hi, count, noise, decimals, random.Random(1000 + k)))
        names.append(path)
    return names


if __name__ == '__main__':
    for path in write(sys.argv[1]):
        print(path)
