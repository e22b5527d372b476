#!/usr/bin/env python3
"""Writes the placeholder asset pack from its description.

    generate.py --description assets/description --out BUILD/assets [--stamp FILE]

The pack is written into --out (the asset root: "game/json/...", "sound/...", "base/...").
Files that an earlier run wrote and this one does not are removed; other files in the folder
(the build system's own) are left alone. The same description always gives the same bytes.
"""

import argparse
import json
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pack import build  # noqa: E402

MANIFEST = ".pack_manifest"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--description", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--stamp")
    args = parser.parse_args()

    pack = build.Pack(args.description)
    files = pack.build()
    write_pack(args.out, files, pack.copies, pack.folders)
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as handle:
            handle.write("%d files\n" % (len(files) + len(pack.copies)))
    return 0


def write_pack(out, files, copies, folders):
    os.makedirs(out, exist_ok=True)
    manifest_path = os.path.join(out, MANIFEST)
    old = set()
    if os.path.exists(manifest_path):
        with open(manifest_path, encoding="utf-8") as handle:
            old = set(line.rstrip("\n") for line in handle if line.strip())
    for path, data in files.items():
        _write_if_changed(os.path.join(out, path), data)
    for path, source in copies.items():
        target = os.path.join(out, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if not os.path.exists(target) or os.path.getsize(target) != os.path.getsize(source):
            shutil.copyfile(source, target)
    for folder in folders:
        os.makedirs(os.path.join(out, folder), exist_ok=True)
    written = set(files) | set(copies)
    for stale in sorted(old - written):
        stale_path = os.path.join(out, stale)
        if os.path.isfile(stale_path):
            os.remove(stale_path)
    with open(manifest_path, "w", encoding="utf-8") as handle:
        handle.write("".join(path + "\n" for path in sorted(written)))


def _write_if_changed(target, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    if os.path.exists(target):
        with open(target, "rb") as handle:
            if handle.read() == data:
                return
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as handle:
        handle.write(data)


if __name__ == "__main__":
    sys.exit(main())
