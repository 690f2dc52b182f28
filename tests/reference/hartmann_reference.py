#!/usr/bin/env python3
"""Reference model of the Hartmann dispersion fit: n = n0 + c / (x - x0).

Reads a measurement file (one pair x,n per line), lays the model through the
first, middle and last pair, improves n0, c and x0 by Gauss-Newton iterations
and prints, after each iteration, the ten report lines of the console.

Every stored real quantity is an IEEE 754 binary32 value (kept here in a
Python float that is always exactly representable in binary32); each
right-hand side is evaluated in double precision from the stored values, left
to right as written, and rounded once when it is stored.

Command line:  python3 hartmann_reference.py [--half-away] FILE ITERATIONS

With --half-away, a value exactly halfway between two three-decimal texts is
printed rounded away from zero instead of to the even digit; a program's
output is right when it equals either of the two outputs.
"""

import math
import struct
import sys
from fractions import Fraction

INF = math.inf
# The quiet NaN with the bit pattern 0xFFC00000.
NAN = struct.unpack('<f', struct.pack('<I', 0xFFC00000))[0]

_F32 = struct.Struct('<f')


# ---------------------------------------------------------------------------
# binary32 storage and IEEE arithmetic in double precision
# ---------------------------------------------------------------------------

def f32(v):
    """Round a double to the nearest binary32 value (ties to even).

    Too large a magnitude gives an infinity of the same sign; NaN stays NaN.
    """
    try:
        return _F32.unpack(_F32.pack(v))[0]
    except OverflowError:
        return math.copysign(INF, v)


def div(a, b):
    """a / b in double precision with IEEE results for a zero divisor."""
    if b == 0.0:
        if a != a or a == 0.0:
            return NAN              # 0/0 and NaN/0
        neg = (math.copysign(1.0, a) < 0) != (math.copysign(1.0, b) < 0)
        return -INF if neg else INF
    return a / b                    # Python gives inf/inf = NaN and inf on overflow


def sqrt(a):
    """Square root with IEEE results: negative gives NaN, -0 gives -0."""
    if a != a or a < 0.0:
        return NAN
    return math.sqrt(a)             # sqrt(-0.0) is -0.0, sqrt(inf) is inf


# ---------------------------------------------------------------------------
# Number parsing
# ---------------------------------------------------------------------------

# White space that the number scan skips in front of a number.
_SPACE = frozenset('\t\n\v\f\r \ufeff')
_DIGITS = frozenset('0123456789')

# Significant decimal digits kept before the rest is folded into a sticky
# digit.  Every binary32 rounding boundary has at most 113 significant
# decimal digits, so 200 digits plus a sticky digit round exactly as the
# full number does.
_KEEP_DIGITS = 200


def _ascii_lower(text):
    return ''.join(chr(ord(ch) + 32) if 'A' <= ch <= 'Z' else ch for ch in text)


def _round_fraction_to_f32(q):
    """Correctly rounded binary32 value (as a float) of a positive Fraction."""
    num, den = q.numerator, q.denominator
    e = num.bit_length() - den.bit_length()
    # Bring e to floor(log2(q)): 2**e <= q < 2**(e+1).
    if e >= 0:
        if num < den << e:
            e -= 1
    else:
        if num << -e < den:
            e -= 1
    shift = max(e, -126) - 23       # exponent of one unit in the last place
    scaled = q / (Fraction(2) ** shift) if shift >= 0 else q * (1 << -shift)
    m = round(scaled)               # Fraction rounds half to even
    value = math.ldexp(m, shift)
    if value >= 2.0 ** 128:
        return INF
    return value


def _decimal_to_f32(negative, digits, exponent):
    """binary32 value of (-1)**negative * int(digits) * 10**exponent."""
    digits = digits.lstrip('0')
    if not digits:
        return -0.0 if negative else 0.0
    if len(digits) > _KEEP_DIGITS:
        rest = digits[_KEEP_DIGITS:]
        sticky = '1' if rest.strip('0') else '0'
        exponent += len(digits) - _KEEP_DIGITS - 1
        digits = digits[:_KEEP_DIGITS] + sticky
    magnitude = exponent + len(digits)   # value lies in [10**(magnitude-1), 10**magnitude)
    if magnitude - 1 >= 39:              # at least 1e39: beyond the largest binary32
        value = INF
    elif magnitude <= -46:               # below 1e-46: under half the least subnormal
        value = 0.0
    else:
        q = Fraction(int(digits)) * Fraction(10) ** exponent
        value = _round_fraction_to_f32(q)
    return -value if negative else value


