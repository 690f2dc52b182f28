#!/usr/bin/env python3
"""Write a fixed set of measurement files for comparing the fit program with
the reference model.

    python3 make_cases.py OUTDIR

Writes the data files and OUTDIR/manifest.txt, one line per case:
"<file name> <iterations>".  Everything is derived from a fixed seed, so the
same files come out on every run.  A case whose file has no lines (the empty
file) is listed too; the reference refuses it with exit status 3.
"""

import math
import os
import random
import sys

SEED = 20240611


def sellmeier_bk7(wavelength_nm):
    """Refractive index of N-BK7 at a wavelength given in nm."""
    lam2 = (wavelength_nm / 1000.0) ** 2            # µm squared
    b = (1.03961212, 0.231792344, 1.01046945)
    c = (0.00600069867, 0.0200179144, 103.560653)
    return math.sqrt(1.0 + sum(bi * lam2 / (lam2 - ci) for bi, ci in zip(b, c)))


def sellmeier_sf11(wavelength_nm):
    """Refractive index of SF11 (a dense flint) at a wavelength in nm."""
    lam2 = (wavelength_nm / 1000.0) ** 2
    b = (1.73759695, 0.313747346, 1.89878101)
    c = (0.013188707, 0.0623068142, 155.23629)
    return math.sqrt(1.0 + sum(bi * lam2 / (lam2 - ci) for bi, ci in zip(b, c)))


def hartmann(n0, c, x0):
    return lambda x: n0 + c / (x - x0)


def lines_to_bytes(lines, end='\n', final_end=True):
    text = end.join(lines) + (end if final_end and lines else '')
    return text.encode('utf-8')


def pairs_text(points, fmt_x='%.1f', fmt_n='%.7f'):
    return [(fmt_x % x) + ',' + (fmt_n % n) for x, n in points]


class CaseWriter:
    def __init__(self, outdir):
        self.outdir = outdir
        self.manifest = []

    def add(self, name, data, iterations):
        assert 1 <= iterations <= 30
        assert isinstance(data, bytes)
        file_name = '%03d_%s.txt' % (len(self.manifest) + 1, name)
        with open(os.path.join(self.outdir, file_name), 'wb') as handle:
            handle.write(data)
        self.manifest.append((file_name, iterations))

    def finish(self):
        with open(os.path.join(self.outdir, 'manifest.txt'), 'w', newline='\n') as handle:
            for file_name, iterations in self.manifest:
                handle.write('%s %d\n' % (file_name, iterations))


