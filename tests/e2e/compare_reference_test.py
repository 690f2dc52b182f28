#!/usr/bin/python3
"""Runs hartmann-fit --report --compare --format json on generated glass files and judges
each formula's fit against the independent reference (tests/reference/compare_reference.py):

- the same formulas are fitted and skipped (k + 2 pairs; the unit of x);
- the program's sum of squares is no larger than the reference's, by 1e-9 relative for
  Hartmann's formula and the linear ones and by 1e-3 for Schott's and the Sellmeier formulas
  (whose sums have flat valleys and local minima);
- m0, AICc, BIC, the runs test, Durbin–Watson, the residuals' RMS and largest, n_d and ν_d,
  recomputed here from the program's own parameters, agree to 1e-9; ΔAICc and the weights
  follow from the AICc;
- where the reference ranks the formulas clearly (the best ahead of the second by more than
  10 in AICc), the program names the same best formula, and the glasses of the table below
  have the best formula named there.

    compare_reference_test.py PROGRAM
"""

import json
import math
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'reference'))

try:
    import compare_reference as cr  # noqa: E402
except ImportError as missing:
    print('SKIP: this Python (%s) has no %s; the test needs numpy and scipy'
          % (sys.executable, missing.name))
    sys.exit(77)

SS_TOLERANCE = {'hartmann': 1e-9, 'cauchy': 1e-9, 'conrady': 1e-9,
                'schott': 1e-3, 'sellmeier2': 1e-3, 'sellmeier3': 1e-3,
                'herzberger': 1e-9}
STATISTICS_TOLERANCE = 1e-9
CLEAR_MARGIN = 10.0
WAVES_WARNING = 'Residuen laufen systematisch \u2013 `--compare` zeigt, welche Formel besser passt.'

# (glass, nm from, nm to, pairs, noise, decimals, unit, seed)
CASES = [
    ('N-BK7', 400, 1600, 200, 1e-6, 7, 'nm', 1),
    ('N-BK7', 400, 700, 16, 0.0, 5, 'nm', 2),
    ('N-BK7', 365, 1014, 60, 3e-5, 6, 'um', 3),
    ('N-SF11', 400, 1600, 120, 2e-6, 7, 'um', 4),
    ('N-SF11', 400, 700, 31, 1e-5, 6, 'nm', 5),
    ('N-SF11', 365, 1014, 2000, 1e-6, 7, 'nm', 6),
    ('F2', 365, 1014, 100, 3e-5, 6, 'um', 7),
    ('F2', 400, 1600, 400, 5e-7, 7, 'nm', 8),
    ('fused silica', 400, 1600, 150, 1e-6, 7, 'nm', 9),
    ('fused silica', 400, 700, 12, 0.0, 7, 'um', 10),
    ('CaF2', 365, 1014, 80, 1e-5, 6, 'nm', 11),
    ('CaF2', 400, 1600, 300, 3e-6, 7, 'um', 12),
    # Few pairs: Hartmann's and the linear formulas from 5 on, two Sellmeier terms from 6,
    # Schott and three terms from 8.
    ('N-BK7', 400, 700, 4, 1e-5, 6, 'nm', 13),
    ('N-BK7', 400, 700, 5, 1e-5, 6, 'nm', 14),
    ('F2', 400, 1000, 7, 1e-5, 6, 'nm', 15),
    ('N-SF11', 400, 1000, 8, 1e-5, 6, 'um', 16),
]

# With each pair's own uncertainty in a third column (read with --columns 1,2,3): weighted
# fits, ranked by χ².
WEIGHTED_CASES = [
    ('N-BK7', 400, 1600, 150, 2e-6, 7, 'nm', 21),
    ('F2', 365, 1014, 40, 2e-5, 6, 'um', 22),
]

# The best formula by AICc where the ranking is clear: wide ranges with little noise go to
# the glass's own three-term formula; over the visible range with noise the three-parameter
# formulas suffice.
EXPECTED_BEST = {
    ('N-BK7', 400, 1600, 200): 'sellmeier3',
    ('N-SF11', 400, 1600, 120): 'sellmeier3',
    ('F2', 400, 1600, 400): 'sellmeier3',
    ('fused silica', 400, 1600, 150): 'sellmeier3',
}

FITTED_WITH_FEW = {
    4: set(),
    5: {'hartmann', 'cauchy', 'conrady'},
    7: {'hartmann', 'cauchy', 'conrady', 'sellmeier2'},
    8: set(cr.MODELS),
}


def close(a, b, tolerance=STATISTICS_TOLERANCE):
    if a is None or b is None:
        return a is None and b is None
    if math.isinf(a) or math.isinf(b):
        return a == b
    return abs(a - b) <= tolerance * max(abs(a), abs(b), 1e-300)


def file_name(case):
    glass, lo, hi, count, noise, decimals, unit, seed = case
    return '%s_%d_%d_%d_%s_%d.csv' % (glass.replace(' ', '-'), lo, hi, count, unit, seed)


def reference_of(path):
    return cr.compare_file(path)


def check_statistics(failures, label, name, entry, x, n, scale, unit, sigma):
    p = [entry['parameters'][key] for key in cr.NAMES[name]]
    ours = cr.statistics(name, p, x, n, scale, sigma)
    for key in ('m0', 'aicc', 'bic', 'runs_z', 'runs_p', 'durbin_watson', 'residual_rms',
                'residual_max'):
        # The program's sums run in order of x, numpy's pairwise: a few ulps of the sum.
        if not close(entry[key], ours[key]):
            failures.append('%s %s: %s %r, from its parameters %r' % (label, name, key,
                                                                     entry[key], ours[key]))
    if not close(entry['ss'], ours['ss']):
        failures.append('%s %s: ss %r, from its parameters %r' % (label, name, entry['ss'],
                                                                 ours['ss']))
    if unit is not None:
        nd, vd = cr.abbe_numbers(name, p, unit)
        if not close(entry['nd'], nd) or not close(entry['vd'], vd):
            failures.append('%s %s: nd %r vd %r, from its parameters %r %r' % (
                label, name, entry['nd'], entry['vd'], nd, vd))


