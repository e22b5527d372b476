#!/usr/bin/env python3
"""The pack checker finds the faults it is there to find, on small broken files."""

import os
import struct
import sys
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "generator"))

import check_pack  # noqa: E402
from pack import jpeg, picture, shapes, sound  # noqa: E402


def good_png(width=3, height=2):
    return picture.Canvas(width, height, (10, 20, 30, 255)).png_bytes()


class PngDecoding(unittest.TestCase):
    def test_generated_picture_decodes_to_its_size(self):
        self.assertEqual(check_pack.png_size(good_png(5, 7)), (5, 7))

    def test_faults_are_reported(self):
        data = good_png()
        idat = data.index(b"IDAT")
        bad_crc = data[:-5] + bytes([data[-5] ^ 1]) + data[-4:]
        length = struct.unpack(">I", data[idat - 4:idat])[0]
        broken_stream = zlib.compress(b"\x00" * 3)
        wrong_size = (data[:idat - 4] + struct.pack(">I", len(broken_stream)) + b"IDAT"
                      + broken_stream + struct.pack(">I", zlib.crc32(b"IDAT" + broken_stream))
                      + data[idat + 4 + length + 4:])
        cases = {
            "no signature": b"GIF89a" + data[8:],
            "bad CRC": bad_crc,
            "truncated": data[:idat + 6],
            "image data": wrong_size,
        }
        for name, broken in cases.items():
            with self.subTest(name), self.assertRaises(ValueError):
                check_pack.png_size(broken)


class JpegMarkers(unittest.TestCase):
    def test_generated_picture_has_its_size(self):
        canvas = picture.draw_placeholder(20, 12, "rect", (200, 100, 50, 255), "x")
        self.assertEqual(check_pack.jpeg_size(jpeg.encode(canvas)), (20, 12))

    def test_faults_are_reported(self):
        data = jpeg.encode(picture.Canvas(16, 16, (1, 2, 3, 255)))
        cases = {"no start": data[2:], "no end": data[:-2], "truncated": data[:40]}
        for name, broken in cases.items():
            with self.subTest(name), self.assertRaises(ValueError):
                check_pack.jpeg_size(broken)


class Mp3Frames(unittest.TestCase):
    def test_encoded_tone_has_chained_frames(self):
        check_pack.check_mp3(sound.encode("sound/test.mp3", "effect"))

    def test_faults_are_reported(self):
        data = sound.encode("sound/test.mp3", "effect")
        cases = {
            "not mp3": b"RIFF" + data[4:],
            "reserved bitrate": data[:2] + bytes([data[2] | 0xF0]) + data[3:],
            "single frame": data[:check_pack.mp3_frame_length(data, 0)],
        }
        for name, broken in cases.items():
            with self.subTest(name), self.assertRaises(ValueError):
                check_pack.check_mp3(broken)


class AtlasText(unittest.TestCase):
    TEXT = "\npage.png\nsize: 64,64\nformat: RGBA8888\nbody\n  rotate: false\n  xy: 0, 0\n" \
           "  size: 30, 20\n  orig: 30, 20\n  offset: 0, 0\n  index: -1\n"

    def test_pages_and_region_sizes(self):
        self.assertEqual(check_pack.atlas_regions(self.TEXT), (["page.png"], {"body": (30, 20)}))

    def test_missing_leading_empty_line_is_a_fault(self):
        with self.assertRaises(ValueError):
            check_pack.atlas_regions(self.TEXT[1:])


class Checker:
    """A stand-in for check_pack.Checker holding only what the node checks use."""

    def __init__(self, present=()):
        self.faults = check_pack.Faults()
        self.present = set(present)
        self.skeleton_regions = {"base": {}}
        self.desc = {"skeletons": {"animation_sets": {}}}

    def exists(self, rel, why):
        if rel not in self.present:
            self.faults.add("missing " + rel)
            return False
        return True


def layout_document(children, duration=0, ranges=()):
    root = {"ctype": "LayerObjectData", "Name": "root", "Children": children}
    return {"Content": {"Content": {"ObjectData": root,
                                    "Animation": {"Duration": duration, "Timelines": []},
                                    "AnimationList": list(ranges)}}}


class LayoutChecks(unittest.TestCase):
    ENTRY = {"file": "a.json", "nodes": [{"name": "go", "kind": "sprite", "image": "go.png",
                                          "pos": [0, 0]}]}

    def run_check(self, children, present=("go.png",), **kw):
        checker = Checker(present)
        check_pack.check_layout(self.ENTRY, layout_document(children, **kw), checker)
        return checker.faults.lines

    def sprite(self, name="go", ctype="SpriteObjectData", tag=1001):
        return {"ctype": ctype, "Name": name, "ActionTag": tag, "FileData": {"Path": "go.png"}}

    def test_complete_layout_passes(self):
        self.assertEqual(self.run_check([self.sprite()]), [])

    def test_faults_are_reported(self):
        cases = {
            "missing node": ([self.sprite("other")], {}),
            "wrong kind": ([self.sprite(ctype="LayerObjectData")], {}),
            "missing picture": ([self.sprite()], {"present": ()}),
            "duplicate tags": ([self.sprite(), self.sprite("b")], {}),
            "empty range": ([self.sprite()],
                            {"ranges": [{"Name": "shake", "StartIndex": 5, "EndIndex": 5}],
                             "duration": 10}),
        }
        for name, (children, kw) in cases.items():
            with self.subTest(name):
                self.assertNotEqual(self.run_check(children, **kw), [])


class SkeletonChecks(unittest.TestCase):
    def document(self, width=30, end=1.0):
        return {"bones": [{"name": "root"}],
                "slots": [{"name": "body", "bone": "root", "attachment": "body"}],
                "skins": {"default": {"body": {"body": {"width": width, "height": 20}}}},
                "animations": {"aniIdle": {"bones": {"root": {"rotate": [
                    {"time": 0, "angle": 0}, {"time": end, "angle": 0}]}}}}}

    def run_check(self, document, entry=None):
        checker = Checker()
        check_pack.check_skeleton("base", document, {"body": (30, 20)},
                                  entry or {"animations": {"aniIdle": {}}}, checker)
        return checker.faults.lines

    def test_matching_skeleton_passes(self):
        self.assertEqual(self.run_check(self.document()), [])

    def test_faults_are_reported(self):
        cases = {
            "region size": (self.document(width=31), None),
            "zero-length animation": (self.document(end=0), None),
            "missing animation": (self.document(), {"animations": {"aniWalk": {}}}),
        }
        for name, (document, entry) in cases.items():
            with self.subTest(name):
                self.assertNotEqual(self.run_check(document, entry), [])


class ShapeNormalisation(unittest.TestCase):
    def test_template_is_resampled_scaled_and_centred(self):
        points = shapes.normalize(shapes.raw_stroke("square", 400, 300, 200))
        self.assertEqual(len(points), 200)
        self.assertAlmostEqual(sum(p[0] for p in points) / 200, 0.0, places=9)
        self.assertAlmostEqual(sum(p[1] for p in points) / 200, 0.0, places=9)

    def test_box_left_edge_is_clamped_at_70(self):
        # A stroke wholly right of x = 70 is scaled by 250 / (largest x - 70).
        points = shapes.normalize([(100.0 + i, 100.0) for i in range(101)] +
                                  [(200.0, 100.0 + i) for i in range(1, 101)])
        width = max(p[0] for p in points) - min(p[0] for p in points)
        self.assertAlmostEqual(width, 100 * 250 / (200 - 70), places=6)


if __name__ == "__main__":
    unittest.main()
