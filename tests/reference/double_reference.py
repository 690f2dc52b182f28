#!/usr/bin/python3
"""The least-squares minimum of Hartmann's formula n = n0 + c / (x - x0) in double data,
worked out from the formula alone, as the reference for the report in double.

    double_reference.py FILE...     prints one JSON object per file

The pairs are read as the nearest doubles of the decimal numbers ("x,n" a line). The minimum
of ss = Σ (n_i - n0 - c / (x_i - x0))² is searched globally first: for a fixed x0 the formula
is linear in n0 and c, so ss(x0) of that linear fit (the profile) is minimised over x0 on a
grid either side of the data, in the gaps between the data's x, and from there with
scipy.optimize.least_squares, together with the two curves through three pairs (the file's
first, middle and last pair, and the same ranks in order of x). The best point is then
polished by Gauss–Newton steps in extended precision (mpmath at 40 digits; for big files
long-double sums and 3 × 3 solves in mpmath) until every step is below 1e-12 of its
parameter's mean error. The mean errors, m0 and the correlations come from (JᵀJ)⁻¹ at that
point in the same precision.

As x0 runs to ±infinity the curve becomes the straight line through the data; the profile
tends to the sum of squares of the straight-line fit. When no finite x0 does better, there is
no minimum (x0 → ±∞); when the best is only approached as the pole closes in on a pair, there
is no minimum either (the pole).
"""

import json
import math
import sys

import mpmath
import numpy as np
from scipy import optimize

mp = mpmath.mp
DIGITS = 40
# Up to this many pairs the polish sums in mpmath; beyond it in long double.
MPMATH_PAIRS = 20000
STEP_TOLERANCE = mpmath.mpf("1e-12")
# The grid of distances from the data's edge, in units of the data's width.
GRID_DECADES = (-7.0, 7.0)


def read_pairs(data):
    """The pairs of a file's bytes: x before the first comma, n after it, as doubles."""
    xs = []
    ns = []
    for line in data.decode("utf-8").splitlines():
        if not line.strip():
            continue
        a, b = line.split(",")[:2]
        xs.append(float(a))
        ns.append(float(b))
    return np.array(xs, dtype=np.float64), np.array(ns, dtype=np.float64)


def three_pair_curve(x1, n1, x2, n2, x3, n3):
    """(n0, c, x0) of the curve through three points, or None.

    From n_i - n_j = c (x_j - x_i) / ((x_i - x0)(x_j - x0)): the ratio of the two differences
    is linear in x0.
    """
    a = (n1 - n2) * (x3 - x2)
    b = (n2 - n3) * (x2 - x1)
    if a == b or x1 == x3:
        return None
    x0 = (x1 * a - x3 * b) / (a - b)
    if x0 in (x1, x2, x3):
        return None
    c = (n1 - n3) * (x1 - x0) * (x3 - x0) / (x3 - x1)
    n0 = n2 - c / (x2 - x0)
    p = (n0, c, x0)
    return p if all(math.isfinite(v) for v in p) else None


def start_curves(x, n):
    size = len(x)
    mid = size // 2 - 1  # pair count / 2, counted from 1
    order = np.argsort(x, kind="stable")
    starts = []
    for idx in ((0, mid, size - 1), (order[0], order[mid], order[size - 1])):
        p = three_pair_curve(*(float(v) for i in idx for v in (x[i], n[i])))
        if p is not None:
            starts.append(p)
    return starts


def linear_fit(x, n, x0):
    """n0, c and ss of the best line n = n0 + c t in t = 1 / (x - x0), in double."""
    t = 1.0 / (x - x0)
    nm = n.mean()
    tm = t.mean()
    tc = t - tm
    nc = n - nm
    stt = tc @ tc
    c = (tc @ nc) / stt
    r = nc - c * tc
    return nm - c * tm, c, float(r @ r)


