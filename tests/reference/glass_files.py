#!/usr/bin/python3
"""Measurement files as labs write them, from the published Sellmeier coefficients of five
catalogue glasses: n² = 1 + Σ B λ² / (λ² - C), λ in µm.

    glass_files.py OUTDIR [--big]

writes the files of CASES (and with --big the file of 10^6 pairs) into OUTDIR, one "x,n"
pair a line. Every file comes from a fixed seed, so each run writes the same bytes.
"""

import math
import os
import random
import sys

GLASSES = {
    "n-bk7": ((1.03961212, 0.231792344, 1.01046945), (0.00600069867, 0.0200179144, 103.560653)),
    "n-sf11": ((1.73759695, 0.313747346, 1.89878101), (0.013188707, 0.0623068142, 155.23629)),
    "f2": ((1.34533359, 0.209073176, 0.937357162), (0.00997743871, 0.0470450767, 111.886764)),
    # Fused silica and calcium fluoride after Malitson (CaF2 as Daimon and Masumura give it):
    # the C are published as the resonance wavelengths, squared here.
    "silica": ((0.6961663, 0.4079426, 0.8974794),
               (0.0684043 ** 2, 0.1162414 ** 2, 9.896161 ** 2)),
    "caf2": ((0.5675888, 0.4710914, 3.8484723),
             (0.050263605 ** 2, 0.1003909 ** 2, 34.649040 ** 2)),
}


def sellmeier(glass, nm):
    b, c = GLASSES[glass]
    l2 = (nm / 1000.0) ** 2
    return math.sqrt(1.0 + sum(bi * l2 / (l2 - ci) for bi, ci in zip(b, c)))


# name: glass, range in nm, pairs, noise (standard deviation of n), decimals of n, unit,
# spacing ("even", "random" wavelengths, "repeat": every wavelength measured three times),
# shuffled lines, seed.
CASES = [
    ("bk7_visible_16", "n-bk7", (400, 700), 16, 0.0, 7, "nm", "even", False, 1),
    ("bk7_visible_noisy_200", "n-bk7", (400, 700), 200, 1e-5, 7, "nm", "even", False, 2),
    ("bk7_wide_40_um", "n-bk7", (365, 1014), 40, 1e-5, 6, "um", "even", False, 3),
    ("bk7_lines_8", "n-bk7", (436, 656), 8, 0.0, 5, "nm", "even", False, 4),
    ("bk7_nir_shuffled_300", "n-bk7", (400, 1600), 300, 3e-5, 7, "nm", "random", True, 5),
    ("sf11_visible_2000", "n-sf11", (400, 700), 2000, 1e-5, 7, "nm", "random", False, 6),
    ("sf11_wide_25_um_shuffled", "n-sf11", (365, 1014), 25, 2e-6, 6, "um", "even", True, 7),
    ("sf11_lines_4", "n-sf11", (436, 656), 4, 0.0, 5, "nm", "even", False, 8),
    ("sf11_nir_60", "n-sf11", (400, 1600), 60, 1e-5, 6, "nm", "repeat", False, 9),
    ("f2_visible_5", "f2", (400, 700), 5, 0.0, 6, "nm", "even", False, 10),
    ("f2_wide_500", "f2", (365, 1014), 500, 2e-5, 7, "nm", "even", False, 11),
    ("f2_nir_60_um", "f2", (400, 1600), 60, 3e-5, 6, "um", "random", False, 12),
    ("f2_lines_30_repeat", "f2", (436, 656), 30, 5e-6, 7, "nm", "repeat", True, 13),
    ("silica_visible_12_um", "silica", (400, 700), 12, 0.0, 7, "um", "even", False, 14),
    ("silica_wide_1000_shuffled", "silica", (365, 1014), 1000, 5e-6, 6, "nm", "random", True,
     15),
    ("silica_nir_30", "silica", (400, 1600), 30, 0.0, 5, "nm", "even", False, 16),
    ("silica_lines_100_um", "silica", (436, 656), 100, 3e-5, 7, "um", "even", False, 17),
    ("caf2_lines_20", "caf2", (436, 656), 20, 1e-5, 7, "nm", "even", False, 18),
    ("caf2_nir_shuffled_300", "caf2", (400, 1600), 300, 1e-6, 6, "nm", "random", True, 19),
    ("caf2_wide_7_um", "caf2", (365, 1014), 7, 0.0, 7, "um", "even", False, 20),
    ("caf2_visible_1200", "caf2", (400, 700), 1200, 3e-5, 6, "nm", "even", True, 21),
    # Four pairs from 400 to 1600 nm: the minimum lies at a small x0 with a mean error of x0
    # far larger than x0 itself, and the sum of squares is nearly flat towards x0 → ±∞.
    ("bk7_nir_4", "n-bk7", (400, 1600), 4, 0.0, 5, "nm", "even", False, 22),
    ("f2_nir_4", "f2", (400, 1600), 4, 0.0, 5, "nm", "even", False, 23),
    ("silica_nir_5_noisy", "silica", (400, 1600), 5, 1e-5, 5, "nm", "even", False, 24),
    # The fit reaches the minimum with damping left over from its way there.
    ("caf2_lines_6_shuffled", "caf2", (436, 656), 6, 2e-5, 6, "nm", "even", True, 130288),
    ("caf2_lines_8_5dec", "caf2", (436, 656), 8, 3e-5, 5, "nm", "random", True, 130366),
    # Two clusters of pairs at the ends of the range: the parameters are correlated to 0.9999.
    ("sf11_visible_5_um", "n-sf11", (400, 700), 5, 3e-5, 7, "um", "random", False, 110335),
    # Two of four pairs 0.1 or 0.2 nm apart: both three-pair curves go through them and lead
    # towards x0 -> infinity; the minimum lies at a finite x0 all the same.
    ("f2_lines_4_close", "f2", (436, 656), 4, 2e-5, 6, "nm", "random", True, 110284),
    ("silica_visible_4_close_um", "silica", (400, 700), 4, 1e-5, 7, "um", "random", True, 110240),
]

