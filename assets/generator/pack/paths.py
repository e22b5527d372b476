"""Bezier-path plists ("points" and "curves") and physics-body plists ("bodies", "metadata")."""

from . import plist


def bezier_plist(entry):
    """Each curve of the entry is a list of anchor points; the handles are set a sixth of the
    way towards the neighbours, which gives a smooth path through every anchor."""
    points, curves = [], []
    for anchors in entry["curves"]:
        if len(anchors) < 2:
            raise ValueError(entry["file"] + ": a curve needs two anchors or more")
        indices = []
        for i, (x, y) in enumerate(anchors):
            px, py = anchors[max(0, i - 1)]
            nx, ny = anchors[min(len(anchors) - 1, i + 1)]
            dx, dy = (nx - px) / 6.0, (ny - py) / 6.0
            points.append("%s|%s|%s" % (plist.point(x, y), plist.point(x - dx, y - dy),
                                        plist.point(x + dx, y + dy)))
            indices.append(str(len(points) - 1))
        curves.append(",".join(indices))
    return plist.dumps({"points": points, "curves": curves})


def physics_plist(entry):
    bodies = {}
    for name, body in entry["bodies"].items():
        fixtures = []
        for polygon in body["polygons"]:
            if not 3 <= len(polygon) <= 8:
                raise ValueError(entry["file"] + ": polygons hold 3 to 8 points")
            fixtures.append({
                "density": 1.0, "friction": 0.2, "restitution": 0.1,
                "filter_categoryBits": 1, "filter_groupIndex": 0, "filter_maskBits": 65535,
                "isSensor": False, "id": "", "userdataCbValue": "",
                "fixture_type": "POLYGON",
                "polygons": [[plist.point(x, y) for x, y in polygon]],
            })
        bodies[name] = {"anchorpoint": plist.point(*body.get("anchor", [0.5, 0.5])),
                        "fixtures": fixtures}
    return plist.dumps({"bodies": bodies,
                        "metadata": {"format": 1, "ptm_ratio": float(entry["ptm_ratio"])}})
