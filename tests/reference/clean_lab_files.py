#!/usr/bin/python3
"""Clean lab files for the false-alarm sweep of the report's warnings: the refractive index of
catalogue glasses from their published Sellmeier coefficients (SCHOTT, Malitson), at
wavelengths a lab measures, with measurement noise only (normal, of a spread a prism
spectrometer or refractometer has), rounded to the decimals a lab writes. No file holds a
mistake: any outlier or rising_index warning on them is a false alarm.

    clean_lab_files.py OUTDIR [COUNT]

writes COUNT files (default 600) of 4 to 2,000 pairs into OUTDIR and their names into
OUTDIR/manifest.txt. A fixed seed: each run writes the same bytes.
"""

import math
import os
import random
import sys

GLASSES = {
    "n-bk7": ((1.03961212, 0.231792344, 1.01046945), (0.00600069867, 0.0200179144, 103.560653)),
    "n-sf11": ((1.73759695, 0.313747346, 1.89878101), (0.013188707, 0.0623068142, 155.23629)),
    "f2": ((1.34533359, 0.209073176, 0.937357162), (0.00997743871, 0.0470450767, 111.886764)),
    "n-baf10": ((1.5851495, 0.143559385, 1.08521269), (0.00926681282, 0.0424489805, 105.613573)),
    "silica": ((0.6961663, 0.4079426, 0.8974794),
               (0.0684043 ** 2, 0.1162414 ** 2, 9.896161 ** 2)),
}

# The spectral lines of the lamps of a lab course (Hg, Cd, He, H, Na), in nm.
LAMP_LINES = [404.656, 435.834, 467.815, 479.991, 486.133, 508.582, 546.074, 576.960, 579.066,
              587.562, 589.294, 643.847, 656.273, 667.815, 706.519]

# Ranges of wavelength in nm for files with many pairs (a spectrometer's sweep).
RANGES = [(400.0, 700.0), (450.0, 650.0), (365.0, 800.0), (420.0, 1000.0)]


# Hartmann's formula itself (fitted to N-BK7 over the visible, x in nm): its files have no
# misfit, only noise, as the statistics of the outlier test assume.
HARTMANN = (1.498944, 7.6064, 161.715)


def sellmeier(glass, nm):
    if glass == "hartmann":
        n0, c, x0 = HARTMANN
        return n0 + c / (nm - x0)
    b, c = GLASSES[glass]
    l2 = (nm / 1000.0) ** 2
    return math.sqrt(1.0 + sum(bi * l2 / (l2 - ci) for bi, ci in zip(b, c)))


def one_file(rng):
    glass = rng.choice(sorted(GLASSES) + ["hartmann"] * 2)
    # Sizes from 4 to 2000, more of them small as labs have them.
    pairs = int(round(math.exp(rng.uniform(math.log(4), math.log(2000)))))
    if pairs <= len(LAMP_LINES) and rng.random() < 0.7:
        nm = sorted(rng.sample(LAMP_LINES, pairs))
    else:
        low, high = rng.choice(RANGES)
        if rng.random() < 0.5:
            nm = [low + (high - low) * k / (pairs - 1) for k in range(pairs)]
        else:
            nm = sorted(rng.uniform(low, high) for _ in range(pairs))
    noise = rng.choice([2e-6, 5e-6, 1e-5, 3e-5])
    decimals = rng.choice([5, 6]) if noise >= 1e-5 else 6
    unit = rng.choice(["nm", "nm", "um"])
    rows = ["Wellenlänge / %s;n" % ("µm" if unit == "um" else "nm")]
    for x in nm:
        n = sellmeier(glass, x) + rng.gauss(0.0, noise)
        shown = x / 1000.0 if unit == "um" else x
        rows.append("%.*f;%.*f" % (6 if unit == "um" else 3, shown, decimals, n))
    return glass, pairs, noise, ("\n".join(rows) + "\n").encode("utf-8")


def main():
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 600
    rng = random.Random(27)
    names = []
    for k in range(count):
        glass, pairs, noise, data = one_file(rng)
        name = "%04d_%s_%d_%g.csv" % (k, glass, pairs, noise)
        with open(os.path.join(folder, name), "wb") as handle:
            handle.write(data)
        names.append(name)
    with open(os.path.join(folder, "manifest.txt"), "w") as handle:
        handle.write("\n".join(names) + "\n")


if __name__ == "__main__":
    main()
