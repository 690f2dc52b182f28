#!/usr/bin/env python3
"""Self-check of the reference model: file rules, number parsing, start
values, iteration, mean errors and report texts."""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import unittest
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hartmann_reference as h  # noqa: E402

INF = math.inf
HERE = os.path.dirname(os.path.abspath(__file__))


def f32(v):
    return struct.unpack('<f', struct.pack('<f', v))[0]


def is_nan(v):
    return v != v


def same(a, b):
    """Equal as binary32 values, NaN equal to NaN, and the sign of zero counts."""
    if is_nan(a) or is_nan(b):
        return is_nan(a) and is_nan(b)
    return a == b and math.copysign(1.0, a) == math.copysign(1.0, b)


def exact_curve_through(points):
    """(n0, c, x0) of the curve n = n0 + c / (x - x0) through three points, as Fractions.

    Subtracting the equations pairwise removes n0: n1 - n2 = c (x2 - x1) / ((x1 - x0)
    (x2 - x0)), and likewise for n2 - n3; their ratio removes c and leaves one linear
    equation in x0."""
    (x1, n1), (x2, n2), (x3, n3) = points
    # (n1 - n2) (x1 - x0) (x3 - x2) = (n2 - n3) (x3 - x0) (x2 - x1), solved for x0.
    p, q = (n1 - n2) * (x3 - x2), (n2 - n3) * (x2 - x1)
    x0 = (p * x1 - q * x3) / (p - q)
    c = (n1 - n2) * (x1 - x0) * (x2 - x0) / (x2 - x1)
    return (n1 - c / (x1 - x0), c, x0)


def pairs(data):
    count, xs, ns = h.read_measurement_bytes(data)
    assert xs[0] == 0.0 and ns[0] == 0.0
    return [(xs[i], ns[i]) for i in range(1, count + 1)]


