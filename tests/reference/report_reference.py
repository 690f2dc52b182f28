#!/usr/bin/env python3
"""Reference model of the lab report (hartmann-fit --report).

Builds on hartmann_reference.py, the model of the file rules, the start values,
the iterations and the mean errors, and adds what the report computes: the fit
to convergence, the covariance C = m0^2 N^-1, the residuals, n at given
positions and the Abbe numbers with their errors, the unit of x, the rounding
of a value to its error, and the report as JSON and as German text.

The report's double values are evaluated here with Python floats (IEEE 754
doubles) in the order that docs/report.md gives, so they come out the same to
the bit; the self-checks compare them with exact rational arithmetic.

Command line:
    python3 report_reference.py [--format text|json] [--at LIST] [--unit nm|um]
                                [--residuals] [--iterations N] [--max-iterations N]
                                FILE...
"""

import json
import math
import struct
import sys
from fractions import Fraction

import hartmann_reference as h
import notes_reference

f32 = h.f32
div = h.div
sqrt = h.sqrt

# A fit has converged when its parameters come back after one iteration or two. Longer cycles,
# up to LONGEST_CYCLE and with each parameter within CYCLE_FLOAT_STEPS floats over them, are
# only told of in the text of a fit that did not converge.
LONGEST_CONVERGED_CYCLE = 2
LONGEST_CYCLE = 64
CYCLE_FLOAT_STEPS = 256

# How far past ±1 rounding may carry a correlation.
CORRELATION_ROUNDING = 1e-12

# The Fraunhofer lines: letter, wavelength in nm as the catalogues write it, element.
LINES = [
    ('i', '365.0146', 'Hg'), ('h', '404.6561', 'Hg'), ('g', '435.8343', 'Hg'),
    ("F'", '479.9914', 'Cd'), ('F', '486.1327', 'H'), ('e', '546.0740', 'Hg'),
    ('d', '587.5618', 'He'), ('D', '589.2938', 'Na'), ("C'", '643.8469', 'Cd'),
    ('C', '656.2725', 'H'), ('r', '706.5188', 'He'), ('s', '852.11', 'Cs'),
    ('t', '1013.98', 'Hg'),
]
LINE = {letter: (float(nm), nm, source) for letter, nm, source in LINES}

NOTE_KINDS = ['no_comma', 'no_number', 'text_after_number', 'out_of_range', 'named_value']


def finite(v):
    return v is not None and not math.isnan(v) and not math.isinf(v)


def float_order(v):
    bits = struct.unpack('<I', struct.pack('<f', v))[0]
    magnitude = bits & 0x7FFFFFFF
    return -magnitude if bits & 0x80000000 else magnitude


def same_bits(p, q):
    return struct.pack('<fff', *p) == struct.pack('<fff', *q)


# ---------------------------------------------------------------------------
# The fit to convergence
# ---------------------------------------------------------------------------

def closes_cycle(history, params):
    """Length L of the shortest cycle that params close with the history (oldest
    first, the LONGEST_CYCLE + 1 latest parameters at most), or 0."""
    for length in range(1, min(len(history), LONGEST_CYCLE) + 1):
        first = len(history) - length
        if not same_bits(history[first], params):
            continue
        if length <= 2:
            return length
        members = history[first:]
        for k in range(3):
            keys = [float_order(p[k]) for p in members]
            if max(keys) - min(keys) > CYCLE_FLOAT_STEPS:
                return 0
        return length
    return 0


def fit(table, iterations=0, max_iterations=100):
    """dict: end ('converged', 'not_converged', 'iterations_run', 'no_fit'),
    iterations, cycle, params, result (of the last iteration), errors."""
    count = table[0]
    params = h.start_values(table) if count >= 1 else (h.NAN,) * 3
    run = dict(end='no_fit', iterations=0, cycle=0, params=params, result=None, errors=None)
    if not all(finite(v) for v in params):
        return run
    fixed = iterations > 0
    most = iterations if fixed else max_iterations
    history = [params]
    while run['iterations'] < most:
        params, result = h.run_iteration(table, params)
        run.update(params=params, result=result, errors=h.mean_errors(result, count))
        run['iterations'] += 1
        if not all(finite(v) for v in params):
            run['end'] = 'no_fit'
            return run
        if fixed:
            continue
        cycle = closes_cycle(history, params)
        history.append(params)
        if len(history) > LONGEST_CYCLE + 1:
            history.pop(0)
        run['cycle'] = cycle
        if 0 < cycle <= LONGEST_CONVERGED_CYCLE:
            run['end'] = 'converged'
            return run
    run['end'] = 'iterations_run' if fixed else 'not_converged'
    return run