def model_cases(w, rng):
    # The curve n = 1.5 + 20 / (x - 100) through four points.
    w.add('worked_example', b'200,1.7\n300,1.6\n400,1.5666667\n500,1.55\n', 5)
    w.add('worked_example_crlf_no_final_end',
          b'200,1.7\r\n300,1.6\r\n400,1.5666667\r\n500,1.55', 3)
    w.add('worked_example_30_iterations', b'200,1.7\n300,1.6\n400,1.5666667\n500,1.55\n', 30)

    # N-BK7 from its Sellmeier formula, without noise.
    for count, lo, hi, its in [(10, 400, 700, 10), (25, 365, 1014, 15),
                               (101, 400, 1000, 20), (7, 480, 660, 8)]:
        xs = [lo + (hi - lo) * k / (count - 1) for k in range(count)]
        w.add('bk7_clean_%d' % count,
              lines_to_bytes(pairs_text([(x, sellmeier_bk7(x)) for x in xs])), its)
    # SF11, higher dispersion.
    xs = [400 + 20 * k for k in range(31)]
    w.add('sf11_clean_31', lines_to_bytes(pairs_text([(x, sellmeier_sf11(x)) for x in xs],
                                                     '%.2f', '%.6f')), 12)
    # N-BK7 with measurement noise of a few units in the fifth decimal.
    for count, sigma, its in [(10, 2e-5, 10), (40, 1e-5, 15), (200, 3e-5, 20),
                              (1000, 1e-5, 25), (2000, 2e-5, 30)]:
        xs = sorted(rng.uniform(380, 1050) for _ in range(count))
        pts = [(x, sellmeier_bk7(x) + rng.gauss(0, sigma)) for x in xs]
        w.add('bk7_noisy_%d' % count, lines_to_bytes(pairs_text(pts, '%.3f', '%.6f')), its)
    # N-BK7 in descending wavelength order, written with CR LF.
    xs = [1000 - 25 * k for k in range(25)]
    w.add('bk7_descending_crlf',
          lines_to_bytes(pairs_text([(x, sellmeier_bk7(x)) for x in xs]), '\r\n'), 10)

    # Random Hartmann curves with noise, 4 to 2000 lines.
    for count in [4, 5, 6, 7, 8, 10, 13, 17, 31, 50, 100, 333, 777, 1500, 2000]:
        n0 = rng.uniform(1.4, 1.9)
        c = rng.uniform(5, 60)
        x0 = rng.uniform(50, 250)
        f = hartmann(n0, c, x0)
        sigma = rng.choice([0.0, 1e-6, 1e-5, 1e-4, 1e-3])
        xs = [rng.uniform(x0 + 100, x0 + 1000) for _ in range(count)]
        if rng.random() < 0.5:
            xs.sort()
        pts = [(x, f(x) + rng.gauss(0, sigma)) for x in xs]
        fmt_n = rng.choice(['%.7f', '%.5f', '%.9f', '%.6e'])
        w.add('hartmann_noisy_%d' % count,
              lines_to_bytes(pairs_text(pts, rng.choice(['%.1f', '%.4f', '%g']), fmt_n)),
              rng.randint(1, 30))
    # Strong noise and few points: the iteration may wander or diverge.
    for k in range(4):
        count = rng.randint(4, 9)
        pts = [(rng.uniform(300, 900), rng.uniform(1.4, 1.8)) for _ in range(count)]
        w.add('random_points_%d' % k, lines_to_bytes(pairs_text(pts)), rng.randint(1, 30))
    # Curve whose x0 lies far from the data, so m_x0 shows in the decimals.
    f = hartmann(1.5, 2000.0, -3000.0)
    pts = [(x, f(x) + rng.gauss(0, 1e-5)) for x in range(400, 1001, 50)]
    w.add('far_x0', lines_to_bytes(pairs_text(pts)), 10)
    # Pole inside the data range: some x lies close to the fitted x0.
    f = hartmann(1.5, 20.0, 100.0)
    pts = [(x, f(x)) for x in [60, 80, 95, 99, 101, 105, 120, 200]]
    w.add('pole_inside', lines_to_bytes(pairs_text(pts)), 6)
    # A data point exactly at the start value x0.
    w.add('point_at_start_x0', b'1,2\n1.5,0\n2,3\n3,4\n', 3)
    # Large magnitudes, so that sums and products leave the binary32 range.
    w.add('huge_values', b'1e30,1e30\n2e30,3e30\n5e30,1e31\n9e30,2e31\n', 4)
    w.add('tiny_values', b'1e-30,1e-30\n2e-30,3e-30\n5e-30,1e-29\n9e-30,2e-29\n', 4)
    w.add('subnormal_values', b'1e-40,1e-41\n2e-40,3e-41\n5e-40,1e-40\n9e-40,2e-40\n', 4)


def three_pair_cases(w):
    # Three pairs: the middle one is pair 2, and the curve through them is exact.
    fdc = b'486.1327,1.52238\n587.5618,1.51680\n656.2725,1.51432\n'
    w.add('three_pairs_n_bk7_f_d_c', fdc, 4)
    w.add('three_pairs_n_bk7_c_d_f_crlf_no_final_end',
          b'656.2725,1.51432\r\n587.5618,1.51680\r\n486.1327,1.52238', 3)
    w.add('three_pairs_sf11', lines_to_bytes(pairs_text(
        [(x, sellmeier_sf11(x)) for x in (435.8343, 546.0740, 706.5188)], '%.4f', '%.5f')), 5)
    w.add('three_pairs_exact_in_floats', b'1,2\n3,4\n5,7\n', 2)
    w.add('three_pairs_heading_and_two', b'lambda,n\n486.1327,1.52238\n656.2725,1.51432\n', 3)
    w.add('three_pairs_last_repeated_by_blank', b'486.1327,1.52238\n587.5618,1.51680\n\n', 2)
    w.add('three_pairs_first_middle_same_x', b'500,1.5\n500,1.6\n600,1.52\n', 2)
    w.add('three_pairs_middle_last_same_x', b'400,1.6\n500,1.5\n500,1.52\n', 2)
    w.add('three_pairs_collinear', b'1,1\n2,2\n3,3\n', 2)
    w.add('three_pairs_all_alike', b'500,1.5\n500,1.5\n500,1.5\n', 2)