class MeasurementFileTest(unittest.TestCase):
    CASES = [
        # (name, file bytes, expected pairs)
        ('plain pair', b'1.5,2.5', [(1.5, 2.5)]),
        ('space after comma', b'1.5, 2.5', [(1.5, 2.5)]),
        ('spaces around x', b' 1.5 ,2.5', [(1.5, 2.5)]),
        ('heading line', b'x,n\n400,1.6\n', [(0, 0), (400, f32(1.6))]),
        ('letters without comma first', b'abc\n400,1.6\n', [(0, 0), (400, f32(1.6))]),
        ('empty line repeats pair', b'400,1.6\n\n500,1.5',
         [(400, f32(1.6)), (400, f32(1.6)), (500, 1.5)]),
        ('three fields', b'1,2,3', [(1, 2)]),
        ('exponent', b'2,5e-1', [(2, 0.5)]),
        ('+INFINITY', b'2,+INFINITY', [(2, INF)]),
        ('lone CR', b'1,2\r3,4', [(1, 2), (3, 4)]),
        ('CR LF', b'1,2\r\n3,4\r\n', [(1, 2), (3, 4)]),
        ('LF', b'1,2\n3,4', [(1, 2), (3, 4)]),
        ('CR LF CR LF at end', b'1,2\r\n3,4\r\n\r\n', [(1, 2), (3, 4), (3, 4)]),
        ('decimal commas', b'400,1,5', [(400, 1)]),
        ('lone CR at end', b'1,2\r', [(1, 2)]),
        ('comma last', b'1,2\n5,', [(1, 2), (5, 0)]),
        ('broken lead swallows LF', b'1,2\xc3\n3,4\n', [(1, 2)]),
        ('space before name', b'2, +Infinity', [(2, 0)]),
        # Further line rules.
        ('NUL ends a line', b'1,2\x003,4', [(1, 2), (3, 4)]),
        ('NUL at end', b'1,2\x00', [(1, 2)]),
        ('NUL inside a character cuts the text', b'1,2\xc3\x00,9\n', [(1, 2)]),
        ('CR CR', b'1,2\r\r3,4', [(1, 2), (1, 2), (3, 4)]),
        ('LF CR', b'1,2\n\r3,4', [(1, 2), (1, 2), (3, 4)]),
        ('three-byte lead takes CR LF', b'1,2\xe2\r\n3,4', [(1, 2)]),
        ('incomplete character at end dropped', b'1,2\n7,8\xe2\x82', [(1, 2), (7, 8)]),
        ('incomplete character alone', b'\xf0\x9f', [(0, 0)]),
        ('stray continuation is ?', b'\x801,2', [(0, 2)]),
        ('0xFF is ?', b'1,\xff2', [(1, 0)]),
        ('stray byte does not swallow LF', b'1,2\x80\n3,4', [(1, 2), (3, 4)]),
        ('UTF-8 text fields', 'Wellenlänge,Brechzahl\n1,2'.encode(), [(0, 0), (1, 2)]),
        ('BOM in front is skipped', b'\xef\xbb\xbf400,1.5', [(400, 1.5)]),
        ('only LF', b'\n', [(0, 0)]),
        ('only CR LF', b'\r\n', [(0, 0)]),
        ('empty line then pair', b'\n1,2', [(0, 0), (1, 2)]),
        ('line without comma keeps both fields', b'1,2\nfoo\n,7\nbar',
         [(1, 2), (1, 2), (0, 7), (0, 7)]),
        ('names in any case', b'-infinity,nAn', [(-INF, None)]),
        ('Infinity without sign is no number', b'Infinity,inf', [(0, 0)]),
    ]

    def test_cases(self):
        for name, data, expected in self.CASES:
            with self.subTest(name):
                got = pairs(data)
                self.assertEqual(len(got), len(expected), got)
                for (gx, gn), (ex, en) in zip(got, expected):
                    self.assertTrue(same(gx, float(ex)), (gx, ex))
                    if en is None:
                        self.assertTrue(is_nan(gn), gn)
                    else:
                        self.assertTrue(same(gn, float(en)), (gn, en))

    def test_empty_file_has_no_lines(self):
        self.assertEqual(h.read_measurement_bytes(b''), (0, [0.0], [0.0]))

    def test_line_count(self):
        for data, count in [(b'a', 1), (b'a\n', 1), (b'a\r\n\r\n', 2), (b'\r', 1),
                            (b'\r\r', 2), (b'\x00\x00', 2), (b'\xc3\n', 1),
                            (b'\xc3\n\n', 1), (b'\xe2\n\r\n', 1), (b'\xe2\n', 1)]:
            with self.subTest(data=data):
                self.assertEqual(h.read_measurement_bytes(data)[0], count)

    def test_long_line_across_buffer_size(self):
        line = b' ' * 5000 + b'400,' + b' ' * 5000 + b'1.25'
        self.assertEqual(pairs(line + b'\r\n' + line), [(400, 1.25), (400, 1.25)])

    def test_utf16_files_read_as_their_text_in_utf8(self):
        text = '\ufeff200,1.7\r\n300,1.6\r\n'
        for encoding in ('utf-16-le', 'utf-16-be'):
            with self.subTest(encoding=encoding):
                self.assertEqual(h.utf8_bytes(text.encode(encoding)), text.encode('utf-8'))
                self.assertEqual(pairs(text.encode(encoding)), [(200, f32(1.7)), (300, f32(1.6))])
        # Unpaired surrogates, and a high surrogate with a byte left at the end: U+FFFD.
        self.assertEqual(h.utf8_bytes(b'\xff\xfe\x00\xd8A\x00\x00\xdcB\x00\x00\xd8C'),
                         '\ufeff\ufffdA\ufffdB\ufffd'.encode('utf-8'))
        # Without the mark at the very start the bytes are read as they are.
        for data in (b'1,2\xff\xfe', b'\xfe1,2', b'\xef\xbb\xbf1,2'):
            self.assertEqual(h.utf8_bytes(data), data)

    def test_decoding_replaces_malformed_sequences(self):
        # Overlong form, surrogate and a lead byte followed by ASCII.
        for data, text in [(b'\xc0\xaf', '\ufffd\ufffd'),
                           (b'\xed\xa0\x80', '\ufffd\ufffd\ufffd'),
                           (b'\xe2\x31\x32', '\ufffd12'),
                           (b'\xc3\xa4', '\u00e4'),
                           (b'\xf0\x9f\x98\x80', '\U0001F600')]:
            with self.subTest(data=data):
                self.assertEqual(h.read_lines(data), [text])


