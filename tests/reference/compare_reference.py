#!/usr/bin/env python3
"""Reference model of the comparison of dispersion formulas (hartmann-fit --report --compare).

Written from the formulas alone: each of the seven formulas is fitted by least squares in n
(residual n - formula) with scipy and numpy, and the statistics the comparison reports are
computed from any parameters handed to it, so the program's parameters can be judged on their
own residuals.

    hartmann   n = n0 + c / (x - x0)                          (the file's unit)
    cauchy     n = A + B/λ² + C/λ⁴                            (λ in µm from here on)
    conrady    n = n0 + A/λ + B/λ^3.5
    schott     n² = A0 + A1 λ² + A2 λ⁻² + A3 λ⁻⁴ + A4 λ⁻⁶ + A5 λ⁻⁸
    sellmeier2 n² = 1 + B1 λ²/(λ² - C1) + B2 λ²/(λ² - C2)    (B1, C1, B2, C2)
    sellmeier3 n² = 1 + Σ Bi λ²/(λ² - Ci)                    (B1, B2, B3, C1, C2, C3)
    herzberger n = A + B L + C L² + D λ² + E λ⁴ + F λ⁶, L = 1/(λ² - 0.028)

The linear formulas are solved by numpy's lstsq; the others by scipy's least_squares from
many starts: for the Sellmeier formulas a grid of poles C with the B of each grid point from
the linear least squares of n² - 1 (so the starts do not depend on any glass catalogue), for
Schott the linear least squares of n², for Hartmann the curve through three pairs and points
around it. The lowest sum of squares wins.

Command line (prints one JSON object per file, the reference's fits):
    python3 compare_reference.py [--unit nm|um] FILE...
"""

import itertools
import json
import math
import os
import sys

import numpy as np
from scipy.optimize import least_squares


MODELS = ['hartmann', 'cauchy', 'conrady', 'schott', 'sellmeier2', 'sellmeier3', 'herzberger']
NAMES = {
    'hartmann': ['n0', 'c', 'x0'],
    'cauchy': ['A', 'B', 'C'],
    'conrady': ['n0', 'A', 'B'],
    'schott': ['A0', 'A1', 'A2', 'A3', 'A4', 'A5'],
    'sellmeier2': ['B1', 'C1', 'B2', 'C2'],
    'sellmeier3': ['B1', 'B2', 'B3', 'C1', 'C2', 'C3'],
    'herzberger': ['A', 'B', 'C', 'D', 'E', 'F'],
}
K = {name: len(names) for name, names in NAMES.items()}
LINEAR = {'cauchy', 'conrady', 'herzberger'}

# Glasses for the generated files: three-term Sellmeier coefficients (λ in µm, C in µm²) as
# published by the makers (Schott data sheets; Malitson for fused silica and CaF2).
GLASSES = {
    'N-BK7': ((1.03961212, 0.231792344, 1.01046945), (0.00600069867, 0.0200179144, 103.560653)),
    'N-SF11': ((1.73759695, 0.313747346, 1.89878101), (0.013188707, 0.0623068142, 155.23629)),
    'F2': ((1.34533359, 0.209073176, 0.937357162), (0.00997743871, 0.0470450767, 111.886764)),
    'fused silica': ((0.6961663, 0.4079426, 0.8974794),
                     (0.0684043 ** 2, 0.1162414 ** 2, 9.896161 ** 2)),
    'CaF2': ((0.5675888, 0.4710914, 3.8484723),
             (0.050263605 ** 2, 0.1003909 ** 2, 34.649040 ** 2)),
}

# The Fraunhofer lines of the Abbe numbers, in nm.
LINES_NM = {'d': '587.5618', 'F': '486.1327', 'C': '656.2725',
            'e': '546.0740', "F'": '479.9914', "C'": '643.8469'}


def glass_index(glass, wavelength_um):
    b, c = GLASSES[glass]
    l2 = wavelength_um * wavelength_um
    return math.sqrt(1.0 + sum(bi * l2 / (l2 - ci) for bi, ci in zip(b, c)))


# ---------------------------------------------------------------------------
# The formulas
# ---------------------------------------------------------------------------