def no_fit_reason(table, run):
    """(cause, line or iteration) of a fit without finite parameters."""
    count, xs, ns = table
    if count < 3:
        return ('too_few_pairs', 0)
    for i in range(1, count + 1):
        if not finite(xs[i]) or not finite(ns[i]):
            return ('value_not_finite', i)
    if all(xs[i] == xs[1] for i in range(1, count + 1)):
        return ('all_x_equal', 0)
    if run['iterations'] > 0:
        return ('iteration_not_finite', run['iterations'])
    return ('start_values', 0)


# ---------------------------------------------------------------------------
# Covariance, residuals and derived values, in double
# ---------------------------------------------------------------------------

def covariance(result, count):
    """(inverse, m0, C, (n0_c, n0_x0, c_x0)) from the float sums of an iteration."""
    a11, a12, a13 = result['a11'], result['a12'], result['a13']
    a22, a23, a33 = result['a22'], result['a23'], result['a33']
    c11 = a22 * a33 - a23 * a23
    c12 = a13 * a23 - a12 * a33
    c13 = a12 * a23 - a13 * a22
    c22 = a11 * a33 - a13 * a13
    c23 = a12 * a13 - a11 * a23
    c33 = a11 * a22 - a12 * a12
    det = a11 * c11 + a12 * c12 + a13 * c13
    cof = [[c11, c12, c13], [c12, c22, c23], [c13, c23, c33]]
    s2 = div(result['vv'], float(count) - 3.0)
    m0 = sqrt(s2)
    inv = [[div(cof[i][j], det) for j in range(3)] for i in range(3)]
    cov = [[s2 * inv[i][j] for j in range(3)] for i in range(3)]

    # A covariance is positive definite, so no correlation of it lies beyond ±1; one that does
    # (float sums of a fit that ran away) is not determined. Rounding alone carries one of a
    # positive definite inverse a few units in the last place past ±1 at most.
    def corr(i, j):
        r = div(inv[i][j], sqrt(inv[i][i] * inv[j][j]))
        return h.NAN if abs(r) > 1.0 + CORRELATION_ROUNDING else r
    return inv, m0, cov, (corr(0, 1), corr(0, 2), corr(1, 2))


def propagated_error(cov, g):
    q = 0.0
    for i in range(3):
        row = 0.0
        for j in range(3):
            row += cov[i][j] * g[j]
        q += g[i] * row
    return sqrt(q)


def fitted_index(params, x):
    """n0 + c / (x - x0); with c = 0 the curve is n0 everywhere, at x0 too."""
    n0, c, x0 = params
    if c == 0:
        return n0
    return n0 + div(c, x - x0)


def index_at(params, cov, x):
    """(value, error, gradient) of n at x."""
    n0, c, x0 = params
    d = x - x0
    g = [1.0, div(1.0, d), div(div(c, d), d)]
    return fitted_index(params, x), propagated_error(cov, g), g


def abbe_number(mid, short, long_, cov):
    spread = short[0] - long_[0]
    v = div(mid[0] - 1.0, spread)
    g = [div(mid[2][i] - v * (short[2][i] - long_[2][i]), spread) for i in range(3)]
    return v, propagated_error(cov, g), g


def summarize(table, params, residuals):
    """(x_min, x_max, x_has_nan, rms, max residual, its line)."""
    count, xs, ns = table
    present = [x for x in xs[1:count + 1] if x == x]
    x_min = min(present) if present else 0.0
    x_max = max(present) if present else 0.0
    has_nan = len(present) < count
    if not residuals:
        return x_min, x_max, has_nan, 0.0, 0.0, 0
    total = 0.0
    largest = -1.0
    r_max, line = 0.0, 0
    for i in range(1, count + 1):
        r = ns[i] - fitted_index(params, xs[i])
        total += r * r
        if abs(r) > largest or (r != r and largest == largest):
            largest = r if r != r else abs(r)
            r_max, line = r, i
    return x_min, x_max, has_nan, sqrt(div(total, float(count))), r_max, line


def unit_of_x(choice, summary, count):
    """('nm' | 'um' | None, guessed)."""
    if choice in ('nm', 'um'):
        return choice, False
    x_min, x_max, has_nan = summary[:3]
    if count == 0 or has_nan:
        return None, True
    if x_min >= 180.0 and x_max <= 3000.0:
        return 'nm', True
    if x_min >= 0.18 and x_max <= 3.0:
        return 'um', True
    return None, True