class ParseDecimalTest(unittest.TestCase):
    CASES = [
        ('1.5', 1.5), ('  1.5  ', 1.5), ('5.', 5.0), ('.5', 0.5), ('-.5', -0.5),
        ('+2', 2.0), ('', 0.0), ('.', 0.0), ('-', 0.0), ('+.e5', 0.0),
        ('abc', 0.0), ('--1', 0.0), ('1.2.3', f32(1.2)), ('12abc', 12.0),
        ('5e-1', 0.5), ('5E+1', 50.0), ('1.5e', 1.5), ('1.5e+', 1.5),
        ('1.5e-x', 1.5), ('1e39', INF), ('-1e39', -INF), ('1e-50', 0.0),
        ('-1e-60', -0.0), ('-0', -0.0), ('-0.000', -0.0), ('0e999999', 0.0),
        ('1e-40', 71362 * 2.0 ** -149), ('3.4028235e38', f32(3.4028235e38)),
        ('3.40282357e38', INF), ('1.4e-45', 2.0 ** -149), ('7.1e-46', 2.0 ** -149),
        ('7e-46', 0.0), ('1e99999999999999999999', INF),
        ('1e-99999999999999999999', 0.0), ('\ufeff400', 400.0),
        ('\t\n\v\f\r 7', 7.0), ('\u00a07', 0.0), ('\u0667', 0.0),
        ('+Infinity', INF), ('-INFINITY', -INF), ('+infinity', INF),
        (' +Infinity', 0.0), ('+Infinity ', 0.0), ('Infinity', 0.0),
        ('inf', 0.0), ('0x10', 0.0), ('1,000', 1.0),
        # Halfway between 1 and the next binary32 value, and just above it:
        # reading through a double would round both down to 1.
        ('1.000000059604644775390625', 1.0),
        ('1.0000000596046447753906251', 1.0 + 2.0 ** -23),
        ('1.00000017881393432617187500', 1.0 + 2.0 ** -22),
        ('0.' + '0' * 5000 + '1', 0.0),
        ('1' + '0' * 5000, INF),
        ('0.' + '1' * 5000, f32(0.1111111111111111)),
    ]

    def test_cases(self):
        for text, expected in self.CASES:
            with self.subTest(text=text[:40]):
                self.assertTrue(same(h.parse_decimal(text), expected),
                                (h.parse_decimal(text), expected))

    def test_nan_names(self):
        for text in ['NaN', 'nan', 'NAN', 'nAn']:
            with self.subTest(text=text):
                v = h.parse_decimal(text)
                self.assertTrue(is_nan(v))
                self.assertEqual(struct.pack('<f', v), struct.pack('<I', 0xFFC00000))
        for text in [' NaN', 'NaN0', 'nan(1)']:
            self.assertEqual(h.parse_decimal(text), 0.0)

    def test_agrees_with_double_route_on_short_numbers(self):
        # Eight significant digits never land on a binary32 rounding boundary
        # through a double, so both routes must agree.
        rng = random.Random(7)
        for _ in range(3000):
            text = '%.7e' % (rng.uniform(-1, 1) * 10.0 ** rng.randint(-44, 38))
            self.assertTrue(same(h.parse_decimal(text), h.f32(float(text))), text)

    def test_results_are_binary32(self):
        for text in ['0.1', '1.6', '1.5666667', '123456789', '2.5e-42']:
            v = h.parse_decimal(text)
            self.assertEqual(v, f32(v))


class StorageTest(unittest.TestCase):
    def test_f32(self):
        for v, expected in [(1e39, INF), (-1e39, -INF), (3.4028235677973366e38, INF),
                            (3.4028235677973362e38, f32(3.4028234663852886e38)),
                            (1e-50, 0.0), (-1e-50, -0.0), (0.1, 0.10000000149011612)]:
            self.assertTrue(same(h.f32(v), expected), v)
        self.assertTrue(is_nan(h.f32(math.nan)))

    def test_div_and_sqrt(self):
        for a, b, expected in [(1.0, 0.0, INF), (1.0, -0.0, -INF), (-1.0, 0.0, -INF),
                               (0.0, 0.0, math.nan), (INF, INF, math.nan),
                               (INF, 0.0, INF), (-0.0, 5.0, -0.0), (6.0, 3.0, 2.0)]:
            self.assertTrue(same(h.div(a, b), expected), (a, b))
        for a, expected in [(-1.0, math.nan), (-0.0, -0.0), (INF, INF), (4.0, 2.0),
                            (math.nan, math.nan), (-INF, math.nan)]:
            self.assertTrue(same(h.sqrt(a), expected), a)


WORKED_EXAMPLE = b'200,1.7\n300,1.6\n400,1.5666667\n500,1.55\n'


