#!/usr/bin/env python3
"""An own search of the Sellmeier formulas' least-squares minimum by their linear part,
written from the formulas alone (numpy and scipy), for judging the comparison's fits.

    n² = 1 + Σ Bi λ² / (λ² - Ci)      (λ in µm, C in µm²; two or three terms)

For fixed poles C, n² - 1 is linear in the B: every combination of poles from a grid gets its
B from the linear least squares of n² - 1 (rows weighted by 1 / (2 n s), as n² - f² is about
2 n (n - f)), batched through numpy's solver of the normal equations. The grid covers each
side of the data: below the smallest λ² (ultraviolet: geometric in C from 10⁻⁵ of it to just
below it, and negative C down to -100 times it) and beyond the largest (infrared: geometric in
the distance from it, 10⁻³ to 10⁴ times it); every split of the terms between the two sides is
searched. The best distinct points are then fitted by scipy's bounded least squares in n, each
pole held on its side of the data (a pole between two measured wavelengths makes the formula
infinite there: no dispersion curve). The lowest sum wins.

    python3 sellmeier_search.py FILE [--unit nm|um] [--terms 2|3]

prints the fit as JSON (parameters in the report's order, ss, and whether a pole ended at the
edge of its side).
"""

import itertools
import json
import math
import sys

import numpy as np
from scipy.optimize import least_squares

# The report's order of the parameters.
ORDER = {2: ('B1', 'C1', 'B2', 'C2'), 3: ('B1', 'B2', 'B3', 'C1', 'C2', 'C3')}


def ultraviolet_grid(lowest):
    positive = lowest * np.geomspace(1e-5, 0.97, 36)
    negative = -lowest * np.geomspace(0.01, 100.0, 6)
    return np.concatenate([negative, positive])


def infrared_grid(highest):
    return highest * (1.0 + np.geomspace(1e-3, 1e4, 30))


def index_of(b, c, l2):
    n2 = np.ones_like(l2)
    for bi, ci in zip(b, c):
        n2 = n2 + bi * (l2 / (l2 - ci))
    return np.sqrt(n2)


def screen(l2, y, w, combos):
    """The projected sum in n² of every row of poles in combos (an M × T array)."""
    phi = w[None, :, None] * (l2[None, :, None] / (l2[None, :, None] - combos[:, None, :]))
    wy = w * y
    gram = np.einsum('mit,miu->mtu', phi, phi)
    rhs = np.einsum('mit,i->mt', phi, wy)
    with np.errstate(all='ignore'):
        try:
            b = np.linalg.solve(gram, rhs[..., None])[..., 0]
        except np.linalg.LinAlgError:
            b = np.stack([np.linalg.lstsq(g, r, rcond=None)[0] for g, r in zip(gram, rhs)])
        r = wy[None, :] - np.einsum('mit,mt->mi', phi, b)
        ss = np.einsum('mi,mi->m', r, r)
    ss[~np.isfinite(ss)] = np.inf
    return ss, b


def refine_poles(l2, y, w, poles, sides, lowest, highest):
    """The poles moved to the nearest minimum of the projected sum in n², each in the log of
    its distance from its side's edge of the data (so that it never crosses into them)."""
    edges = np.array([highest if side else lowest for side in sides])
    signs = np.array([1.0 if side else -1.0 for side in sides])

    def to_poles(theta):
        return edges + signs * np.exp(theta)

    def projected(theta):
        c = to_poles(theta)
        a = np.column_stack([w * l2 / (l2 - ci) for ci in c])
        b, *_ = np.linalg.lstsq(a, w * y, rcond=None)
        return w * y - a @ b

    theta0 = np.log(np.abs(np.asarray(poles) - edges))
    try:
        fit = least_squares(projected, theta0, method='trf', ftol=1e-15, xtol=1e-12,
                            gtol=1e-15, max_nfev=500,
                            bounds=(np.log(edges * 1e-9), np.log(edges * 1e11)))
    except (ValueError, np.linalg.LinAlgError):
        return np.asarray(poles)
    return to_poles(fit.x)


