"""The sound table of description/sounds.json: every key and the files it plays."""


def keys(table):
    """Every sound key, group by group, in the table's order."""
    out = []
    for group, names in table["keys"].items():
        for name in names:
            if "-" in name and name.replace("-", "").isdigit():
                first, last = name.split("-")
                out += ["%s:%0*d" % (group, len(first), n) for n in range(int(first), int(last) + 1)]
            else:
                out.append("%s:%s" % (group, name))
    return out


def files_of(table, key):
    """The file paths a key plays (empty for a row whose file cell is empty)."""
    group, name = key.split(":", 1)
    names = table["files"].get(group, {}).get(name)
    if names is None:
        return ["sound/%s_%s.mp3" % (group, name)]
    return ["sound/%s.mp3" % n for n in names.split(":") if n]


def all_files(table):
    """{path: tone kind} for every file of every key."""
    out = {}
    loops = set(table["loop_keys"])
    for key in keys(table):
        group = key.split(":", 1)[0]
        for path in files_of(table, key):
            stem = path[len("sound/"):]
            if group in table["music_groups"]:
                kind = "music"
            elif key in loops:
                kind = "loop"
            elif any(stem.startswith(p) for p in table["voice_prefixes"]):
                kind = "voice"
            else:
                kind = "effect"
            if out.get(path) != "loop":
                out[path] = kind
    return out
