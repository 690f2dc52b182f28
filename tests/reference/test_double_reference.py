#!/usr/bin/python3
"""The double reference's own checks:

- files written exactly from Hartmann's formula (no noise, 17 decimals) give back their n0, c
  and x0, with mean errors of rounding size;
- on small noisy files its minimum is the one a brute-force search finds (a scan of x0 that
  zooms in, n0 and c solved exactly in mpmath at each x0), and no point around it is lower;
- a straight line has no minimum.

Exit status 77 when this Python has no numpy, scipy or mpmath.
"""

import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    import mpmath
    import numpy as np

    import double_reference as ref
except ImportError as missing:
    print("SKIP: this Python (%s) has no %s" % (sys.executable, missing.name))
    sys.exit(77)

failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def pairs_of(lines):
    return ref.read_pairs(("\n".join(lines) + "\n").encode())


# n0, c, x0, the x of the pairs, shuffled.
EXACT_CURVES = [
    ("N-BK7-like in nm", 1.4989, 7.5853, 162.126, [400 + 20 * k for k in range(16)], False),
    ("the same in µm, shuffled", 1.4989, 0.0075853, 0.162126,
     [0.4 + 0.02 * k for k in range(16)], True),
    ("a pole above the data", 1.62, -3.5, 950.0, [400 + 25 * k for k in range(9)], False),
    ("a pole below zero, four pairs", 1.51, 12.0, -40.0, [400, 800, 1200, 1600], False),
]

for name, n0, c, x0, xs, shuffled in EXACT_CURVES:
    lines = ["%.10g,%.17f" % (x, n0 + c / (x - x0)) for x in xs]
    if shuffled:
        random.Random(1).shuffle(lines)
    x, n = pairs_of(lines)
    r = ref.fit(x, n)
    check(r["minimum"], "%s: no minimum (%s)" % (name, r.get("reason")))
    if not r["minimum"]:
        continue
    for key, true in (("n0", n0), ("c", c), ("x0", x0)):
        got = float(r[key])
        check(abs(got - true) <= 1e-9 * abs(true),
              "%s: %s = %r, made with %r" % (name, key, got, true))
        # The pairs are the formula's values to a few units of the last digit of a double:
        # the mean errors are of that size.
        check(float(r[key + "_error"]) <= 1e-9 * abs(true),
              "%s: %s_error = %r" % (name, key, float(r[key + "_error"])))
    check(float(r["m0"]) < 1e-15, "%s: m0 = %r" % (name, float(r["m0"])))


def brute_force(x, n, lo, hi, rounds=12, points=201):
    """x0 of the least ss on [lo, hi], by scans that zoom in around the best point; n0 and c
    at each x0 by the exact 2 × 2 normal equations in mpmath."""
    xm = [mpmath.mpf(float(v)) for v in x]
    nm = [mpmath.mpf(float(v)) for v in n]

    def ss_of(x0):
        t = [1 / (xi - x0) for xi in xm]
        k = len(t)
        st, stt = mpmath.fsum(t), mpmath.fsum(v * v for v in t)
        sn, stn = mpmath.fsum(nm), mpmath.fsum(a * b for a, b in zip(t, nm))
        det = k * stt - st * st
        c = (k * stn - st * sn) / det
        n0 = (sn - c * st) / k
        return mpmath.fsum((b - n0 - c * a) ** 2 for a, b in zip(t, nm)), n0, c

    best = None
    for _ in range(rounds):
        step = (hi - lo) / (points - 1)
        scan = []
        for k in range(points):
            x0 = lo + k * step
            if min(abs(xi - x0) for xi in xm) == 0:
                continue
            scan.append((ss_of(x0)[0], x0))
        best = min(scan)[1]
        lo, hi = best - 2 * step, best + 2 * step
    ss, n0, c = ss_of(best)
    return n0, c, best, ss


NOISY = [
    # name, n0, c, x0, x, noise, seed
    ("five pairs, visible", 1.4989, 7.5853, 162.126, [400, 480, 550, 620, 700], 1e-5, 2),
    ("four pairs, 400 to 1600 nm", 1.4989, 7.5853, 162.126, [400, 800, 1200, 1600], 1e-5, 3),
    ("six pairs, a flint", 1.7306, 19.17, 233.46, [436, 480, 520, 560, 600, 656], 3e-5, 4),
]