def degenerate_cases(w):
    w.add('one_pair', b'400,1.5\n', 3)
    w.add('two_pairs', b'400,1.6\n500,1.5\n', 3)
    w.add('three_pairs', b'400,1.6\n500,1.55\n600,1.52\n', 3)
    three_pair_cases(w)
    w.add('all_x_equal', b'500,1.5\n500,1.6\n500,1.7\n500,1.8\n500,1.9\n', 3)
    w.add('collinear_start_points', b'1,1\n2,2\n2.5,2.5\n3,3\n', 3)
    w.add('collinear_five', b'1,1\n2,2\n2.5,2.7\n2.7,2.2\n3,3\n', 3)
    w.add('same_n_everywhere', b'400,1.5\n500,1.5\n600,1.5\n700,1.5\n', 3)
    w.add('same_n_first_last', b'400,1.5\n500,1.6\n600,1.55\n700,1.5\n', 3)
    w.add('first_middle_same_x', b'400,1.6\n400,1.5\n550,1.55\n600,1.52\n', 3)
    w.add('first_last_same_x', b'400,1.6\n500,1.5\n550,1.55\n400,1.52\n', 3)
    w.add('two_start_points_alike', b'400,1.6\n500,1.5\n550,1.55\n500,1.5\n', 3)
    w.add('four_pairs_exact', b'1,3\n2,2\n4,1.5\n8,1.25\n', 5)
    w.add('all_zero', b'0,0\n0,0\n0,0\n0,0\n', 2)
    w.add('only_headers', b'x,n\nWellenl\xc3\xa4nge,Brechzahl\n', 2)


def _bk7_rows(lo, hi, step, noise_rng=None):
    rows = []
    for x in range(lo, hi + 1, step):
        n = sellmeier_bk7(x)
        if noise_rng is not None:
            n += noise_rng.gauss(0, 1e-5)
        rows.append('%d,%.6f' % (x, n))
    return rows


# Good data around the special lines: the first pair before them and enough
# pairs after them that neither the middle nor the last start point is one
# of the special lines.  A slip in the line rules then changes the count or
# a pair, and with it the printed parameters, instead of ending in NaN.
_HEAD = lines_to_bytes(_bk7_rows(380, 380, 1))
_TAIL = lines_to_bytes(_bk7_rows(420, 1000, 30))
_TAIL_NO_END = lines_to_bytes(_bk7_rows(420, 1000, 30), final_end=False)


def inside(special):
    """Special lines (bytes with their own line ends) inside good data."""
    return _HEAD + special + _TAIL


def at_end(special):
    """Special bytes at the very end of the file, after good data."""
    return _HEAD + _TAIL + special


