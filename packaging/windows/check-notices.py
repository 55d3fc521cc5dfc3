#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails when the program holds a part of a library that the notice file does not name, or when
the zip lacks the licence texts.

check-notices.py MAP NOTICES LICENSE ZIP
  MAP      the linker's map of mofunews.exe (-Wl,-Map)
  NOTICES  packaging/windows/THIRD-PARTY-NOTICES.txt, which names each library file it covers
  LICENSE  the project's LICENSE, which the zip carries as LICENSE.txt in CR LF
  ZIP      the Windows zip"""

import re
import sys
import zipfile
from pathlib import Path


def linked_from_outside(map_text):
    """The file names of the libraries and objects from outside the build folder that the
    program takes something from: archives a member was pulled from, objects loaded whole."""
    head = map_text.split("\nDiscarded input sections", 1)[0]
    archives = set(re.findall(r"^(/\S+?\.a)\(", head, re.M))
    objects = {path for path in re.findall(r"^LOAD (/\S+\.o(?:bj)?)$", map_text, re.M)}
    return sorted({Path(path).name for path in archives | objects})


def main(map_path, notices_path, licence_path, zip_path):
    problems = []
    map_text = Path(map_path).read_text(errors="replace")
    notices = Path(notices_path).read_text(encoding="utf-8-sig")
    linked = linked_from_outside(map_text)
    if not linked:
        problems.append(f"{map_path} names no library at all: is it a link map?")
    named = set(re.findall(r"[\w+.-]+\.(?:a|o)\b", notices))
    for name in linked:
        if name not in named:
            problems.append(f"mofunews.exe holds a part of {name} (see {map_path}), which {notices_path} "
                            "does not name: add its licence notice and its file name there")
    licence = Path(licence_path).read_bytes().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    with zipfile.ZipFile(zip_path) as archive:
        entries = {Path(n).name: n for n in archive.namelist() if n.count("/") == 1}
        for name, expected in (("LICENSE.txt", licence),
                               ("THIRD-PARTY-NOTICES.txt", notices.replace("\n", "\r\n").encode("utf-8-sig"))):
            if name not in entries:
                problems.append(f"{zip_path} has no {name} beside mofunews.exe")
            elif archive.read(entries[name]) != expected:
                problems.append(f"{zip_path}!{entries[name]} is not the text of {name} in CR LF")
    for problem in problems:
        print(f"FAIL: {problem}", file=sys.stderr)
    if not problems:
        print(f"the notices name every library the program holds a part of: {', '.join(linked)}")
    return 1 if problems else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))
