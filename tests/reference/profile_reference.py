#!/usr/bin/python3
"""Hartmann's least-squares fit n = n0 + c / (x - x0) by its profile over x0, worked out from
the formula alone, as a reference beside double_reference.py.

    profile_reference.py FILE...     prints one JSON object per file

Lines "x,n" or "x,n,s" (s the standard uncertainty of n: weights 1 / s²). For a fixed x0 the
formula is a straight line in q = 1 / (x - x0), so n0 and c are one weighted linear least
squares and ss(x0) (the profile) is a function of x0 alone. Its derivative needs no
derivatives of n0 and c (they are at their minimum for each x0):

    d ss / d x0 = -2 c Σ w r q²,    r = n - n0 - c q.

The profile is scanned in double on a fine grid on each side of the data (x0 below the
smallest x and above the largest, from 10^-8 widths of the data away to beyond 1000 times the
largest |x|, fifty points a decade); every strict local minimum of the scan is bracketed by its
neighbours, and the zero of the derivative in the bracket is found in mpmath at 40 digits by
bisection, with n0 and c solved exactly there (a bracket in which the derivative does not
change sign in 40 digits is the scan's rounding, no minimum). The lowest of these stationary points is the
minimum (one with |x0| beyond 1000 times the largest |x| counts as running off, as in the
report); its mean errors, m0 and correlations come from (Jᵀ W J)⁻¹ in the same precision
(times m0² without uncertainties). No local minimum on either side: no finite minimum, either
because ss falls monotonically towards the straight line as x0 runs off ("runaway", the side
where the scan ends lower) or because it falls only as the pole closes in on the data's edge
("pole").
"""

import json
import math
import sys

import mpmath
import numpy as np

DIGITS = 40
STEPS_PER_DECADE = 50
NEAREST_DECADE = -8.0
# A minimum with |x0| beyond this many times the largest |x| counts as x0 running off, as the
# report has it (docs/report.md).
RUNAWAY = 1000.0


def read_pairs(data):
    """x, n and s (None without a third column) of a file's "x,n[,s]" lines, as doubles."""
    rows = [line.split(",") for line in data.decode("utf-8").splitlines() if line.strip()]
    x = np.array([float(r[0]) for r in rows])
    n = np.array([float(r[1]) for r in rows])
    s = np.array([float(r[2]) for r in rows]) if rows and len(rows[0]) > 2 else None
    return x, n, s


def scan(x, n, w, x0s):
    """ss of the best n0, c at each x0, in double, with the sums taken about the means."""
    out = np.empty(len(x0s))
    sw = w.sum()
    nc = n - (w @ n) / sw
    for k, x0 in enumerate(x0s):
        q = 1.0 / (x - x0)
        qc = q - (w @ q) / sw
        c = (w @ (qc * nc)) / (w @ (qc * qc))
        r = nc - c * qc
        out[k] = w @ (r * r)
    return out


def linear_mp(xm, nm, wm, x0):
    """n0, c, ss and d ss / d x0 at x0, in mpmath."""
    q = [1 / (xi - x0) for xi in xm]
    sw = mpmath.fsum(wm)
    qm = mpmath.fsum(wi * qi for wi, qi in zip(wm, q)) / sw
    nmean = mpmath.fsum(wi * ni for wi, ni in zip(wm, nm)) / sw
    sqq = mpmath.fsum(wi * (qi - qm) ** 2 for wi, qi in zip(wm, q))
    sqn = mpmath.fsum(wi * (qi - qm) * (ni - nmean) for wi, qi, ni in zip(wm, q, nm))
    c = sqn / sqq
    n0 = nmean - c * qm
    r = [ni - n0 - c * qi for ni, qi in zip(nm, q)]
    ss = mpmath.fsum(wi * ri * ri for wi, ri in zip(wm, r))
    g = -2 * c * mpmath.fsum(wi * ri * qi * qi for wi, ri, qi in zip(wm, r, q))
    return n0, c, ss, g


