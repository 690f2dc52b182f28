#!/usr/bin/env python3
"""An own search of the Sellmeier formulas' least-squares minimum by their linear part,
written from the formulas alone (numpy, scipy and mpmath), for judging the comparison's fits.

    n² = 1 + Σ Bi λ² / (λ² - Ci)      (λ in µm, C in µm²; two or three terms)

For fixed poles C, n² - 1 is linear in the B. The search works in a basis of the same span
that stays sound where the formula's own does not: the divided differences of λ²/(λ² - C)
over the poles taken in turn, λ²/(λ² - C1), λ²/((λ² - C1)(λ² - C2)), ... (columns scaled to
unit length). Two poles that merge then give the double pole's curve instead of two huge B of
opposite sign, and a pole that runs off gives the term in λ² it tends to; the sums there are
the limits the formula approaches.

1. Screen: every combination of poles from a grid gets its linear least squares of n² - 1
   (rows weighted by 1 / (2 n s), as n² - f² is about 2 n (n - f)), batched through numpy's
   solver of the normal equations. The grid covers each side of the data: below the smallest
   λ² (ultraviolet: geometric in C from 10⁻⁶ of it up, geometric in the distance below it
   down to 10⁻⁸ of it, and negative C down to -10⁶ times it) and beyond the largest
   (infrared: geometric in the distance from it, 10⁻⁸ to 10⁷ times it). Every split of the
   terms between the two sides is searched. The grid points close to each edge reach the
   minima of small files where a pole just beyond the edge, with a tiny B, takes up the edge
   pair alone.
2. From the best distinct points of each split, and from a few random points of each split
   (fixed seed), the poles move to the nearest minimum of the projected sum in n², each in
   the log of its distance from its side's edge of the data (so that it never crosses into
   them: a pole between two measured wavelengths makes the formula infinite there, no
   dispersion curve).
3. The best of those are fitted in n by scipy's bounded least squares, in the same basis and
   the same log distances, their coefficients turned back into the formula's B by partial
   fractions (poles that merged are first set a little apart, by several gaps), and polished
   in the formula's own B and C. Each sum is taken in 34 digits (mpmath) from the doubles of
   B, C, λ² and n: near merged poles the B grow large and opposite, and a sum in double would
   count their rounding as a fit.
4. The limits at the edges, where the sum of a small file is often lowest: a pole running
   into its edge of the data with B going to zero takes up the pairs at that wavelength alone
   and vanishes everywhere else, so the sum tends to that of one term fewer fitted to the
   other pairs (searched as above, within the same bounds). Each edge, and both, are tried.

The lowest sum wins.

    python3 sellmeier_search.py FILE [--unit nm|um] [--terms 2|3]

prints the fit as JSON (parameters in the report's order, ss, and whether the lowest sum lies
on the edge of what the formula can reach: a pole at the edge of its side, two poles merged,
or a pole run off; there is then no minimum with distinct poles outside the data, only a
limit).
"""

import itertools
import json
import math
import sys

import mpmath
import numpy as np
from scipy.optimize import least_squares

# The report's order of the parameters.
ORDER = {2: ('B1', 'C1', 'B2', 'C2'), 3: ('B1', 'B2', 'B3', 'C1', 'C2', 'C3')}

# The range of a pole's distance from its side's edge of the data, relative to that edge.
NEAREST, FARTHEST = 1e-12, 1e12
# Where the lowest sum counts as a limit: a pole this close to its edge (relative), two poles
# this close to each other (relative), a pole this far away (relative to its edge).
EDGE, MERGED, RUN_OFF = 1e-6, 1e-5, 1e9
SCREEN_KEEP, RANDOM_STARTS, FINAL_STARTS = 12, 8, 16
CHUNK_VALUES = 4_000_000
SCREEN_ROWS = 120


def ultraviolet_grid(lowest):
    near_zero = lowest * np.geomspace(1e-6, 0.5, 30)
    below_edge = lowest * (1.0 - np.geomspace(1e-8, 0.45, 24))
    negative = -lowest * np.geomspace(0.01, 1e6, 9)
    return np.unique(np.concatenate([negative, near_zero, below_edge]))


