#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Copyright (c) 2026 The mofunews team
"""Fails when README.md's map of where each rule lives leaves out a file of the logic or an adapter.

check-design-map.py

The map is the section "### Where each rule lives" of README.md: tables whose rows name files in
their first cell, in backticks. A file is named by its path (`app/placement.h`), or together with
the others of its stem by its path without the extension (`app/keyboard_mode` names
app/keyboard_mode.h and app/keyboard_mode.cpp). Every file that git knows under the folders below
(committed, staged or new and not ignored) must be named; every name must be a file or a stem of
files. Each miss is printed with the row to add or remove; the status is 1 if there is any.
"""

import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
README = ROOT / "README.md"
FOLDERS = ("app", "core", "data", "ticker", "actions", "platform")
HEADING = "### Where each rule lives"
RULE = ("a file is named by its path in backticks in the first cell of a row (`app/placement.h`), "
        "or with the other files of its stem by its path without the extension "
        "(`app/keyboard_mode` names app/keyboard_mode.h and app/keyboard_mode.cpp)")


def tree_files():
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "--cached", "--others", "--exclude-standard", "--",
                             *FOLDERS], capture_output=True, text=True)
    if listed.returncode != 0:  # not a git checkout: the files on disk
        return sorted(str(p.relative_to(ROOT)) for folder in FOLDERS for p in (ROOT / folder).rglob("*") if p.is_file())
    return sorted(f for f in listed.stdout.split() if (ROOT / f).is_file())


def map_names(text):
    """(line number, name) of each name in the first cell of the map's table rows."""
    lines = text.splitlines()
    try:
        start = lines.index(HEADING)
    except ValueError:
        raise SystemExit(f"{README.name}: no section '{HEADING}', which holds the map of where each rule lives")
    names = []
    for number, line in enumerate(lines[start + 1:], start + 2):
        if line.startswith("#"):
            break
        if line.startswith("|"):
            first_cell = line.split("|")[1]
            names += [(number, name) for name in re.findall(r"`([^`]+)`", first_cell)]
    return names


def stem(path):
    return re.sub(r"\.(h|cpp)$", "", path)


def main():
    names = map_names(README.read_text(encoding="utf-8"))
    files = tree_files()
    stems = {stem(f) for f in files}
    problems = []
    for number, name in names:
        if name not in files and name not in stems:
            problems.append(f"{README.name}:{number}: `{name}` is no file of the tree, nor the stem of one: "
                            f"remove its row, or name the file as it is now")
    named = {name for _, name in names}
    missing = {}  # the row to add: the files it names
    for file in files:
        if file not in named and stem(file) not in named:
            missing.setdefault(stem(file), []).append(file)
    for row, left_out in missing.items():
        row = left_out[0] if len(left_out) == 1 else row  # a file alone by its path
        folder = row.rsplit("/", 1)[0]
        problems.append(f"{README.name}: {' and '.join(left_out)} {'is' if len(left_out) == 1 else 'are'} not in "
                        f"the map of where each rule lives: add the row\n"
                        f"    | `{row}` | what lives there |\n"
                        f"  to the table that holds the other files of {folder}/, in the section '{HEADING}'")
    for line in problems:
        print(line, file=sys.stderr)
    if problems:
        print(f"The rule: {RULE}.", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
