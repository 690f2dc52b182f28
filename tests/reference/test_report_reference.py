#!/usr/bin/env python3
"""Checks of the report model against exact arithmetic, the glass catalogue and the expected
text report of the shipped example."""

import math
import os
import struct
import sys
import unittest
from fractions import Fraction

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import hartmann_reference as h  # noqa: E402
import report_reference as rr  # noqa: E402

ROOT = os.path.join(HERE, '..', '..')
EXAMPLE = os.path.join(ROOT, 'examples', 'n-bk7.csv')


def example_table():
    return h.read_measurement_file(EXAMPLE)


def example_bytes():
    with open(EXAMPLE, 'rb') as handle:
        return handle.read()


def next_float(v, steps=1):
    bits = struct.unpack('<I', struct.pack('<f', v))[0]
    return struct.unpack('<f', struct.pack('<I', bits + steps))[0]


class ConvergenceTest(unittest.TestCase):
    def test_the_example_converges_to_a_fixed_point(self):
        run = rr.fit(example_table())
        self.assertEqual((run['end'], run['iterations'], run['cycle']), ('converged', 5, 1))
        # Iteration 5 is the interactive program's fifth iteration.
        table = example_table()
        params = h.start_values(table)
        for _ in range(5):
            params, _ = h.run_iteration(table, params)
        self.assertEqual(run['params'], params)

    def test_cycles(self):
        a = (1.5, 20.0, 100.0)
        b = (1.5, next_float(20.0), 100.0)
        c = (1.5, next_float(20.0), next_float(100.0, -1))
        far = (1.5, 20.0, 100.5)
        self.assertEqual(rr.closes_cycle([a], a), 1)
        self.assertEqual(rr.closes_cycle([a, b], a), 2)
        self.assertEqual(rr.closes_cycle([a, far], a), 2)
        self.assertEqual(rr.closes_cycle([a, b, c], a), 3)
        self.assertEqual(rr.closes_cycle([a, far, b], a), 0)
        self.assertEqual(rr.closes_cycle([(0.0, 1.0, 2.0)], (-0.0, 1.0, 2.0)), 0)

    def test_short_cycles_end_the_fit_where_they_close(self):
        # Wherever a fixed point or a two-cycle ends the fit, the longer cycles change nothing.
        for path in [EXAMPLE, os.path.join(ROOT, 'tests', 'e2e', 'cases', 'worked_example.csv')]:
            table = h.read_measurement_file(path)
            run = rr.fit(table)
            self.assertIn(run['cycle'], (1, 2))


class CovarianceTest(unittest.TestCase):
    def test_the_double_inverse_against_the_exact_one(self):
        table = example_table()
        run = rr.fit(table)
        result = run['result']
        inv, m0, cov, corr = rr.covariance(result, table[0])
        n = [[result['a11'], result['a12'], result['a13']],
             [result['a12'], result['a22'], result['a23']],
             [result['a13'], result['a23'], result['a33']]]
        exact = [[Fraction(v) for v in row] for row in n]
        det = (exact[0][0] * (exact[1][1] * exact[2][2] - exact[1][2] ** 2)
               - exact[0][1] * (exact[0][1] * exact[2][2] - exact[1][2] * exact[0][2])
               + exact[0][2] * (exact[0][1] * exact[1][2] - exact[1][1] * exact[0][2]))
        for i in range(3):
            for j in range(3):
                minor = [[exact[r][s] for s in range(3) if s != i] for r in range(3) if r != j]
                cofactor = (-1) ** (i + j) * (minor[0][0] * minor[1][1] - minor[0][1] * minor[1][0])
                self.assertAlmostEqual(inv[i][j] / float(cofactor / det), 1.0, delta=1e-9)
        self.assertEqual(m0, math.sqrt(result['vv'] / (table[0] - 3)))

    def test_the_diagonal_gives_back_the_mean_errors(self):
        table = example_table()
        run = rr.fit(table)
        _, _, cov, _ = rr.covariance(run['result'], table[0])
        for k in range(3):
            self.assertAlmostEqual(math.sqrt(cov[k][k]) / run['errors'][k], 1.0, delta=1e-5)

    def test_propagation(self):
        cov = [[4.0, 1.0, 0.0], [1.0, 9.0, -2.0], [0.0, -2.0, 16.0]]
        g = [1.0, 0.5, -0.25]
        q = sum(Fraction(g[i]) * Fraction(cov[i][j]) * Fraction(g[j])
                for i in range(3) for j in range(3))
        self.assertAlmostEqual(rr.propagated_error(cov, g), math.sqrt(q), places=14)


