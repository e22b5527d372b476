"""Loading the pack description (assets/description/) and expanding its series and tables
into one flat list of files to make."""

import glob
import json
import os


def load(folder):
    """Every description file, by its name without extension; layouts as a list."""
    data = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path, encoding="utf-8") as handle:
            data[os.path.splitext(os.path.basename(path))[0]] = json.load(handle)
    layouts = []
    for path in sorted(glob.glob(os.path.join(folder, "layouts", "*.json"))):
        with open(path, encoding="utf-8") as handle:
            entry = json.load(handle)
        entry.setdefault("source", os.path.relpath(path, folder))
        layouts.append(entry)
    data["layouts"] = layouts
    return data


def numbered(fmt, first, last, skip=()):
    """The paths of a printf-style format for the numbers first..last."""
    return [fmt % n for n in range(first, last + 1) if n not in skip]


def expand_series(series):
    """Image entries of a "series" description: one entry per number of the range."""
    entries = []
    for item in series:
        for path in numbered(item["format"], item["from"], item["to"], item.get("skip", [])):
            entry = {k: v for k, v in item.items() if k not in ("format", "from", "to", "skip")}
            entry["file"] = path
            entries.append(entry)
    return entries