BIG = ("bk7_visible_1000000", "n-bk7", (400, 700), 1000000, 1e-5, 7, "nm", "even", False, 25)
# Shuffled and above 2^20 pairs: the report fits such a table on a sample first, and the
# file's first, middle and last pair give a start far from the minimum.
BIG_SHUFFLED = ("bk7_wide_2200000_shuffled", "n-bk7", (380, 1060), 2200000, 1e-5, 7, "nm",
                "even", True, 26)


def wavelengths(span, pairs, spacing, rng):
    lo, hi = span
    if spacing == "random":
        inner = sorted(rng.uniform(lo, hi) for _ in range(pairs - 2))
        return [float(lo)] + inner + [float(hi)]
    if spacing == "repeat":
        distinct = max(2, pairs // 3)
        base = [lo + (hi - lo) * k / (distinct - 1) for k in range(distinct)]
        return [base[min(distinct - 1, k // 3)] for k in range(pairs)]
    return [lo + (hi - lo) * k / (pairs - 1) for k in range(pairs)]


def lines_of(case):
    name, glass, span, pairs, noise, decimals, unit, spacing, shuffled, seed = case
    rng = random.Random(seed)
    xs = wavelengths(span, pairs, spacing, rng)
    x_decimals = 4 if pairs > 100000 else (2 if pairs > 1000 else 1)
    lines = []
    for nm in xs:
        n = sellmeier(glass, nm) + (rng.gauss(0.0, noise) if noise else 0.0)
        if unit == "um":
            x_text = "%.*f" % (x_decimals + 3, nm / 1000.0)
        else:
            x_text = "%.*f" % (x_decimals, nm)
        lines.append("%s,%.*f" % (x_text, decimals, n))
    if shuffled:
        rng.shuffle(lines)
    return lines


def file_name(case):
    return case[0] + ".csv"


def write(case, directory):
    path = os.path.join(directory, file_name(case))
    with open(path, "w", newline="\n") as handle:
        handle.write("\n".join(lines_of(case)) + "\n")
    return path


def write_big(directory):
    """The file of 10^6 pairs: N-BK7 from 400 to 700 nm with noise, written in one go, and the
    shuffled one of 2.2 * 10^6 pairs."""
    write(BIG_SHUFFLED, directory)
    return write(BIG, directory)


def main(argv):
    directory = argv[1]
    for case in CASES:
        write(case, directory)
    if "--big" in argv:
        write_big(directory)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
