#!/usr/bin/env python3
"""Checks that the generated asset pack is whole and that its files decode.

    check_pack.py --description assets/description --pack BUILD/assets

Every file the description, the sound table and the item, dress and character tables name
must exist; every PNG must decode (chunk CRCs, zlib stream, row filters) and every JPEG walk to its end; every MP3 must start
with valid, chained frame headers; every JSON, atlas and plist must parse; layouts must hold
their described nodes with the described kinds and reference only existing files; skeleton
animations must last; dress pictures must be exactly the size of the atlas regions they
replace. Prints one line per fault and exits 1 when there is any.
"""

import argparse
import glob
import json
import os
import plistlib
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "generator"))

from pack import description as pack_description  # noqa: E402
from pack import layout as pack_layout  # noqa: E402
from pack import soundtable, tables  # noqa: E402

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class Faults:
    def __init__(self):
        self.lines = []

    def add(self, text):
        self.lines.append(text)


# --- decoders -------------------------------------------------------------------------------

def png_size(data):
    """(width, height) of a PNG after decoding it fully; raises ValueError on any fault."""
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("no PNG signature")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        if pos + 8 > len(data):
            raise ValueError("truncated chunk header")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            raise ValueError("truncated %s chunk" % kind.decode("latin-1"))
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError("bad CRC in %s chunk" % kind.decode("latin-1"))
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("no IHDR chunk")
    width, height, depth, colour, _, _, interlace = header
    if width == 0 or height == 0 or depth != 8 or colour not in _CHANNELS or interlace:
        raise ValueError("unsupported header %r" % (header,))
    try:
        raw = zlib.decompress(idat)
    except zlib.error as error:
        raise ValueError("bad zlib stream: %s" % error) from error
    stride = width * _CHANNELS[colour] + 1
    if len(raw) != stride * height:
        raise ValueError("image data is %d bytes, expected %d" % (len(raw), stride * height))
    if any(raw[row * stride] > 4 for row in range(height)):
        raise ValueError("bad row filter")
    return width, height


def jpeg_size(data):
    """(width, height) of a baseline JPEG after walking its markers to the end of the scan;
    raises ValueError on any fault."""
    if not data.startswith(b"\xff\xd8"):
        raise ValueError("no JPEG start marker")
    pos, size, seen = 2, None, set()
    while pos + 4 <= len(data):
        if data[pos] != 0xFF:
            raise ValueError("marker expected at %d" % pos)
        marker = data[pos + 1]
        (length,) = struct.unpack(">H", data[pos + 2:pos + 4])
        seen.add(marker)
        if marker == 0xC0:
            height, width = struct.unpack(">HH", data[pos + 5:pos + 9])
            size = (width, height)
        if marker == 0xDA:
            if not {0xC0, 0xC4, 0xDB} <= seen or size is None:
                raise ValueError("scan before the frame, Huffman or quantisation tables")
            if not data.endswith(b"\xff\xd9"):
                raise ValueError("no JPEG end marker")
            return size
        pos += 2 + length
    raise ValueError("no scan")


_BITRATES = {  # (MPEG-1, layer III) and (MPEG-2/2.5, layer III), kbit/s
    1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0],
    2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0],
}
_RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def mp3_frame_length(data, pos):
    """Length in bytes of the layer III frame whose header starts at pos; raises ValueError."""
    if pos + 4 > len(data):
        raise ValueError("truncated frame header at %d" % pos)
    b1, b2, b3 = data[pos + 1], data[pos + 2], data[pos + 3]
    if data[pos] != 0xFF or (b1 & 0xE0) != 0xE0:
        raise ValueError("no frame sync at %d" % pos)
    version = (b1 >> 3) & 3
    layer = (b1 >> 1) & 3
    bitrate_index = b2 >> 4
    rate_index = (b2 >> 2) & 3
    if version == 1 or layer != 1 or bitrate_index in (0, 15) or rate_index == 3:
        raise ValueError("reserved or unsupported header fields at %d" % pos)
    bitrate = _BITRATES[1 if version == 3 else 2][bitrate_index] * 1000
    rate = _RATES[version][rate_index]
    padding = (b2 >> 1) & 1
    per_frame = 144 if version == 3 else 72
    return per_frame * bitrate // rate + padding


def check_mp3(data):
    """Walks the first frames: each header must be valid and the next must follow it."""
    if data.startswith(b"ID3"):
        size = data[6] << 21 | data[7] << 14 | data[8] << 7 | data[9]
        data = data[10 + size:]
    pos, frames = 0, 0
    while pos < len(data) and frames < 8:
        pos += mp3_frame_length(data, pos)
        frames += 1
    if frames < 2:
        raise ValueError("fewer than two frames")