NOISY_FILES = []
for name, n0, c, x0, xs, noise, seed in NOISY:
    rng = random.Random(seed)
    lines = ["%d,%.6f" % (x, n0 + c / (x - x0) + rng.gauss(0, noise)) for x in xs]
    NOISY_FILES.append((name, lines, seed))
# Fused silica to six decimals at four wavelengths in µm: Hartmann's formula leaves residuals
# of 10^-8, and the sum of squares in double is good only to their rounding (2 |r| ulp a
# pair), far above the square of an ulp: the polish may end above the double sum of its start
# by that much without going uphill.
NOISY_FILES.append(("four silica pairs in µm, residuals of 1e-8",
                    ["0.4000,1.441856", "0.5000,1.436474", "0.6000,1.433560", "0.7000,1.431733"],
                    5))

with mpmath.workdps(40):
    for name, lines, seed in NOISY_FILES:
        x, n = pairs_of(lines)
        r = ref.fit(x, n)
        check(r["minimum"], "%s: no minimum (%s)" % (name, r.get("reason")))
        if not r["minimum"]:
            continue
        # The scan covers x0 well beyond the reference's mean error on the side of the pole
        # below the data, where the minimum lies.
        width = float(max(x) - min(x))
        lo = float(r["x0"]) - 5 * width
        hi = float(min(x)) - 1e-3 * width
        b_n0, b_c, b_x0, b_ss = brute_force(x, n, mpmath.mpf(lo), mpmath.mpf(hi))
        for key, value in (("n0", b_n0), ("c", b_c), ("x0", b_x0)):
            distance = abs(value - r[key]) / r[key + "_error"]
            check(distance < 1e-6, "%s: %s %s by brute force, %s by the reference (%s mean "
                  "errors)" % (name, key, mpmath.nstr(value, 17), mpmath.nstr(r[key], 17),
                               mpmath.nstr(distance, 3)))
        check(r["ss"] <= b_ss * (1 + mpmath.mpf("1e-20")),
              "%s: ss %s above the brute force's %s" % (name, r["ss"], b_ss))
        # No point around the minimum, a hundredth of a mean error away, is lower.
        rng = random.Random(seed + 100)
        errors = [r["n0_error"], r["c_error"], r["x0_error"]]
        centre = [r["n0"], r["c"], r["x0"]]
        lowest = min(ref.ss_at(x, n, [centre[j] + errors[j] * rng.uniform(-0.01, 0.01)
                                      for j in range(3)]) for _ in range(50))
        check(lowest >= r["ss"], "%s: a point near the minimum is lower" % name)

# A straight line in binary numbers: x0 → ±∞ is the limit, no finite x0 reaches it.
x, n = pairs_of(["%d,%.10f" % (400 + 16 * k, 1.5 - k / 1024.0) for k in range(12)])
r = ref.fit(x, n)
check(not r["minimum"] and "infinity" in r.get("reason", ""),
      "a straight line: %r" % (r.get("reason") or r.get("x0")))

# Too few pairs and a single x are refused.
for lines in (["400,1.53", "500,1.52", "600,1.51"], ["500,1.5%d" % k for k in range(5)]):
    check(not ref.fit(*pairs_of(lines))["minimum"], "%r: a minimum" % lines)

# The polish in long double (big files) agrees with the one in mpmath.
rng = random.Random(7)
xs = np.linspace(400.0, 700.0, 3000)
lines = ["%.3f,%.7f" % (v, 1.4989 + 7.5853 / (v - 162.126) + rng.gauss(0, 1e-5)) for v in xs]
x, n = pairs_of(lines)
start = ref.scipy_refine(x, n, ref.start_curves(x, n)[0])
with mpmath.workdps(40):
    in_mp = ref.polish(x, n, start)
    saved = ref.MPMATH_PAIRS
    ref.MPMATH_PAIRS = 100
    in_ld = ref.polish(x, n, start)
    ref.MPMATH_PAIRS = saved
    s2 = in_mp[2] / (len(x) - 3)
    for j, key in enumerate(("n0", "c", "x0")):
        error = mpmath.sqrt(s2 * in_mp[1][j, j])
        distance = abs(in_mp[0][j] - in_ld[0][j]) / error
        check(distance < 1e-10, "long double polish: %s %s mean errors from mpmath's"
              % (key, mpmath.nstr(distance, 3)))

for failure in failures:
    print("FAIL", failure)
print("%d failures" % len(failures))
sys.exit(1 if failures else 0)