def profile(x, n, x0s):
    """ss of the best n0, c for each x0 (the profile), in double."""
    nc = n - n.mean()
    out = np.empty(len(x0s))
    rows = max(1, 4_000_000 // max(1, len(x)))
    for k in range(0, len(x0s), rows):
        block = x0s[k:k + rows]
        t = 1.0 / (x[None, :] - block[:, None])
        tc = t - t.mean(axis=1, keepdims=True)
        c = (tc @ nc) / np.einsum("ij,ij->i", tc, tc)
        r = nc[None, :] - c[:, None] * tc
        out[k:k + rows] = np.einsum("ij,ij->i", r, r)
    return out


def straight_line_ss(x, n):
    """ss of the straight line through the data: the limit of the profile at x0 → ±∞."""
    xc = x - x.mean()
    nc = n - n.mean()
    b = (xc @ nc) / (xc @ xc)
    r = nc - b * xc
    return float(r @ r)


def profile_candidates(x, n):
    """Local minima of the profile: (x0, where) with where "inside", "far" or "pole"."""
    lo, hi = float(x.min()), float(x.max())
    width = hi - lo
    count = 141 if len(x) > 100000 else 281
    d = np.logspace(GRID_DECADES[0], GRID_DECADES[1], count)
    pieces = []  # (parameter -> x0, parameters, edge names)
    pieces.append((lambda s: lo - width * 10.0 ** s, np.log10(d), ("pole", "far")))
    pieces.append((lambda s: hi + width * 10.0 ** s, np.log10(d), ("pole", "far")))
    distinct = np.unique(x)
    if len(distinct) <= 200:
        s = np.concatenate([np.logspace(-6, -1, 11), np.linspace(0.15, 0.85, 15),
                            1.0 - np.logspace(-1, -6, 11)])
        for a, b in zip(distinct[:-1], distinct[1:]):
            pieces.append(((lambda a, b: lambda u: a + (b - a) * u)(float(a), float(b)), s,
                           ("pole", "pole")))
    found = []
    for to_x0, grid, edges in pieces:
        x0s = np.array([to_x0(g) for g in grid])
        ss = profile(x, n, x0s)
        for i in range(len(grid)):
            left = ss[i - 1] if i > 0 else math.inf
            right = ss[i + 1] if i + 1 < len(grid) else math.inf
            if not (ss[i] <= left and ss[i] <= right) or not math.isfinite(ss[i]):
                continue
            if i == 0 or i == len(grid) - 1:
                found.append((float(x0s[i]), float(ss[i]), edges[0 if i == 0 else 1]))
                continue
            res = optimize.minimize_scalar(
                lambda g: profile(x, n, np.array([to_x0(g)]))[0],
                bounds=(grid[i - 1], grid[i + 1]), method="bounded",
                options={"xatol": 1e-12 * max(1.0, abs(grid[i]))})
            g = res.x if res.fun <= ss[i] else grid[i]
            found.append((float(to_x0(g)), float(min(res.fun, ss[i])), "inside"))
    return found


def ss_double(x, n, p):
    r = n - (p[0] + p[1] / (x - p[2]))
    return math.fsum(r * r)


def scipy_refine(x, n, p):
    def residuals(q):
        return n - (q[0] + q[1] / (x - q[2]))

    def jacobian(q):
        t = 1.0 / (x - q[2])
        return -np.column_stack([np.ones_like(x), t, q[1] * t * t])

    try:
        res = optimize.least_squares(residuals, np.array(p, dtype=float), jac=jacobian,
                                     method="lm", x_scale="jac", xtol=1e-15, ftol=1e-15,
                                     gtol=1e-15, max_nfev=2000)
    except (ValueError, np.linalg.LinAlgError):
        return None
    q = tuple(float(v) for v in res.x)
    return q if all(math.isfinite(v) for v in q) else None


def normal_equations_mp(xm, nm, p):
    """JᵀJ, Jᵀr and ss at p in mpmath, J the derivatives of the formula."""
    n0, c, x0 = p
    s = [mpmath.mpf(0)] * 10
    for xi, ni in zip(xm, nm):
        t = 1 / (xi - x0)
        j2 = t
        j3 = c * t * t
        r = ni - n0 - c * t
        s[0] += 1
        s[1] += j2
        s[2] += j3
        s[3] += j2 * j2
        s[4] += j2 * j3
        s[5] += j3 * j3
        s[6] += r
        s[7] += j2 * r
        s[8] += j3 * r
        s[9] += r * r
    jtj = mpmath.matrix([[s[0], s[1], s[2]], [s[1], s[3], s[4]], [s[2], s[4], s[5]]])
    return jtj, mpmath.matrix([s[6], s[7], s[8]]), s[9]


def split_longdouble(v):
    """A long double as the exact mpf it is (its 64 bits fit two doubles)."""
    hi = float(v)
    lo = float(np.longdouble(v) - np.longdouble(hi))
    return mpmath.mpf(hi) + mpmath.mpf(lo)


def normal_equations_ld(xl, nl, p):
    """The same sums in long double (numpy's pairwise sums), handed back as mpf.

    With 10^6 pairs a mean error is so small that the parameter itself has too few digits in
    long double: each parameter is taken as its long double plus the small rest, and the rest
    is added where it cannot round away (n - n0 is exact, the pairs' own roundings average
    out).
    """
    heads = [np.longdouble(mpmath.nstr(v, 25)) for v in p]
    rests = [np.longdouble(float(v - split_longdouble(h))) for v, h in zip(p, heads)]
    n0, c, x0 = heads
    t = np.longdouble(1) / ((xl - x0) - rests[2])
    j3 = (c + rests[1]) * t * t
    r = ((nl - n0) - c * t) - (rests[0] + rests[1] * t)
    sums = [np.longdouble(len(xl)), t.sum(), j3.sum(), (t * t).sum(), (t * j3).sum(),
            (j3 * j3).sum(), r.sum(), (t * r).sum(), (j3 * r).sum(), (r * r).sum()]
    s = [split_longdouble(v) for v in sums]
    jtj = mpmath.matrix([[s[0], s[1], s[2]], [s[1], s[3], s[4]], [s[2], s[4], s[5]]])
    return jtj, mpmath.matrix([s[6], s[7], s[8]]), s[9]


def polish(x, n, p):
    """Gauss–Newton from p in extended precision until every step is below 1e-12 of its
    parameter's mean error; returns p, (JᵀJ)⁻¹ and ss there, and the steps taken."""
    size = len(x)
    if size <= MPMATH_PAIRS:
        xs = [mpmath.mpf(float(v)) for v in x]
        ns = [mpmath.mpf(float(v)) for v in n]
        equations = lambda q: normal_equations_mp(xs, ns, q)  # noqa: E731
    else:
        xl = x.astype(np.longdouble)
        nl = n.astype(np.longdouble)
        equations = lambda q: normal_equations_ld(xl, nl, q)  # noqa: E731
    p = [mpmath.mpf(v) for v in p]
    jtj, jtr, ss = equations(p)
    steps = 0
    # An increase of ss within this share is rounding of the sums, not a worse point.
    level = mpmath.mpf("1e-12")
    for _ in range(40):
        inverse = jtj ** -1
        delta = inverse * jtr
        s2 = ss / (size - 3)
        # On pairs that lie exactly on a curve the mean errors shrink with every step; there
        # the steps end at the digits the polish has.
        if all(abs(delta[j]) <= STEP_TOLERANCE * mpmath.sqrt(s2 * inverse[j, j])
               or abs(delta[j]) <= mpmath.mpf(10) ** (8 - DIGITS) * abs(p[j])
               for j in range(3)):
            break
        # Halve a step that clearly raises ss (it does not happen near a minimum).
        scale = mpmath.mpf(1)
        while True:
            q = [p[j] + scale * delta[j] for j in range(3)]
            jtj_q, jtr_q, ss_q = equations(q)
            if ss_q <= ss * (1 + level) or scale < mpmath.mpf("1e-6"):
                break
            scale /= 2
        steps += 1
        p, jtj, jtr, ss = q, jtj_q, jtr_q, ss_q
    else:
        raise RuntimeError("the polish does not converge")
    return p, jtj ** -1, ss, steps


def fit(x, n):
    """The reference minimum of a file's pairs as a dict (mpf values)."""
    size = len(x)
    out = {"pairs": size, "minimum": False}
    if size < 4:
        out["reason"] = "fewer than four pairs"
        return out
    if len(np.unique(x)) < 3:
        # Two x leave a curve of three parameters undetermined.
        out["reason"] = "fewer than three different x"
        return out
    with mpmath.workdps(DIGITS):
        line_ss = straight_line_ss(x, n)
        # (ss in double, p, where it came from: "start", a profile minimum "inside" the grid,
        # or the grid's edge at the "pole" or "far" out)
        candidates = []
        for p in start_curves(x, n):
            candidates.append((ss_double(x, n, p), p, "start"))
        for x0, ss, where in profile_candidates(x, n):
            n0, c, _ = linear_fit(x, n, x0)
            candidates.append((ss, (n0, c, x0), where))
        refined = []
        order = sorted(candidates, key=lambda k: k[0])
        if size > 100000:
            order = order[:2]
        for ss, p, where in order:
            q = scipy_refine(x, n, p)
            if q is not None:
                refined.append((ss_double(x, n, q), q, where))
        best = min(candidates + refined, key=lambda k: k[0])
        lo, hi = float(x.min()), float(x.max())
        width = hi - lo
        ss, p, where = best
        far = abs(p[2] - 0.5 * (lo + hi)) > 10.0 ** (GRID_DECADES[1] - 1) * width
        pole = float(np.min(np.abs(x - p[2]))) < 10.0 ** (GRID_DECADES[0] + 1) * width
        if far or not (ss < line_ss * (1.0 - 1e-12)):
            out["reason"] = "no minimum: x0 -> %s infinity" % ("+" if p[2] > hi else "-")
            out["x0_direction"] = 1 if p[2] > hi else -1
            return out
        if pole:
            out["reason"] = "no minimum: the pole closes in on a pair"
            return out
        start_ss = ss
        p, inverse, ss, steps = polish(x, n, p)
        # ss in double is good to 1e-9 and to the rounding of n itself: each residual r is
        # off by up to u = 4 ulp of n, its square by 2 |r| u + u², and Σ |r| ≤ √(N ss).
        u = 4 * math.ulp(float(np.abs(n).max()))
        floor = 2 * u * math.sqrt(size * start_ss) + size * u ** 2
        if ss > mpmath.mpf(start_ss) * (1 + mpmath.mpf("1e-9")) + floor:
            raise RuntimeError("the polish went uphill from the best start")
        s2 = ss / (size - 3)
        errors = [mpmath.sqrt(s2 * inverse[j, j]) for j in range(3)]

        def rho(i, j):
            return inverse[i, j] / mpmath.sqrt(inverse[i, i] * inverse[j, j])

        out.update({
            "minimum": True,
            "n0": p[0], "c": p[1], "x0": p[2],
            "n0_error": errors[0], "c_error": errors[1], "x0_error": errors[2],
            "m0": mpmath.sqrt(s2),
            "ss": ss,
            "residual_rms": mpmath.sqrt(ss / size),
            "correlation": {"n0_c": rho(0, 1), "n0_x0": rho(0, 2), "c_x0": rho(1, 2)},
            "polish_steps": steps,
            "found_by": where,
            # Three x: the curve through them is exact, the errors are rounding alone.
            "three_x": len(np.unique(x)) == 3,
        })
    return out


def ss_at(x, n, p, digits=DIGITS):
    """ss at p (three numbers) in mpmath, for checking which of two points is lower."""
    with mpmath.workdps(digits):
        n0, c, x0 = (mpmath.mpf(v) for v in p)
        return mpmath.fsum((mpmath.mpf(float(ni)) - n0 - c / (mpmath.mpf(float(xi)) - x0)) ** 2
                           for xi, ni in zip(x, n))


def as_json(result):
    def plain(v):
        if isinstance(v, dict):
            return {k: plain(w) for k, w in v.items()}
        if isinstance(v, mpmath.mpf):
            return float(v)
        return v
    return json.dumps(plain(result))


def main(paths):
    for path in paths:
        with open(path, "rb") as handle:
            x, n = read_pairs(handle.read())
        print(as_json(dict(fit(x, n), file=path)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
