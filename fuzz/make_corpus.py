#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpus: five files joined by FF FF, as loader_fuzzer.cpp reads them.

Run from anywhere; it rewrites fuzz/corpus/seed-*. Seeds are small, valid or nearly so,
so that the fuzzer starts from deep inside the loader and the composer."""
import pathlib

here = pathlib.Path(__file__).resolve().parent
sample = here.parent / "sample"
corpus = here / "corpus"
SEP = b"\xff\xff"
LISTS = ["Hinmei.sys", "Jinmei.sys", "Syozai.sys", "Do.sys"]


def join(words, templates):
    return SEP.join(list(words) + [templates])


def numbered_words(n):
    return b"".join(b"w%d\r\n" % i for i in range(1, n + 1))


def part(n):
    # Cycles through the kinds, with the slots at their edges.
    return [b"p%d,1,0" % n, b"p%d,4,20" % n, b"p%d,0" % n, b"p%d,-1,99" % n][n % 4]


def full_template(parts):
    return b"%d\r\n" % parts + b"".join(part(n) + b"\r\n" for n in range(1, parts + 1))


heading = [b"#heading\r\n" + w for w in (b"apple\r\npear\r\n", b"Ann\r\nBob\r\n", b"park\r\nmoon\r\n", b"ran\r\nsang\r\n")]

seeds = {
    # The bundled sample set, as shipped.
    "sample": join([(sample / n).read_bytes() for n in LISTS], (sample / "mofunews.sys").read_bytes()),
    "minimal": join([b"heading\r\nword\r\n"] * 4, b"1,hello,0\r\n0\r\n"),
    # Every list and slot used, slots repeated and out of order.
    "slots": join(heading, b"3,A,1,1,B,2,2,C,2,1\r\n2,\"x\",3,1,\"y\",4,1\r\n1,plain,0\r\n-32768\r\n"),
    # Quotes, doubled quotes, blanks and every line end, in lists and templates.
    "quoted": join(
        [b"#h\r\napple\r\n\r\npear,\"fig, dried\"\r\n", b"#h\n\"say \"\"hi\"\"\"\n  \" x \"  ,\"\"\t\n",
         b"#h\ra\"b,c\" d\"\r", b"#h\r\nrun,"],
        b" 2 ,\tA , 1 , 3\r\"B, b\" ,0\r\n\r\n1,\"C\",\"-1\",\"7\"\n\"0\""),
    # Double-byte text: 5C and 7C trail bytes, half-width katakana, NEC and IBM extensions.
    "cp932": join(
        [b"#\x95\x69\x96\xbc\r\n\x95\x5c\r\n\x83\x5c\x83\x74\x83\x67\r\n",
         b"#\x90\x6c\x96\xbc\r\n\xb1\xb2\xb3\r\n\x87\x40\x87\x41\r\n",
         b"#\x8f\x8a\x8d\xdd\r\n\"\x93\x8c\x8b\x9e,\x8b\x9e\"\r\n\xfa\x40\xed\x40\r\n",
         b"#\x93\xae\r\n\x81\x60\x81\x5c\r\n\x5c\x7e\r\n"],
        b"2,\x81\x79\x91\xac\x95\xf1\x81\x7a,1,1,\x82\xaa,4,1\r\n"
        b"1,\"\x8d\x86\x8a\x4f\x81\x40\",2,2\r\n0\r\n"),
    # Capacity at the edges: a full list, a template of 21 parts, counts at their limits.
    "full-list": join([numbered_words(1025), b"#h\r\nx\r\n", b"", b"#only"], full_template(21) + b"1\r\nend,1,1\r\n0\r\n"),
    "255-templates": join(heading, b"".join(full_template(1 + t % 21) for t in range(255)) + b"-1\r\n"),
    # One past each capacity, so the fuzzer starts beside the checks.
    "1026-words": join([b"", numbered_words(1026), b"", b""], b"0"),
    "22-parts": join(heading, full_template(22) + b"0\r\n"),
    "256-templates": join(heading, b"".join(b"1\r\nt%d,0\r\n" % t for t in range(256)) + b"0\r\n"),
    # Errors: bytes that do not decode, a cut lead byte, an open quote, numbers out of range.
    "errors": join([b"ok\r\n\"fine\",\x85\x40\r\n", b"a,b,x\x82,\x40\n", b"\"open", b""],
                   b"1\r\nA,5,0\r\n1\r\nB,1,21\r\n32768\r\n"),
}

corpus.mkdir(exist_ok=True)
for name, data in seeds.items():
    (corpus / ("seed-" + name)).write_bytes(data)
print(f"{len(seeds)} seeds in {corpus}")