class StartValuesTest(unittest.TestCase):
    def test_mid(self):
        # count 9 takes slot 4, count 10 slot 5 as the middle point; of three pairs the
        # middle is pair 2, while four keep count / 2.
        for count, mid in [(9, 4), (10, 5), (3, 2), (4, 2), (5, 2)]:
            xs = [0.0] + [float(i) for i in range(1, count + 1)]
            ns = [0.0] + [0.0] * count
            ns[mid] = 1.0               # only the middle point is off the line n = 0
            n0, c, x0 = h.start_values((count, xs, ns))
            # A = -(x3 - x2), B = x2 - x1, so x0 = (x1 A - x3 B) / (A - B)
            x1, x2, x3 = 1.0, float(mid), float(count)
            A, B = -(x3 - x2), (x2 - x1)
            self.assertEqual(x0, f32((x1 * A - x3 * B) / (A - B)))

    def test_worked_example(self):
        n0, c, x0 = h.start_values(h.read_measurement_bytes(WORKED_EXAMPLE))
        self.assertLess(abs(n0 - 1.5), 0.001)
        self.assertLess(abs(c - 20.0), 0.001)
        self.assertLess(abs(x0 - 100.0), 0.001)

    def test_worked_example_step_by_step(self):
        # Each step rounded to binary32 before the next one uses it.
        x1, n1 = 200.0, f32(1.7)
        x2, n2 = 300.0, f32(1.6)
        x3, n3 = 500.0, f32(1.55)
        A = f32((n1 - n2) * (x3 - x2))
        B = f32((n2 - n3) * (x2 - x1))
        x0 = f32((x1 * A - x3 * B) / (A - B))
        c = f32((n1 - n3) * (x1 - x0) * (x3 - x0) / (x3 - x1))
        n0 = f32(n2 - c / (x2 - x0))
        got = h.start_values(h.read_measurement_bytes(WORKED_EXAMPLE))
        self.assertEqual(got, (n0, c, x0))
        # The rounding of the n values moves x0 by about 0.0002.
        self.assertGreater(abs(x0 - 100.0), 0.0001)
        self.assertLess(abs(x0 - 100.0), 0.0005)

    DEGENERATE = [
        # (name, file, expected (n0, c, x0) with None for NaN, 'inf' for any infinity)
        ('one pair', b'1,2', (None, None, None)),
        ('two pairs', b'1,2\n3,4', (None, None, None)),
        ('three pairs, two with the same x', b'1,2\n1,4\n5,7', (None, 0.0, 1.0)),
        ('three pairs on a straight line', b'1,1\n2,2\n3,3', (None, 'inf', 'inf')),
        ('first and middle same x', b'1,1\n1,2\n2,9\n3,5', (None, 0.0, 1.0)),
        ('first and last same x', b'1,1\n2,2\n2.5,7\n1,5', (None, None, 1.0)),
        ('same n everywhere', b'1,1.5\n2,1.5\n3,1.5\n4,1.5', (None, None, None)),
        ('two points alike', b'1,1\n2,2\n9,9\n2,2', (None, None, None)),
        ('collinear start points', b'1,1\n2,2\n2.5,2.5\n3,3', (None, 'inf', 'inf')),
        ('same n first and last', b'1,1\n2,2\n2.5,7\n3,1', ('any', 0.0, 2.0)),
        ('all x equal', b'4,1\n4,2\n4,3\n4,5', (None, None, None)),
    ]

    def test_three_pairs_on_an_exact_curve(self):
        # 1,2 / 3,4 / 5,7 lie on n = -8 - 120 / (x - 13), and every step is exact in floats.
        self.assertEqual(h.start_values(h.read_measurement_bytes(b'1,2\n3,4\n5,7\n')),
                         (-8.0, -120.0, 13.0))

    def test_three_pairs_n_bk7_at_f_d_and_c(self):
        # The classic data set: N-BK7 at the F, d and C lines. The exact curve through the
        # three decimal points, from n_k = n0 + c / (x_k - x0) in rational arithmetic.
        points = [(Fraction('486.1327'), Fraction('1.52238')),
                  (Fraction('587.5618'), Fraction('1.51680')),
                  (Fraction('656.2725'), Fraction('1.51432'))]
        exact = exact_curve_through(points)
        for (x, n) in points:
            self.assertEqual(exact[0] + exact[1] / (x - exact[2]), n)
        self.assertEqual([round(float(v), 6) for v in exact], [1.498944, 7.606371, 161.567439])

        data = b'486.1327,1.52238\n587.5618,1.51680\n656.2725,1.51432\n'
        table = h.read_measurement_bytes(data)
        start = h.start_values(table)
        # The floats of the data lie off the decimal curve by up to half a unit in 1e-7 of n,
        # which moves x0 by 0.02; n0 and c stay within a few units of their last printed digit.
        self.assertLess(abs(start[0] - float(exact[0])), 2e-6)
        self.assertLess(abs(start[1] - float(exact[1])), 2e-3)
        self.assertLess(abs(start[2] - float(exact[2])), 0.03)
        lines = h.run(table, 3)
        for k in range(3):
            self.assertEqual(lines[10 * k:10 * k + 3], ['Ergebnis n0 :  1.499',
                                                        'Ergebnis   c :  7.607',
                                                        'Ergebnis x0 :  161.547'])
            # No degree of freedom: vv / 0 is +Infinity for a vv above 0 and NaN otherwise.
            self.assertIn(lines[10 * k + 4], ['mittlerer Fehler n0 :  +Infinity',
                                              'mittlerer Fehler n0 :  NaN'])

    def test_degenerate(self):
        for name, data, expected in self.DEGENERATE:
            with self.subTest(name):
                got = h.start_values(h.read_measurement_bytes(data))
                for g, e in zip(got, expected):
                    if e is None:
                        self.assertTrue(is_nan(g), got)
                    elif e == 'inf':
                        self.assertTrue(math.isinf(g), got)
                    elif e != 'any':
                        self.assertEqual(g, e, got)

    def test_degenerate_reports_nan_throughout(self):
        for name, data, expected in self.DEGENERATE:
            with self.subTest(name):
                table = h.read_measurement_bytes(data)
                lines = h.run(table, 3)
                for k in range(3):
                    block = lines[10 * k:10 * k + 10]
                    for line in block[0:3] + block[4:7]:
                        self.assertTrue(line.endswith(':  NaN'), line)


