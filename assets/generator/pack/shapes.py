"""Shape templates of the pet-balloon game: strokes drawn at a fixed place on the screen and
normalised exactly as the game's recogniser normalises a child's stroke (resample to 200
points, scale with its +-70 bounding-box rule, move the centroid to the origin)."""

import json
import math


def raw_stroke(shape, cx, cy, size, steps=120):
    """Points of a one-finger drawing of the shape, in view coordinates (y down)."""
    r = size / 2.0
    if shape in _POLYGONS:
        corners = [(cx + r * x, cy + r * y) for x, y in _POLYGONS[shape]]
        return _polyline(corners + corners[:1], steps)
    if shape in _OPEN_LINES:
        corners = [(cx + r * x, cy + r * y) for x, y in _OPEN_LINES[shape]]
        return _polyline(corners, steps)
    fn = _CURVES[shape]
    return [(cx + r * x, cy + r * y) for x, y in (fn(i / float(steps)) for i in range(steps + 1))]


def _regular(count, start=-math.pi / 2):
    return [(math.cos(start + i * 2 * math.pi / count), math.sin(start + i * 2 * math.pi / count))
            for i in range(count)]


def _star():
    return [((1.0 if i % 2 == 0 else 0.4) * math.cos(-math.pi / 2 + i * math.pi / 5),
             (1.0 if i % 2 == 0 else 0.4) * math.sin(-math.pi / 2 + i * math.pi / 5))
            for i in range(10)]


_POLYGONS = {
    "triangle": _regular(3),
    "square": [(-0.8, -0.8), (0.8, -0.8), (0.8, 0.8), (-0.8, 0.8)],
    "diamond": [(0, -1), (0.7, 0), (0, 1), (-0.7, 0)],
    "pentagon": _regular(5),
    "hexagon": _regular(6),
    "star": _star(),
}
_OPEN_LINES = {
    "check": [(-0.8, 0), (-0.2, 0.7), (0.9, -0.8)],
    "zigzag": [(-0.9, -0.8), (0.9, -0.8), (-0.9, 0.8), (0.9, 0.8)],
    "lightning": [(0.3, -1), (-0.5, 0.1), (0.3, 0.1), (-0.3, 1)],
}
_CURVES = {
    "circle": lambda t: (math.cos(-math.pi / 2 + 2 * math.pi * t),
                         math.sin(-math.pi / 2 + 2 * math.pi * t)),
    "heart": lambda t: (math.sin(2 * math.pi * t) ** 3,
                        -(13 * math.cos(2 * math.pi * t) - 5 * math.cos(4 * math.pi * t)
                          - 2 * math.cos(6 * math.pi * t) - math.cos(8 * math.pi * t)) / 16.0),
    "wave": lambda t: (-1 + 2 * t, 0.5 * math.sin(4 * math.pi * t)),
    "spiral": lambda t: ((0.15 + 0.85 * t) * math.cos(5 * math.pi * t),
                         (0.15 + 0.85 * t) * math.sin(5 * math.pi * t)),
    "moon": lambda t: _moon(t),
}


def _moon(t):
    """A crescent opening to the right: the outer arc down the left, the inner arc back up."""
    if t < 0.5:
        a = -math.pi / 2 - 2 * math.pi * t
        return math.cos(a), math.sin(a)
    y = 1 - 4 * (t - 0.5)
    return -0.45 * math.sqrt(max(0.0, 1 - y * y)), y


def _polyline(corners, steps):
    lengths = [math.dist(a, b) for a, b in zip(corners, corners[1:])]
    total = sum(lengths)
    points = []
    for (a, b), length in zip(zip(corners, corners[1:]), lengths):
        count = max(2, int(round(steps * length / total)))
        for i in range(count):
            t = i / float(count)
            points.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    points.append(corners[-1])
    return points


def normalize(points, count=200, square=250.0):
    return _translate_to_origin(_scale_to_square(_resample(points, count), square))


def _resample(points, count):
    work = list(points)
    interval = sum(math.dist(a, b) for a, b in zip(work, work[1:])) / (count - 1)
    accumulated = 0.0
    out = [work[0]]
    i = 1
    while i < len(work):
        d = math.dist(work[i - 1], work[i])
        if accumulated + d >= interval and d > 0:
            t = (interval - accumulated) / d
            q = (work[i - 1][0] + t * (work[i][0] - work[i - 1][0]),
                 work[i - 1][1] + t * (work[i][1] - work[i - 1][1]))
            out.append(q)
            work.insert(i, q)
            accumulated = 0.0
        else:
            accumulated += d
        i += 1
    if len(out) == count - 1:
        out.append(work[-1])
    return out


def _bounding_box(points):
    left, top, right, bottom = 70.0, 70.0, -70.0, -70.0
    for x, y in points:
        left, right = min(left, x), max(right, x)
        top, bottom = min(top, y), max(bottom, y)
    return left, top, right - left, bottom - top


def _scale_to_square(points, square):
    _, _, width, height = _bounding_box(points)
    return [(x * square / width if width else 0.0, y * square / height if height else 0.0)
            for x, y in points]


def _translate_to_origin(points):
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    return [(x - cx, y - cy) for x, y in points]


def strokes(data):
    """{template id: raw stroke} for every symbol and its reversed drawing."""
    cx, cy, size = data["place"]
    out = {}
    count = len(data["symbols"])
    for index, shape in enumerate(data["symbols"]):
        stroke = raw_stroke(shape, cx, cy, size)
        out[index + 1] = stroke
        out[index + 1 + count] = list(reversed(stroke))
    return out


def build(data):
    """{path: JSON text} of every template file."""
    files = {}
    for template_id, stroke in sorted(strokes(data).items()):
        points = normalize(stroke, data["points"], data["square_size"])
        members = {"p2dPath_%d" % (i + 1): {"pointX": x, "pointY": y}
                   for i, (x, y) in enumerate(points)}
        files[data["folder"] + "Graphics_%d.json" % template_id] = \
            json.dumps(members, indent=4) + "\n"
    return files