def atlas_regions(text):
    """(pages, {region: (w, h)}) of an atlas text; raises ValueError on a malformed file."""
    lines = text.split("\n")
    if not lines or lines[0] != "":
        raise ValueError("the atlas does not start with an empty line")
    pages, regions, i = [], {}, 1
    while i < len(lines):
        if lines[i] == "":
            i += 1
            continue
        if lines[i - 1] == "":
            pages.append(lines[i])
            i += 1
            while i < len(lines) and ":" in lines[i] and not lines[i].startswith(" "):
                i += 1
            continue
        name, fields = lines[i], {}
        i += 1
        while i < len(lines) and lines[i].startswith("  "):
            key, _, value = lines[i].strip().partition(":")
            fields[key] = [int(float(v)) for v in value.split(",")] if key != "rotate" else value
            i += 1
        if "size" not in fields or "xy" not in fields:
            raise ValueError("region %s without xy or size" % name)
        regions[name] = tuple(fields["size"])
    return pages, regions


def animation_length(animation):
    times = [0.0]
    for group in ("bones", "slots"):
        for timelines in animation.get(group, {}).values():
            for keys in timelines.values():
                times += [k.get("time", 0.0) for k in keys]
    times += [e.get("time", 0.0) for e in animation.get("events", [])]
    return max(times)


# --- checks of the pack ---------------------------------------------------------------------

