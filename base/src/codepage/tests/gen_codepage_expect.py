#!/usr/bin/env python3
"""Writes what the code-page converters must produce, straight from the host's codecs.

The converter tables are made from the same codecs, but through the range records and row
tables of the runtime; these expectations come from the codecs one byte, cell or character
at a time, with only the runtime's documented departures applied (C1 bytes and unassigned
bytes decode to U+FFFD, unmappable characters encode to '?', ISO-8859-7 of 1987, the
ISO-8859-8 points, and the Thai characters U+0E3B-U+0E3E).

usage: gen_codepage_expect.py converters OUTPUT.bin
       gen_codepage_expect.py fixtures OUTPUT.bin FIXTURE_DIR

Big-endian, as java.io.DataInputStream reads it.
converters: "CPEX", u32 count, then per code page: UTF name, u32 key, u8 kind;
  kind 1: 256 x u16 (decode of each byte), u32 n, n x (u16 char, u8 byte) (every char
          above 0x7F with a byte; any other char above 0x7F encodes to '?');
  kind 2: u32 n, n x (u16 code, u16 char) (every lead/trail cell of the key, in order),
          u32 m, m x (u16 char, u16 code) (every char with a two-byte code).
fixtures: "CPFX", u32 count, then per file: UTF file name, UTF encoding name, u32 byte
  count, the bytes, s32 char count (-1: the encoding is not supported), the chars as u16.
"""
import os
import struct
import sys

REPLACEMENT = 0xFFFD

SINGLE = [
    ('ISO-8859-2', 28592, 'iso8859_2'), ('ISO-8859-3', 28593, 'iso8859_3'),
    ('ISO-8859-4', 28594, 'iso8859_4'), ('ISO-8859-5', 28595, 'iso8859_5'),
    ('ISO-8859-6', 28596, 'iso8859_6'), ('ISO-8859-7', 28597, 'iso8859_7'),
    ('ISO-8859-8', 28598, 'iso8859_8'), ('ISO-8859-9', 28599, 'iso8859_9'),
    ('ISO-8859-10', 865, 'iso8859_10'), ('ISO-8859-11', 874, 'iso8859_11'),
    ('ISO-8859-13', 1257, 'iso8859_13'), ('ISO-8859-14', 38598, 'iso8859_14'),
    ('ISO-8859-15', 28605, 'iso8859_15'), ('ISO-8859-16', 28606, 'iso8859_16'),
]
DOUBLE = [
    ('GB2312', 20936, 'gb2312', range(0xA1, 0xF8), list(range(0xA1, 0xFF))),
    ('Big5', 950, 'cp950', range(0xA1, 0xFA), list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))),
]
# The runtime's own points, over the codecs.
OWN_DECODE = {
    28597: {0xA4: REPLACEMENT, 0xA5: REPLACEMENT, 0xAA: REPLACEMENT},
    28598: {0xAF: 0x203E, 0xFD: REPLACEMENT, 0xFE: REPLACEMENT},
}
THAI_EXTRA = {c: c - 0xD60 for c in range(0x0E3B, 0x0E3F)}


def utf(s):
    b = s.encode('utf-8')
    return struct.pack('>H', len(b)) + b


def one(data, codec):
    try:
        s = data.decode(codec)
    except UnicodeDecodeError:
        return REPLACEMENT
    return ord(s) if len(s) == 1 else REPLACEMENT


def single_decode(key, codec, b):
    if 0x80 <= b < 0xA0:
        return REPLACEMENT
    return OWN_DECODE.get(key, {}).get(b, one(bytes([b]), codec))


def converters():
    out = [b'CPEX', struct.pack('>I', len(SINGLE) + len(DOUBLE))]
    for name, key, codec in SINGLE:
        out.append(utf(name) + struct.pack('>IB', key, 1))
        dec = [single_decode(key, codec, b) for b in range(256)]
        out.append(struct.pack('>256H', *dec))
        pairs = {}
        for b in range(0x80, 0x100):
            if dec[b] != REPLACEMENT:
                pairs.setdefault(dec[b], b)
        if key == 874:
            pairs.update(THAI_EXTRA)
        out.append(struct.pack('>I', len(pairs)))
        for c in sorted(pairs):
            out.append(struct.pack('>HB', c, pairs[c]))
    for name, key, codec, leads, trails in DOUBLE:
        out.append(utf(name) + struct.pack('>IB', key, 2))
        cells = [(lead << 8 | t, one(bytes([lead, t]), codec)) for lead in leads for t in trails]
        out.append(struct.pack('>I', len(cells)))
        out.extend(struct.pack('>HH', code, c) for code, c in cells)
        codes = []
        for c in range(0x80, 0x10000):
            if 0xD800 <= c < 0xE000:
                continue
            try:
                b = chr(c).encode(codec)
            except UnicodeEncodeError:
                continue
            if len(b) == 2:
                codes.append((c, b[0] << 8 | b[1]))
        out.append(struct.pack('>I', len(codes)))
        out.extend(struct.pack('>HH', c, code) for c, code in codes)
    return b''.join(out)


# The JAD fixtures: the encoding their test names, how the runtime names it (None: not
# supported), and the host's codec for it.
FIXTURES = [
    ('ceac00.jad', 'US-ASCII', 'ascii'), ('cecn02.jad', 'Big5', 'cp950'),
    ('cecn06.jad', 'GBK', None), ('ceis00.jad', 'ISO8859_1', 'iso8859_1'),
    ('ceis09.jad', 'ISO8859_15', 'iso8859_15'), ('ceis14.jad', 'ISO8859_16', 'iso8859_16'),
    ('cejp04.jad', 'JISX0208', None), ('ceko01.jad', 'KOI8_R', None),
    ('cems01.jad', 'windows_1250', None), ('cems11.jad', 'windows_1256', None),
    ('ceut03.jad', 'UTF-16BE', None), ('ceut04.jad', 'UTF-16LE', None),
    ('ceut08.jad', 'UCS-2LE', None), ('ceut09.jad', 'UCS-2BE', None),
    ('utf8bom.jad', 'UTF-8', 'utf-8'),
]


def fixtures(folder):
    out = [b'CPFX', struct.pack('>I', len(FIXTURES))]
    for file, encoding, codec in FIXTURES:
        with open(os.path.join(folder, file), 'rb') as f:
            data = f.read()
        out.append(utf(file) + utf(encoding) + struct.pack('>I', len(data)) + data)
        if codec is None:
            out.append(struct.pack('>i', -1))
            continue
        text = data.decode(codec)
        if codec.startswith('iso8859') and codec != 'iso8859_1':
            # The code pages give U+FFFD for the C1 bytes.
            text = ''.join('\ufffd' if 0x80 <= ord(ch) < 0xA0 else ch for ch in text)
        units = text.encode('utf-16-be')
        out.append(struct.pack('>i', len(units) // 2) + units)
    return b''.join(out)


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == 'converters':
        data = converters()
    elif len(sys.argv) == 4 and sys.argv[1] == 'fixtures':
        data = fixtures(sys.argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[2], 'wb') as f:
        f.write(data)
    return 0


if __name__ == '__main__':
    sys.exit(main())
