#!/usr/bin/env python3
"""Writes the native code-page tables (C++) from the host's Python codecs.

Nine single-byte tables (iso8859_N), the GB 2312 (EUC-CN) and Big5 (code page 950) decode
tables, and the compact encode tables of both: sorted range records (base character, index
of its first code, a 32-bit presence bitmap) over a code array. The script checks what it
made against the known figures of the code pages and fails (exit 1) on any difference, so a
changed codec on the build machine cannot slip into the runtime unnoticed.

usage: gen_codepage_tables.py OUTPUT.cpp
"""
import sys

REPLACEMENT = 0xFFFD

# Keys of the single-byte tables, in table order, with their codec.
SINGLE_BYTE = [
    (28592, 'iso8859_2'), (28593, 'iso8859_3'), (28594, 'iso8859_4'), (28596, 'iso8859_6'),
    (28597, 'iso8859_7'), (865, 'iso8859_10'), (1257, 'iso8859_13'), (38598, 'iso8859_14'),
    (28606, 'iso8859_16'),
]

# ISO-8859-7 as published in 1987: the euro, drachma and ypogegrammeni signs added in 2003
# are not part of it.
GREEK_1987_UNASSIGNED = (0xA4, 0xA5, 0xAA)

GB_LEADS = list(range(0xA1, 0xAA)) + list(range(0xB0, 0xF8))
GB_TRAILS = list(range(0xA1, 0xFF))
BIG5_LEADS = list(range(0xA1, 0xFA))
BIG5_TRAILS = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))

# What the tables must come to: cells, unassigned cells, range records, codes.
EXPECTED = {
    'gb2312': (7614, 169, 589, 7445),
    # The host's cp950 leaves the user-defined rows C7FD-C8FE and A3C0-A3FE (but the euro
    # at A3E1) unassigned and has no one-way best-fit codes.
    'cp950': (13973, 221, 660, 13751),
}

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def decode_one(data, codec):
    """The single character the codec makes of data, or None."""
    try:
        s = data.decode(codec)
    except UnicodeDecodeError:
        return None
    return ord(s) if len(s) == 1 else None


def single_byte_table(key, codec):
    table = []
    for b in range(0xA1, 0x100):
        c = decode_one(bytes([b]), codec)
        if key == 28597 and b in GREEK_1987_UNASSIGNED:
            c = None
        table.append(REPLACEMENT if c is None else c)
    table.append(0)  # entry 95: never read
    return table


def arithmetic_rule(key, b):
    """The decoding rule of the keys that need no table (bytes 0xA1-0xFF)."""
    if key == 28595:
        return {0xAD: 0xAD, 0xF0: 0x2116, 0xFD: 0xA7}.get(b, b + 0x360)
    if key == 28598:
        if 0xA2 <= b <= 0xBE:
            return {0xAA: 0xD7, 0xAF: 0x203E, 0xBA: 0xF7}.get(b, b)
        if b == 0xDF:
            return 0x2017
        if 0xE0 <= b <= 0xFA:
            return b + 0x4F0
        return REPLACEMENT
    if key == 28599:
        return {0xD0: 0x11E, 0xDD: 0x130, 0xDE: 0x15E, 0xF0: 0x11F, 0xFD: 0x131, 0xFE: 0x15F}.get(b, b)
    if key == 28605:
        return {0xA4: 0x20AC, 0xA6: 0x160, 0xA8: 0x161, 0xB4: 0x17D, 0xB8: 0x17E, 0xBC: 0x152,
                0xBD: 0x153, 0xBE: 0x178}.get(b, b)
    if key == 874:
        return b + 0xD60 if (0xA1 <= b <= 0xDA or 0xDF <= b <= 0xFB) else REPLACEMENT
    raise ValueError(key)


def check_arithmetic_rules():
    """The rules agree with the codecs, but for the ISO-8859-8 points the runtime fixes."""
    hebrew_own = {0xAF: 0x203E, 0xFD: REPLACEMENT, 0xFE: REPLACEMENT}
    for key, codec in ((28595, 'iso8859_5'), (28598, 'iso8859_8'), (28599, 'iso8859_9'),
                       (28605, 'iso8859_15'), (874, 'iso8859_11')):
        for b in range(0xA1, 0x100):
            c = decode_one(bytes([b]), codec)
            want = REPLACEMENT if c is None else c
            if key == 28598 and b in hebrew_own:
                want = hebrew_own[b]
            check(arithmetic_rule(key, b) == want,
                  'key %d byte 0x%02X: rule gives U+%04X, %s gives U+%04X'
                  % (key, b, arithmetic_rule(key, b), codec, want))