def evaluate(name, p, x):
    """n of the formula at x (a numpy array in the formula's unit), each formula evaluated as
    written, left to right."""
    x = np.asarray(x, dtype=float)
    if name == 'hartmann':
        return p[0] + p[1] / (x - p[2])
    if name == 'cauchy':
        q = 1.0 / (x * x)
        return p[0] + p[1] * q + p[2] * (q * q)
    if name == 'conrady':
        return p[0] + p[1] * (1.0 / x) + p[2] * (1.0 / (x * x * x * np.sqrt(x)))
    if name == 'herzberger':
        columns = linear_columns(name, x)
        n = np.zeros_like(x)
        for a, column in zip(p, columns.T):
            n = n + a * column
        return n
    l2 = x * x
    if name == 'schott':
        q = 1.0 / l2
        terms = [np.ones_like(x), l2, q, q * q, q * q * q, q * q * q * q]
        n2 = np.zeros_like(x)
        for a, t in zip(p, terms):
            n2 = n2 + a * t
        return np.sqrt(n2)
    if name == 'sellmeier2':
        b, c = (p[0], p[2]), (p[1], p[3])
    else:
        b, c = p[0:3], p[3:6]
    n2 = np.ones_like(x)
    for bi, ci in zip(b, c):
        n2 = n2 + bi * (l2 / (l2 - ci))
    return np.sqrt(n2)


def linear_columns(name, x):
    if name == 'herzberger':
        l2 = x * x
        big_l = 1.0 / (l2 - 0.028)
        return np.column_stack([np.ones_like(x), big_l, big_l * big_l, l2, l2 * l2,
                                l2 * l2 * l2])
    if name == 'cauchy':
        return np.column_stack([np.ones_like(x), x ** -2.0, x ** -4.0])
    return np.column_stack([np.ones_like(x), 1.0 / x, x ** -3.5])


def schott_columns(x):
    l2 = x * x
    return np.column_stack([np.ones_like(x), l2, l2 ** -1, l2 ** -2, l2 ** -3, l2 ** -4])


def sellmeier_columns(x, poles):
    l2 = x * x
    return np.column_stack([l2 / (l2 - c) for c in poles])


# ---------------------------------------------------------------------------
# The fits
# ---------------------------------------------------------------------------

def sum_of_squares(name, p, x, n, sigma=None):
    r = n - evaluate(name, p, x)
    if sigma is not None:
        r = r / sigma
    return float(np.dot(r, r))


def fit_from_starts(name, x, n, starts, sigma=None):
    """The lowest least-squares minimum from the starts, as (parameters, ss)."""
    weight = 1.0 if sigma is None else 1.0 / sigma
    best = None
    for start in starts:
        start = np.asarray(start, dtype=float)

        def residuals(p):
            with np.errstate(all='ignore'):
                r = (n - evaluate(name, p, x)) * weight
            return np.where(np.isfinite(r), r, 1e3)

        try:
            result = least_squares(residuals, start, method='lm', x_scale='jac',
                                   ftol=1e-15, xtol=1e-15, gtol=1e-15, max_nfev=20000)
        except (ValueError, np.linalg.LinAlgError):
            continue
        ss = sum_of_squares(name, result.x, x, n, sigma)
        if math.isfinite(ss) and (best is None or ss < best[1]):
            best = (result.x, ss)
    return best


def fit_linear(name, x, n, sigma=None):
    a = linear_columns(name, x)
    b = n
    if sigma is not None:
        a = a / sigma[:, None]
        b = n / sigma
    p, *_ = np.linalg.lstsq(a, b, rcond=None)
    return p, sum_of_squares(name, p, x, n, sigma)