def main(argv):
    program = argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        paths = []
        for case in CASES + WEIGHTED_CASES:
            path = os.path.join(folder, file_name(case))
            glass, lo, hi, count, noise, decimals, unit, seed = case
            with open(path, 'w') as handle:
                handle.write(cr.glass_file_text(glass, lo, hi, count, noise, decimals, unit,
                                                seed, case in WEIGHTED_CASES))
            paths.append(path)
        objects = []
        for files, extra in ((paths[:len(CASES)], []),
                             (paths[len(CASES):], ['--columns', '1,2,3'])):
            run = subprocess.run([program, '--report', '--compare', '--format', 'json'] + extra +
                                 files, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 check=False)
            objects += [json.loads(line) for line in run.stdout.decode('utf-8').splitlines()]
        if len(objects) != len(paths):
            print('expected %d objects, got %d' % (len(paths), len(objects)))
            return 1
        # Without --compare the text report warns when Hartmann's residuals run in waves (runs
        # test p < 0.01): one block per file, each beginning with its name.
        run = subprocess.run([program, '--report'] + paths[:len(CASES)], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, check=False)
        blocks = run.stdout.decode('utf-8').split('Datei: ')[1:]
        if len(blocks) != len(CASES):
            failures.append('text report: %d blocks for %d files' % (len(blocks), len(CASES)))
        for case, block, got in zip(CASES, blocks, objects):
            hartmann = got['models'][0]
            p = hartmann.get('runs_p')
            expected = p is not None and p < 0.01
            if (WAVES_WARNING in block) != expected:
                failures.append('%s: the warning on waves %s, runs-test p %r' % (
                    file_name(case), 'given' if WAVES_WARNING in block else 'missing', p))

        with ProcessPoolExecutor(max_workers=4) as pool:
            references = list(pool.map(reference_of, paths))

        for case, path, got, ref in zip(CASES + WEIGHTED_CASES, paths, objects, references):
            label = file_name(case)
            x, n, sigma = cr.read_pairs(path)
            if ref['weighted'] != (case in WEIGHTED_CASES) or got.get('weighted') != ref['weighted']:
                failures.append('%s: weighted %r, the reference %r' % (label, got.get('weighted'),
                                                                      ref['weighted']))
            unit = ref['unit']
            scale = 0.001 if unit == 'nm' else 1.0
            names = [entry['name'] for entry in got['models']]
            if names != cr.MODELS:
                failures.append('%s: models %r' % (label, names))
                continue
            fitted = {e['name'] for e in got['models'] if 'skipped' not in e}
            expected_fitted = {m for m, e in ref['models'].items() if e is not None}
            if fitted != expected_fitted:
                failures.append('%s: fitted %r, the reference %r' % (label, sorted(fitted),
                                                                    sorted(expected_fitted)))
            count = case[3]
            if count in FITTED_WITH_FEW and fitted != FITTED_WITH_FEW[count]:
                failures.append('%s: with %d pairs fitted %r' % (label, count, sorted(fitted)))
            for entry in got['models']:
                name = entry['name']
                if 'skipped' in entry:
                    if not entry['skipped']:
                        failures.append('%s %s: skipped without a reason' % (label, name))
                    continue
                r = ref['models'].get(name)
                if r is None:
                    continue
                limit = r['ss'] * (1 + SS_TOLERANCE[name]) + 1e-30
                if entry['ss'] > limit:
                    failures.append('%s %s: ss %r above the reference\'s %r' % (
                        label, name, entry['ss'], r['ss']))
                check_statistics(failures, label, name, entry, x, n, scale, unit, sigma)
            # Δ and the weights from the program's own AICc.
            aicc = {e['name']: e['aicc'] for e in got['models'] if 'skipped' not in e}
            if aicc:
                delta, weight = cr.akaike_weights(aicc)
                for e in got['models']:
                    if 'skipped' in e:
                        continue
                    if not close(e['delta_aicc'], delta[e['name']], 1e-6) and \
                            abs(e['delta_aicc'] - delta[e['name']]) > 1e-9:
                        failures.append('%s %s: delta_aicc %r' % (label, e['name'],
                                                                  e['delta_aicc']))
                    if abs(e['weight'] - weight[e['name']]) > 1e-12:
                        failures.append('%s %s: weight %r' % (label, e['name'], e['weight']))
                if got['best_model'] != min(aicc, key=aicc.get):
                    failures.append('%s: best_model %r' % (label, got['best_model']))
            elif got['best_model'] is not None:
                failures.append('%s: best_model %r without a fit' % (label, got['best_model']))
            # A clear ranking is the same in both.
            ranked = sorted((e['aicc'], m) for m, e in ref['models'].items() if e is not None)
            if len(ranked) >= 2 and ranked[1][0] - ranked[0][0] > CLEAR_MARGIN:
                if got['best_model'] != ranked[0][1]:
                    failures.append('%s: best_model %r, the reference\'s %r clearly' % (
                        label, got['best_model'], ranked[0][1]))
            key = case[:4]
            if key in EXPECTED_BEST:
                for who, best in (('program', got['best_model']), ('reference', ref['best_model'])):
                    if best != EXPECTED_BEST[key]:
                        failures.append('%s: the %s names %r best, not %r' % (
                            label, who, best, EXPECTED_BEST[key]))
    for failure in failures:
        print(failure)
    print('%d files, %d failures' % (len(paths), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