def search(wavelength_um, n, sigma=None, terms=3, keep=12):
    """(parameters in the report's order, ss in n, at_edge) of the lowest minimum found with
    every pole outside the data's range of λ², or None."""
    lam = np.asarray(wavelength_um, dtype=float)
    n = np.asarray(n, dtype=float)
    l2 = lam * lam
    lowest, highest = float(l2.min()), float(l2.max())
    s = np.ones_like(n) if sigma is None else np.asarray(sigma, dtype=float)
    y = n * n - 1.0
    w = 1.0 / (2.0 * n * s)
    uv, ir = ultraviolet_grid(lowest), infrared_grid(highest)
    points = []  # (ss in n², poles, sides)
    for infrared in range(terms + 1):
        sides = (False,) * (terms - infrared) + (True,) * infrared
        rows = [u + i for u in itertools.combinations(uv, terms - infrared)
                for i in itertools.combinations(ir, infrared)]
        if not rows:
            continue
        combos = np.array(rows, dtype=float)
        ss, _ = screen(l2, y, w, combos)
        for m in np.argsort(ss)[:keep // 2]:
            if math.isfinite(ss[m]):
                points.append((float(ss[m]), combos[m], sides))
    best = None
    weight = 1.0 / s
    for _, poles, sides in points:
        poles = refine_poles(l2, y, w, poles, sides, lowest, highest)
        a = np.column_stack([w * l2 / (l2 - c) for c in poles])
        b0, *_ = np.linalg.lstsq(a, w * y, rcond=None)
        start = np.concatenate([b0, poles])
        low = [-np.inf] * terms + [highest * (1 + 1e-12) if side else -np.inf for side in sides]
        high = [np.inf] * terms + [np.inf if side else lowest * (1 - 1e-12) for side in sides]

        def residuals(p):
            with np.errstate(all='ignore'):
                r = (n - index_of(p[:terms], p[terms:], l2)) * weight
            return np.where(np.isfinite(r), r, 1e3)

        try:
            fit = least_squares(residuals, start, bounds=(low, high), method='trf',
                                x_scale='jac', ftol=1e-15, xtol=1e-15, gtol=1e-15,
                                max_nfev=3000)
        except (ValueError, np.linalg.LinAlgError):
            continue
        r = residuals(fit.x)
        ss = float(np.dot(r, r))
        if not math.isfinite(ss) or (best is not None and ss >= best[1]):
            continue
        c = fit.x[terms:]
        at_edge = any(abs(ci - (highest if side else lowest)) < 1e-6 * abs(ci)
                      for ci, side in zip(c, sides))
        best = (fit.x, ss, at_edge)
    if best is None:
        return None
    p, ss, at_edge = best
    b, c = p[:terms], p[terms:]
    order = np.argsort(c)
    named = {}
    for t, i in enumerate(order):
        named['B%d' % (t + 1)] = float(b[i])
        named['C%d' % (t + 1)] = float(c[i])
    return [named[key] for key in ORDER[terms]], ss, at_edge


def main(argv):
    path, unit, terms = None, None, 3
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == '--unit':
            unit = args.pop(0)
        elif a == '--terms':
            terms = int(args.pop(0))
        else:
            path = a
    data = np.loadtxt(path, delimiter=',', ndmin=2)
    x = data[:, 0]
    if unit is None:
        unit = 'nm' if x.min() > 100 else 'um'
    lam = x / 1000.0 if unit == 'nm' else x
    sigma = data[:, 2] if data.shape[1] > 2 else None
    found = search(lam, data[:, 1], sigma, terms)
    if found is None:
        print(json.dumps(None))
    else:
        p, ss, at_edge = found
        print(json.dumps({'parameters': p, 'ss': ss, 'at_edge': at_edge}))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
