#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Fails when a message or a document uses a word that po/glossary.tsv marks as replaced.

check-glossary.py [--all] [FILE...]   the files to read (default: every text the users read, below);
                                      --all checks each row in every text, its "checked in" column aside

Japanese replaced words are looked for in every text; English ones in the English texts only, as
whole words and in any case. A replaced word that lies inside a term of the glossary (フォルダ
inside フォルダー, "heading" inside "heading line") is that term. Each hit is printed as
FILE:LINE: the word, the term to use instead and the thing it names; the status is 1 if there is any.
"""

import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
GLOSSARY = ROOT / "po" / "glossary.tsv"
# What the users read: the messages (ja.po holds the English msgids and their Japanese), the
# readmes, the setup's texts, the manual pages and what the package managers show.
TEXTS = ["po/ja.po", "README.md", "README.ja.md", "packaging/windows/readme.txt",
         "packaging/windows/installer.nsi", "packaging/mofunews.6", "packaging/mofunews.ja.6",
         "packaging/io.github.mofunews.MofuNews.metainfo.xml", "packaging/io.github.mofunews.MofuNews.desktop.in",
         "cmake/Packaging.cmake"]
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"


class Glossary:
    def __init__(self, path):
        rows = [line.split("\t") for line in path.read_text(encoding="utf-8").splitlines()
                if line and not line.startswith("#")]
        header, rows = rows[0], rows[1:]
        if header != ["thing", "japanese", "replaced japanese", "english", "replaced english", "checked in"]:
            raise SystemExit(f"{path}: unexpected columns {header}")
        words = lambda cell: [w.strip() for w in cell.split(" / ") if w.strip()]  # noqa: E731
        self.replaced = []  # (language, word, term, thing, the texts it is checked in or None for all)
        self.terms = {"ja": [], "en": []}
        for n, row in enumerate(rows, 2):
            if len(row) != 6:
                raise SystemExit(f"{path}:{n}: {len(row)} columns, not 6")
            thing, ja, ja_replaced, en, en_replaced, checked_in = row
            where = set(words(checked_in)) or None
            ja_terms, en_terms = words(ja), words(en)
            self.terms["ja"] += ja_terms
            self.terms["en"] += en_terms
            # Each replaced word is named with its own term where the row lists one term per word pair.
            for k, w in enumerate(words(ja_replaced)):
                term = ja_terms[k // 2] if len(ja_terms) > 1 and len(words(ja_replaced)) == 2 * len(ja_terms) \
                    else ja_terms[0]
                self.replaced.append(("ja", w, term, thing, where))
            self.replaced += [("en", w, en_terms[0], thing, where) for w in words(en_replaced)]

    def pattern(self, language, word):
        if language == "ja":
            return re.compile(re.escape(word))
        # Words of a phrase may stand on two lines of a wrapped paragraph.
        return re.compile(r"\b" + r"\s+".join(map(re.escape, word.split())) + r"\b", re.IGNORECASE)

    def hits(self, text, english, relative, within=None):
        """(word, term, thing) for each replaced word in `text` (of the file `relative`) that no term
        covers, and that begins before `within` when given (the rest of `text` is context: the next
        line of a paragraph)."""
        covered = []
        for language in ("ja", "en") if english else ("ja",):
            for term in self.terms[language]:
                covered += [m.span() for m in self.pattern(language, term).finditer(text)]
        for language, word, term, thing, where in self.replaced:
            if language == "en" and not english:
                continue
            if where is not None and relative not in where:
                continue
            for found in self.pattern(language, word).finditer(text):
                if within is not None and found.start() >= within:
                    continue
                if not any(start <= found.start() and found.end() <= end for start, end in covered):
                    yield word, term, thing


def po_texts(path):
    """(line, text, english) of every msgid and msgstr of a catalog, its header left out."""
    entries, key, value, line = [], None, "", 0

    def flush():
        if key is not None and value:
            entries.append((line, value, key == "msgid"))

    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        found = re.match(r'^(msgid|msgstr|msgid_plural|msgstr\[\d+\]) "(.*)"$', raw)
        if found:
            flush()
            key, value, line = found[1].split("[")[0].replace("_plural", ""), "", number
            value = unquote(found[2])
        elif raw.startswith('"') and key is not None:
            value += unquote(raw[1:-1])
        else:
            flush()
            key, value = None, ""
    flush()
    return entries


def unquote(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m[1], m[1]), text)


def nsis_texts(path):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        found = re.match(r'^LangString \S+ \$\{LANG_(\w+)\} "(.*)"$', line)
        if found:
            yield number, found[2], found[1] != "JAPANESE"


def metainfo_texts(path):
    text = path.read_text(encoding="utf-8")
    for element in ElementTree.fromstring(text).iter():
        content = "".join(element.itertext()) if element.tag in ("p", "li", "summary", "name") else None
        if content and content.strip():
            first = content.strip().splitlines()[0].strip()
            number = next((n for n, line in enumerate(text.splitlines(), 1) if first in line), 0)
            yield number, content, element.get(XML_LANG) != "ja"


def desktop_texts(path):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        found = re.match(r"^(Name|GenericName|Comment|Keywords)(\[ja\])?=(.*)$", line)
        if found:
            yield number, found[3], found[2] is None


def cmake_texts(path):
    """The .deb's summary and description, as CPack writes them into the package."""
    text = path.read_text(encoding="utf-8")
    for found in re.finditer(r'set\((CPACK_PACKAGE_DESCRIPTION(?:_SUMMARY)?)\s+"([^"]*)"\)', text):
        yield text.count("\n", 0, found.start(2)) + 1, found[2], True


def line_texts(path, english):
    """Each line with the next one after it, so that a word or a term wrapped across the two is seen;
    the part of the text that belongs to the line is its length, the fourth item."""
    lines = path.read_text(encoding="utf-8-sig").splitlines() + [""]
    for number, (line, after) in enumerate(zip(lines, lines[1:]), 1):
        # Japanese runs on across a line break without a space; English takes one.
        yield number, line + (" " if english else "") + after.lstrip(), english, len(line)


def texts_of(relative):
    path = ROOT / relative if not Path(relative).is_absolute() else Path(relative)
    name = path.name
    if name.endswith(".po"):
        return po_texts(path)
    if name.endswith(".nsi"):
        return nsis_texts(path)
    if name.endswith(".metainfo.xml"):
        return metainfo_texts(path)
    if name.endswith((".desktop", ".desktop.in")):
        return desktop_texts(path)
    if name.endswith(".cmake"):
        return cmake_texts(path)
    # Japanese documents by name (README.ja.md, mofunews.ja.6, the Windows readme); English otherwise.
    japanese = ".ja." in name or name == "readme.txt"
    return line_texts(path, not japanese)


def main():
    arguments = sys.argv[1:]
    every_text = "--all" in arguments
    arguments = [a for a in arguments if a != "--all"]
    glossary = Glossary(GLOSSARY)
    if every_text:
        glossary.replaced = [(*row[:4], None) for row in glossary.replaced]
    problems = []
    for relative in arguments or TEXTS:
        if not (ROOT / relative).exists() and not Path(relative).exists():
            problems.append(f"{relative}: missing")
            continue
        for number, text, english, *within in texts_of(relative):
            for word, term, thing in glossary.hits(text, english, relative, *within):
                problems.append(f"{relative}:{number}: 「{word}」 is replaced by 「{term}」 ({thing})")
    for line in problems:
        print(line, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