def parse_decimal(text):
    """Number of a field text as a binary32 value; 0 when it holds no number.

    The whole texts "+Infinity", "-Infinity" and "NaN" (any letter case) name
    the infinities and NaN.  Otherwise leading white space is skipped and the
    longest prefix of the form  [sign] digits-with-at-most-one-point
    [e|E [sign] digits]  is read; the rest of the text is ignored.
    """
    lowered = _ascii_lower(text)
    if lowered == '+infinity':
        return INF
    if lowered == '-infinity':
        return -INF
    if lowered == 'nan':
        return NAN

    i, end = 0, len(text)
    while i < end and text[i] in _SPACE:
        i += 1
    negative = False
    if i < end and text[i] in '+-':
        negative = text[i] == '-'
        i += 1
    int_digits = []
    frac_digits = []
    while i < end and text[i] in _DIGITS:
        int_digits.append(text[i])
        i += 1
    if i < end and text[i] == '.':
        i += 1
        while i < end and text[i] in _DIGITS:
            frac_digits.append(text[i])
            i += 1
    if not int_digits and not frac_digits:
        return 0.0
    exponent = 0
    if i < end and text[i] in 'eE':
        j = i + 1
        exp_negative = False
        if j < end and text[j] in '+-':
            exp_negative = text[j] == '-'
            j += 1
        exp_start = j
        while j < end and text[j] in _DIGITS:
            j += 1
        if j > exp_start:           # an exponent mark without digits is not read
            exp_text = text[exp_start:j].lstrip('0') or '0'
            # Exponents this long put any number far beyond the binary32 range.
            exponent = int(exp_text) if len(exp_text) <= 12 else 10 ** 12
            if exp_negative:
                exponent = -exponent
    digits = ''.join(int_digits) + ''.join(frac_digits)
    return _decimal_to_f32(negative, digits, exponent - len(frac_digits))


# ---------------------------------------------------------------------------
# Measurement file
# ---------------------------------------------------------------------------

def read_lines(data):
    """Split the file bytes into decoded line texts.

    LF, CR LF, a lone CR and NUL each end a line.  A lead byte 110xxxxx,
    1110xxxx or 11110xxx takes the next 1, 2 or 3 bytes unchecked, so a line
    end byte among them ends nothing; when the file ends before they are all
    there, the line ends and the incomplete character is dropped.  Any other
    byte of 0x80 or above becomes "?".  The collected bytes, up to the first
    NUL among them, are decoded as UTF-8 with malformed sequences replaced by
    U+FFFD.  A line end at the very end of the file starts no further line.
    """
    lines = []
    i, size = 0, len(data)
    while i < size:
        collected = bytearray()
        while i < size:
            b = data[i]
            i += 1
            if b < 0x80:
                if b == 0x0A or b == 0x00:
                    break
                if b == 0x0D:
                    if i < size and data[i] == 0x0A:
                        i += 1          # CR followed by LF is one line end
                    break
                collected.append(b)
                continue
            if b & 0xE0 == 0xC0:
                further = 1
            elif b & 0xF0 == 0xE0:
                further = 2
            elif b & 0xF8 == 0xF0:
                further = 3
            else:
                collected.append(0x3F)  # stray continuation byte or 0xF8..0xFF
                continue
            if i + further > size:
                i = size                # file ends inside the character: drop it
                break
            collected.append(b)
            collected += data[i:i + further]
            i += further
        text_bytes = bytes(collected).split(b'\x00', 1)[0]
        lines.append(text_bytes.decode('utf-8', 'replace'))
    return lines


def split_line(line, x_text, n_text):
    """Field texts after this line: split at the first comma, or kept as they
    were when the line has no comma."""
    p = line.find(',')
    if p < 0:
        return x_text, n_text
    return line[:p], line[p + 1:]


def utf8_bytes(data):
    """The bytes the line rules read: a file that begins with a UTF-16 byte-order mark (FF FE
    little-endian, FE FF big-endian) is decoded as UTF-16, the mark too, with each unpaired
    surrogate and a code unit cut short at the end as U+FFFD, and read as that text in UTF-8.
    Every other file is read as it is."""
    if data[:2] == b'\xff\xfe':
        return data.decode('utf-16-le', 'replace').encode('utf-8')
    if data[:2] == b'\xfe\xff':
        return data.decode('utf-16-be', 'replace').encode('utf-8')
    return data


