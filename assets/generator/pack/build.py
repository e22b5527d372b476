"""Builds every file of the pack in memory from the description."""

import concurrent.futures
import json
import os

from . import description, jpeg, layout, particle, paths, picture, shapes, skeleton, sound
from . import soundtable, tables


class PackError(Exception):
    pass


def picture_file(item):
    """PNG or JPEG bytes (by the file's extension) of one described picture; a top-level
    function, so that worker processes can run it."""
    path, entry = item
    width, height = entry["size"]
    shape = entry.get("shape", "round")
    colour = picture.parse_colour(entry["colour"]) if "colour" in entry \
        else picture.colour_for(path)
    if entry.get("clear"):
        canvas = picture.Canvas(width, height)
    elif entry.get("plain"):
        canvas = picture.draw_plain(width, height, shape, colour)
    else:
        label = entry.get("label", os.path.splitext(os.path.basename(path))[0])
        canvas = picture.draw_placeholder(width, height, shape, colour, label)
    return jpeg.encode(canvas) if path.endswith(".jpg") else canvas.png_bytes()


class Pack:
    def __init__(self, folder):
        self.folder = folder
        self.data = description.load(folder)
        self.images = {}
        self.files = {}
        self.copies = {}
        self.folders = list(self.data["pack"].get("folders", []))

    def build(self):
        pack = self.data["pack"]
        skeletons = self.data["skeletons"]
        slot_sizes = {s["name"]: s["size"] for body in skeletons["bodies"].values()
                      for s in body.get("slots", [])}
        slot_sizes.update(skeletons.get("slot_sizes", {}))
        for entry in self.data["images"]["images"]:
            self._add_image(entry)
        for entry in description.expand_series(self.data["images"].get("series", [])):
            self._add_image(entry)
        for entry in tables.all_pictures(self.data["tables"], slot_sizes):
            self._add_image(entry)
        unsized = []
        for entry in self.data["layouts"]:
            unsized += self._add_layout(entry)
        for layout_file, node in unsized:
            if node["image"] not in self.images:
                raise PackError("%s: sprite %s needs a size or a described picture"
                                % (layout_file, node["name"]))
        self._add_skeletons(skeletons)
        self._add_particles(self.data["particles"])
        self._add_sounds(self.data["sounds"])
        self._add_plists()
        for path, text in shapes.build(self.data["shapes"]).items():
            self.files[path] = text
        for target, source in pack.get("fonts", {}).items():
            self.copies[target] = source
        for target, source in pack.get("texts", {}).items():
            with open(os.path.join(self.folder, source), encoding="utf-8") as handle:
                self.files[target] = handle.read()
        items = sorted(self.images.items())
        with concurrent.futures.ProcessPoolExecutor(max_workers=sound.workers()) as pool:
            encoded = pool.map(picture_file, items, chunksize=2)
            self.files.update(zip([path for path, _ in items], encoded))
        return self.files

    def _add_image(self, entry, source="description"):
        path = entry["file"]
        known = self.images.get(path)
        if known and known.get("size") != entry.get("size") and entry.get("size"):
            if known.get("auto"):
                self.images[path] = entry
                return
            if not entry.get("auto"):
                raise PackError("%s: size %s in %s, %s before" %
                                (path, entry.get("size"), source, known.get("size")))
        if not known:
            self.images[path] = entry

    def _add_layout(self, entry):
        """Writes the layout and describes the pictures of its sprites that carry a size;
        returns the sprites without one, whose pictures must be described elsewhere."""
        self.files[entry["file"]] = layout.Writer(entry).text()
        unsized = []
        for node, _ in layout.walk(entry["nodes"]):
            if node["kind"] not in ("sprite", "button"):
                continue
            if "size" not in node:
                unsized.append((entry["file"], node))
                continue
            picture_entry = {"file": node["image"], "size": node["size"], "auto": True,
                             "shape": node.get("shape", "round"),
                             "label": node.get("label", node["name"])}
            if "colour" in node:
                picture_entry["colour"] = node["colour"]
            self._add_image(picture_entry, entry["file"])
        return unsized

    def _add_skeletons(self, data):
        attachments = tables.slot_attachments(self.data["tables"]["dress"])
        for entry in data["skeletons"]:
            skel = skeleton.expand(json.loads(json.dumps(entry)), data["bodies"],
                                   data["animation_sets"])
            bare = set(self.data["tables"]["bare_slots"])
            for slot in skel["slots"]:
                if slot.get("dress"):
                    slot["attachments"] = attachments[slot["name"]]
                    slot["clear"] = slot["name"] in bare
            built = skeleton.build(skel)
            for base in [skel["base"]] + entry.get("also_at", []):
                folder = base.rsplit("/", 1)[0]
                self.files[base + ".json"] = built.json_text
                self.files[base + ".atlas"] = built.atlas_text
                for page, canvas in built.pages.items():
                    self.files[folder + "/" + page] = canvas.png_bytes()

    def _add_particles(self, data):
        texture = data["texture"]
        self._add_image({"file": "particles/" + texture, "size": data["texture_size"],
                         "shape": "ellipse", "colour": "#ffffff"})
        for entry in data["particles"]:
            self.files[entry["file"]] = particle.build(entry, texture)

    def _add_sounds(self, table):
        if len(soundtable.keys(table)) != table["expected_key_count"]:
            raise PackError("the sound table lists %d keys" % len(soundtable.keys(table)))
        wanted = soundtable.all_files(table)
        for extra in table.get("extra_files", []):
            wanted.setdefault(extra, "effect")
        self.files.update(sound.encode_all(wanted))

    def _add_plists(self):
        for entry in self.data["paths"]["paths"]:
            self.files[entry["file"]] = paths.bezier_plist(entry)
        for entry in self.data["paths"].get("bodies", []):
            self.files[entry["file"]] = paths.physics_plist(entry)
