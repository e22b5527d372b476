"""Files named by the game's item, category, dress and character tables, expanded from the
rules transcribed in description/tables.json."""

def dress_attachment(row, slot):
    folder = row["attachment_folder"]
    return slot if folder is None else "%s/%s/clothes000" % (folder, slot)


def dress_default(row, slot):
    return "%s%s/%s/clothes000.png" % (row_root(row), row["default_folder"], slot)


def dress_item(row, slot, number):
    word = row["word"] or slot
    return "%s%s/%s/%s%03d_%s.png" % (row_root(row), row["item_folder"], slot, word, number, slot)


def row_root(row):
    return row.get("root", "game/03_minigame/p001/")


def item_numbers(ranges):
    numbers = []
    for first, last in ranges:
        numbers += range(first, last + 1)
    return numbers


def slot_attachments(dress_rows):
    """Slot name -> every attachment name the dress rows put on it, in table order."""
    out = {}
    for row in dress_rows:
        for slot in row["slots"]:
            name = dress_attachment(row, slot)
            out.setdefault(slot, [])
            if name not in out[slot]:
                out[slot].append(name)
    return out


def dress_pictures(tables, slot_sizes):
    """Image entries of every default and item picture of the dress table, each exactly the
    size of the atlas region of its slot."""
    entries = []
    for row in tables["dress"]:
        for slot in row["slots"]:
            w, h = slot_sizes[slot]
            entries.append({"file": dress_default(row, slot), "size": [w, h],
                            "shape": "round", "clear": slot in tables["bare_slots"],
                            "label": slot})
            for n in item_numbers(row["items"]):
                entries.append({"file": dress_item(row, slot, n), "size": [w, h],
                                "shape": "round", "label": "%s %d" % (slot, n)})
    return entries


def item_pictures(tables):
    """Image entries of the scroll item table's drag and placed pictures and of the category
    table's icons."""
    entries = []
    for cat in tables["items"]:
        numbers = item_numbers(cat["items"])
        for field in ("drag", "picture", "icon"):
            folder = cat.get(field)
            if not folder:
                continue
            size = cat.get(field + "_size", tables["icon_size"])
            for n in numbers:
                entries.append({"file": "%s%03d.png" % (folder, n), "size": size,
                                "shape": cat.get("shape", "round"),
                                "label": "%s %d" % (cat["label"], n)})
    for extra in tables.get("extra_pictures", []):
        entries.append(dict(extra))
    for category in tables["categories"]:
        if category.get("icon"):
            entries.append({"file": category["icon"], "size": tables["category_icon_size"],
                            "shape": "hexagon", "label": category["key"]})
        prefix = category.get("prefix")
        count = category.get("count", 0)
        for n in range(1, count + 1) if prefix else ():
            entries.append({"file": "%s%03d.png" % (prefix, n), "size": tables["icon_size"],
                            "shape": "round", "label": "%s %d" % (category["key"], n)})
    return entries


def all_pictures(tables, slot_sizes):
    return dress_pictures(tables, slot_sizes) + item_pictures(tables)
