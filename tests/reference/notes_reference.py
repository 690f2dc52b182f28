#!/usr/bin/env python3
"""Reference model of the notes of the load: the lines that the line rules read in a way a
user may not expect, written again from the rules on the decoded line texts.

A line is noted once for each kind it shows, in this order within the line:

- no_comma: the line has no comma (an empty line too); it repeats the pair before it.
- no_number: a field (x or n) holds no number: after its blanks and an optional sign there is
  neither a digit nor a point followed by a digit, and it is not a name.
- text_after_number: after a field's number (digits with at most one point, an exponent mark
  with digits behind it) something other than blanks follows.
- out_of_range: a field's digits lie beyond the float range: the value is infinite, or it is
  zero although the digits before the exponent are not all zeros.
- named_value: a field is +Infinity, -Infinity or NaN by name (the whole field).

A line without a comma is noted as no_comma only. Each kind keeps its count and its first five
lines; a kept line shows its text with a tab as "⇥", other control characters (below U+0020,
U+007F and U+0080 to U+009F) as U+FFFD, cut to 40 characters with "…" behind.
"""

import math

import hartmann_reference as h

KINDS = ['no_comma', 'no_number', 'text_after_number', 'out_of_range', 'named_value']
KEPT_PER_KIND = 5
SHOWN_CHARACTERS = 40

_BLANKS = frozenset('\t\n\v\f\r \ufeff')
_DIGITS = frozenset('0123456789')
_NAMES = ('+infinity', '-infinity', 'nan')


def _skip_blanks(text, i):
    while i < len(text) and text[i] in _BLANKS:
        i += 1
    return i


def field_kinds(text):
    """The kinds a field shows, as a set of names."""
    if h._ascii_lower(text) in _NAMES:
        return {'named_value'}
    i = _skip_blanks(text, 0)
    if i < len(text) and text[i] in '+-':
        i += 1
    start = i
    while i < len(text) and text[i] in _DIGITS:
        i += 1
    mantissa = text[start:i]
    if i < len(text) and text[i] == '.':
        j = i + 1
        while j < len(text) and text[j] in _DIGITS:
            j += 1
        if j > i + 1 or mantissa:
            mantissa += text[i + 1:j]
            i = j
    if not mantissa:
        return {'no_number'}
    if i < len(text) and text[i] in 'eE':
        j = i + 1
        if j < len(text) and text[j] in '+-':
            j += 1
        k = j
        while k < len(text) and text[k] in _DIGITS:
            k += 1
        if k > j:
            i = k
    kinds = set()
    if _skip_blanks(text, i) < len(text):
        kinds.add('text_after_number')
    value = h.parse_decimal(text)
    if math.isinf(value) or (value == 0.0 and mantissa.strip('0.')):
        kinds.add('out_of_range')
    return kinds


def shown_text(line):
    out = []
    for k, ch in enumerate(line):
        if k == SHOWN_CHARACTERS:
            return ''.join(out) + '…'
        code = ord(ch)
        if ch == '\t':
            out.append('⇥')
        elif code < 0x20 or code == 0x7F or 0x80 <= code < 0xA0:
            out.append('\ufffd')
        else:
            out.append(ch)
    return ''.join(out)


def encoding(data):
    if data[:2] == b'\xff\xfe':
        return 'UTF-16 LE'
    if data[:2] == b'\xfe\xff':
        return 'UTF-16 BE'
    return 'UTF-8'


def load_notes(data):
    """(counts by kind, kept notes [{line, kind, text}] in file order, encoding) of a file."""
    counts = dict.fromkeys(KINDS, 0)
    kept = []
    for number, line in enumerate(h.read_lines(h.utf8_bytes(data)), start=1):
        comma = line.find(',')
        if comma < 0:
            kinds = {'no_comma'}
        else:
            kinds = field_kinds(line[:comma]) | field_kinds(line[comma + 1:])
        for kind in KINDS:
            if kind not in kinds:
                continue
            counts[kind] += 1
            if counts[kind] <= KEPT_PER_KIND:
                kept.append({'line': number, 'kind': kind, 'text': shown_text(line)})
    return counts, kept, encoding(data)
