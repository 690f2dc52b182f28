#!/usr/bin/python3
"""Checks of the comparison's reference model: the runs test's mean and variance against the
exact distribution of runs, the linear fits against exact normal equations, the nonlinear fits
on data that a formula describes exactly, and the information criteria on a worked example."""

import itertools
import math
import os
import sys
import tempfile
import unittest
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

try:
    import mpmath
    import numpy as np

    import compare_reference as cr  # noqa: E402
except ImportError as missing:
    print('SKIP: this Python (%s) has no %s; the checks need numpy, scipy and mpmath'
          % (sys.executable, missing.name))
    sys.exit(77)


def exact_runs_moments(plus, minus):
    """Mean and variance of the number of runs over every arrangement of the signs."""
    counts = []
    for positions in itertools.combinations(range(plus + minus), plus):
        signs = [-1] * (plus + minus)
        for i in positions:
            signs[i] = 1
        counts.append(sum(1 for i in range(len(signs)) if i == 0 or signs[i] != signs[i - 1]))
    mean = Fraction(sum(counts), len(counts))
    variance = Fraction(sum(c * c for c in counts), len(counts)) - mean * mean
    return mean, variance


class RunsTest(unittest.TestCase):
    def test_mean_and_variance_are_those_of_the_exact_distribution(self):
        for plus, minus in [(3, 3), (2, 5), (4, 6), (7, 1)]:
            with self.subTest(plus=plus, minus=minus):
                mean, variance = exact_runs_moments(plus, minus)
                m = plus + minus
                product = 2 * plus * minus
                self.assertEqual(Fraction(product, m) + 1, mean)
                self.assertEqual(Fraction(product * (product - m), m * m * (m - 1)), variance)

    def test_worked_examples(self):
        runs, plus, minus, z, p = cr.runs_test([1, 2, 0, -1, -1, 3, -2])
        self.assertEqual((runs, plus, minus, z, p), (4, 3, 3, 0.0, 1.0))
        self.assertEqual(cr.runs_test([1, 2, 3])[3:], (None, None))
        self.assertEqual(cr.runs_test([1, -1])[3:], (None, None))
        self.assertAlmostEqual(cr.durbin_watson([1, 2, 0, -1, -1, 3, -2]), 47 / 20, places=15)
        self.assertIsNone(cr.durbin_watson([0, 0]))


class LinearFits(unittest.TestCase):
    def test_the_least_squares_minimum_of_exact_normal_equations(self):
        text = cr.glass_file_text('N-SF11', 400, 1000, 40, 2e-5, 6, 'nm', 7)
        rows = [line.split(',') for line in text.splitlines()]
        x = np.array([float(a) for a, _ in rows]) * 0.001
        n = np.array([float(b) for _, b in rows])
        mpmath.mp.dps = 60
        for name in ('cauchy', 'conrady'):
            with self.subTest(name):
                p, ss = cr.fit_linear(name, x, n)
                a = mpmath.matrix([[mpmath.mpf(v) for v in row]
                                   for row in cr.linear_columns(name, x)])
                b = mpmath.matrix([mpmath.mpf(v) for v in n])
                exact = mpmath.lu_solve(a.T * a, a.T * b)
                r = b - a * exact
                exact_ss = float(sum(v * v for v in r))
                self.assertLessEqual(abs(ss - exact_ss), 1e-9 * exact_ss)


class NonlinearFits(unittest.TestCase):
    def test_exact_data_give_a_sum_of_zero(self):
        # n of N-BK7 from its own formula, in double: the three-term fit finds it again.
        x = np.linspace(0.4, 1.6, 60)
        n = np.array([cr.glass_index('N-BK7', v) for v in x])
        p, ss = cr.fit_model('sellmeier3', x, n, 1.0)
        self.assertLess(ss, 1e-24)
        # Hartmann's formula on its own curve (nm).
        xn = np.linspace(400, 700, 30)
        nh = 1.5 + 7.6 / (xn - 160.0)
        p, ss = cr.fit_model('hartmann', xn, nh, 1.0)
        self.assertLess(ss, 1e-26)
        np.testing.assert_allclose(p, [1.5, 7.6, 160.0], rtol=1e-7)
        # Schott's formula on its own curve.
        a = [2.27, -0.0101, 0.0106, 2.08e-4, -7.6e-6, 4.9e-7]
        ns = cr.evaluate('schott', a, x)
        p, ss = cr.fit_model('schott', x, ns, 1.0)
        self.assertLess(ss, 1e-24)

    def test_the_true_formula_wins_on_a_wide_range(self):
        # 400–1600 nm, little noise: the glass's own formula is far ahead of Hartmann's.
        text = cr.glass_file_text('N-BK7', 400, 1600, 150, 1e-6, 7, 'nm', 3)
        # A folder of its own: test suites of other builds run this test at the same time.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'glass.csv')
            with open(path, 'w') as handle:
                handle.write(text)
            out = cr.compare_file(path)
        self.assertEqual(out['unit'], 'nm')
        self.assertEqual(out['best_model'], 'sellmeier3')
        self.assertGreater(out['models']['hartmann']['delta_aicc'], 100)
        self.assertLess(out['models']['hartmann']['runs_p'], 1e-6)


class InformationCriteria(unittest.TestCase):
    def test_worked_example(self):
        # N = 10, k = 3, ss = 1e-8: AICc = 10 ln(1e-9) + 6 + 24 / 6, BIC = 10 ln(1e-9) + 3 ln 10.
        x = np.linspace(1.0, 2.0, 10)
        n = 1.5 + np.array([1, -1] * 5) * math.sqrt(1e-9)
        p = [1.5, 0.0, 0.0]
        s = cr.statistics('cauchy', p, x, n, 1.0)
        self.assertAlmostEqual(s['ss'], 1e-8, delta=1e-17)
        self.assertAlmostEqual(s['aicc'], 10 * math.log(1e-9) + 6 + 4, places=9)
        self.assertAlmostEqual(s['bic'], 10 * math.log(1e-9) + 3 * math.log(10), places=9)
        self.assertAlmostEqual(s['durbin_watson'], 4 * 9 / 10, places=12)
        delta, weight = cr.akaike_weights({'a': 10.0, 'b': 12.0, 'c': 10.0})
        self.assertEqual(delta, {'a': 0.0, 'b': 2.0, 'c': 0.0})
        self.assertAlmostEqual(weight['b'], math.exp(-1) / (2 + math.exp(-1)), places=15)


if __name__ == '__main__':
    unittest.main()