class IterationTest(unittest.TestCase):
    def test_worked_example_report(self):
        table = h.read_measurement_bytes(WORKED_EXAMPLE)
        params = h.start_values(table)
        params, result = h.run_iteration(table, params)
        for key in ('dn0', 'dc', 'dx0'):
            self.assertLess(abs(result[key]), 1e-5, key)
        self.assertGreater(result['vv'], 0.0)
        self.assertLess(result['vv'], 1e-13)
        self.assertEqual(result['a11'], 4.0)
        errors = h.mean_errors(result, 4)
        # With four pairs f = 1 and each mean error is sqrt(vv / p).
        self.assertEqual(errors[2], f32(math.sqrt(result['vv'] / result['a33_2'])))
        self.assertEqual(h.report_lines(params, errors), [
            'Ergebnis n0 :  1.500',
            'Ergebnis   c :  20.000',
            'Ergebnis x0 :  100.000',
            '',
            'mittlerer Fehler n0 :  0.000',
            'mittlerer Fehler   c :  0.000',
            'mittlerer Fehler x0 :  0.000',
            '',
            'Bitte ENTER drücken für eine weitere Näherungsschleife',
            '',
        ])

    def test_exact_curve_from_its_parameters(self):
        # Values exactly representable: n = 1 + 2 / (x - 0) at x = 1, 2, 4, 8.
        table = (4, [0.0, 1.0, 2.0, 4.0, 8.0], [0.0, 3.0, 2.0, 1.5, 1.25])
        params, result = h.run_iteration(table, (1.0, 2.0, 0.0))
        self.assertEqual(params, (1.0, 2.0, 0.0))
        for key in ('b1', 'b2', 'b3', 'll', 'vv', 'dn0', 'dc', 'dx0'):
            self.assertEqual(result[key], 0.0, key)

    def test_c_zero_makes_everything_nan(self):
        table = (5, [0.0, 1.0, 2.0, 3.0, 4.0, 5.0], [0.0, 1.0, 1.1, 1.3, 1.2, 1.4])
        params, result = h.run_iteration(table, (1.0, 0.0, -1.0))
        for key in ('a13', 'a23', 'a33', 'b3', 'a33_2', 'b3_2'):
            self.assertEqual(result[key], 0.0, key)
        for key in ('dx0', 'vv', 'dc', 'dn0'):
            self.assertTrue(is_nan(result[key]), key)
        self.assertTrue(all(is_nan(p) for p in params))

    def test_data_point_at_pole(self):
        table = (4, [0.0, 1.0, 2.0, 3.0, 4.0], [0.0, 1.0, 2.0, 3.0, 4.0])
        params, result = h.run_iteration(table, (1.0, 1.0, 2.0))
        self.assertTrue(math.isinf(result['a12']) or is_nan(result['a12']))
        self.assertTrue(all(is_nan(p) for p in params))

    def test_sums_accumulate_in_binary32(self):
        # 1 + 1e-8 is lost in binary32: the sum of r must stay at the first r.
        table = (3, [0.0, 10.0, 10.0, 10.0], [0.0, 1.0, 1.00000001, 1.00000001])
        _, result = h.run_iteration(table, (0.0, 0.0, 0.0))
        self.assertEqual(result['b1'], 3.0)
        self.assertEqual(result['a11'], 3.0)

    def test_repeated_pairs_count_fully(self):
        a = h.read_measurement_bytes(b'200,1.7\n300,1.6\n\n400,1.5666667\n500,1.55')
        b = h.read_measurement_bytes(b'200,1.7\n300,1.6\n300,1.6\n400,1.5666667\n500,1.55')
        self.assertEqual(h.run(a, 4), h.run(b, 4))

    def test_fewer_than_three_pairs_give_nan_mean_errors(self):
        for data in (b'1,2', b'1,2\n3,4'):
            table = h.read_measurement_bytes(data)
            params, result = h.run_iteration(table, h.start_values(table))
            self.assertTrue(all(is_nan(m) for m in h.mean_errors(result, table[0])))

    def test_three_pairs_leave_no_degree_of_freedom(self):
        # f = 0: vv = 0 gives 0 / 0, a positive vv +Infinity, a negative one NaN.
        for vv, expected in [(0.0, math.nan), (1e-20, INF), (-1e-20, math.nan)]:
            result = dict(a11=3.0, a22=2.0, a23=0.5, a33=3.0, a22_1=1.5, a33_1=2.5,
                          a33_2=2.0, vv=vv)
            for m in h.mean_errors(result, 3):
                self.assertTrue(same(m, expected), (vv, m))

    def test_negative_vv_gives_nan(self):
        result = dict(a11=4.0, a22=1.0, a23=0.5, a33=1.0, a22_1=1.0, a33_1=1.0,
                      a33_2=1.0, vv=-1e-9)
        self.assertTrue(all(is_nan(m) for m in h.mean_errors(result, 4)))

    def test_mean_error_formulas(self):
        result = dict(a11=5.0, a22=2.0, a23=0.5, a33=3.0, a22_1=1.5, a33_1=2.5,
                      a33_2=2.0, vv=0.08)
        m_n0, m_c, m_x0 = h.mean_errors(result, 5)
        p_n0 = f32(5.0 * 1.5 * 2.0 / (3.0 * 2.0 - 0.25))
        p_c = f32(1.5 * 2.0 / 2.5)
        self.assertEqual(m_x0, f32(math.sqrt(0.08 / 2.0 / 2.0)))
        self.assertEqual(m_c, f32(math.sqrt(0.08 / p_c / 2.0)))
        self.assertEqual(m_n0, f32(math.sqrt(0.08 / p_n0 / 2.0)))