class GlassTest(unittest.TestCase):
    def test_n_bk7_against_its_catalogue(self):
        # N-BK7: n_d = 1.51680, v_d = 64.17 (Schott). A Hartmann curve through 400 to 700 nm
        # meets n_d to 1e-5 and v_d to a tenth.
        r = rr.report('n-bk7.csv', example_bytes(), {})
        self.assertAlmostEqual(r['abbe']['nd'], 1.51680, delta=1e-5)
        self.assertAlmostEqual(r['abbe']['vd'], 64.17, delta=0.1)
        self.assertLess(r['abbe']['vd_error'], 0.1)
        self.assertEqual(r['unit'], 'nm')

    def test_micrometres_give_the_same_glass(self):
        data = b''.join(b'%.3f,%s\n' % (float(line.split(b',')[0]) / 1000, line.split(b',')[1])
                        for line in example_bytes().splitlines())
        nm = rr.report('nm', example_bytes(), {})
        um = rr.report('um', data, {})
        self.assertEqual(um['unit'], 'um')
        self.assertAlmostEqual(um['abbe']['vd'], nm['abbe']['vd'], delta=1e-3)

    def test_unit_guess(self):
        def unit(xs):
            data = b''.join(b'%r,%r\n' % (x, 1.5 + 1 / x) for x in xs)
            return rr.report('f', data, {})['unit']
        self.assertEqual(unit([180.0, 400.0, 3000.0]), 'nm')
        self.assertEqual(unit([0.18, 0.5, 3.0]), 'um')
        self.assertIsNone(unit([150.0, 400.0, 700.0]))
        self.assertIsNone(unit([0.1, 0.5, 0.7]))
        self.assertIsNone(unit([2.0, 10.0, 100.0]))


class RoundingTest(unittest.TestCase):
    ROWS = [
        (1.4989675283432007, 2.8105085e-05, '1.498968 ± 0.000028'),
        (7.585247039794922, 0.019901166, '7.585 ± 0.020'),
        (162.12799072265625, 0.0995, '162.13 ± 0.10'),
        (-3000.4, 152.0, '-3000 ± 150'),
        (123456.0, 2345.0, '123500 ± 2300'),
        (-0.0001, 0.012, '0.000 ± 0.012'),
        (1.0625, 0.011, '1.062 ± 0.011'),
        (1.1875, 0.011, '1.188 ± 0.011'),
        (0.25, 0.125, '0.25 ± 0.12'),
    ]

    def test_rows(self):
        for value, error, text in self.ROWS:
            with self.subTest(text):
                self.assertEqual(rr.format_with_error(value, error), text)
        self.assertIsNone(rr.format_with_error(1.5, 0.0))
        self.assertIsNone(rr.format_with_error(1.5, math.inf))

    def test_shortest_float(self):
        for value, text in [(h.f32(0.1), '0.1'), (h.f32(1e-5), '1e-05'), (123456792.0, '123456792'),
                            (h.f32(1.4989675), '1.4989675'), (400.0, '400')]:
            self.assertEqual(rr.shortest_float(value), text)


class ExpectedReportTest(unittest.TestCase):
    def test_the_example_report_is_the_models(self):
        cases = os.path.join(ROOT, 'tests', 'e2e', 'cases')
        path = '../../../examples/n-bk7.csv'
        with open(os.path.join(cases, path), 'rb') as handle:
            r = rr.report(path, handle.read(),
                          {'at': rr.parse_at('632.8,d,1000'), 'residuals': True})
        text = ''.join(line + '\n' for line in rr.text_report(r, residuals=True))
        with open(os.path.join(cases, 'n_bk7_report.out'), encoding='utf-8') as handle:
            self.assertEqual(handle.read(), text)


if __name__ == '__main__':
    unittest.main()
