#!/usr/bin/env python3
"""Fixtures of the comparison's Sellmeier search, made here from the formula
n² = 1 + Σ Bi λ² / (λ² - Ci) (λ in µm, C in µm²):

- a table computed from an exact three-term formula, n to twelve decimals, whose least-squares
  minimum lies at the rounding of those decimals;
- realistic glass files: glasses whose coefficients lie between those of crown and flint
  glasses (drawn, not any catalogue's), measured over the ranges labs use, with the noise
  and the decimals of their instruments, 20 to 2000 pairs;
- small files (write_small), where three terms are more than the data hold and the lowest
  sum often lies at a limit (a pole at the data's edge taking up the edge pair, poles
  merging): 16 visible pairs of a crown glass near N-BK7 (its coefficients varied by a few
  per cent) with noise 1e-5, and small tables of crystals over wide infrared ranges in µm
  (sapphire-, ZnSe- and CaF2-like coefficients varied by a few per cent; 8 to 45 pairs at
  wavelengths spaced geometrically, four or five decimals, their rounding the only noise),
  and tables of a gas and a liquid in µm: air-like (n - 1 a sum of two terms in 1/λ², the
  coefficients of Ciddor's formula scaled by up to 2 %; 8 to 40 pairs, eight or nine
  decimals) and water-like (a four-term Sellmeier formula after Daimon and Masumura, scaled
  likewise; 10 to 40 pairs, four to six decimals).

    compare_fixtures.py OUTDIR

writes the files into OUTDIR ("x,n" a line, x in nm; the crystals' x in µm) and prints their
names. Fixed seeds: each run writes the same bytes.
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


# Three-term coefficients the small files vary (λ in µm, C in µm²).
CROWN = ((1.03961212, 0.231792344, 1.01046945), (0.00600069867, 0.0200179144, 103.560653))
CRYSTALS = {
    'sapphire': ((1.4313493, 0.65054713, 5.3414021),
                 (0.0726631 ** 2, 0.1193242 ** 2, 18.028251 ** 2)),
    'znse': ((4.45813734, 0.467216334, 2.89566290),
             (0.200859853 ** 2, 0.391371166 ** 2, 47.1362108 ** 2)),
    'caf2': ((0.5675888, 0.4710914, 3.8484723),
             (0.050263605 ** 2, 0.1003909 ** 2, 34.649040 ** 2)),
    'silica': ((0.6961663, 0.4079426, 0.8974794),
               (0.0684043 ** 2, 0.1162414 ** 2, 9.896161 ** 2)),
}
# (seed, nm from, nm to, decimals) of the 16-pair visible files.
VISIBLE = [(100, 400.0, 700.0, 5), (101, 435.8, 706.5, 6), (102, 380.0, 780.0, 6),
           (103, 365.0, 1014.0, 5), (104, 450.0, 650.0, 6), (105, 404.7, 656.3, 6),
           (108, 400.0, 700.0, 6), (109, 435.8, 706.5, 5), (112, 400.0, 700.0, 5),
           (116, 400.0, 700.0, 6), (121, 404.7, 656.3, 6), (124, 400.0, 700.0, 5),
           (133, 435.8, 706.5, 5),
           # two poles of the three-term fit run together, their B growing large
           (245, 404.7, 656.3, 5), (255, 404.7, 656.3, 5), (310, 400.0, 700.0, 5)]
# (crystal, seed, µm from, µm to, pairs, decimals) of the crystal tables.
CRYSTAL_TABLES = [('sapphire', 11, 0.25, 5.0, 20, 5), ('sapphire', 12, 0.3, 5.5, 8, 4),
                  ('znse', 13, 0.6, 16.0, 12, 4), ('znse', 14, 0.55, 18.0, 45, 5),
                  ('caf2', 15, 0.23, 9.0, 30, 5), ('caf2', 16, 0.4, 8.0, 10, 4),
                  # eight pairs of a narrow infrared range: the three-term sums' valleys are
                  # narrower than the grid's steps
                  ('silica', 44, 2.07, 2.44, 8, 5), ('sapphire', 43, 2.07, 2.44, 8, 5)]


# (seed, µm from, µm to, pairs, decimals) of the air-like and the water-like tables.
AIR_TABLES = [(500, 0.23, 1.69, 30, 8), (502, 0.3, 1.0, 12, 9), (504, 0.4, 0.8, 8, 8),
              (506, 0.25, 2.0, 40, 9), (510, 0.3, 1.0, 12, 9),
              # eleven pairs: a three-term valley narrower than the grid's steps
              (601, 0.4, 0.8, 11, 8)]
WATER = ((5.684027565e-1, 1.726177391e-1, 2.086189578e-2, 1.130748688e-1),
         (5.101829712e-3, 1.821153936e-2, 2.620722293e-2, 1.069792721e1))
WATER_TABLES = [(501, 0.2, 1.1, 30, 5), (503, 0.4, 0.8, 10, 5), (505, 0.25, 1.6, 40, 6),
                (507, 0.3, 1.0, 16, 4)]


def air_index(um, scale):
    s2 = 1.0 / (um * um)
    return 1.0 + scale * (0.05792105 / (238.0185 - s2) + 0.00167917 / (57.362 - s2))


def fluid_table(kind, seed, lo, hi, count, decimals):
    scale = 1.0 + random.Random(seed).uniform(-0.02, 0.02)
    lines = []
    for i in range(count):
        um = round(lo + (hi - lo) * i / (count - 1), 4)
        if kind == 'air':
            n = air_index(um, scale)
        else:
            n = index(tuple(b * scale for b in WATER[0]), WATER[1], um * 1000.0)
        lines.append('%.4f,%.*f\n' % (um, decimals, n))
    return ''.join(lines)


def varied(coefficients, rng, b_by, c_by):
    b, c = coefficients
    return (tuple(v * rng.uniform(1 - b_by, 1 + b_by) for v in b),
            tuple(v * rng.uniform(1 - c_by, 1 + c_by) for v in c))


def visible_table(seed, lo, hi, decimals):
    rng = random.Random(seed)
    b, c = varied(CROWN, rng, 0.03, 0.05)
    lines = []
    for i in range(16):
        nm = round(lo + (hi - lo) * i / 15, 1)
        n = index(b, c, nm) + rng.gauss(0.0, 1e-5)
        lines.append('%.1f,%.*f\n' % (nm, decimals, n))
    return ''.join(lines)


def crystal_table(crystal, seed, lo, hi, count, decimals):
    rng = random.Random(seed)
    b, c = varied(CRYSTALS[crystal], rng, 0.02, 0.03)
    lines = []
    for i in range(count):
        um = round(lo * (hi / lo) ** (i / (count - 1)), 4)
        lines.append('%.4f,%.*f\n' % (um, decimals, index(b, c, um * 1000.0)))
    return ''.join(lines)


def write_small(outdir):
    """The small files: a list of (path, unit of x)."""
    os.makedirs(outdir, exist_ok=True)
    files = []
    for seed, lo, hi, decimals in VISIBLE:
        path = os.path.join(outdir, 'visible16_%d.csv' % seed)
        with open(path, 'w') as f:
            f.write(visible_table(seed, lo, hi, decimals))
        files.append((path, 'nm'))
    for crystal, seed, lo, hi, count, decimals in CRYSTAL_TABLES:
        path = os.path.join(outdir, '%s_%d_%d.csv' % (crystal, count, seed))
        with open(path, 'w') as f:
            f.write(crystal_table(crystal, seed, lo, hi, count, decimals))
        files.append((path, 'um'))
    for kind, tables in (('air', AIR_TABLES), ('water', WATER_TABLES)):
        for seed, lo, hi, count, decimals in tables:
            path = os.path.join(outdir, '%s_%d_%d.csv' % (kind, count, seed))
            with open(path, 'w') as f:
                f.write(fluid_table(kind, seed, lo, hi, count, decimals))
            files.append((path, 'um'))
    return files


if __name__ == '__main__':
    for path in write(sys.argv[1]):
        print(path)
    for path, _ in write_small(sys.argv[1]):
        print(path)
