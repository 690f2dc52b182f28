#!/usr/bin/python3
"""Files for the profile over x0: flat valleys, where x0 lies far outside a narrow range of
the data and n0 and c are correlated to 1.0000, and files whose sum of squares has no finite
minimum outside the data.

    profile_cases.py OUTDIR

writes every case of CASES into OUTDIR ("x,n" or "x,n,s" a line). Every file comes from a
fixed seed (Python's random), so each run writes the same bytes.
"""

import os
import random
import sys


def hartmann(n0, c, x0):
    return lambda x: n0 + c / (x - x0)


def straight_line(x):
    # Exactly a straight line in binary: n falls by 2^-10 per 16 nm.
    return 1.5 - (x - 400.0) / 16384.0


def s_shape(x):
    # A bend one way in the lower half of the range and the other way in the upper: no
    # curve of one pole follows it better than the straight line does.
    t = (x - 550.0) / 150.0
    return 1.52 - 0.004 * t + 0.0004 * t ** 3


def spike_at_first(x):
    # The first pair alone stands off a level line: only a pole closing in on it fits it.
    return 1.51 if x == 400.0 else 1.5


# name: the curve, the range of x, pairs, noise (standard deviation of n), decimals of x and
# n, an uncertainty column (its value, or None), whether a finite minimum exists, seed.
CASES = [
    # Aluminium nitride in the infrared as a lab measures it: 272 pairs from 2.001 to
    # 2.235 µm, the pole near 6 µm.
    ("aln_infrared_272_um", hartmann(2.225, 0.5, 6.0), (2.001, 2.235), 272, 2e-5, (4, 6), None,
     True, 1),
    ("aln_infrared_272_weighted", hartmann(2.225, 0.5, 6.0), (2.001, 2.235), 272, 2e-5, (4, 6),
     2e-5, True, 2),
    # The same valley over more pairs than the profile's grid takes.
    ("aln_infrared_6000_um", hartmann(2.225, 0.5, 6.0), (2.001, 2.235), 6000, 2e-5, (5, 7), None,
     True, 3),
    # A narrow red range far above an ultraviolet pole (x0 30 widths below the data).
    ("glass_red_40_nm", hartmann(1.5, 8.0, 150.0), (600.0, 615.0), 40, 3e-6, (2, 7), None, True,
     4),
    # A glass in the near infrared, x0 far below: the valley from the other side.
    ("glass_nir_120_nm", hartmann(1.49, 9.0, 140.0), (1500.0, 1600.0), 120, 1e-6, (1, 7), None,
     True, 5),
    # Nearly a straight line: the pole 3,800 widths above the data, inside the bound of 1000
    # times the largest x where the report counts x0 as running off.
    ("far_pole_6", hartmann(1.7, -2.0e5, 5.1e5), (400.0, 536.46), 6, 0.0, (2, 9), None, True, 9),
    ("straight_line_12", straight_line, (400.0, 576.0), 12, 0.0, (0, 10), None, False, 6),
    ("s_shape_30", s_shape, (400.0, 700.0), 30, 0.0, (1, 9), None, False, 7),
    ("spike_at_first_10", spike_at_first, (400.0, 580.0), 10, 0.0, (0, 5), None, False, 8),
]


def file_name(case):
    return case[0] + ".csv"


def write(case, directory):
    name, curve, (lo, hi), pairs, noise, (dx, dn), sigma, _, seed = case
    rng = random.Random(seed)
    lines = []
    for k in range(pairs):
        x = round(lo + (hi - lo) * k / (pairs - 1), dx)
        n = curve(x) + (rng.gauss(0.0, noise) if noise > 0 else 0.0)
        line = "%.*f,%.*f" % (dx, x, dn, n)
        if sigma is not None:
            line += ",%.1e" % (sigma * (0.8 + 0.4 * rng.random()))
        lines.append(line + "\n")
    with open(os.path.join(directory, file_name(case)), "w") as handle:
        handle.write("".join(lines))


def main(directory):
    for case in CASES:
        write(case, directory)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