def line_x(letter, unit):
    """The line's wavelength in the unit of x: the nearest double to the decimal."""
    text = LINE[letter][1]
    return float(Fraction(text) / 1000) if unit == 'um' else float(Fraction(text))


# ---------------------------------------------------------------------------
# Rounding a value to its error
# ---------------------------------------------------------------------------

def round_to_place(value, place):
    """The exact value rounded to a multiple of 10**place, ties to even, as text."""
    q = Fraction(value) / Fraction(10) ** place
    units = abs(round(q))                 # Fraction rounds half to even
    negative = q < 0 and units != 0
    digits = str(units)
    if place >= 0:
        text = digits + ('0' * place if units else '')
    else:
        decimals = -place
        digits = digits.rjust(decimals + 1, '0')
        text = digits[:-decimals] + '.' + digits[-decimals:]
    return ('-' if negative else '') + text


def format_with_error(value, error):
    """'1.498968 ± 0.000028', or None without a finite error above 0."""
    if not finite(value) or not finite(error) or not error > 0:
        return None
    e = Fraction(error)
    exponent = 0                          # 10**exponent <= error < 10**(exponent + 1)
    while Fraction(10) ** (exponent + 1) <= e:
        exponent += 1
    while Fraction(10) ** exponent > e:
        exponent -= 1
    place = exponent - 1
    if abs(round(e / Fraction(10) ** place)) >= 100:
        place += 1
    return round_to_place(value, place) + ' ± ' + round_to_place(error, place)


# ---------------------------------------------------------------------------
# One file's report
# ---------------------------------------------------------------------------

def parse_at(text):
    positions = []
    for item in text.split(','):
        item = item.strip(' \t')
        if item in LINE:
            positions.append((item, None, item))
        else:
            positions.append((None, float(item), item))
    return positions


def report(path, data, options):
    """The report of one file as a dict of the JSON keys (floats and doubles as
    Python floats, None for null), with a few extra keys for the text."""
    table = h.read_measurement_bytes(data) if data is not None else None
    r = {'schema': 2, 'precision': 'float', 'file': path, 'read': None,
         'weighted': False, 'errors_scaled': False, 'chi2': None, 'chi2_dof': None,
         'chi2_p': None}
    if table is None or table[0] == 0:
        r.update(loaded=False, pairs=None, notes=None, iterations=None, converged=False,
                 problem='cannot read the file: ' + (options.get('reason') or
                                                      'Die Datei enthält keine Zeilen.'))
        for key in ('n0', 'c', 'x0', 'n0_error', 'c_error', 'x0_error', 'm0', 'dof',
                    'correlation', 'residual_rms', 'residual_max', 'residual_max_line',
                    'unit', 'abbe'):
            r[key] = None
        r['at'] = []
        if options.get('residuals'):
            r['residuals'] = None
        r['excluded'] = []
        r['warnings'] = [{'code': 'file_unreadable',
                          'text': 'Die Datei kann nicht geladen werden: ' +
                                  r['problem'].split(': ', 1)[1], 'lines': []}]
        return r
    count = table[0]
    run = fit(table, options.get('iterations', 0), options.get('max_iterations', 100))
    has_fit = all(finite(v) for v in run['params'])
    params = run['params']
    summary = summarize(table, params, has_fit)
    unit, guessed = unit_of_x(options.get('unit'), summary, count)
    # A given unit whose range of wavelengths the data do not meet.
    contradicted, likely = False, None
    if unit is not None and not guessed:
        low, high = (180.0, 3000.0) if unit == 'nm' else (0.18, 3.0)
        if summary[1] < low or summary[0] > high:
            contradicted, likely = True, unit_of_x(None, summary, count)[0]
    counts, kept, encoding = notes_reference.load_notes(data)
    lines = h.read_lines(h.utf8_bytes(data))
    first_comma = next((k for k, line in enumerate(lines, start=1) if ',' in line), None)
    r.update(loaded=True, pairs=count, notes=kept, note_counts=counts, encoding=encoding,
             first_comma_line=first_comma,
             iterations=run['iterations'],
             converged={'converged': True, 'iterations_run': None}.get(run['end'], False),
             end=run['end'], cycle=run['cycle'], unit=unit, unit_guessed=guessed,
             unit_contradicted=contradicted, unit_likely=likely,
             x_min=summary[0], x_max=summary[1], has_fit=has_fit, table=table,
             read={'strict': True, 'encoding': {'UTF-8': 'utf-8', 'UTF-16 LE': 'utf-16le',
                                                'UTF-16 BE': 'utf-16be'}[encoding]})
    # Within the data's range as read: a position compared as the float it reads as.
    within = lambda x: summary[0] <= h.f32(x) <= summary[1]
    cov = None
    if has_fit:
        inv, m0, cov, corr = covariance(run['result'], count)
        r.update(n0=params[0], c=params[1], x0=params[2], n0_error=run['errors'][0],
                 c_error=run['errors'][1], x0_error=run['errors'][2], m0=m0, dof=count - 3,
                 correlation={'n0_c': corr[0], 'n0_x0': corr[1], 'c_x0': corr[2]},
                 residual_rms=summary[3], residual_max=summary[4],
                 residual_max_line=summary[5])
    else:
        r['no_fit'] = no_fit_reason(table, run)
        for key in ('n0', 'c', 'x0', 'n0_error', 'c_error', 'x0_error', 'm0', 'dof',
                    'correlation', 'residual_rms', 'residual_max', 'residual_max_line'):
            r[key] = None

    at = []
    for letter, number, written in options.get('at', []):
        entry = {'x': None, 'name': letter, 'n': None, 'error': None, 'extrapolated': None,
                 'written': written}
        if letter is None:
            entry['x'] = number
        elif unit is not None:
            entry['x'] = line_x(letter, unit)
        if entry['x'] is not None:
            entry['extrapolated'] = not within(entry['x'])
            if has_fit:
                value, error, _ = index_at(params, cov, entry['x'])
                entry.update(n=value, error=error)
        at.append(entry)
    r['at'] = at

    r['abbe'] = None
    if has_fit and unit is not None:
        lines = {}
        for letter in ('d', 'F', 'C', 'e', "F'", "C'"):
            x = line_x(letter, unit)
            lines[letter] = index_at(params, cov, x) + (not within(x), x)
        vd = abbe_number(lines['d'], lines['F'], lines['C'], cov)
        ve = abbe_number(lines['e'], lines["F'"], lines["C'"], cov)
        r['abbe'] = {'nd': lines['d'][0], 'vd': vd[0], 'vd_error': vd[1],
                     'ne': lines['e'][0], 've': ve[0], 've_error': ve[1]}
        r['abbe_lines'] = lines
        r['abbe_extrapolated'] = (any(lines[k][3] for k in ('d', 'F', 'C')),
                                  any(lines[k][3] for k in ('e', "F'", "C'")))
    if options.get('residuals'):
        r['residuals'] = None
        if has_fit:
            rows = []
            for i in range(1, count + 1):
                fitted = fitted_index(params, table[1][i])
                rows.append({'line': i, 'x': table[1][i], 'n': table[2][i], 'n_fit': fitted,
                             'residual': table[2][i] - fitted})
            r['residuals'] = rows
    r['problem'] = problem(r)
    r['excluded'] = []
    r['warnings'] = warnings(r)
    return r