def read_measurement_bytes(data):
    """(count, xs, ns) of a measurement file; slot 0 of xs and ns is 0."""
    lines = read_lines(utf8_bytes(data))
    count = len(lines)
    xs = [0.0] * (count + 1)
    ns = [0.0] * (count + 1)
    x_text, n_text = '', ''
    for i, line in enumerate(lines, start=1):
        x_text, n_text = split_line(line, x_text, n_text)
        xs[i] = parse_decimal(x_text)
        ns[i] = parse_decimal(n_text)
    return count, xs, ns


def read_measurement_file(path):
    with open(path, 'rb') as handle:
        return read_measurement_bytes(handle.read())


# ---------------------------------------------------------------------------
# Start values
# ---------------------------------------------------------------------------

def start_values(table):
    """(n0, c, x0) of the model laid through the first, middle and last pair."""
    count, xs, ns = table
    # Pair count / 2, truncated; of three pairs that would be the first, so it is pair 2.
    mid = 2 if count == 3 else int(count / 2.0)
    x1, n1 = xs[1], ns[1]
    x2, n2 = xs[mid], ns[mid]
    x3, n3 = xs[count], ns[count]
    A = f32((n1 - n2) * (x3 - x2))
    B = f32((n2 - n3) * (x2 - x1))
    x0 = f32(div(x1 * A - x3 * B, A - B))
    c = f32(div((n1 - n3) * (x1 - x0) * (x3 - x0), x3 - x1))
    n0 = f32(n2 - div(c, x2 - x0))
    return (n0, c, x0)


# ---------------------------------------------------------------------------
# Adjustment iteration
# ---------------------------------------------------------------------------

def run_iteration(table, params):
    """One Gauss-Newton step.  Returns (new params, result dict)."""
    count, xs, ns = table
    n0, c, x0 = params
    a12 = a13 = b1 = a22 = a23 = b2 = a33 = b3 = ll = 0.0
    for i in range(1, count + 1):
        d = f32(xs[i] - x0)
        a12 = f32(a12 + div(1.0, d))
        a13 = f32(a13 + div(div(c, d), d))
        r = f32(ns[i] - n0 - div(c, d))
        b1 = f32(b1 + r)
        a22 = f32(a22 + div(div(1.0, d), d))
        a23 = f32(a23 + div(div(div(c, d), d), d))
        b2 = f32(b2 + div(r, d))
        a33 = f32(a33 + div(div(div(div(c * c, d), d), d), d))
        b3 = f32(b3 + div(div(r * c, d), d))
        ll = f32(ll + r * r)
    a11 = f32(float(count))

    # Eliminate n0.
    a22_1 = f32(a22 - div(a12 * a12, a11))
    a23_1 = f32(a23 - div(a12 * a13, a11))
    b2_1 = f32(b2 - div(a12 * b1, a11))
    a33_1 = f32(a33 - div(a13 * a13, a11))
    b3_1 = f32(b3 - div(a13 * b1, a11))
    ll_1 = f32(ll - div(b1 * b1, a11))
    # Eliminate c.
    a33_2 = f32(a33_1 - div(a23_1 * a23_1, a22_1))
    b3_2 = f32(b3_1 - div(a23_1 * b2_1, a22_1))
    ll_2 = f32(ll_1 - div(b2_1 * b2_1, a22_1))
    vv = f32(ll_2 - div(b3_2 * b3_2, a33_2))
    # Back-substitute.
    dx0 = f32(div(b3_2, a33_2))
    dc = f32(div(b2_1 - dx0 * a23_1, a22_1))
    dn0 = f32(div(b1 - dc * a12 - dx0 * a13, a11))

    new_params = (f32(n0 + dn0), f32(c + dc), f32(x0 + dx0))
    result = dict(a11=a11, a12=a12, a13=a13, b1=b1, a22=a22, a23=a23, b2=b2,
                  a33=a33, b3=b3, ll=ll,
                  a22_1=a22_1, a23_1=a23_1, b2_1=b2_1, a33_1=a33_1,
                  b3_1=b3_1, ll_1=ll_1,
                  a33_2=a33_2, b3_2=b3_2, ll_2=ll_2,
                  vv=vv, dn0=dn0, dc=dc, dx0=dx0)
    return new_params, result