def line_rule_cases(w):
    rows = _bk7_rows(400, 800, 25)
    w.add('lf', lines_to_bytes(rows, '\n'), 6)
    w.add('crlf', lines_to_bytes(rows, '\r\n'), 6)
    w.add('cr', lines_to_bytes(rows, '\r'), 6)
    w.add('cr_no_final_end', lines_to_bytes(rows, '\r', final_end=False), 6)
    w.add('lf_no_final_end', lines_to_bytes(rows, '\n', final_end=False), 6)
    w.add('nul_separated', lines_to_bytes(rows, '\x00'), 6)
    mixed = b''
    ends = [b'\n', b'\r\n', b'\r', b'\x00']
    for k, row in enumerate(rows):
        mixed += row.encode() + ends[k % 4]
    w.add('mixed_line_ends', mixed, 6)
    w.add('crlf_crlf_at_end', lines_to_bytes(rows, '\r\n') + b'\r\n', 6)
    w.add('lf_lf_at_end', lines_to_bytes(rows, '\n') + b'\n\n', 6)
    w.add('lone_cr_at_end', at_end(b'1000,1.5\r'), 4)
    w.add('lone_cr_at_end_small', b'1,2\r', 1)
    w.add('cr_cr_lf', inside(b'400,1.6\r\r\n401,1.59\r\r\n402,1.58\r403,1.57\n'), 4)
    w.add('lf_cr', inside(b'400,1.6\n\r401,1.59\n\r'), 4)
    w.add('blank_lines_repeat', inside(b'400,1.6\n\n401,1.59\n\n\n'), 4)
    w.add('header_line', b'x,n\n' + lines_to_bytes(rows), 6)
    w.add('header_without_comma', b'Messung N-BK7\n' + lines_to_bytes(rows), 6)
    w.add('comment_lines', b'# Messreihe 1\n' + lines_to_bytes(rows[:5])
          + b'# Ende Teil 1\n' + lines_to_bytes(rows[5:]), 6)
    w.add('bom_in_front', b'\xef\xbb\xbf' + lines_to_bytes(rows), 6)
    w.add('bom_in_front_crlf', b'\xef\xbb\xbf' + lines_to_bytes(rows, '\r\n'), 6)
    w.add('bom_every_line', b''.join(b'\xef\xbb\xbf' + r.encode() + b'\n' for r in rows), 6)
    w.add('bom_before_n', inside(b'400,\xef\xbb\xbf1.6\n'), 4)
    w.add('exponents',
          b'4e2,1.6e0\n4.5E+2,15.5e-1\n5.0e2,0.15300e+01\n550,1.52E0\n6e+2,1512e-3\n'
          b'.65e3,1.505\n7.e2,1.5\n', 6)
    w.add('exponent_mark_without_digits',
          inside(b'400e,1.6e\n405E+,1.55e-\n410,1.53e\n415e-,1.52E+\n'), 4)
    w.add('infinity_x_inside', inside(b'+INFINITY,1.5\n-Infinity,1.55\n'), 4)
    w.add('infinity_n_inside', inside(b'600,+Infinity\n'), 3)
    w.add('infinity_start_point', b'+INFINITY,1.6\n' + _TAIL, 3)
    w.add('minus_infinity_n', inside(b'500,-infinity\n'), 3)
    w.add('nan_n', inside(b'500,nan\n'), 3)
    w.add('nan_x', inside(b'NaN,1.55\n'), 3)
    w.add('names_not_whole_text',
          inside(b'400, +Infinity\n401,Infinity\n402,inf\n403,NaN \n404,nan1\n405,-nan\n'), 3)
    w.add('exponent_overflow_x', inside(b'1e39,1.55\n'), 3)
    w.add('exponent_overflow_n', inside(b'700,1e39\n'), 3)
    w.add('exponent_overflow_negative', inside(b'500,-1e39\n'), 3)
    w.add('exponent_underflow', inside(b'1e-50,1.6\n500,1e-50\n600,-1e-60\n700,1e-40\n'), 3)
    w.add('subnormal_field', inside(b'1e-40,1.6\n1.4e-45,1.52\n'), 3)
    w.add('near_float_max', inside(b'3.4028235e38,1.52\n'), 3)
    w.add('just_over_float_max', inside(b'3.40282357e38,1.52\n'), 3)
    w.add('huge_exponent_digits',
          inside(b'1e99999999999999999999,1.6\n1e-99999999999999999999,1.6\n'), 3)
    w.add('halfway_rounding',
          b'1.000000059604644775390625,1.6\n1.0000000596046447753906251,1.55\n'
          b'3,1.52\n4,1.51\n16777217,1.505\n16777219,1.5\n', 3)
    # Reading through a double first would round these to the even neighbour.
    w.add('halfway_rounding_visible',
          b'100,16777217.00000000000000000001\n200,16777218.99999999999999999999\n'
          b'300,16777210\n400,16777208.5\n500,16777206\n600,16777205\n', 3)
    w.add('long_digit_strings',
          inside(b'400.' + b'0' * 300 + b'1,1.6\n' + b'0.' + b'0' * 80 + b'4e83,1.55\n'
                 b'410,1.52' + b'9' * 400 + b'\n'), 3)
    w.add('one_point_five_e', inside(b'1.5e,2.5e\n2.5,1.5e\n3.5e+,1.2\n'), 3)
    w.add('spaces_around_fields',
          b' 400 , 1.6 \n\t450\t,\t1.55\t\n   500,   1.53   \n550 ,1.52\n 600, 1.51\n', 5)
    w.add('spaces_inside_number', inside(b'4 00,1.6\n405,1. 55\n'), 4)
    w.add('vertical_tab_form_feed', inside(b'\x0b400,\x0c1.6\n'), 4)
    w.add('decimal_commas', inside(b'400,1,6\n405,1,55\n410,1,53\n'), 3)
    w.add('comma_last', inside(b'500,\n'), 3)
    w.add('comma_first', inside(b',1.6\n'), 3)
    w.add('comma_only', inside(b',\n'), 3)
    w.add('three_fields', inside(b'400,1.6,9\n405,1.55,8\n'), 3)
    w.add('signs', inside(b'+400,+1.6\n-500,-1.55\n+-800,-+1\n'), 3)
    w.add('points_only', inside(b'400.,1.\n.5,.6\n.,.\n'), 3)
    w.add('broken_utf8_swallows_lf', inside(b'400,1.6\xc3\n405,1.59\n'), 3)
    w.add('broken_utf8_swallows_lf_small', b'1,2\xc3\n3,4\n5,6\n7,8\n9,10\n', 3)
    w.add('broken_utf8_swallows_cr', inside(b'400,1.6\xe2\r\n405,1.55\n'), 3)
    w.add('broken_utf8_swallows_nul', inside(b'400,1.6\xf0\x00\x00\x00405,1.55\n'), 3)
    w.add('nul_inside_character', inside(b'\xc3\x00,1.9\n'), 3)
    w.add('broken_utf8_at_end', at_end(b'1010,1.5\xe2\x82'), 3)
    w.add('broken_utf8_at_end_alone', at_end(b'\xf0\x9f'), 3)
    w.add('stray_continuation',
          inside(b'\x80400,1.6\n405,\x801.55\n410\x80,1.52\n415,1.51\xbf\n'), 3)
    w.add('high_bytes_f8_ff', inside(b'\xf8400,1.6\n\xfe\n405,1.55\xff\n'), 3)
    w.add('malformed_sequences',
          inside(b'\xc0\xaf400,1.6\n\xed\xa0\x80,1.55\n\xe2\x31\x32,1.53\n405,\xf4\x90\x80\x80\n'), 3)
    w.add('valid_utf8_text',
          'Wellenlänge λ/nm,Brechzahl n\n400,1.6\n500 nm,1.55 ✓\n600,1.52😀\n700,1.51\n'
          .encode('utf-8'), 4)
    w.add('fullwidth_digits', inside('４００,１.６\n'.encode('utf-8')), 3)
    w.add('nbsp_before_number', inside('\u00a0400,\u00a01.6\n'.encode('utf-8')), 3)

    # Lines and characters that straddle 4096-byte boundaries.
    w.add('long_line', b' ' * 4093 + b'400,1.6\r\n' + b' ' * 9000 + b'500,1.55\n' + _TAIL, 3)
    pad = b'x' * (4095 - len(b'400,1.6\n'))          # CR is byte 4096, LF byte 4097
    w.add('crlf_across_buffer', b'400,1.6\n' + pad + b'\r\n' + _TAIL, 3)
    w.add('cr_at_buffer_end', b'400,1.6\n' + pad + b'\r' + _TAIL, 3)
    w.add('character_across_buffer',
          b'400,1.6\n' + b'y' * (4094 - len(b'400,1.6\n')) + b'\xe2\x82\xac\n' + _TAIL, 3)
    w.add('lead_byte_swallows_lf_across_buffer',
          b'400,1.6\n500,1.55' + b' ' * (4095 - len(b'400,1.6\n500,1.55')) + b'\xc3\n'
          + _TAIL, 3)
    w.add('empty_file', b'', 1)
    w.add('only_lf', b'\n', 1)
    w.add('only_crlf_crlf', b'\r\n\r\n', 1)
    w.add('only_nul', b'\x00', 1)