def infrared_grid(highest):
    return highest * (1.0 + np.geomspace(1e-8, 1e7, 46))


def divided_columns(l2, poles):
    """The divided differences of λ²/(λ² - C) over the poles in turn (N × T)."""
    columns = []
    running = l2.copy()
    for c in poles:
        running = running / (l2 - c)
        columns.append(running)
    return np.column_stack(columns)


def apart(theta, sides, gap):
    """Log distances of the poles on each side at least gap apart (the farther ones pushed
    farther), so that merged poles can be formed as the formula's own terms."""
    theta = np.array(theta, dtype=float)
    for side in (False, True):
        at = [i for i in np.argsort(theta) if sides[i] == side]
        for previous, i in zip(at, at[1:]):
            theta[i] = max(theta[i], theta[previous] + gap)
    return theta


def sellmeier_b(l2, y, w, poles):
    """The formula's B for fixed poles: the linear least squares of n² - 1."""
    a = w[:, None] * (l2[:, None] / (l2[:, None] - np.asarray(poles)[None, :]))
    return scaled_lstsq(a, w * y)[0]


def partial_fractions(a, poles):
    """The formula's B of the coefficients a of the divided-difference columns."""
    b = np.zeros(len(poles))
    for k in range(len(poles)):
        for i in range(k + 1):
            denominator = 1.0
            for j in range(k + 1):
                if j != i:
                    denominator *= poles[i] - poles[j]
            b[i] += a[k] / denominator
    return b


def scaled_lstsq(a, y):
    """Least squares with unit columns: the coefficients of a and the residual."""
    norms = np.sqrt(np.einsum('it,it->t', a, a))
    norms[norms == 0] = 1.0
    coef, *_ = np.linalg.lstsq(a / norms, y, rcond=None)
    return coef / norms, y - (a / norms) @ coef


