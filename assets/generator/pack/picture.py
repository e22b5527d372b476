"""RGBA pictures drawn with filled polygons and bitmap-font labels, written as PNG files.

Drawing works on whole row spans (scanline polygon fill), so that even the 2000 x 1125 map
backgrounds are drawn in a fraction of a second with the standard library alone.
"""

import colorsys
import math
import struct
import zlib

from . import font

TRANSPARENT = (0, 0, 0, 0)


class Canvas:
    """A width x height RGBA picture, row 0 at the top."""

    def __init__(self, width, height, colour=TRANSPARENT):
        self.width = width
        self.height = height
        self.pixels = bytearray(bytes(colour) * (width * height))

    def fill_span(self, y, x0, x1, colour):
        """Paints the pixels x0 <= x < x1 of row y, clipped to the canvas."""
        if y < 0 or y >= self.height:
            return
        x0 = max(0, x0)
        x1 = min(self.width, x1)
        if x1 <= x0:
            return
        start = (y * self.width + x0) * 4
        self.pixels[start:start + (x1 - x0) * 4] = bytes(colour) * (x1 - x0)

    def fill_rect(self, x, y, w, h, colour):
        for row in range(max(0, y), min(self.height, y + h)):
            self.fill_span(row, x, x + w, colour)

    def fill_polygon(self, points, colour):
        """Even-odd fill of a closed polygon given in pixel coordinates (y down)."""
        if len(points) < 3:
            return
        ys = [p[1] for p in points]
        top = max(0, int(math.floor(min(ys))))
        bottom = min(self.height - 1, int(math.ceil(max(ys))))
        edges = list(zip(points, points[1:] + points[:1]))
        for row in range(top, bottom + 1):
            yc = row + 0.5
            crossings = []
            for (xa, ya), (xb, yb) in edges:
                if (ya <= yc < yb) or (yb <= yc < ya):
                    crossings.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            crossings.sort()
            for i in range(0, len(crossings) - 1, 2):
                self.fill_span(row, int(round(crossings[i])), int(round(crossings[i + 1])), colour)

    def draw_text(self, lines, colour, cx, cy, scale):
        """Draws centred lines of bitmap-font text; (cx, cy) is the centre of the block."""
        line_height = (font.GLYPH_HEIGHT + 2) * scale
        block_height = len(lines) * line_height - 2 * scale
        y = int(cy - block_height / 2)
        for line in lines:
            x = int(cx - font.text_width(line) * scale / 2)
            for char in line:
                self._draw_glyph(char, colour, x, y, scale)
                x += font.ADVANCE * scale
            y += line_height

    def _draw_glyph(self, char, colour, x, y, scale):
        for gy, row in enumerate(font.glyph(char)):
            for gx, cell in enumerate(row):
                if cell == "#":
                    self.fill_rect(x + gx * scale, y + gy * scale, scale, scale, colour)

    def png_bytes(self):
        """The picture as a PNG file: RGBA8, no interlace, filter 0 on every row."""
        stride = self.width * 4
        raw = bytearray()
        for row in range(self.height):
            raw.append(0)
            raw += self.pixels[row * stride:(row + 1) * stride]
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return b"".join([
            b"\x89PNG\r\n\x1a\n",
            _chunk(b"IHDR", header),
            _chunk(b"IDAT", zlib.compress(bytes(raw), 6)),
            _chunk(b"IEND", b""),
        ])


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def colour_for(name, alpha=255):
    """A light, saturated colour chosen from the name, so the same name always looks the same."""
    digest = zlib.crc32(name.encode("utf-8"))
    hue = (digest % 360) / 360.0
    saturation = 0.45 + ((digest >> 9) % 30) / 100.0
    value = 0.75 + ((digest >> 17) % 20) / 100.0
    r, g, b = colorsys.hsv_to_rgb(hue, saturation, value)
    return (int(r * 255), int(g * 255), int(b * 255), alpha)


def parse_colour(text):
    """'#rrggbb' or '#rrggbbaa' to an RGBA tuple."""
    text = text.lstrip("#")
    values = [int(text[i:i + 2], 16) for i in range(0, len(text), 2)]
    return tuple(values + [255] * (4 - len(values)))


def darker(colour, factor=0.55):
    return (int(colour[0] * factor), int(colour[1] * factor), int(colour[2] * factor), colour[3])


def ink_for(colour):
    """Black or white, whichever reads better on the colour."""
    luminance = 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2]
    return (20, 20, 20, 255) if luminance > 140 else (250, 250, 250, 255)


