#!/usr/bin/python3
"""Runs hartmann-fit --report --compare --format json on fixtures of this project's own making
(tests/reference/compare_fixtures.py: a table from an exact three-term Sellmeier formula,
realistic glass files of 20 to 2000 pairs, 16-pair visible files with noise 1e-5, small
crystal tables over wide infrared ranges in µm, and air- and water-like tables) and judges the formulas of poles against the
independent search by their linear part (tests/reference/sellmeier_search.py):

- each Sellmeier formula's sum of squares is no higher than the reference's (by 1e-7
  relative: the two sum in different orders); where the reference's lowest sum has a pole at
  the edge of the data's range (or two poles merged, or a pole run off), there is no minimum
  with distinct poles outside it, and the program may say so instead (not converged, or no
  minimum) with a sum up to 2 % above;
- the exact table's three-term fit reaches the rounding of its twelve decimals;
- each Sellmeier formula's sum of squares is the sum of its reported parameters, recomputed
  in 40 digits, to 1e-6 relative: where two poles run together their B grow large and
  opposite, and a sum in double may lie far below the true one;
- the best formula by AICc is no worse than the best of the reference's fits
  (tests/reference/compare_reference.py for the other formulas).

    compare_sellmeier_test.py PROGRAM
"""

import concurrent.futures
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'reference'))

try:
    import numpy as np

    import compare_fixtures  # noqa: E402
    import compare_reference as cr  # noqa: E402
    import sellmeier_search  # noqa: E402
except ImportError as missing:
    print('SKIP: this Python (%s) has no %s; the test needs numpy, scipy and mpmath'
          % (sys.executable, missing.name))
    sys.exit(77)

TERMS = {'sellmeier2': 2, 'sellmeier3': 3}
SS_TOLERANCE = 1e-7
EDGE_TOLERANCE = 0.02
HONEST_TOLERANCE = 1e-6


def exact_sum(x_um, n, parameters, terms):
    """The sum of squares in n of a Sellmeier formula's parameters, in 40 digits."""
    import mpmath
    with mpmath.workdps(40):
        b = [mpmath.mpf(parameters['B%d' % (t + 1)]) for t in range(terms)]
        c = [mpmath.mpf(parameters['C%d' % (t + 1)]) for t in range(terms)]
        total = mpmath.mpf(0)
        for lam, index in zip(x_um, n):
            l2 = mpmath.mpf(float(lam)) ** 2
            n2 = 1 + sum(bt * l2 / (l2 - ct) for bt, ct in zip(b, c))
            total += (mpmath.mpf(float(index)) - mpmath.sqrt(n2)) ** 2
        return float(total)


def aicc(ss, count, k):
    return count * math.log(ss / count) + 2 * k + 2 * k * (k + 1) / (count - k - 1)


def judge(label, x, per_um, n, report):
    """The failures of one file's report."""
    failures = []
    x_um = x / per_um
    models = {m['name']: m for m in report['models']}
    best_reference = math.inf
    for name in cr.MODELS:
        k = len(cr.NAMES[name])
        if name in TERMS:
            found = sellmeier_search.search(x_um, n, None, TERMS[name])
            if found is None:
                continue
            _, ss, at_edge = found
        else:
            found = cr.fit_model(name, x, n, 1.0 / per_um)
            if found is None:
                continue
            ss, at_edge = found[1], False
        best_reference = min(best_reference, aicc(ss, len(n), k))
        ours = models[name]
        if name not in TERMS:
            continue
        if 'skipped' in ours:
            if not at_edge:
                failures.append('%s %s: skipped (%s), the reference finds ss %r'
                                % (label, name, ours['skipped'], ss))
            continue
        # The rounding of two sums at the floor of double: 2 |r| ulp(n) a pair.
        rounding = 4.0 * math.sqrt(ss * len(n)) * 2.3e-16 * float(np.max(n))
        exact = exact_sum(x_um, n, ours['parameters'], TERMS[name])
        if abs(ours['ss'] - exact) > HONEST_TOLERANCE * exact + rounding:
            failures.append('%s %s: ss %r, but the sum of its parameters is %r (%.2g)'
                            % (label, name, ours['ss'], exact, ours['ss'] / exact - 1))
        bound = ss * (1 + (EDGE_TOLERANCE if at_edge and not ours['converged']
                           else SS_TOLERANCE)) + rounding
        if ours['ss'] > bound:
            failures.append('%s %s: ss %r above the reference\'s %r by %.2g%s%s'
                            % (label, name, ours['ss'], ss, ours['ss'] / ss - 1,
                               ' (a limit: pole at the edge, merged or run off)'
                               if at_edge else '',
                               '' if ours['converged'] else ', not converged'))
    best = models[report['best_model']]
    # An AICc differs by N ln of the sums' ratio: within the rounding of the sums at the
    # floor of double (the exact table) that is up to N 1e-3.
    if best['aicc'] > best_reference + 1e-9 * abs(best_reference) + 1e-3 * len(n):
        failures.append('%s: the best AICc %r (%s) above the reference\'s best %r'
                        % (label, best['aicc'], best['name'], best_reference))
    if label.startswith('exact'):
        limit = len(n) * (0.5e-12) ** 2
        if not models['sellmeier3']['ss'] <= limit:
            failures.append('%s: the exact formula fits to ss %r, above %r'
                            % (label, models['sellmeier3']['ss'], limit))
    return failures


def run_reports(program, paths, unit):
    command = [program, '--report', '--compare', '--format', 'json']
    if unit:
        command += ['--unit', unit]
    run = subprocess.run(command + paths, capture_output=True, text=True)
    return [json.loads(line) for line in run.stdout.splitlines()]


def main(program):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        # (paths, the unit given on the command line, units of x in a µm)
        groups = [(compare_fixtures.write(folder), None, 1000.0)]
        small = compare_fixtures.write_small(os.path.join(folder, 'small'))
        for unit, per_um in (('nm', 1000.0), ('um', 1.0)):
            groups.append(([path for path, u in small if u == unit], unit, per_um))
        jobs = []
        for paths, unit, per_um in groups:
            reports = run_reports(program, paths, unit)
            if len(reports) != len(paths):
                failures.append('%d reports for %d files (%s)' % (len(reports), len(paths), unit))
            for path, report in zip(paths, reports):
                data = np.loadtxt(path, delimiter=',')
                jobs.append((os.path.basename(path), data[:, 0], per_um, data[:, 1], report))
    # The searches are independent and each deterministic: a few processes share them.
    with concurrent.futures.ProcessPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        for found in pool.map(judge, *zip(*jobs)):
            failures.extend(found)
    for failure in failures:
        print(failure)
    print('%d files, %d failures' % (len(jobs), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1]))