SPECIAL_BYTES = (b'0123456789' * 4 + b',,,,....' + b'eE+-' + b'  \t' + b'\n\n\r\r\x00'
                 + b'xnIfNa' + bytes([0xc3, 0xa4, 0xe2, 0x82, 0xac, 0x80, 0xff, 0xf0,
                                      0xef, 0xbb, 0xbf]))


def soup_cases(w, rng):
    # Byte soup: digits, commas, points, line ends, names and high bytes.
    for k in range(8):
        size = rng.choice([1, 3, 10, 50, 200, 1000, 5000])
        data = bytes(rng.choice(SPECIAL_BYTES) for _ in range(size))
        w.add('soup_%02d' % k, data, rng.randint(1, 30))
    # Real data with random damage: bytes replaced, inserted and deleted, and
    # every kind of line end.  Most of these still fit to finite values, so
    # the printed parameters show any slip in the line and number rules.
    for k in range(20):
        out = bytearray()
        for _ in range(rng.randint(8, 300)):
            x = rng.uniform(300, 1100)
            out += (rng.choice(['%.2f,%.6f', '%.0f,%.5f', '%.3e,%.6e', ' %.1f , %.7f'])
                    % (x, sellmeier_bk7(x) + rng.gauss(0, 1e-5))).encode()
            out += rng.choice([b'\n', b'\n', b'\r\n', b'\r', b'\x00'])
        for _ in range(rng.randint(1, 12)):
            pos = rng.randrange(len(out))
            action = rng.randrange(3)
            if action == 0:
                out[pos] = rng.choice(SPECIAL_BYTES)
            elif action == 1:
                out[pos:pos] = bytes(rng.choice(SPECIAL_BYTES)
                                     for _ in range(rng.randint(1, 4)))
            else:
                del out[pos]
        w.add('damaged_%02d' % k, bytes(out), rng.randint(1, 30))
    # Entirely random bytes.
    for k in range(4):
        data = bytes(rng.randrange(256) for _ in range(rng.choice([7, 100, 3000])))
        w.add('random_bytes_%02d' % k, data, rng.randint(1, 30))