class Checker:
    def __init__(self, description_dir, pack_dir):
        self.desc = pack_description.load(description_dir)
        self.pack = pack_dir
        self.faults = Faults()
        self.png_sizes = {}
        self.skeleton_regions = {}

    def path(self, rel):
        return os.path.join(self.pack, rel)

    def exists(self, rel, why):
        if not os.path.isfile(self.path(rel)):
            self.faults.add("missing %s (%s)" % (rel, why))
            return False
        return True

    def read(self, rel):
        with open(self.path(rel), "rb") as handle:
            return handle.read()

    def run(self):
        self.check_decoding()
        self.check_described_files()
        self.check_layouts()
        self.check_skeletons()
        self.check_sound_table()
        self.check_tables()
        self.check_shapes()
        return self.faults.lines

    def pack_files(self, pattern):
        return sorted(os.path.relpath(p, self.pack)
                      for p in glob.glob(os.path.join(self.pack, "**", pattern), recursive=True))

    def check_decoding(self):
        for rel in self.pack_files("*.png"):
            try:
                self.png_sizes[rel] = png_size(self.read(rel))
            except ValueError as error:
                self.faults.add("%s: %s" % (rel, error))
        for rel in self.pack_files("*.jpg"):
            try:
                self.png_sizes[rel] = jpeg_size(self.read(rel))
            except ValueError as error:
                self.faults.add("%s: %s" % (rel, error))
        for rel in self.pack_files("*.mp3"):
            try:
                check_mp3(self.read(rel))
            except ValueError as error:
                self.faults.add("%s: %s" % (rel, error))
        for rel in self.pack_files("*.json"):
            try:
                json.loads(self.read(rel).decode("utf-8"))
            except ValueError as error:
                self.faults.add("%s: %s" % (rel, error))
        for rel in self.pack_files("*.plist"):
            try:
                plistlib.loads(self.read(rel))
            except Exception as error:  # plistlib raises several kinds
                self.faults.add("%s: %s" % (rel, error))

    def check_described_files(self):
        data = self.desc
        for entry in data["images"]["images"] + pack_description.expand_series(
                data["images"].get("series", [])):
            if self.exists(entry["file"], "images.json"):
                self.expect_size(entry["file"], entry["size"], "images.json")
        for entry in data["particles"]["particles"]:
            if self.exists(entry["file"], "particles.json"):
                duration = plistlib.loads(self.read(entry["file"])).get("duration")
                if duration != entry["duration"] or duration == 0:
                    self.faults.add("%s: duration %r" % (entry["file"], duration))
                texture = plistlib.loads(self.read(entry["file"])).get("textureFileName", "")
                self.exists(os.path.join(os.path.dirname(entry["file"]), texture), "particle texture")
        for entry in data["paths"]["paths"]:
            if self.exists(entry["file"], "paths.json"):
                self.check_bezier(entry["file"])
        for entry in data["paths"].get("bodies", []):
            if self.exists(entry["file"], "paths.json"):
                self.check_bodies(entry["file"])
        for target in list(data["pack"].get("fonts", {})) + list(data["pack"].get("texts", {})):
            self.exists(target, "pack.json")

    def expect_size(self, rel, size, why):
        actual = self.png_sizes.get(rel)
        if actual is not None and list(actual) != list(size):
            self.faults.add("%s is %dx%d, %s wants %dx%d" % (rel, actual[0], actual[1], why,
                                                             size[0], size[1]))

    def check_bezier(self, rel):
        value = plistlib.loads(self.read(rel))
        points, curves = value.get("points", []), value.get("curves", [])
        if not curves:
            self.faults.add("%s: no curve" % rel)
        for curve in curves:
            indices = [int(i) for i in curve.split(",")]
            if len(indices) < 2 or any(i < 0 or i >= len(points) for i in indices):
                self.faults.add("%s: bad curve %s" % (rel, curve))
        for point in points:
            if point.count("|") != 2:
                self.faults.add("%s: bad point %s" % (rel, point))

    def check_bodies(self, rel):
        value = plistlib.loads(self.read(rel))
        if "ptm_ratio" not in value.get("metadata", {}):
            self.faults.add("%s: no metadata/ptm_ratio" % rel)
        for name, body in value.get("bodies", {}).items():
            for fixture in body.get("fixtures", []):
                for polygon in fixture.get("polygons", []):
                    if not 3 <= len(polygon) <= 8:
                        self.faults.add("%s: body %s has a polygon of %d points"
                                        % (rel, name, len(polygon)))

    def check_layouts(self):
        for entry in self.desc["layouts"]:
            if self.exists(entry["file"], entry["source"]):
                check_layout(entry, json.loads(self.read(entry["file"])), self)

    def check_skeletons(self):
        for entry in self.desc["skeletons"]["skeletons"]:
            for base in entry.get("also_at", []):
                self.exists(base + ".json", "skeletons.json")
                self.exists(base + ".atlas", "skeletons.json")
            base = entry["base"]
            if not (self.exists(base + ".json", "skeletons.json")
                    and self.exists(base + ".atlas", "skeletons.json")):
                continue
            folder = os.path.dirname(base)
            try:
                pages, regions = atlas_regions(self.read(base + ".atlas").decode("utf-8"))
            except ValueError as error:
                self.faults.add("%s.atlas: %s" % (base, error))
                continue
            for page in pages:
                self.exists(folder + "/" + page, base + ".atlas")
            self.skeleton_regions[base] = {}
            document = json.loads(self.read(base + ".json"))
            check_skeleton(base, document, regions, entry, self)

    def check_sound_table(self):
        table = self.desc["sounds"]
        keys = soundtable.keys(table)
        if len(keys) != table["expected_key_count"] or len(set(keys)) != len(keys):
            self.faults.add("sound table: %d keys, %d distinct" % (len(keys), len(set(keys))))
        for key in keys:
            for rel in soundtable.files_of(table, key):
                self.exists(rel, "sound " + key)

    def check_tables(self):
        data = self.desc["tables"]
        people = [s["base"] for s in self.desc["skeletons"]["skeletons"] if "person" in
                  s.get("bodies", [])]
        for row in data["dress"]:
            for slot in row["slots"]:
                attachment = tables.dress_attachment(row, slot)
                sizes = {self.skeleton_regions.get(base, {}).get((slot, attachment))
                         for base in people} - {None}
                if len(sizes) != 1:
                    self.faults.add("dress %s: slot %s attachment %s has region sizes %s"
                                    % (row["key"], slot, attachment, sorted(sizes)))
                    continue
                size = sizes.pop()
                files = [tables.dress_default(row, slot)] + [
                    tables.dress_item(row, slot, n) for n in tables.item_numbers(row["items"])]
                for rel in files:
                    if self.exists(rel, "dress table " + row["key"]):
                        self.expect_size(rel, size, "the atlas region of " + attachment)
                taken_off = tables.dress_item(row, slot, 0)
                if os.path.exists(self.path(taken_off)):
                    self.faults.add("%s must not exist: item 0 takes the piece off" % taken_off)
        for entry in tables.item_pictures(data):
            self.exists(entry["file"], "item or category table")

    def check_shapes(self):
        data = self.desc["shapes"]
        expected = 2 * len(data["symbols"])
        for n in range(1, expected + 1):
            rel = data["folder"] + "Graphics_%d.json" % n
            if not self.exists(rel, "shape templates"):
                continue
            points = json.loads(self.read(rel))
            xs = [points["p2dPath_%d" % i]["pointX"] for i in range(1, len(points) + 1)]
            ys = [points["p2dPath_%d" % i]["pointY"] for i in range(1, len(points) + 1)]
            if len(xs) != data["points"]:
                self.faults.add("%s: %d points" % (rel, len(xs)))
            elif abs(sum(xs) / len(xs)) > 1e-6 or abs(sum(ys) / len(ys)) > 1e-6:
                self.faults.add("%s: not centred on the origin" % rel)
        if os.path.exists(self.path(data["folder"] + "Graphics_%d.json" % (expected + 1))):
            self.faults.add("more shape templates than symbols")