NO_FIT_KEYS = {
    'too_few_pairs': 'fewer than three pairs',
    'value_not_finite': 'line %d holds NaN or an infinity',
    'all_x_equal': 'all pairs have the same x',
    'start_values': 'no curve through the first, middle and last pair (two have the same x, '
                    'or they lie on a straight line)',
    'iteration_not_finite': 'iteration %d gave parameters that are not finite',
}


NO_FIT_TEXTS = {
    'too_few_pairs': 'weniger als drei Paare (%s); nötig sind mindestens drei Paare mit '
                     'verschiedenem x',
    'value_not_finite': 'Zeile %d enthält NaN oder einen unendlichen Wert',
    'all_x_equal': 'alle Paare haben dasselbe x; nötig sind mindestens drei Paare mit '
                   'verschiedenem x',
    'start_values': 'durch das erste, das mittlere und das letzte Paar geht keine Kurve '
                    'n = n0 + c / (x - x0) (zwei davon haben dasselbe x, oder sie liegen auf '
                    'einer Geraden); nötig sind mindestens drei Paare mit verschiedenem x',
    'iteration_not_finite': 'Iteration %d ergab keine endlichen Parameter (ein x liegt auf dem '
                            'Pol x0, oder die Normalgleichungen sind singulär)',
}


