"""Skeleton JSON (the runtime's version-3 format) and atlas text with its page pictures.

A described skeleton names its bones (with world positions: the bones are never rotated in the
setup pose, so local = world - parent world), its slots in draw order (each with a region of a
given size at a position in skeleton space, or a bounding box), its named skins (slot ->
attachment -> region) and its animations (name -> motion, length, bone).
"""

import json
import math

from . import picture

PAGE_WIDTH = 1024
_PAD = 2


def expand(entry, bodies, animation_sets):
    """The skeleton description with its body plan and animation sets merged in."""
    merged = {"bones": [], "slots": [], "skins": {}, "animations": {}}
    for body_name in entry.get("bodies", []):
        body = bodies[body_name]
        merged["bones"] += body.get("bones", [])
        merged["slots"] += body.get("slots", [])
    merged["bones"] += entry.get("bones", [])
    merged["slots"] += entry.get("slots", [])
    # Renames apply to this skeleton only: the body plans are shared by every skeleton on them.
    merged["bones"] = [dict(bone) for bone in merged["bones"]]
    merged["slots"] = [dict(slot) for slot in merged["slots"]]
    renames = entry.get("rename_bones", {})
    for bone in merged["bones"]:
        bone["name"] = renames.get(bone["name"], bone["name"])
        if "parent" in bone:
            bone["parent"] = renames.get(bone["parent"], bone["parent"])
    for slot in merged["slots"]:
        slot["bone"] = renames.get(slot["bone"], slot["bone"])
    for set_name in entry.get("animation_sets", []):
        merged["animations"].update(animation_sets[set_name])
    merged["animations"].update(entry.get("animations", {}))
    merged["animations"] = {name: dict(a) for name, a in merged["animations"].items()}
    merged["skins"] = entry.get("skins", {})
    for key in ("base", "size", "pages", "setup", "main_bone", "colour"):
        if key in entry:
            merged[key] = entry[key]
    for animation in merged["animations"].values():
        if "bone" in animation:
            animation["bone"] = renames.get(animation["bone"], animation["bone"])
    return merged


class Built:
    """The files of one skeleton: JSON text, atlas text and the page pictures by file name."""

    def __init__(self, json_text, atlas_text, pages, regions):
        self.json_text = json_text
        self.atlas_text = atlas_text
        self.pages = pages
        self.regions = regions


def build(skel):
    base = skel["base"]
    stem = base.rsplit("/", 1)[-1]
    bones = [{"name": "root"}] + [dict(b) for b in skel["bones"]]
    world = _bone_world(bones)
    regions = {}
    slots_json, default_skin = [], {}
    setup = skel.get("setup", [])
    for slot in skel["slots"]:
        attachments = slot.get("attachments", [slot.get("attachment", slot["name"])])
        chosen = _setup_attachment(slot["name"], attachments, setup)
        entry = {"name": slot["name"], "bone": slot["bone"]}
        if not slot.get("hidden"):
            entry["attachment"] = chosen
        slots_json.append(entry)
        default_skin[slot["name"]] = {}
        for name in attachments:
            default_skin[slot["name"]][name] = _attachment(slot, name, name, world, regions, 0)
    skins = {"default": default_skin}
    for page_index, (skin_name, overrides) in enumerate(sorted(skel["skins"].items())):
        skins[skin_name] = {}
        slot_by_name = {s["name"]: s for s in skel["slots"]}
        for slot_name, attachment_map in overrides.items():
            slot = slot_by_name[slot_name]
            skins[skin_name][slot_name] = {
                name: _attachment(slot, name, region, world, regions, page_index + 1)
                for name, region in attachment_map.items()}
    width, height = skel["size"]
    document = {
        "skeleton": {"hash": stem, "spine": "3.6.53", "width": width, "height": height,
                     "images": "./"},
        "bones": [_bone_json(b, world) for b in bones],
        "slots": slots_json,
        "skins": skins,
        "animations": {name: _animation(a, skel) for name, a in sorted(skel["animations"].items())},
    }
    page_names = _page_names(stem, skel.get("pages", 1))
    atlas_text, pages = _atlas(regions, page_names, skel.get("colour"))
    json_text = json.dumps(document, indent=1, sort_keys=False) + "\n"
    return Built(json_text, atlas_text, pages, regions)


def _setup_attachment(slot_name, attachments, setup):
    """The first attachment matching the skeleton's setup preferences: a folder prefix such as
    "posy", or "@slot" for the attachment named after the slot."""
    for prefix in setup:
        for name in attachments:
            if name == slot_name if prefix == "@slot" else name.startswith(prefix + "/"):
                return name
    return attachments[0]


def _bone_world(bones):
    world = {"root": (0.0, 0.0)}
    for bone in bones[1:]:
        world[bone["name"]] = (float(bone.get("x", 0)), float(bone.get("y", 0)))
    return world


def _bone_json(bone, world):
    out = {"name": bone["name"]}
    if bone["name"] == "root":
        return out
    parent = bone.get("parent", "root")
    px, py = world[parent]
    x, y = world[bone["name"]]
    out.update({"parent": parent, "x": round(x - px, 2), "y": round(y - py, 2)})
    return out