def hartmann_starts(x, n):
    order = np.argsort(x, kind='stable')
    i1, i2, i3 = order[0], order[len(x) // 2], order[-1]
    x1, x2, x3 = x[i1], x[i2], x[i3]
    n1, n2, n3 = n[i1], n[i2], n[i3]
    starts = []
    denominator = (n1 - n2) * (x3 - x2) - (n3 - n2) * (x1 - x2)
    if denominator != 0:
        x0 = (x1 * (n1 - n2) * (x3 - x2) - x3 * (n3 - n2) * (x1 - x2)) / denominator
        c = (n1 - n2) * (x1 - x0) * (x2 - x0) / (x2 - x1)
        starts.append((n2 - c / (x2 - x0), c, x0))
    # Poles below the data, c from the linear fit for each.
    span = x3 - x1
    for x0 in (x1 - 0.75 * span, x1 - 0.5 * span, x1 - 0.25 * span, 0.3 * x1):
        a = np.column_stack([np.ones_like(x), 1.0 / (x - x0)])
        (n0, c), *_ = np.linalg.lstsq(a, n, rcond=None)
        starts.append((n0, c, x0))
    return starts


def sellmeier_starts(x, n, terms):
    """B from the linear least squares of n² - 1 at each grid point of poles C."""
    if terms == 2:
        grid = itertools.product((0.004, 0.01, 0.02, 0.04), (0.06, 4.0, 10.0, 100.0))
    else:
        grid = itertools.product((0.004, 0.008, 0.015), (0.02, 0.04, 0.07),
                                 (5.0, 30.0, 100.0, 200.0))
    starts = []
    l2 = x * x
    for poles in grid:
        if any(l2.min() <= c <= l2.max() for c in poles):
            continue  # a pole among the data
        a = sellmeier_columns(x, poles)
        try:
            b, *_ = np.linalg.lstsq(a, n * n - 1.0, rcond=None)
        except np.linalg.LinAlgError:
            continue
        if terms == 2:
            starts.append((b[0], poles[0], b[1], poles[1]))
        else:
            starts.append((b[0], b[1], b[2]) + tuple(poles))
    return starts


def fit_model(name, x_file, n, x_scale, sigma=None):
    """(parameters, ss) of the lowest minimum the reference finds, or None."""
    x = x_file if name == 'hartmann' else x_file * x_scale
    if name in LINEAR:
        return fit_linear(name, x, n, sigma)
    if name == 'hartmann':
        return fit_from_starts(name, x, n, hartmann_starts(x, n), sigma)
    if name == 'schott':
        p, *_ = np.linalg.lstsq(schott_columns(x), n * n, rcond=None)
        return fit_from_starts(name, x, n, [p], sigma)
    terms = 2 if name == 'sellmeier2' else 3
    return fit_from_starts(name, x, n, sellmeier_starts(x, n, terms), sigma)


# ---------------------------------------------------------------------------
# The statistics, from any parameters
# ---------------------------------------------------------------------------

def runs_test(e):
    """(R, n₊, n₋, z, p) of the signs, zeros left out; z and p None when there is no test."""
    signs = [1 if v > 0 else -1 for v in e if v != 0]
    plus = signs.count(1)
    minus = signs.count(-1)
    runs = sum(1 for i, s in enumerate(signs) if i == 0 or s != signs[i - 1])
    if plus == 0 or minus == 0:
        return runs, plus, minus, None, None
    m = plus + minus
    product = 2.0 * plus * minus
    mean = product / m + 1.0
    variance = product * (product - m) / (m * m * (m - 1.0))
    if variance <= 0:
        return runs, plus, minus, None, None
    z = (runs - mean) / math.sqrt(variance)
    return runs, plus, minus, z, math.erfc(abs(z) / math.sqrt(2.0))


def durbin_watson(e):
    e = np.asarray(e, dtype=float)
    squares = float(np.dot(e, e))
    if squares == 0:
        return None
    steps = np.diff(e)
    return float(np.dot(steps, steps)) / squares


def statistics(name, p, x_file, n, x_scale, sigma=None):
    """What the comparison reports of one model with parameters p, from its residuals."""
    x = x_file if name == 'hartmann' else x_file * x_scale
    count = len(n)
    k = K[name]
    r = n - evaluate(name, p, x)
    ss = sum_of_squares(name, p, x, n, sigma)
    order = np.argsort(x_file, kind='stable')
    runs, plus, minus, z, pz = runs_test(r[order])
    fit_term = ss if sigma is not None else count * math.log(ss / count) if ss > 0 else -math.inf
    largest = int(np.argmax(np.abs(r)))
    return {
        'ss': ss,
        'm0': math.sqrt(ss / (count - k)),
        'aicc': fit_term + 2 * k + 2 * k * (k + 1) / (count - k - 1),
        'bic': fit_term + k * math.log(count),
        'runs_z': z,
        'runs_p': pz,
        'durbin_watson': durbin_watson(r[order]),
        'residual_rms': math.sqrt(float(np.dot(r, r)) / count),
        'residual_max': float(r[largest]),
    }


def akaike_weights(aicc):
    """Δ to the lowest AICc and the weights exp(-Δ/2), normalised, of a dict name -> AICc."""
    lowest = min(aicc.values())
    delta = {m: (0.0 if a == lowest else a - lowest) for m, a in aicc.items()}
    raw = {m: math.exp(-0.5 * d) for m, d in delta.items()}
    total = sum(raw.values())
    return delta, {m: w / total for m, w in raw.items()}


def abbe_numbers(name, p, unit):
    """(n_d, ν_d) of the formula; Hartmann's takes the lines in the file's unit."""
    def index(letter):
        nm = float(LINES_NM[letter])
        x = nm / 1000.0 if (name != 'hartmann' or unit == 'um') else nm
        return float(evaluate(name, p, np.array([x]))[0])

    nd = index('d')
    return nd, (nd - 1.0) / (index('F') - index('C'))


# ---------------------------------------------------------------------------
# Files
# ---------------------------------------------------------------------------

def unit_of(x, choice=None):
    if choice in ('nm', 'um'):
        return choice
    if len(x) == 0 or np.isnan(x).any():
        return None
    if x.min() >= 180.0 and x.max() <= 3000.0:
        return 'nm'
    if x.min() >= 0.18 and x.max() <= 3.0:
        return 'um'
    return None


def read_pairs(path):
    """x, n and the uncertainties s (None without a third column) as the report holds them:
    each number of a plain "x,n[,s]" line as the nearest double."""
    xs, ns, ss = [], [], []
    with open(path) as handle:
        for line in handle:
            fields = line.strip().split(',')
            xs.append(float(fields[0]))
            ns.append(float(fields[1]))
            if len(fields) > 2:
                ss.append(float(fields[2]))
    sigma = np.array(ss, dtype=float) if ss else None
    return np.array(xs, dtype=float), np.array(ns, dtype=float), sigma


def glass_file_text(glass, lo_nm, hi_nm, count, noise, decimals, unit, seed, weighted=False):
    """A measured glass: count wavelengths evenly from lo to hi, n with Gaussian noise; weighted,
    each pair's own standard uncertainty (varying by a factor of three over the file) as a third
    column, and the noise drawn with it."""
    rng = np.random.default_rng(seed)
    lines = []
    for i in range(count):
        nm = lo_nm + (hi_nm - lo_nm) * i / max(count - 1, 1)
        s = noise * (1.0 + 0.5 * math.sin(i)) if weighted else noise
        n = glass_index(glass, nm / 1000.0) + (rng.normal(0.0, s) if s else 0.0)
        x_text = '%.3f' % nm if unit == 'nm' else '%.6f' % (nm / 1000.0)
        line = '%s,%.*f' % (x_text, decimals, n)
        if weighted:
            line += ',%.3g' % s
        lines.append(line + '\n')
    return ''.join(lines)


def compare_file(path, choice=None):
    """The reference's comparison of one file: every model's fit and statistics."""
    x, n, sigma = read_pairs(path)
    unit = unit_of(x, choice)
    scale = 0.001 if unit == 'nm' else 1.0
    out = {'file': path, 'unit': unit, 'weighted': sigma is not None, 'models': {}}
    for name in MODELS:
        k = K[name]
        if len(n) < k + 2 or (name != 'hartmann' and unit is None):
            out['models'][name] = None
            continue
        found = fit_model(name, x, n, scale, sigma)
        if found is None:
            out['models'][name] = None
            continue
        p, ss = found
        entry = {'parameters': [float(v) for v in p]}
        entry.update(statistics(name, p, x, n, scale, sigma))
        out['models'][name] = entry
    fitted = {m: e['aicc'] for m, e in out['models'].items() if e is not None}
    out['best_model'] = min(fitted, key=fitted.get) if fitted else None
    if fitted:
        delta, weight = akaike_weights(fitted)
        for m in fitted:
            out['models'][m]['delta_aicc'] = delta[m]
            out['models'][m]['weight'] = weight[m]
    return out


def main(argv):
    choice = None
    files = []
    args = list(argv)
    while args:
        a = args.pop(0)
        if a == '--unit':
            choice = args.pop(0)
        else:
            files.append(a)
    for path in files:
        print(json.dumps(compare_file(path, choice)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