def warnings(r):
    """The report's warnings, {code, text, lines}, in the report's order."""
    out = []
    add = lambda code, text, lines=(): out.append({'code': code, 'text': text,
                                                    'lines': list(lines)})
    if r['end'] == 'no_fit':
        cause, number = r['no_fit']
        text = NO_FIT_TEXTS[cause]
        if cause == 'too_few_pairs':
            text = text % count_text(r['pairs'], 'Paar', 'Paare')
        elif '%d' in text:
            text = text % number
        add('no_fit', 'keine Anpassung möglich: ' + text,
            [number] if cause == 'value_not_finite' else [])
    if r['end'] == 'not_converged':
        add('not_converged', 'nicht konvergiert: die Parameter haben sich nach %s noch nicht '
            'gesetzt; mehr mit --max-iterations'
            % count_text(r['iterations'], 'Iteration', 'Iterationen'))
    if r['unit_contradicted']:
        text = '--unit %s passt nicht zu den Daten: kein x liegt zwischen %s' % (
            r['unit'], '180 und 3000' if r['unit'] == 'nm' else '0.18 und 3')
        if r['unit_likely'] is not None:
            text += '; die Daten sehen nach %s aus (--unit %s)' % (
                {'nm': 'nm', 'um': 'µm'}[r['unit_likely']], r['unit_likely'])
        add('unit_contradicted', text)
    if r['has_fit']:
        if r['pairs'] < 4:
            add('fewer_than_four_pairs', 'weniger als vier Paare: keine Freiheitsgrade, also '
                'keine Fehlerabschätzung')
        elif not all(finite(v) for v in (r['n0_error'], r['c_error'], r['x0_error'], r['m0'])):
            add('errors_not_finite', 'die mittleren Fehler sind nicht bestimmbar (unendlich '
                'oder NaN)')
        if r['x_min'] <= r['x0'] <= r['x_max']:
            add('pole_inside_data', 'der Pol x0 = %s liegt im Bereich der Daten (x von %s bis '
                '%s): zwischen den Punkten ist die Kurve unbrauchbar' % (
                    significant(r['x0'], 7), significant(r['x_min'], 7),
                    significant(r['x_max'], 7)))
    return out


def problem(r):
    parts = []
    if not r['has_fit']:
        cause, number = r['no_fit']
        key = NO_FIT_KEYS[cause]
        parts.append('no fit: ' + (key % number if '%d' in key else key))
    else:
        errors = (r['n0_error'], r['c_error'], r['x0_error'], r['m0'])
        if r['pairs'] < 4:
            parts.append('no error estimate: fewer than four pairs')
        elif not all(finite(v) for v in errors):
            parts.append('mean errors not finite')
        if not all(finite(v) for v in r['correlation'].values()):
            parts.append('correlations not finite')
        if not finite(r['residual_rms']) or not finite(r['residual_max']):
            parts.append('residuals not finite')
        if any(a['n'] is not None and not (finite(a['n']) and finite(a['error']))
               for a in r['at']):
            parts.append('an index at a position is not finite')
        a = r['abbe']
        if a is not None and not all(finite(a[k]) for k in ('vd', 'vd_error', 've', 've_error',
                                                           'nd', 'ne')):
            parts.append('an Abbe number is not finite')
    if r['unit'] is None:
        parts.append('unit of x unknown: Fraunhofer lines and Abbe numbers need --unit nm '
                     'or --unit um')
    return '; '.join(parts) or None


JSON_KEYS = ['schema', 'precision', 'file', 'pairs', 'notes', 'read', 'iterations',
             'profile_evaluations', 'converged', 'n0', 'c', 'x0', 'n0_error', 'c_error',
             'x0_error', 'm0', 'dof', 'weighted', 'errors_scaled', 'chi2', 'chi2_dof', 'chi2_p',
             'correlation', 'residual_rms', 'residual_max', 'residual_max_line', 'unit', 'at',
             'abbe', 'problem', 'excluded', 'warnings']
AT_KEYS = ['x', 'name', 'n', 'error', 'extrapolated']


def json_object(r, residuals=False):
    """The report's JSON object with the keys in their order (non-finite as None)."""
    def clean(v):
        return v if not isinstance(v, float) or finite(v) else None
    out = {}
    for key in JSON_KEYS + (['residuals'] if residuals else []):
        value = r.get(key)
        if key == 'at':
            value = [{k: clean(a[k]) for k in AT_KEYS} for a in value]
        elif isinstance(value, dict):
            value = {k: clean(v) for k, v in value.items()}
        elif key == 'residuals' and value is not None:
            value = [{k: clean(v) for k, v in row.items()} for row in value]
        out[key] = clean(value)
    return out


# ---------------------------------------------------------------------------
# The German text
# ---------------------------------------------------------------------------

def significant(v, digits):
    """printf's %.<digits>g, as C++'s general format writes it."""
    if v != v:
        return 'NaN'
    if v in (math.inf, -math.inf):
        return '+Infinity' if v > 0 else '-Infinity'
    return '%.*g' % (digits, v)


