#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What Explorer reads from a Windows program's resources, without Windows.

pe_resources.py PROGRAM.exe version          the version strings, one "block/name=value" a line
pe_resources.py PROGRAM.exe manifest         the manifest's text
pe_resources.py PROGRAM.exe icon-of ICO      exit 0 when every image of ICO is one of the program's icons
"""

import struct
import sys


def resources(path):
    """{(type, name, language): bytes} of the program's resource section."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    table = pe + 24 + optional_size
    for n in range(sections):
        name, _, address, _, raw = struct.unpack_from("<8sIIII", data, table + 40 * n)
        if name.rstrip(b"\0") == b".rsrc":
            break
    else:
        raise SystemExit(f"{path}: no resource section")
    found = {}

    def walk(offset, path):
        named, ids = struct.unpack_from("<HH", data, raw + offset + 12)
        for n in range(named + ids):
            key, child = struct.unpack_from("<II", data, raw + offset + 16 + 8 * n)
            if child & 0x80000000:
                walk(child & 0x7FFFFFFF, path + (key,))
            else:
                rva, size = struct.unpack_from("<II", data, raw + child)
                found[path + (key,)] = data[rva - address + raw:rva - address + raw + size]

    walk(0, ())
    return found


def version_strings(block):
    """The StringFileInfo values of a VS_VERSIONINFO resource as {"041104B0/ProductName": value}."""
    out = {}

    def node(offset, trail):
        length, value_length, kind = struct.unpack_from("<HHH", block, offset)
        end = offset + length
        key_end = offset + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[offset + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        if kind == 1 and value_length and len(trail) == 2 and trail[0] == "StringFileInfo":
            out[f"{trail[1]}/{key}"] = block[value_at:value_at + 2 * value_length].decode("utf-16-le").rstrip("\0")
        child = (value_at + (2 * value_length if kind == 1 else value_length) + 3) & ~3
        while child < end:
            child_length = struct.unpack_from("<H", block, child)[0]
            if child_length == 0:
                break
            node(child, trail + (key,) if offset else ())
            child = (child + child_length + 3) & ~3

    node(0, ())
    return out


def main():
    program, what = sys.argv[1], sys.argv[2]
    found = resources(program)
    if what == "version":
        blocks = [data for key, data in found.items() if key[0] == 16]
        if not blocks:
            raise SystemExit(f"{program}: no version resource")
        # One resource with a block per language (windres), or one resource per language (NSIS).
        strings = {}
        for block in blocks:
            strings.update(version_strings(block))
        for name, value in sorted(strings.items()):
            print(f"{name}={value}")
    elif what == "manifest":
        print(next((data for key, data in found.items() if key[0] == 24), b"").decode("utf-8", errors="replace"))
    elif what == "icon-of":
        ico = open(sys.argv[3], "rb").read()
        count = struct.unpack_from("<H", ico, 4)[0]
        images = [ico[o:o + s] for s, o in (struct.unpack_from("<II", ico, 6 + 16 * n + 8) for n in range(count))]
        icons = {data for key, data in found.items() if key[0] == 3}
        missing = [n for n, image in enumerate(images) if image not in icons]
        if missing:
            raise SystemExit(f"{program}: images {missing} of {sys.argv[3]} are not among its icons")
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main()