class ReportTest(unittest.TestCase):
    FORMAT = [
        (1.5, '1.500'), (f32(27.5329), '27.533'), (-0.0, '0.000'),
        (f32(-0.0004), '-0.000'), (100.25, '100.250'), (0.0, '0.000'),
        (INF, '+Infinity'), (-INF, '-Infinity'), (math.nan, 'NaN'),
        (h.NAN, 'NaN'), (f32(-1.2345), '-1.235'), (f32(3.4028234663852886e38),
         '340282346638528859811704183484516925440.000'),
        (2.0 ** -149, '0.000'), (f32(0.0005), '0.001'), (f32(-1.9996), '-2.000'),
    ]

    def test_format_decimal(self):
        for value, text in self.FORMAT:
            with self.subTest(value=value):
                self.assertEqual(h.format_decimal(value, 3), text)

    TIES = [
        # (value, correctly rounded, half away from zero, exact tie)
        (1.0625, '1.062', '1.063', True), (-1.0625, '-1.062', '-1.063', True),
        (f32(1.0635), '1.064', '1.064', False),
        (-26.3125, '-26.312', '-26.313', True), (42884.6875, '42884.688', '42884.688', True),
        (0.0625, '0.062', '0.063', True), (1.5, '1.500', '1.500', False),
        (INF, '+Infinity', '+Infinity', False),
    ]

    def test_ties(self):
        for value, even, away, tie in self.TIES:
            with self.subTest(value=value):
                self.assertEqual(h.format_decimal(value, 3), even)
                self.assertEqual(h.format_decimal(value, 3, half_away=True), away)
                self.assertEqual(h.has_tie(value), tie)
        self.assertEqual(h.format_decimal(2.5, 0, half_away=True), '3')
        self.assertEqual(h.format_decimal(2.5, 0), '2')
        self.assertEqual(h.format_decimal(math.nan, 3, half_away=True), 'NaN')

    def test_other_decimal_counts(self):
        self.assertEqual(h.format_decimal(1.5, 0), '2')
        self.assertEqual(h.format_decimal(-0.0, 5), '0.00000')
        self.assertEqual(h.format_decimal(0.1, 1), '0.1')

    def test_box_text(self):
        params = (f32(1.503), f32(27.533), f32(165.333))
        self.assertEqual(h.result_box_text(params),
                         'n0=1.503       c=27.533       x0=165.333\n'
                         'n = n0 + c / (x - x0)')

    def test_line_layout(self):
        lines = h.report_lines((1.0, 2.0, 3.0), (4.0, 5.0, 6.0))
        self.assertEqual(len(lines), 10)
        self.assertEqual(lines[3], '')
        self.assertEqual(lines[7], '')
        self.assertEqual(lines[9], '')
        self.assertEqual(lines[8], 'Bitte ENTER dr\u00fccken f\u00fcr eine weitere '
                                   'N\u00e4herungsschleife')
        # The c lines stand one column further right.
        self.assertEqual(lines[1].index(':'), lines[0].index(':') + 1)
        self.assertEqual(lines[1].index(':'), lines[2].index(':') + 1)
        self.assertEqual(lines[5].index(':'), lines[4].index(':') + 1)
        self.assertEqual(lines[5].index(':'), lines[6].index(':') + 1)
        self.assertEqual(lines[0], 'Ergebnis n0 :  1.000')
        self.assertEqual(lines[5], 'mittlerer Fehler   c :  5.000')