def shortest_float(v):
    """The shortest decimal text that reads back to the same binary32 value, written as
    C++'s to_chars writes it: the shorter of the fixed and the scientific form, the fixed
    one when both are as long."""
    if not finite(v):
        return significant(v, 9)
    if v == 0:
        return '-0' if math.copysign(1.0, v) < 0 else '0'
    for count in range(1, 10):
        text = '%.*e' % (count - 1, v)
        if f32(float(text)) == v:
            break
    mantissa, exponent = text.split('e')
    sign = '-' if mantissa.startswith('-') else ''
    digits = mantissa.lstrip('-').replace('.', '').rstrip('0') or '0'
    e10 = int(exponent)
    point = e10 + 1                        # the point stands after this many digits
    if point <= 0:
        fixed = sign + '0.' + '0' * (-point) + digits
    elif point >= len(digits):
        # Of the texts of that length, the one closest to the value: its own integer digits.
        fixed = sign + str(abs(int(Fraction(v))))
    else:
        fixed = sign + digits[:point] + '.' + digits[point:]
    scientific = (sign + digits[0] + ('.' + digits[1:] if len(digits) > 1 else '') +
                  'e' + ('-' if e10 < 0 else '+') + '%02d' % abs(e10))
    return fixed if len(fixed) <= len(scientific) else scientific


def value_with_error(value, error, is_float):
    if not finite(value):
        return significant(value, 9)
    plain = shortest_float(value) if is_float else significant(value, 9)
    if error == 0:
        return plain + ' ± 0'
    text = format_with_error(value, error)
    return text if text is not None else plain + ' (Fehler nicht bestimmbar)'


def count_text(n, one, many):
    return '%d %s' % (n, one if n == 1 else many)


# The lines of a kind behind their count ("3 Zeilen ohne Komma"), as the box "Hinweis" has them.
NOTE_KIND_LINES = {
    'no_comma': 'ohne Komma',
    'no_number': 'mit einem Feld ohne Zahl',
    'text_after_number': 'mit Text hinter einer Zahl',
    'out_of_range': 'mit einer Zahl außerhalb des Wertebereichs',
    'named_value': 'mit NaN oder unendlich als Wort',
}

# What the line rules made of a noted line. A line without a comma keeps the fields of the
# nearest earlier line with one, or, when no line before it has one, the empty fields: (0, 0).
NOTE_KIND_TEXT = {
    'no_comma': 'kein Komma, wiederholt das Paar davor',
    'no_number': 'keine Zahl, zählt als 0',
    'text_after_number': 'Text hinter der Zahl, übergangen',
    'out_of_range': 'Zahl außerhalb des Wertebereichs, zählt als unendlich oder 0',
    'named_value': 'NaN oder unendlich als Wort',
}
NO_COMMA_BEFORE_ANY_COMMA = 'kein Komma, zählt als (0, 0)'


def note_kind_text(r, note):
    if note['kind'] == 'no_comma' and (r['first_comma_line'] is None
                                       or r['first_comma_line'] > note['line']):
        return NO_COMMA_BEFORE_ANY_COMMA
    return NOTE_KIND_TEXT[note['kind']]


def _without_blanks(text):
    """The shown text after its leading blanks; a byte-order mark counts as one."""
    return text.lstrip(' \t\ufeff')


def _begins_like_number(text):
    return _without_blanks(text)[:1] in set('0123456789+-.')


def note_advice(r):
    """The tip the kept notes suggest, or None: a decimal comma or another separator, quoted
    numbers, and lines to leave out (headings, comments beginning with #, empty lines)."""
    text_after_number = r['note_counts']['text_after_number'] > 0
    separator = text_after_number
    quotes = headings = comments = empty = False
    for note in r['notes']:
        kind, text = note['kind'], note['text']
        if kind == 'no_comma' and _without_blanks(text) == '':
            empty = True
        elif kind == 'no_comma' and _begins_like_number(text):
            separator = True        # "400 1.5": the pair without its comma
        elif kind == 'no_number' and '"' in text:
            quotes = True
        elif kind == 'no_comma' or (kind == 'no_number' and not _begins_like_number(text)):
            if _without_blanks(text).startswith('#'):
                comments = True
            else:
                headings = True
    clauses = []
    if text_after_number:
        clauses.append('den Punkt als Dezimalzeichen schreiben')
    if separator:
        clauses.append('x und n durch ein Komma trennen')
    if quotes:
        clauses.append('Zahlen ohne Anführungszeichen schreiben')
    left_out = [name for name, wanted in (('Überschriften', headings), ('Kommentare', comments),
                                          ('leere Zeilen', empty)) if wanted]
    if left_out:
        listed = left_out[0] if len(left_out) == 1 else (
            ', '.join(left_out[:-1]) + ' und ' + left_out[-1])
        clauses.append(listed + ' weglassen')
    return 'Tipp: ' + ', '.join(clauses) + '.' if clauses else None