def double_byte_tables(codec, leads, trails):
    decode = []
    for lead in leads:
        for trail in trails:
            c = decode_one(bytes([lead, trail]), codec)
            decode.append(REPLACEMENT if c is None else c)
    # Every BMP character the codec writes as two bytes, by its own encoder.
    codes = {}
    for c in range(0x80, 0x10000):
        if 0xD800 <= c < 0xE000:
            continue
        try:
            b = chr(c).encode(codec)
        except UnicodeEncodeError:
            continue
        if len(b) == 2:
            codes[c] = (b[0] << 8) | b[1]
    records = []
    code_list = []
    base = None
    for c in sorted(codes):
        if base is None or c >= base + 32:
            base = c
            records.append([base, len(code_list), 0])
        records[-1][2] |= 1 << (c - base)
        code_list.append(codes[c])
    return decode, records, code_list


def c_array(ctype, name, values, per_line=12, fmt='0x%04X'):
    lines = ['const %s %s[%d] = {' % (ctype, name, len(values))]
    for i in range(0, len(values), per_line):
        lines.append('    ' + ', '.join(fmt % v for v in values[i:i + per_line]) + ',')
    lines.append('};')
    return '\n'.join(lines)


def records_array(name, records):
    lines = ['const RangeRecord %s[%d] = {' % (name, len(records))]
    for base, first, bits in records:
        lines.append('    {0x%04X, %d, 0x%08Xu},' % (base, first, bits))
    lines.append('};')
    return '\n'.join(lines)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = []
    out.append('// The code-page tables, generated by gen_codepage_tables.py from the host\'s codecs.')
    out.append('// Do not edit: build output.')
    out.append('#include "codepage_tables.h"')
    out.append('')
    out.append('namespace zelk::codepage {')
    out.append('')
    out.append(c_array('int32_t', 'kSingleByteKeys', [k for k, _ in SINGLE_BYTE], fmt='%d'))
    out.append('const uint16_t kSingleByteTables[%d][96] = {' % len(SINGLE_BYTE))
    for key, codec in SINGLE_BYTE:
        t = single_byte_table(key, codec)
        out.append('    {  // %d %s' % (key, codec))
        for i in range(0, 96, 12):
            out.append('        ' + ', '.join('0x%04X' % v for v in t[i:i + 12]) + ',')
        out.append('    },')
    out.append('};')
    check_arithmetic_rules()
    for codec, prefix, leads, trails in (('gb2312', 'kGb2312', GB_LEADS, GB_TRAILS),
                                         ('cp950', 'kBig5', BIG5_LEADS, BIG5_TRAILS)):
        decode, records, codes = double_byte_tables(codec, leads, trails)
        figures = (len(decode), decode.count(REPLACEMENT), len(records), len(codes))
        check(figures == EXPECTED[codec], '%s: cells, unassigned, records, codes are %s, expected %s'
              % (codec, figures, EXPECTED[codec]))
        check(len(codes) < 0x10000, '%s: code indexes must fit 16 bits' % codec)
        out.append('')
        out.append('// %s: %d cells (%d unassigned), %d range records, %d codes.' % ((codec,) + figures))
        out.append(c_array('uint16_t', prefix + 'Decode', decode))
        out.append(records_array(prefix + 'Ranges', records))
        out.append('const uint32_t %sRangeCount = %d;' % (prefix, len(records)))
        out.append(c_array('uint16_t', prefix + 'Codes', codes))
        out.append('const uint32_t %sCodeCount = %d;' % (prefix, len(codes)))
    out.append('')
    out.append('}  // namespace zelk::codepage')
    if failures:
        for f in failures:
            sys.stderr.write('gen_codepage_tables: %s\n' % f)
        return 1
    with open(sys.argv[1], 'w') as f:
        f.write('\n'.join(out) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