class CommandLineTest(unittest.TestCase):
    def run_cli(self, data, iterations):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, 'data.txt')
            with open(path, 'wb') as handle:
                handle.write(data)
            return subprocess.run(
                [sys.executable, os.path.join(HERE, 'hartmann_reference.py'), path,
                 str(iterations)], capture_output=True)

    def test_worked_example(self):
        proc = self.run_cli(WORKED_EXAMPLE, 2)
        self.assertEqual(proc.returncode, 0)
        block = ('Ergebnis n0 :  1.500\nErgebnis   c :  20.000\nErgebnis x0 :  100.000\n\n'
                 'mittlerer Fehler n0 :  0.000\nmittlerer Fehler   c :  0.000\n'
                 'mittlerer Fehler x0 :  0.000\n\n'
                 'Bitte ENTER dr\u00fccken f\u00fcr eine weitere N\u00e4herungsschleife\n\n')
        self.assertEqual(proc.stdout, (block * 2).encode('utf-8'))
        self.assertEqual(proc.stderr, b'')

    def test_half_away_option(self):
        data = b'1,1\n2,1.5\n4,1.0625\n8,3\n'
        plain = self.run_cli(data, 1)
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, 'data.txt')
            with open(path, 'wb') as handle:
                handle.write(data)
            away = subprocess.run(
                [sys.executable, os.path.join(HERE, 'hartmann_reference.py'), '--half-away',
                 path, '1'], capture_output=True)
        self.assertEqual(away.returncode, 0)
        table = h.read_measurement_bytes(data)
        self.assertEqual(plain.stdout.decode('utf-8').splitlines(), h.run(table, 1))
        self.assertEqual(away.stdout.decode('utf-8').splitlines(), h.run(table, 1, True))

    def test_empty_file_refused(self):
        proc = self.run_cli(b'', 1)
        self.assertEqual(proc.returncode, 3)
        self.assertEqual(proc.stdout, b'')
        self.assertIn(b'no lines', proc.stderr)


if __name__ == '__main__':
    unittest.main()
