#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns a compiled message catalog (.mo, from msgfmt) into a C++ table.

    catalog_to_cpp.py CATALOG.mo OUTPUT.cpp FUNCTION

msgfmt has already checked the .po file, unescaped its strings and left out
fuzzy entries; this reads the .mo layout (magic, count, two tables of length
and offset pairs), checks that each translation uses the placeholders of its
English text, and writes the entries sorted, as mofu::catalog::FUNCTION().
"""
import re
import struct
import sys


def read_mo(path):
    data = open(path, "rb").read()
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    if struct.unpack(order + "I", data[:4])[0] != 0x950412DE:
        sys.exit(f"{path}: not a compiled message catalog")
    _, count, originals, translations = struct.unpack(order + "4I", data[4:20])

    def string(table, n):
        length, offset = struct.unpack(order + "2I", data[table + 8 * n:table + 8 * n + 8])
        return data[offset:offset + length]

    entries = {}
    for n in range(count):
        english, translation = string(originals, n), string(translations, n)
        if english == b"":
            continue  # the header
        if b"\0" in english or b"\x04" in english:
            sys.exit(f"{path}: plural forms and contexts are not used by this program")
        entries[english] = translation
    return entries


def placeholders(text):
    return sorted(set(re.findall(rb"\{[1-9]\}", text)))


def literal(text):
    # Octal escapes for every byte outside printable ASCII: the bytes stay UTF-8
    # whatever character set the compiler assumes for its source.
    out = []
    for byte in text:
        char = chr(byte)
        if char in '"\\?':
            out.append("\\" + char)
        elif 0x20 <= byte < 0x7F:
            out.append(char)
        else:
            out.append(f"\\{byte:03o}")
    return '"' + "".join(out) + '"'


def main():
    mo, output, function = sys.argv[1:4]
    entries = read_mo(mo)
    problems = [english.decode() for english, translation in entries.items()
                if placeholders(english) != placeholders(translation)]
    if problems:
        sys.exit(f"{mo}: a translation lacks or adds placeholders:\n  " + "\n  ".join(problems))
    lines = [
        f"// Generated from {mo} by cmake/catalog_to_cpp.py: edit the .po file, not this.",
        '#include "core/catalog.h"',
        "",
        "namespace mofu::catalog {",
        "",
        "namespace {",
        "// Sorted byte by byte, as std::string_view compares.",
        "constexpr Entry entries[] = {",
    ]
    for english in sorted(entries):
        lines.append(f"    {{ {literal(english)},\n        {literal(entries[english])} }},")
    lines += [
        "};",
        "}",
        "",
        f"std::span<Entry const> {function}() {{ return entries; }}",
        "",
        "}",
        "",
    ]
    open(output, "w").write("\n".join(lines))


main()