def screen(l2, y, w, combos):
    """The projected sum in n² of every row of poles in combos (an M × T array)."""
    m_count, terms = combos.shape
    ss = np.empty(m_count)
    if len(l2) > SCREEN_ROWS:
        # The screen only ranks the starts: an even choice of rows, both edges among them.
        rows = np.unique(np.round(np.linspace(0, len(l2) - 1, SCREEN_ROWS)).astype(int))
        rows = np.union1d(rows, [int(np.argmin(l2)), int(np.argmax(l2))])
        l2, y, w = l2[rows], y[rows], w[rows]
    step = max(1, CHUNK_VALUES // (len(l2) * terms))
    wy = w * y
    for start in range(0, m_count, step):
        part = combos[start:start + step]
        with np.errstate(all='ignore'):
            phi = w[None, :, None] * l2[None, :, None] / np.cumprod(
                l2[None, :, None] - part[:, None, :], axis=2)
            phi = phi / np.sqrt(np.einsum('mit,mit->mt', phi, phi))[:, None, :]
            # A ridge far below the sums that matter keeps the solver off exactly singular
            # rows (poles piled up against an edge pair), which it would refuse as a batch.
            gram = np.einsum('mit,miu->mtu', phi, phi) + 1e-13 * np.eye(terms)
            rhs = np.einsum('mit,i->mt', phi, wy)
            try:
                b = np.linalg.solve(gram, rhs[..., None])[..., 0]
            except np.linalg.LinAlgError:
                b = np.stack([np.linalg.lstsq(g, r, rcond=None)[0] for g, r in zip(gram, rhs)])
            r = wy[None, :] - np.einsum('mit,mt->mi', phi, b)
            ss[start:start + step] = np.einsum('mi,mi->m', r, r)
    ss[~np.isfinite(ss)] = np.inf
    return ss


class Side:
    """Poles held each on its side of the data, as log distances from that side's edge."""

    def __init__(self, sides, lowest, highest):
        self.edges = np.array([highest if side else lowest for side in sides])
        self.signs = np.array([1.0 if side else -1.0 for side in sides])
        self.low = np.log(self.edges * NEAREST)
        self.high = np.log(self.edges * FARTHEST)

    def poles(self, theta):
        return self.edges + self.signs * np.exp(theta)

    def theta(self, poles):
        distance = np.abs(np.asarray(poles, dtype=float) - self.edges)
        return np.clip(np.log(np.maximum(distance, self.edges * NEAREST)), self.low, self.high)


def refine_poles(l2, y, w, theta0, side):
    """The log distances moved to the nearest minimum of the projected sum in n²."""
    wy = w * y

    def projected(theta):
        with np.errstate(all='ignore'):
            a = w[:, None] * divided_columns(l2, side.poles(theta))
            if not np.all(np.isfinite(a)):
                return np.full_like(wy, 1e3)
            return scaled_lstsq(a, wy)[1]

    try:
        fit = least_squares(projected, np.clip(theta0, side.low, side.high), method='trf',
                            jac='3-point', ftol=1e-15, xtol=1e-12, gtol=1e-15, max_nfev=400,
                            bounds=(side.low, side.high))
    except (ValueError, np.linalg.LinAlgError):
        return None
    r = projected(fit.x)
    return float(np.dot(r, r)), fit.x


def fit_in_n(l2, n, weight, y, w, theta0, side):
    """The bounded least squares in n from the poles theta0: (ss, poles, coefficients)."""
    terms = len(theta0)
    a = w[:, None] * divided_columns(l2, side.poles(theta0))
    coef0, _ = scaled_lstsq(a, w * y)
    scale = np.sqrt(np.einsum('it,it->t', a, a) / np.dot(w, w))

    def residuals(p):
        with np.errstate(all='ignore'):
            cols = divided_columns(l2, side.poles(p[terms:]))
            n2 = 1.0 + cols @ (p[:terms] / scale)
            r = (n - np.sqrt(n2)) * weight
        return np.where(np.isfinite(r), r, 1e3)

    start = np.concatenate([coef0 * scale, np.clip(theta0, side.low, side.high)])
    low = np.concatenate([np.full(terms, -np.inf), side.low])
    high = np.concatenate([np.full(terms, np.inf), side.high])
    try:
        fit = least_squares(residuals, start, bounds=(low, high), method='trf',
                            x_scale='jac', jac='3-point', ftol=1e-15, xtol=1e-15, gtol=1e-15,
                            max_nfev=2000)
    except (ValueError, np.linalg.LinAlgError):
        return None
    r = residuals(fit.x)
    return float(np.dot(r, r)), side.poles(fit.x[terms:]), fit.x[:terms] / scale


def index_of(b, c, l2):
    n2 = np.ones_like(l2)
    for bi, ci in zip(b, c):
        n2 = n2 + bi * (l2 / (l2 - ci))
    return np.sqrt(n2)


def polish(l2, n, weight, b, c, sides, lowest, highest):
    """The formula's own B and C fitted in n from (b, c), each pole bounded by its edge:
    (ss, B, C), the sum as the formula gives it."""
    terms = len(c)

    def residuals(p):
        with np.errstate(all='ignore'):
            r = (n - index_of(p[:terms], p[terms:], l2)) * weight
        return np.where(np.isfinite(r), r, 1e3)

    start = np.concatenate([b, c])
    best = (exact_sum(b, c, l2, n, weight), np.asarray(b), np.asarray(c))
    low = [-np.inf] * terms + [highest * (1 + 1e-12) if side else -np.inf for side in sides]
    high = [np.inf] * terms + [np.inf if side else lowest * (1 - 1e-12) for side in sides]
    start = np.clip(start, low, high)
    try:
        fit = least_squares(residuals, start, bounds=(low, high), method='trf',
                            x_scale='jac', jac='3-point', ftol=1e-15, xtol=1e-15,
                            gtol=1e-15, max_nfev=2000)
    except (ValueError, np.linalg.LinAlgError):
        return best
    ss = exact_sum(fit.x[:terms], fit.x[terms:], l2, n, weight)
    if ss < best[0]:
        best = (ss, fit.x[:terms], fit.x[terms:])
    return best


def exact_sum(b, c, l2, n, weight):
    """The sum of squares of the formula with these B and C (doubles) at these λ² and n
    (doubles), in 34 digits where a term is large: near merged poles the B grow large and opposite, and a sum
    in double would show their rounding as a fit."""
    with np.errstate(all='ignore'):
        terms = np.asarray(b, dtype=float)[None, :] * (
            l2[:, None] / (l2[:, None] - np.asarray(c, dtype=float)[None, :]))
    if np.all(np.isfinite(terms)) and np.max(np.abs(terms)) < 1e3:
        # Terms of moderate size: double rounds the sum far below what matters.
        n2 = 1.0 + np.sum(terms, axis=1)
        if np.any(n2 <= 0):
            return math.inf
        r = (n - np.sqrt(n2)) * weight
        return float(np.dot(r, r))
    with mpmath.workdps(34):
        bs = [mpmath.mpf(float(v)) for v in b]
        cs = [mpmath.mpf(float(v)) for v in c]
        total = mpmath.mpf(0)
        for li, ni, wi in zip(l2, n, weight):
            li = mpmath.mpf(float(li))
            n2 = 1 + mpmath.fsum(bi * li / (li - ci) for bi, ci in zip(bs, cs))
            if n2 <= 0:
                return math.inf
            total += ((mpmath.mpf(float(ni)) - mpmath.sqrt(n2)) * mpmath.mpf(float(wi))) ** 2
        return float(total)


def distinct_best(ss, combos, grid_index, count):
    """The count lowest rows of ss whose grid positions differ from every row taken before
    by more than one step in some pole."""
    taken = []
    for m in np.argsort(ss):
        if not math.isfinite(ss[m]) or len(taken) == count:
            break
        if all(np.max(np.abs(grid_index[m] - grid_index[t])) > 1 for t in taken):
            taken.append(m)
    return taken


def at_limit(poles, sides, lowest, highest):
    for c, side in zip(poles, sides):
        edge = highest if side else lowest
        if abs(c - edge) < EDGE * edge or abs(c - edge) > RUN_OFF * edge:
            return True
    return any(abs(c - d) < MERGED * max(abs(c), abs(d))
               for c, d in itertools.combinations(poles, 2))


def interior(l2, n, s, terms, lowest, highest, keep):
    """The lowest sum found with distinct poles outside [lowest, highest]: (ss, B, C, sides)
    or None."""
    y = n * n - 1.0
    w = 1.0 / (2.0 * n * s)
    weight = 1.0 / s
    grids = (ultraviolet_grid(lowest), infrared_grid(highest))
    rng = np.random.default_rng(26)
    refined = []  # (ss in n², theta, sides)
    for infrared in range(terms + 1):
        sides = (False,) * (terms - infrared) + (True,) * infrared
        side = Side(sides, lowest, highest)
        # Poles may coincide: the divided differences then give the double (triple) pole's
        # curve, the limit of two terms whose poles merge.
        index_rows = [u + i for u in itertools.combinations_with_replacement(
                          range(len(grids[0])), terms - infrared)
                      for i in itertools.combinations_with_replacement(
                          range(len(grids[1])), infrared)]
        grid_index = np.array(index_rows, dtype=int)
        combos = np.column_stack([grids[sd][grid_index[:, t]] for t, sd in enumerate(sides)])
        ss = screen(l2, y, w, combos)
        starts = [side.theta(combos[m]) for m in distinct_best(ss, combos, grid_index, keep)]
        starts += [rng.uniform(np.log(side.edges * 1e-8), np.log(side.edges * 1e4))
                   for _ in range(RANDOM_STARTS)]
        for theta0 in starts:
            found = refine_poles(l2, y, w, theta0, side)
            if found is not None and math.isfinite(found[0]):
                refined.append((found[0], found[1], sides))
    refined.sort(key=lambda item: item[0])
    best = None
    chosen = []
    for _, theta, sides in refined:
        if len(chosen) == FINAL_STARTS:
            break
        if any(sd == sides and np.max(np.abs(theta - t)) < 1e-3 for t, sd in chosen):
            continue
        chosen.append((theta, sides))
        side = Side(sides, lowest, highest)
        fit = fit_in_n(l2, n, weight, y, w, theta, side)
        if fit is None or not math.isfinite(fit[0]):
            continue
        _, c, a = fit
        tries = [(partial_fractions(a, c), c)] if not at_limit(c, sides, lowest, highest) else []
        if len(tries) == 0 or any(abs(p - q) < 1e-3 * max(abs(p), abs(q))
                                  for p, q in itertools.combinations(c, 2)):
            # Poles (nearly) merged: the formula's own terms from them spread a little, and
            # by more, for the sum as the formula reaches it near the limit.
            for gap in (1e-6, 1e-4, 1e-2, 5e-2):
                spread = side.poles(apart(side.theta(c), sides, gap))
                tries.append((sellmeier_b(l2, y, w, spread), spread))
        for b0, c0 in tries:
            ss, b, c1 = polish(l2, n, weight, b0, c0, sides, lowest, highest)
            if math.isfinite(ss) and (best is None or ss < best[0]):
                best = (ss, b, c1, sides)
    return best


def edge_limits(l2, n, s, terms, lowest, highest, keep):
    """The limits where a pole runs into the edge of its side with B going to zero: the term
    then takes up the pairs at that edge's wavelength alone (by one common offset of n²) and
    vanishes everywhere else, so the sum tends to that of one term fewer fitted to the other
    pairs, plus what the offset leaves of the edge pairs. (ss, B, C, sides) of each."""
    found = []
    edges = {'low': (l2 == lowest), 'high': (l2 == highest)}
    for names in (('low',), ('high',), ('low', 'high')):
        rest = terms - len(names)
        taken = np.zeros_like(l2, dtype=bool)
        for name in names:
            taken |= edges[name]
        if rest < 1 or np.count_nonzero(~taken) <= 2 * rest:
            continue
        sub = interior(l2[~taken], n[~taken], s[~taken], rest, lowest, highest, keep)
        if sub is None:
            continue
        ss, b, c, sides = sub
        b, c, sides = list(b), list(c), list(sides)
        for name in names:
            at = edges[name]
            with np.errstate(all='ignore'):
                f2 = index_of(b, c, l2[at]) ** 2
            if not np.all(np.isfinite(f2)):
                break
            # The offset of n² that fits the edge pairs best, found in n.
            q = (1.0 / s[at]) ** 2
            offset = float(np.sum(q * (n[at] ** 2 - f2)) / np.sum(q))
            fit = least_squares(lambda o: (n[at] - np.sqrt(np.maximum(f2 + o[0], 0.0))) / s[at],
                                [offset], method='lm', xtol=1e-15, ftol=1e-15, gtol=1e-15)
            r = (n[at] - np.sqrt(np.maximum(f2 + fit.x[0], 0.0))) / s[at]
            ss += float(np.dot(r, r))
            edge = highest if name == 'high' else lowest
            pole = edge * (1.0 + NEAREST) if name == 'high' else edge * (1.0 - NEAREST)
            b.append(float(fit.x[0]) * (edge - pole) / edge)
            c.append(pole)
            sides.append(name == 'high')
        else:
            found.append((ss, np.array(b), np.array(c), tuple(sides)))
    return found


def search(wavelength_um, n, sigma=None, terms=3, keep=None):
    """(parameters in the report's order, ss in n, at_edge) of the lowest sum found with
    every pole outside the data's range of λ², or None. at_edge: that sum is a limit (a pole
    at its edge, poles merged or run off), not a minimum with distinct poles."""
    lam = np.asarray(wavelength_um, dtype=float)
    n = np.asarray(n, dtype=float)
    l2 = lam * lam
    lowest, highest = float(l2.min()), float(l2.max())
    s = np.ones_like(n) if sigma is None else np.asarray(sigma, dtype=float)
    keep = SCREEN_KEEP if keep is None else keep
    candidates = edge_limits(l2, n, s, terms, lowest, highest, keep)
    best = interior(l2, n, s, terms, lowest, highest, keep)
    if best is not None:
        candidates.append(best)
    if not candidates:
        return None
    ss, b, c, sides = min(candidates, key=lambda item: item[0])
    at_edge = at_limit(c, sides, lowest, highest)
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