def _attachment(slot, name, region_name, world, regions, page_hint):
    bx, by = world[slot["bone"]]
    x, y = slot.get("at", [0, 0])
    w, h = slot["size"]
    if slot.get("type") == "boundingbox":
        lx, ly = x - bx, y - by
        return {"type": "boundingbox", "vertexCount": 4,
                "vertices": [lx - w / 2, ly - h / 2, lx + w / 2, ly - h / 2,
                             lx + w / 2, ly + h / 2, lx - w / 2, ly + h / 2]}
    if region_name not in regions:
        regions[region_name] = {"size": (w, h), "shape": slot.get("shape", "round"),
                                "page": slot.get("page", page_hint),
                                "clear": slot.get("clear", False),
                                "label": slot.get("label", slot["name"]) if not page_hint
                                else region_name}
    out = {"x": round(x - bx, 2), "y": round(y - by, 2), "width": w, "height": h}
    if region_name != name:
        out["path"] = region_name
    return out


_MOTIONS = {
    "sway": ("rotate", [0, 6, -6, 0]),
    "nod": ("rotate", [0, -10, 0]),
    "spin": ("rotate", [0, 120, 240, 360]),
    "bounce": ("translate", [(0, 0), (0, 30), (0, 0)]),
    "shake": ("translate", [(0, 0), (-12, 0), (12, 0), (-12, 0), (0, 0)]),
    "drop": ("translate", [(0, 0), (0, -150)]),
    "rise": ("translate", [(0, 0), (0, 150)]),
    "slide": ("translate", [(0, 0), (80, 0), (0, 0)]),
    "pulse": ("scale", [(1, 1), (1.15, 1.15), (1, 1)]),
    "squash": ("scale", [(1, 1), (1.1, 0.85), (1, 1)]),
    "talk": ("scale", [(1, 1), (1, 0.5), (1, 1)]),
    "grow": ("scale", [(0.2, 0.2), (1.1, 1.1), (1, 1)]),
    "shrink": ("scale", [(1, 1), (1.1, 1.1), (0.1, 0.1)]),
    "burst": ("scale", [(1, 1), (1.3, 1.3), (0, 0)]),
}


def _animation(anim, skel):
    kind, values = _MOTIONS[anim["motion"]]
    length = float(anim["length"])
    if length <= 0:
        raise ValueError("animation without duration in " + skel["base"])
    bone = anim.get("bone", skel.get("main_bone", "root"))
    keys = []
    for i, value in enumerate(values):
        time = round(length * i / (len(values) - 1), 4)
        if kind == "rotate":
            keys.append({"time": time, "angle": value})
        else:
            keys.append({"time": time, "x": value[0], "y": value[1]})
    out = {"bones": {bone: {kind: keys}}}
    events = anim.get("events", [])
    if events:
        out["events"] = [{"time": e["time"], "name": e["name"]} for e in events]
    return out


def _page_names(stem, count):
    return [stem + ".png"] + ["%s%d.png" % (stem, i) for i in range(2, count + 1)]


def _atlas(regions, page_names, colour):
    """Shelf-packs the regions into their pages; returns the atlas text and the page canvases."""
    by_page = {i: [] for i in range(len(page_names))}
    for name in sorted(regions):
        hint = regions[name]["page"]
        page = 1 + (hint - 1) % (len(page_names) - 1) if hint and len(page_names) > 1 else 0
        by_page[page].append(name)
    text = [""]
    pages = {}
    for index, page_name in enumerate(page_names):
        names = by_page[index]
        placed, width, height = _pack(names, regions)
        canvas = picture.Canvas(width, height)
        for name in names:
            region = regions[name]
            x, y = placed[name]
            w, h = region["size"]
            if not region["clear"]:
                tint = picture.parse_colour(colour) if colour else picture.colour_for(name)
                piece = picture.draw_placeholder(w, h, region["shape"], tint, region["label"])
                _blit(canvas, piece, x, y)
        pages[page_name] = canvas
        text += [page_name, "size: %d,%d" % (width, height), "format: RGBA8888",
                 "filter: Linear,Linear", "repeat: none"]
        for name in names:
            w, h = regions[name]["size"]
            x, y = placed[name]
            text += [name, "  rotate: false", "  xy: %d, %d" % (x, y), "  size: %d, %d" % (w, h),
                     "  orig: %d, %d" % (w, h), "  offset: 0, 0", "  index: -1"]
        text.append("")
    return "\n".join(text) + "\n", pages


def _pack(names, regions):
    placed = {}
    x = y = shelf = 0
    widest = 0
    for name in sorted(names, key=lambda n: (-regions[n]["size"][1], n)):
        w, h = regions[name]["size"]
        if x + w + _PAD > PAGE_WIDTH and x > 0:
            x, y, shelf = 0, y + shelf + _PAD, 0
        placed[name] = (x, y)
        x += w + _PAD
        widest = max(widest, x)
        shelf = max(shelf, h)
    width = _power_of_two(max(widest, 16))
    height = _power_of_two(max(y + shelf, 16))
    return placed, width, height


def _power_of_two(value):
    return 1 << int(math.ceil(math.log2(value)))


def _blit(canvas, piece, x, y):
    stride = piece.width * 4
    for row in range(piece.height):
        start = ((y + row) * canvas.width + x) * 4
        canvas.pixels[start:start + stride] = piece.pixels[row * stride:(row + 1) * stride]
