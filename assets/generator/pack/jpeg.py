"""Baseline JPEG files (the room backgrounds are read as .jpg).

A plain sequential encoder: YCbCr without subsampling, one flat quantisation table, and Huffman
tables that give every possible symbol a code of one fixed length (the tables travel in the
file, so any valid table decodes; compression hardly matters for flat placeholder pictures).
Blocks of one colour, most of a placeholder, skip the transform.
"""

import math
import struct

QUANT = 6
_ZIGZAG = sorted(range(64), key=lambda i: (i // 8 + i % 8,
                                           (i % 8) if (i // 8 + i % 8) % 2 == 0 else (i // 8)))
_COS = [[(math.sqrt(0.125) if u == 0 else 0.5) * math.cos((2 * x + 1) * u * math.pi / 16)
         for x in range(8)] for u in range(8)]
_DC_SYMBOLS = list(range(12))
_AC_SYMBOLS = [0x00, 0xF0] + [(run << 4) | size for run in range(16) for size in range(1, 11)]


def _table(symbols, length):
    """Canonical codes of one length for the symbols, and the DHT counts for them."""
    codes = {symbol: (index, length) for index, symbol in enumerate(symbols)}
    counts = [0] * 16
    counts[length - 1] = len(symbols)
    return codes, counts


_DC_CODES, _DC_COUNTS = _table(_DC_SYMBOLS, 4)
_AC_CODES, _AC_COUNTS = _table(_AC_SYMBOLS, 8)


class _Bits:
    def __init__(self):
        self.out = bytearray()
        self.value = 0
        self.count = 0

    def put(self, value, length):
        self.value = (self.value << length) | (value & ((1 << length) - 1))
        self.count += length
        while self.count >= 8:
            self.count -= 8
            byte = (self.value >> self.count) & 0xFF
            self.out.append(byte)
            if byte == 0xFF:
                self.out.append(0)
        self.value &= (1 << self.count) - 1

    def flush(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)
        return bytes(self.out)


def _magnitude(value):
    size = abs(value).bit_length()
    return size, value if value >= 0 else value + (1 << size) - 1


def _dct(block):
    rows = [[sum(c * v for c, v in zip(_COS[u], block[y * 8:y * 8 + 8])) for u in range(8)]
            for y in range(8)]
    return [sum(_COS[v][y] * rows[y][u] for y in range(8)) for v in range(8) for u in range(8)]


def _coefficients(block):
    first = block[0]
    if all(value == first for value in block):
        return [int(round(8 * (first - 128) / QUANT))] + [0] * 63
    return [int(round(c / QUANT)) for c in _dct([v - 128 for v in block])]


def _encode_block(bits, coefficients, previous_dc):
    diff = coefficients[0] - previous_dc
    size, value = _magnitude(diff)
    bits.put(*_DC_CODES[size])
    if size:
        bits.put(value, size)
    run = 0
    for index in _ZIGZAG[1:]:
        coefficient = coefficients[index]
        if coefficient == 0:
            run += 1
            continue
        while run > 15:
            bits.put(*_AC_CODES[0xF0])
            run -= 16
        size, value = _magnitude(coefficient)
        bits.put(*_AC_CODES[(run << 4) | size])
        bits.put(value, size)
        run = 0
    if run:
        bits.put(*_AC_CODES[0x00])
    return coefficients[0]


def _planes(canvas):
    """Y, Cb and Cr rows of the picture, padded to whole blocks by repeating the edges."""
    width, height = canvas.width, canvas.height
    padded_w, padded_h = -(-width // 8) * 8, -(-height // 8) * 8
    planes = ([], [], [])
    for row in range(padded_h):
        start = min(row, height - 1) * width * 4
        pixels = canvas.pixels[start:start + width * 4]
        r, g, b = pixels[0::4], pixels[1::4], pixels[2::4]
        ys, cbs, crs = [], [], []
        for red, green, blue in zip(r, g, b):
            ys.append(int(round(0.299 * red + 0.587 * green + 0.114 * blue)))
            cbs.append(int(round(128 - 0.168736 * red - 0.331264 * green + 0.5 * blue)))
            crs.append(int(round(128 + 0.5 * red - 0.418688 * green - 0.081312 * blue)))
        for plane, values in zip(planes, (ys, cbs, crs)):
            plane.append(values + [values[-1]] * (padded_w - width))
    return planes, padded_w, padded_h


def encode(canvas):
    """The canvas (alpha ignored) as a baseline JFIF file."""
    planes, padded_w, padded_h = _planes(canvas)
    bits = _Bits()
    previous = [0, 0, 0]
    for by in range(0, padded_h, 8):
        for bx in range(0, padded_w, 8):
            for channel, plane in enumerate(planes):
                block = [v for row in plane[by:by + 8] for v in row[bx:bx + 8]]
                previous[channel] = _encode_block(bits, _coefficients(block), previous[channel])
    scan = bits.flush()

    def segment(marker, payload):
        return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload

    quant = bytes([0]) + bytes([QUANT] * 64)
    frame = struct.pack(">BHHB", 8, canvas.height, canvas.width, 3) + \
        b"".join(struct.pack(">BBB", i + 1, 0x11, 0) for i in range(3))
    tables = b"".join([bytes([0x00]) + bytes(_DC_COUNTS) + bytes(_DC_SYMBOLS),
                       bytes([0x10]) + bytes(_AC_COUNTS) + bytes(_AC_SYMBOLS)])
    start = bytes([3]) + b"".join(struct.pack(">BB", i + 1, 0x00) for i in range(3)) + \
        bytes([0, 63, 0])
    return b"".join([
        b"\xff\xd8",
        segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"),
        segment(0xDB, quant),
        segment(0xC0, frame),
        segment(0xC4, tables),
        segment(0xDA, start),
        scan,
        b"\xff\xd9",
    ])