def stationary_point(xm, nm, wm, a, b):
    """The zero of d ss / d x0 between a and b (a < b), or None where the derivative does not
    change sign from - to + there in 40 digits (a bracket of the double scan's rounding)."""
    ga = linear_mp(xm, nm, wm, a)[3]
    gb = linear_mp(xm, nm, wm, b)[3]
    if not ga < 0 < gb:
        return None
    for _ in range(200):
        m = (a + b) / 2
        if linear_mp(xm, nm, wm, m)[3] < 0:
            a = m
        else:
            b = m
        if b - a <= mpmath.mpf(10) ** (5 - DIGITS) * max(abs(a), abs(b)):
            break
    return (a + b) / 2


def fit(x, n, s=None, scale_errors=False):
    """The profile minimum of a file's pairs as a dict (floats)."""
    size = len(x)
    out = {"pairs": size, "minimum": False}
    w = np.ones(size) if s is None else 1.0 / (s * s)
    lo, hi = float(x.min()), float(x.max())
    width = hi - lo
    largest = float(np.abs(x).max())
    far = max(1.0, math.log10(2.0 * RUNAWAY * largest / width) + 1.0)
    u = np.arange(NEAREST_DECADE, far + 1e-9, 1.0 / STEPS_PER_DECADE)
    with mpmath.workdps(DIGITS):
        xm = [mpmath.mpf(float(v)) for v in x]
        nm = [mpmath.mpf(float(v)) for v in n]
        wm = [mpmath.mpf(1) / (mpmath.mpf(float(v)) ** 2) for v in s] if s is not None else [
            mpmath.mpf(1)] * size
        best = None
        ends = {}
        for side, edge in ((-1, lo), (1, hi)):
            x0s = edge + side * width * 10.0 ** u
            f = scan(x, n, w, x0s)
            ends[side] = (f[0], f[-1])
            for k in range(1, len(u) - 1):
                if not (f[k] < f[k - 1] and f[k] < f[k + 1]):
                    continue
                a, b = sorted((mpmath.mpf(float(x0s[k - 1])), mpmath.mpf(float(x0s[k + 1]))))
                x0 = stationary_point(xm, nm, wm, a, b)
                if x0 is None or abs(x0) > RUNAWAY * largest:
                    # As far off as that the curve is the straight line to the data's digits;
                    # the report counts it as running off.
                    continue
                n0, c, ss, _ = linear_mp(xm, nm, wm, x0)
                if best is None or ss < best[3]:
                    best = (n0, c, x0, ss)
        if best is None:
            lowest_near = min(ends[-1][0], ends[1][0])
            lowest_far = min(ends[-1][1], ends[1][1])
            if lowest_near < lowest_far:
                out["reason"] = "pole"
                out["x0_direction"] = -1 if ends[-1][0] <= ends[1][0] else 1
            else:
                out["reason"] = "runaway"
                out["x0_direction"] = -1 if ends[-1][1] <= ends[1][1] else 1
            return out
        n0, c, x0, ss = best
        jtj = mpmath.matrix(3, 3)
        for xi, wi in zip(xm, wm):
            q = 1 / (xi - x0)
            row = (mpmath.mpf(1), q, c * q * q)
            for i in range(3):
                for j in range(3):
                    jtj[i, j] += wi * row[i] * row[j]
        inverse = jtj ** -1
        dof = size - 3
        s2 = ss / dof if (s is None or scale_errors) else mpmath.mpf(1)
        errors = [mpmath.sqrt(s2 * inverse[j, j]) for j in range(3)]

        def rho(i, j):
            return float(inverse[i, j] / mpmath.sqrt(inverse[i, i] * inverse[j, j]))

        out.update({
            "minimum": True,
            "n0": float(n0), "c": float(c), "x0": float(x0),
            "n0_error": float(errors[0]), "c_error": float(errors[1]),
            "x0_error": float(errors[2]),
            "m0": float(mpmath.sqrt(ss / dof)),
            "ss": float(ss),
            "correlation": {"n0_c": rho(0, 1), "n0_x0": rho(0, 2), "c_x0": rho(1, 2)},
        })
    return out


def main(paths):
    for path in paths:
        with open(path, "rb") as handle:
            x, n, s = read_pairs(handle.read())
        print(json.dumps(dict(fit(x, n, s), file=path)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