def layout_nodes(node):
    yield node
    for child in node.get("Children", []):
        yield from layout_nodes(child)


def check_layout(entry, document, checker):
    rel = entry["file"]
    content = document.get("Content", {}).get("Content", {})
    root = content.get("ObjectData")
    if not root or root.get("ctype") != "LayerObjectData":
        checker.faults.add("%s: the root is not a layer" % rel)
        return
    nodes = list(layout_nodes(root))[1:]
    by_name = {}
    for node in nodes:
        if node["Name"] in by_name and node["Name"] not in entry.get("repeated_names", []):
            checker.faults.add("%s: node name %s twice" % (rel, node["Name"]))
        by_name.setdefault(node["Name"], node)
        for member in ("FileData", "JsonFile", "NormalFileData", "FontResource"):
            path = node.get(member, {}).get("Path")
            if path:
                checker.exists(path, "%s node %s" % (rel, node["Name"]))
        if "JsonFile" in node:
            checker.exists(node["JsonFile"]["Path"].replace(".json", ".atlas", 1), rel)
    tags = [n["ActionTag"] for n in nodes]
    if 0 in tags or len(set(tags)) != len(tags):
        checker.faults.add("%s: action tags are not unique and non-zero" % rel)
    for node, parent in pack_layout.walk(entry["nodes"]):
        found = by_name.get(node["name"])
        if found is None:
            checker.faults.add("%s: node %s is missing" % (rel, node["name"]))
        elif found["ctype"] != pack_layout.CTYPES[node["kind"]]:
            checker.faults.add("%s: node %s is %s, described as %s" %
                               (rel, node["name"], found["ctype"], node["kind"]))
    animation = content.get("Animation", {})
    duration = animation.get("Duration", 0)
    for timeline in animation.get("Timelines", []):
        if timeline["ActionTag"] not in tags:
            checker.faults.add("%s: a timeline binds no node" % rel)
        indices = [f["FrameIndex"] for f in timeline["Frames"]]
        if not indices or indices != sorted(indices) or indices[-1] > duration:
            checker.faults.add("%s: timeline frames unsorted or beyond the duration" % rel)
    if entry.get("duration", 0) and duration < 1:
        checker.faults.add("%s: the timeline has no length" % rel)
    for item in content.get("AnimationList", []):
        if not 0 <= item["StartIndex"] < item["EndIndex"] <= duration:
            checker.faults.add("%s: range %s has no length" % (rel, item["Name"]))


def check_skeleton(base, document, regions, entry, checker):
    bones = {b["name"] for b in document.get("bones", [])}
    if "root" not in bones:
        checker.faults.add("%s.json: no root bone" % base)
    slots = {s["name"]: s for s in document.get("slots", [])}
    for slot in slots.values():
        if slot["bone"] not in bones:
            checker.faults.add("%s.json: slot %s on unknown bone" % (base, slot["name"]))
    for skin_name, skin in document.get("skins", {}).items():
        for slot_name, attachments in skin.items():
            if slot_name not in slots:
                checker.faults.add("%s.json: skin %s names unknown slot %s"
                                   % (base, skin_name, slot_name))
            for name, attachment in attachments.items():
                if attachment.get("type", "region") != "region":
                    continue
                region = attachment.get("path", name)
                size = (attachment["width"], attachment["height"])
                if regions.get(region) != size:
                    checker.faults.add("%s: attachment %s wants region %s of %s, atlas has %s"
                                       % (base, name, region, size, regions.get(region)))
                if skin_name == "default":
                    checker.skeleton_regions[base][(slot_name, name)] = regions.get(region)
    animations = document.get("animations", {})
    expected = set(entry.get("animations", {}))
    for set_name in entry.get("animation_sets", []):
        expected |= set(checker.desc["skeletons"]["animation_sets"][set_name])
    for name in sorted(expected):
        if name not in animations:
            checker.faults.add("%s.json: animation %s is missing" % (base, name))
    for name, animation in animations.items():
        if animation_length(animation) <= 0:
            checker.faults.add("%s.json: animation %s has no length" % (base, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--description", required=True)
    parser.add_argument("--pack", required=True)
    args = parser.parse_args()
    faults = Checker(args.description, args.pack).run()
    for line in faults:
        print(line)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
