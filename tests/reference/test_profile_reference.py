#!/usr/bin/python3
"""The profile reference's own checks:

- pairs written exactly from Hartmann's formula (17 significant digits, no noise), the pole
  below or above the data, give back their n0, c and x0;
- on the flat valleys of profile_cases.py it finds the minimum that the other reference,
  double_reference.py (a grid, scipy's least_squares and a Gauss–Newton polish in 40 digits),
  finds, to 1e-6 of each mean error, with the same mean errors to 1e-6;
- a straight line and the files without a finite minimum have none, of the expected kind.

Exit status 77 when this Python has no numpy, scipy or mpmath.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    import numpy as np

    import double_reference
    import profile_cases
    import profile_reference as ref
except ImportError as missing:
    print("SKIP: this Python (%s) has no %s" % (sys.executable, missing.name))
    sys.exit(77)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


# n0, c, x0 and the range of x: an ultraviolet pole below visible data, an infrared pole
# above infrared data in µm.
EXACT = [(1.4989, 7.5853, 162.13, (400.0, 700.0)), (2.225, 0.5, 6.0, (2.001, 2.235))]
for n0, c, x0, (lo, hi) in EXACT:
    x = np.linspace(lo, hi, 9)
    n = np.array([float("%.17g" % (n0 + c / (v - x0))) for v in x])
    got = ref.fit(x, n)
    check(got["minimum"], "exact curve x0 = %g: no minimum" % x0)
    if got["minimum"]:
        for key, value in (("n0", n0), ("c", c), ("x0", x0)):
            check(abs(got[key] - value) <= 1e-9 * abs(value),
                  "exact curve x0 = %g: %s %r, not %r" % (x0, key, got[key], value))

with tempfile.TemporaryDirectory() as directory:
    for case in profile_cases.CASES:
        profile_cases.write(case, directory)
        name = profile_cases.file_name(case)
        with open(os.path.join(directory, name), "rb") as handle:
            data = handle.read()
        x, n, s = ref.read_pairs(data)
        got = ref.fit(x, n, s)
        check(got["minimum"] == case[7], "%s: minimum %r" % (name, got["minimum"]))
        # The other reference's polish does not settle on a pole thousands of widths off
        # (far_pole_6): the cross-check takes the flat valleys of real glasses and crystals.
        if case[7] and s is None and len(x) <= 1000 and not name.startswith("far_pole"):
            other = double_reference.fit(*double_reference.read_pairs(data))
            for key in ("n0", "c", "x0"):
                check(abs(got[key] - float(other[key])) <= 1e-6 * float(other[key + "_error"]),
                      "%s: %s %r, double_reference %r" % (name, key, got[key], other[key]))
                error = key + "_error"
                check(abs(got[error] - float(other[error])) <= 1e-6 * float(other[error]),
                      "%s: %s %r, double_reference %r" % (name, error, got[error], other[error]))
        if not case[7]:
            check(got.get("reason") == ("pole" if name.startswith("spike") else "runaway"),
                  "%s: reason %r" % (name, got.get("reason")))

for failure in failures:
    print("FAIL", failure)
print("profile reference: %d failures" % len(failures))
sys.exit(1 if failures else 0)