def report_cases(w):
    # For the lab report: x in micrometres, a wide range in nm, and the three classic lines.
    xs = [0.40 + 0.02 * k for k in range(16)]
    w.add('bk7_micrometres', lines_to_bytes(pairs_text([(x, sellmeier_bk7(x * 1000)) for x in xs],
                                                       '%.2f', '%.6f')), 10)
    xs = [300 + 100 * k for k in range(23)]
    w.add('bk7_wide_nm', lines_to_bytes(pairs_text([(x, sellmeier_bk7(x)) for x in xs])), 10)
    w.add('classic_three_pairs', b'486.1327,1.52238\n587.5618,1.51680\n656.2725,1.51432\n', 3)


def utf16(text, order, bom=True):
    """The text in UTF-16 of that byte order ('le' or 'be'), with its byte-order mark."""
    return ('\ufeff' + text if bom else text).encode('utf-16-' + order, 'surrogatepass')


def utf16_cases(w, rng):
    # Files saved as "Unicode" (UTF-16 with its byte-order mark): read as the same text in
    # UTF-8, the mark a blank in front of the first line.
    rows = _bk7_rows(400, 800, 25)
    for order in ('le', 'be'):
        w.add('utf16%s_worked_example' % order,
              utf16('200,1.7\r\n300,1.6\r\n400,1.5666667\r\n500,1.55\r\n', order), 3)
        w.add('utf16%s_bk7' % order, utf16('\n'.join(rows) + '\n', order), 6)
        w.add('utf16%s_header_and_umlauts' % order,
              utf16('Wellenlänge,Brechzahl\r\n' + '\r\n'.join(rows) + '\r\n𝜆 in nm\r\n', order), 6)
        # Unpaired surrogates in every place, a NUL code unit, a pair around a comma.
        text = ('400,1.6\ud800\n\udc00405,1.59\n410,\ud83d1.58\n415\udfff,1.57\n'
                '420,1.56\x00425,1.55\n430\ud83d\ude00,1.54\n' + '\n'.join(rows[:20]) + '\n')
        w.add('utf16%s_unpaired_surrogates' % order, utf16(text, order), 4)
        w.add('utf16%s_high_surrogate_at_end' % order, utf16('\n'.join(rows) + '\n\ud800', order), 3)
        w.add('utf16%s_odd_length' % order, utf16('\n'.join(rows), order) + b'7', 3)
        w.add('utf16%s_only_the_mark' % order, utf16('', order), 1)
        # Damage to the bytes: some replaced, inserted or lost, so that code units shift.
        for k in range(3):
            out = bytearray(utf16('\r\n'.join(rows) + '\r\n', order))
            for _ in range(rng.randint(1, 8)):
                pos = rng.randrange(2, len(out))
                action = rng.randrange(3)
                if action == 0:
                    out[pos] = rng.randrange(256)
                elif action == 1:
                    out[pos:pos] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 3)))
                else:
                    del out[pos]
            w.add('utf16%s_damaged_%d' % (order, k), bytes(out), rng.randint(1, 10))
    # A mark alone does not make UTF-16: the reversed and the UTF-8 marks, and FF FE further on.
    w.add('utf16_mark_not_at_start', b'400,1.6\n' + utf16('\n'.join(rows), 'le'), 4)
    w.add('utf16_mark_half', b'\xff' + lines_to_bytes(rows), 4)
    for k in range(2):
        data = b'\xff\xfe' + bytes(rng.randrange(256) for _ in range(rng.choice([101, 3000])))
        w.add('utf16_random_bytes_%d' % k, data, rng.randint(1, 10))


def main(argv):
    if len(argv) != 2:
        sys.stderr.write('usage: make_cases.py OUTDIR\n')
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    rng = random.Random(SEED)
    w = CaseWriter(outdir)
    model_cases(w, rng)
    degenerate_cases(w)
    line_rule_cases(w)
    soup_cases(w, rng)
    report_cases(w)
    utf16_cases(w, rng)
    w.finish()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
