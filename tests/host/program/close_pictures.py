#!/usr/bin/env python3
"""close_pictures.py A.png B.png: exit 0 when the two pictures have the same size and no channel
of any pixel differs by more than one level, else print where they differ and exit 1.

A window's surface and the headless offscreen texture blend in different pixel formats, and the
GL driver rounds the two differently by one level where translucent pictures overlap."""
import struct
import sys
import zlib

TOLERANCE = 1


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def rows_of(path):
    """The picture's size and its rows of bytes; 8-bit RGB or RGBA, not interlaced."""
    with open(path, "rb") as file:
        data = file.read()
    position, compressed = 8, b""
    while position < len(data):
        (length,) = struct.unpack(">I", data[position : position + 4])
        kind = data[position + 4 : position + 8]
        chunk = data[position + 8 : position + 8 + length]
        position += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", chunk[:10])
            interlaced = chunk[12]
        elif kind == b"IDAT":
            compressed += chunk
    if depth != 8 or colour not in (2, 6) or interlaced:
        sys.exit(f"{path}: not an 8-bit RGB or RGBA picture")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(compressed)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1 : start + 1 + stride])
        for x in range(stride):
            left = row[x - step] if x >= step else 0
            up = previous[x]
            if kind == 1:
                row[x] = (row[x] + left) & 255
            elif kind == 2:
                row[x] = (row[x] + up) & 255
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 255
            elif kind == 4:
                upper_left = previous[x - step] if x >= step else 0
                row[x] = (row[x] + paeth(left, up, upper_left)) & 255
        rows.append(bytes(row))
        previous = row
    return (width, height, step), rows


def main():
    first_size, first = rows_of(sys.argv[1])
    second_size, second = rows_of(sys.argv[2])
    if first_size != second_size:
        print(f"sizes differ: {first_size} and {second_size}")
        return 1
    for y, (a, b) in enumerate(zip(first, second)):
        if a == b:
            continue
        for x, (left, right) in enumerate(zip(a, b)):
            if abs(left - right) > TOLERANCE:
                print(f"pixel ({x // first_size[2]}, {y}) differs by {abs(left - right)} levels")
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