# ---------------------------------------------------------------------------
# Mean errors
# ---------------------------------------------------------------------------

def mean_errors(result, count):
    """(m_n0, m_c, m_x0) from the pivots and vv of an iteration."""
    a11, a22, a23, a33 = result['a11'], result['a22'], result['a23'], result['a33']
    a22_1, a33_1, a33_2 = result['a22_1'], result['a33_1'], result['a33_2']
    vv = result['vv']
    p_x0 = f32(a33_2)
    p_c = f32(div(a22_1 * a33_2, a33_1))
    p_n0 = f32(div(a11 * a22_1 * a33_2, a33 * a22 - a23 * a23))
    f = float(count) - 3.0
    m_n0 = f32(sqrt(div(div(vv, p_n0), f)))
    m_c = f32(sqrt(div(div(vv, p_c), f)))
    m_x0 = f32(sqrt(div(div(vv, p_x0), f)))
    return (m_n0, m_c, m_x0)


# ---------------------------------------------------------------------------
# Report
# ---------------------------------------------------------------------------

def format_decimal(v, decimals=3, half_away=False):
    """Fixed-point text of a binary32 value; infinities and NaN by name.

    The digits are correctly rounded (an exact tie goes to the even digit);
    with half_away an exact tie rounds away from zero instead.  Both are
    acceptable ways of printing, so an output is to be compared with both.
    """
    if v != v:
        return 'NaN'
    if v == INF:
        return '+Infinity'
    if v == -INF:
        return '-Infinity'
    if v == 0.0:
        v = 0.0                     # either zero prints unsigned
    if half_away:
        scaled = abs(Fraction(v)) * 10 ** decimals
        if scaled - math.floor(scaled) == Fraction(1, 2):
            digits = str(math.floor(scaled) + 1).rjust(decimals + 1, '0')
            text = digits[:len(digits) - decimals]
            if decimals:
                text += '.' + digits[len(digits) - decimals:]
            return ('-' if v < 0 else '') + text
    return '%.*f' % (decimals, v)


def has_tie(v, decimals=3):
    """True when v lies exactly halfway between two texts of that many decimals."""
    if v != v or v in (INF, -INF):
        return False
    scaled = abs(Fraction(v)) * 10 ** decimals
    return scaled - math.floor(scaled) == Fraction(1, 2)


def result_box_text(params, half_away=False):
    n0, c, x0 = params
    fmt = lambda v: format_decimal(v, 3, half_away)
    return ('n0=' + fmt(n0) + '       c=' + fmt(c) + '       x0=' + fmt(x0) + '\n'
            + 'n = n0 + c / (x - x0)')


def report_lines(params, errors, half_away=False):
    """The ten console lines of one iteration, without line ends."""
    n0, c, x0 = params
    m_n0, m_c, m_x0 = errors
    fmt = lambda v: format_decimal(v, 3, half_away)
    return [
        'Ergebnis n0 :  ' + fmt(n0),
        'Ergebnis   c :  ' + fmt(c),
        'Ergebnis x0 :  ' + fmt(x0),
        '',
        'mittlerer Fehler n0 :  ' + fmt(m_n0),
        'mittlerer Fehler   c :  ' + fmt(m_c),
        'mittlerer Fehler x0 :  ' + fmt(m_x0),
        '',
        'Bitte ENTER drücken für eine weitere Näherungsschleife',
        '',
    ]


def run(table, iterations, half_away=False):
    """Console text (list of lines) of the given number of iterations."""
    params = start_values(table)
    out = []
    for _ in range(iterations):
        params, result = run_iteration(table, params)
        errors = mean_errors(result, table[0])
        out.extend(report_lines(params, errors, half_away))
    return out


def main(argv):
    args = argv[1:]
    half_away = '--half-away' in args
    args = [a for a in args if a != '--half-away']
    if len(args) != 2:
        sys.stderr.write('usage: hartmann_reference.py [--half-away] FILE ITERATIONS\n')
        return 2
    path, iterations = args[0], int(args[1])
    table = read_measurement_file(path)
    if table[0] == 0:
        sys.stderr.write('no lines: %s\n' % path)
        return 3
    text = ''.join(line + '\n' for line in run(table, iterations, half_away))
    sys.stdout.buffer.write(text.encode('utf-8'))
    sys.stdout.buffer.flush()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
