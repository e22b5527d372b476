"""Layout files in the newer editor format, from the pack description.

A described node is a dict: "name", "kind" (layer, node, sprite, text, skeleton, particle,
pageview, button), "pos" [x, y] in its parent's space, optional "size", "anchor", "scale",
"rotation", "z" (children are written in z order, and the reader adds them at increasing z),
"visible", "alpha", "tag", "user" (user string), "click" (callback name: the node becomes
clickable and swallows touches), kind-specific members ("box" makes a text node's size its text
box) and "children".
"""

import json

CTYPES = {
    "layer": "LayerObjectData",
    "panel": "PanelObjectData",
    "node": "SingleNodeObjectData",
    "sprite": "SpriteObjectData",
    "text": "TextObjectData",
    "skeleton": "OVSpineObjectData",
    "particle": "ParticleObjectData",
    "pageview": "PageViewObjectData",
    "button": "ButtonObjectData",
}
_CENTRED = ("sprite", "skeleton", "text", "button", "particle")
_TAG_BASE = 1000


class Writer:
    """Turns one layout description into the file's JSON text."""

    def __init__(self, description):
        self.description = description
        self.action_tags = {}
        self.node_count = 0

    def text(self):
        root = self._root()
        content = {"ObjectData": root}
        duration = int(self.description.get("duration", 0))
        content["Animation"] = {"Duration": duration, "Speed": 1.0,
                                "Timelines": self._timelines()}
        content["AnimationList"] = [
            {"Name": r["name"], "StartIndex": r["start"], "EndIndex": r["end"]}
            for r in self.description.get("ranges", [])]
        document = {"ID": self.description["file"], "Version": "3.10.0.0",
                    "Name": self.description["file"].rsplit("/", 1)[-1].split(".")[0],
                    "Content": {"Content": content}, "Type": "Layer"}
        return json.dumps(document, indent=2, ensure_ascii=False) + "\n"

    def _root(self):
        width, height = self.description.get("size", [1363, 768])
        root = {"ctype": "LayerObjectData", "Name": "root", "Tag": -1, "ActionTag": 0,
                "Size": {"X": width, "Y": height}, "Position": {"X": 0, "Y": 0},
                "AnchorPoint": {"ScaleX": 0, "ScaleY": 0}, "Scale": {"ScaleX": 1, "ScaleY": 1},
                "Rotation": 0, "RotationSkewX": 0, "RotationSkewY": 0}
        root["Children"] = [self._node(child) for child in _ordered(self.description["nodes"])]
        return root

    def _node(self, node):
        kind = node["kind"]
        self.node_count += 1
        tag = _TAG_BASE + self.node_count
        self.action_tags.setdefault(node["name"], tag)
        centred = kind in _CENTRED
        ax, ay = node.get("anchor", [0.5, 0.5] if centred else [0, 0])
        sx, sy = node.get("scale", [1, 1])
        rotation = node.get("rotation", 0)
        out = {
            "ctype": CTYPES[kind],
            "Name": node["name"],
            "Tag": node.get("tag", -1),
            "ActionTag": tag,
            "Position": {"X": node["pos"][0], "Y": node["pos"][1]},
            "Scale": {"ScaleX": sx, "ScaleY": sy},
            "AnchorPoint": {"ScaleX": ax, "ScaleY": ay},
            "Rotation": rotation,
            "RotationSkewX": rotation,
            "RotationSkewY": rotation,
            "VisibleForFrame": node.get("visible", True),
            "Alpha": node.get("alpha", 255),
        }
        if "size" in node and kind not in ("sprite", "button"):
            out["Size"] = {"X": node["size"][0], "Y": node["size"][1]}
        if "user" in node:
            out["UserData"] = node["user"]
        if "click" in node:
            out["CallBackName"] = node["click"]
        getattr(self, "_kind_" + kind, lambda n, o: None)(node, out)
        children = node.get("children", [])
        if children:
            out["Children"] = [self._node(child) for child in _ordered(children)]
        return out

    def _file(self, path):
        return {"Type": "Normal", "Path": path, "Plist": ""}

    def _kind_sprite(self, node, out):
        out["FileData"] = self._file(node["image"])
        if node.get("layout_only"):
            out["LayoutOnly"] = True
        if node.get("flip_x"):
            out["FlipX"] = True

    def _kind_button(self, node, out):
        out["NormalFileData"] = self._file(node["image"])
        out["FileData"] = self._file(node["image"])

    def _kind_text(self, node, out):
        out["LabelText"] = node.get("text", node["name"])
        out["FontSize"] = node.get("font_size", 24)
        out["HorizontalAlignmentType"] = "HT_Center"
        out["VerticalAlignmentType"] = "VT_Center"
        if node.get("box"):
            out["IsCustomSize"] = True
        if "font" in node:
            out["FontResource"] = self._file(node["font"])

    def _kind_skeleton(self, node, out):
        out["JsonFile"] = self._file(node["skeleton"] + ".json")
        out["AutoPlay"] = bool(node.get("autoplay", False))
        if "animation" in node:
            out["Animation"] = node["animation"]
            out["Loop"] = bool(node.get("loop", True))
        if "skin" in node:
            out["Skin"] = node["skin"]

    def _kind_particle(self, node, out):
        out["FileData"] = self._file(node["particle"])

    def _kind_pageview(self, node, out):
        out["DirectionType"] = node.get("direction", "Horizontal")
        out["ClipAble"] = True

    def _timelines(self):
        timelines = []
        for entry in self.description.get("timelines", []):
            tag = self.action_tags[entry["node"]]
            frames = sorted(entry["frames"], key=lambda f: f[0])
            timelines.append({"ActionTag": tag, "Property": entry["property"],
                              "Frames": [_frame(entry["property"], f) for f in frames]})
        return timelines


def _ordered(nodes):
    return sorted(nodes, key=lambda n: n.get("z", 0))


def _frame(prop, values):
    index = values[0]
    frame = {"FrameIndex": index, "Tween": True}
    if prop in ("Position", "Scale", "RotationSkew", "AnchorPoint"):
        frame["X"], frame["Y"] = values[1], values[2]
    elif prop in ("Alpha", "VisibleForFrame", "ZOrder", "FrameEvent"):
        frame["Value"] = values[1]
    else:
        raise ValueError("unsupported timeline property " + prop)
    return frame


def walk(nodes, parent=None):
    """Every described node with its parent's name, depth first."""
    for node in nodes:
        yield node, parent
        yield from walk(node.get("children", []), node["name"])