def notes_text(r):
    counts = r['note_counts']
    total = sum(counts.values())
    if total == 0:
        return ['Hinweise zum Lesen: keine (jede Zeile ist ein Paar x,n)']
    out = ['Hinweise zum Lesen:']
    for kind in notes_reference.KINDS:
        if counts[kind]:
            out.append('  %s %s' % (count_text(counts[kind], 'Zeile', 'Zeilen'),
                                    NOTE_KIND_LINES[kind]))
    for note in sorted(r['notes'], key=lambda n: n['line']):
        text = '„%s“' % note['text'] if note['text'] else 'leer'
        out.append('  Zeile %d (%s): %s' % (note['line'], text, note_kind_text(r, note)))
    if len(r['notes']) < total:
        out.append('  (von jeder Art die ersten %d Zeilen)' % notes_reference.KEPT_PER_KIND)
    advice = note_advice(r)
    if advice:
        out.append('  ' + advice)
    return out


def text_report(r, residuals=False):
    """The German report of one file, as lines."""
    out = ['Datei: ' + r['file']]
    if not r['loaded']:
        out += ['Die Datei kann nicht geladen werden: ' + r['problem'].split(': ', 1)[1], '']
        return out
    unit_suffix = ' ' + {'nm': 'nm', 'um': 'µm'}[r['unit']] if r['unit'] else ''
    out.append('Gelesen: %s (eine Zeile je Paar), %s' % (count_text(r['pairs'], 'Paar', 'Paare'),
                                                         r['encoding']))
    out += notes_text(r)
    out.append('Modell: n = n0 + c / (x - x0)')
    its = count_text(r['iterations'], 'Iteration', 'Iterationen')
    if r['end'] == 'converged':
        if r['cycle'] == 1:
            end = 'konvergiert nach %s (die Parameter bleiben gleich)' % its
        else:
            end = 'konvergiert nach %s (die Parameter wiederholen sich nach %s)' % (
                its, count_text(r['cycle'], 'Iteration', 'Iterationen'))
    elif r['end'] == 'not_converged':
        end = ('nicht konvergiert nach %s (--max-iterations); die Werte sind die der letzten '
               'Iteration' % its)
        if r['cycle'] > LONGEST_CONVERGED_CYCLE:
            end += ('; zuletzt wiederholen sich die Parameter nach %s und ändern sich dabei nur '
                    'in den letzten Stellen (Rundung)' % count_text(r['cycle'], 'Iteration',
                                                                   'Iterationen'))
    elif r['end'] == 'iterations_run':
        end = '%s wie verlangt (--iterations), ohne Konvergenztest' % its
    else:
        raise NotImplementedError('the text model covers fits only')
    out += ['Anpassung: ' + end, '']
    out += ['Parameter mit mittlerem Fehler:',
            '  n0 = ' + value_with_error(r['n0'], r['n0_error'], True),
            '  c  = ' + value_with_error(r['c'], r['c_error'], True),
            '  x0 = ' + value_with_error(r['x0'], r['x0_error'], True), '']
    out += ['Güte der Anpassung:',
            '  Freiheitsgrade N - 3 = %d' % r['dof'],
            '  mittlerer Fehler der Gewichtseinheit m0 = √(vv / (N - 3)) = ' +
            significant(r['m0'], 3),
            '  Residuen n - n_fit: RMS %s, größtes %s in Zeile %d' % (
                significant(r['residual_rms'], 3), significant(r['residual_max'], 3),
                r['residual_max_line']), '']
    cor = r['correlation']
    col = lambda v: (('%.4f' % v) if finite(v) else significant(v, 4)).rjust(9)
    out += ['Korrelationen:',
            '       ' + 'n0'.rjust(9) + 'c'.rjust(9) + 'x0'.rjust(9),
            '  n0   ' + col(1.0),
            '  c    ' + col(cor['n0_c']) + col(1.0),
            '  x0   ' + col(cor['n0_x0']) + col(cor['c_x0']) + col(1.0), '']
    if r['unit'] is None:
        out.append('Einheit von x: unbekannt (nicht jedes x liegt zwischen 180 und 3000 oder '
                   'zwischen 0.18 und 3); Fraunhofer-Linien und Abbe-Zahlen gibt es mit '
                   '--unit nm oder --unit um')
    elif r['unit_guessed']:
        out.append('Einheit von x: %s (aus den Daten: jedes x liegt zwischen %s; sonst --unit '
                   'angeben)' % (unit_suffix.strip(),
                                 '180 und 3000' if r['unit'] == 'nm' else '0.18 und 3'))
    else:
        out.append('Einheit von x: %s (--unit)' % unit_suffix.strip())
    out += ['Bereich der Daten: x von %s bis %s%s (außerhalb davon ist extrapoliert)' % (
        shortest_float(r['x_min']), shortest_float(r['x_max']), unit_suffix), '']

    def label(letter, x):
        return 'n(%s%s)' % (significant(x, 10), unit_suffix) if letter is None else 'n_' + letter

    def index_line(letter, x, value, error, extrapolated, width=6):
        where = ''
        if letter is not None:
            shown = LINE[letter][1] if r['unit'] == 'nm' else repr(x)
            where = '  (%s%s, %s)' % (shown, unit_suffix, LINE[letter][2])
        return (label(letter, x).ljust(width) + ' = ' + value_with_error(value, error, False) +
                where + ('  extrapoliert' if extrapolated else ''))

    if r['at']:
        width = max([6] + [len(label(a['name'], a['x'])) for a in r['at']])
        out.append('n an den verlangten Stellen (--at):')
        for a in r['at']:
            if a['x'] is None:
                out.append('  ' + label(a['name'], None).ljust(width) +
                           ' = ?  (die Einheit von x ist unbekannt: --unit nm oder --unit um)')
            else:
                out.append('  ' + index_line(a['name'], a['x'], a['n'], a['error'],
                                             a['extrapolated'], width))
        out.append('')
    if r['abbe'] is not None:
        lines, (xd, xe) = r['abbe_lines'], r['abbe_extrapolated']
        show = lambda k: '  ' + index_line(k, lines[k][4], lines[k][0], lines[k][1], lines[k][3])
        a = r['abbe']
        out += ['Brechzahlen an den Fraunhofer-Linien und Abbe-Zahlen:', show('d'), show('F'),
                show('C'),
                '  ν_d = (n_d - 1) / (n_F - n_C) = ' + value_with_error(a['vd'], a['vd_error'],
                                                                        False) +
                ('  extrapoliert' if xd else ''),
                show('e'), show("F'"), show("C'"),
                "  ν_e = (n_e - 1) / (n_F' - n_C') = " + value_with_error(a['ve'], a['ve_error'],
                                                                          False) +
                ('  extrapoliert' if xe else ''), '']
    warnings = [w['text'] for w in r['warnings']]
    out += ['Warnungen:'] + ['  ' + w for w in warnings] if warnings else ['Warnungen: keine']
    if residuals:
        width = max(5, len(str(r['pairs'])))
        out += ['', 'Residuen (--residuals):',
                '  ' + 'Zeile'.rjust(width) + '  ' + 'x'.rjust(14) + '  ' + 'n'.rjust(14) +
                '  ' + 'n_fit'.rjust(16) + '  ' + 'n - n_fit'.rjust(10)]
        for row in r['residuals']:
            out.append('  ' + str(row['line']).rjust(width) + '  ' +
                       shortest_float(row['x']).rjust(14) + '  ' +
                       shortest_float(row['n']).rjust(14) + '  ' +
                       significant(row['n_fit'], 10).rjust(16) + '  ' +
                       significant(row['residual'], 3).rjust(10))
    out.append('')
    return out


# ---------------------------------------------------------------------------
# Command line
# ---------------------------------------------------------------------------

def main(argv):
    args = argv[1:]
    options = {}
    fmt = 'json'
    files = []
    while args:
        a = args.pop(0)
        if a == '--format':
            fmt = args.pop(0)
        elif a == '--at':
            options.setdefault('at', []).extend(parse_at(args.pop(0)))
        elif a == '--unit':
            options['unit'] = args.pop(0)
        elif a == '--residuals':
            options['residuals'] = True
        elif a == '--iterations':
            options['iterations'] = int(args.pop(0))
        elif a == '--max-iterations':
            options['max_iterations'] = int(args.pop(0))
        else:
            files.append(a)
    out = []
    for path in files:
        with open(path, 'rb') as handle:
            r = report(path, handle.read(), options)
        if fmt == 'json':
            out.append(json.dumps(json_object(r, options.get('residuals', False)),
                                  ensure_ascii=False))
        else:
            out.extend(text_report(r, options.get('residuals', False)))
    sys.stdout.buffer.write(''.join(line + '\n' for line in out).encode('utf-8'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