def shape_outline(shape, width, height):
    """The outline of a shape filling a width x height box, as pixel-space points (y down)."""
    cx, cy, rx, ry = width / 2.0, height / 2.0, width / 2.0, height / 2.0
    if shape == "rect":
        return [(0, 0), (width, 0), (width, height), (0, height)]
    if shape == "diamond":
        return [(cx, 0), (width, cy), (cx, height), (0, cy)]
    if shape == "triangle":
        return [(cx, 0), (width, height), (0, height)]
    if shape == "ellipse":
        return _polar(cx, cy, lambda a: (rx, ry), 72)
    if shape == "star":
        return [(cx + rx * r * math.sin(a), cy - ry * r * math.cos(a))
                for a, r in ((i * math.pi / 5, 1.0 if i % 2 == 0 else 0.45) for i in range(10))]
    if shape == "hexagon":
        return [(cx + rx * math.cos(i * math.pi / 3), cy + ry * math.sin(i * math.pi / 3))
                for i in range(6)]
    if shape == "heart":
        return [(cx + rx * _heart_x(t), cy - ry * _heart_y(t))
                for t in (i * 2 * math.pi / 96 for i in range(96))]
    if shape == "round":
        return _rounded_rect(width, height, min(width, height) * 0.2)
    raise ValueError("unknown shape " + shape)


def _polar(cx, cy, radii, count):
    points = []
    for i in range(count):
        angle = i * 2 * math.pi / count
        rx, ry = radii(angle)
        points.append((cx + rx * math.cos(angle), cy + ry * math.sin(angle)))
    return points


def _heart_x(t):
    return math.sin(t) ** 3


def _heart_y(t):
    return (13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)) / 17.0 + 0.1


def _rounded_rect(width, height, radius):
    points = []
    corners = ((width - radius, radius, -90), (width - radius, height - radius, 0),
               (radius, height - radius, 90), (radius, radius, 180))
    for ccx, ccy, start in corners:
        for step in range(7):
            angle = math.radians(start + step * 15)
            points.append((ccx + radius * math.cos(angle), ccy + radius * math.sin(angle)))
    return points


def inset(points, width, height, border):
    """The outline shrunk towards the box centre so that a border of about `border` pixels shows."""
    sx = max(0.0, 1.0 - 2.0 * border / width)
    sy = max(0.0, 1.0 - 2.0 * border / height)
    cx, cy = width / 2.0, height / 2.0
    return [(cx + (x - cx) * sx, cy + (y - cy) * sy) for x, y in points]


def fit_label(text, width, height):
    """Lines and integer scale that fit the label in the box, or ([], 0) when nothing fits."""
    words = [text]
    if font.text_width(text) * 1 > width - 4 and "_" in text:
        words = text.split("_")
    for lines in (words, [text]):
        widest = max(font.text_width(line) for line in lines)
        tall = len(lines) * (font.GLYPH_HEIGHT + 2) - 2
        scale = min((width - 4) // max(1, widest), (height - 4) // tall, 12)
        if scale >= 1:
            return lines, scale
    return [], 0


def draw_frame(width, height, colour, label):
    """A picture frame: a coloured band round a transparent middle, its label on the top band."""
    canvas = Canvas(width, height)
    band = max(2, min(width, height) // 10)
    canvas.fill_rect(0, 0, width, height, darker(colour))
    canvas.fill_rect(2, 2, width - 4, height - 4, colour)
    canvas.fill_rect(band, band, width - 2 * band, height - 2 * band, TRANSPARENT)
    lines, scale = fit_label(label, int(width * 0.9), band)
    if scale:
        canvas.draw_text(lines, ink_for(colour), width / 2.0, band / 2.0, scale)
    return canvas


def draw_plain(width, height, shape, colour):
    """The shape in one colour, with neither border nor label: a brush, whose stamps overlap."""
    canvas = Canvas(width, height)
    canvas.fill_polygon(shape_outline(shape, width, height), colour)
    return canvas


def draw_placeholder(width, height, shape, colour, label):
    """A coloured shape with a darker border and its label written on it."""
    if shape == "frame":
        return draw_frame(width, height, colour, label)
    canvas = Canvas(width, height)
    outline = shape_outline(shape, width, height)
    border = max(1, min(width, height) // 24)
    if min(width, height) >= 8:
        canvas.fill_polygon(outline, darker(colour))
        canvas.fill_polygon(inset(outline, width, height, border), colour)
    else:
        canvas.fill_polygon(outline, colour)
    share = 0.95 if shape in ("rect", "round") else 0.62
    lines, scale = fit_label(label, int(width * share), int(height * share))
    if scale:
        cy = height * (0.6 if shape == "triangle" else 0.5)
        canvas.draw_text(lines, ink_for(colour), width / 2.0, cy, scale)
    return canvas
