# SPDX-License-Identifier: MIT
"""Bad data a user can put in the working folder, and a display that goes away: the real binary.

A broken file must give one `mofunews:` line naming the file and the place, a message
box, no ticker window and status 1; data that keeps to the format must run.  Neither
may hang, crash or draw a sanitizer report.  A missing file is test_startup's."""

import contextlib
import os
import random
import re
import shlex
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path
from unittest import mock

import harness as h

WORD_LISTS = h.DATA_FILES[:4]
TEMPLATE_FILE = h.DATA_FILES[4]
NOBODY = 65534
SANITIZER_MARKS = ("AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer", "runtime error:")
# Each word list holds one word; the one template shows that word after a text, so every
# headline is known.
ONE_WORD_EACH = {name: b"heading\r\nword\r\n" for name in WORD_LISTS}
SHOWS_LIST_1 = b"1,news:,1,1\r\n0\r\n"


def random_bytes(seed, size=4096):
    return random.Random(seed).randbytes(size)


# Valid code page 932 characters, blanks, delimiters and quotes in a random mix: no byte is
# wrong, so the fault (a quote left open, text after a closing one) lies deep in the file.
TOKENS = [b"a", b"Z", b"7", b" ", b"\t", b",", b"\r\n", b"\r", b"\n", b'"', b"\xb1", b"\x82\xa0", b"\x88\x9f"]
TOKEN_WEIGHTS = [8, 8, 8, 3, 2, 3, 2, 2, 2, 1, 4, 4, 4]


def random_text(seed, size=4096):
    rng, out = random.Random(seed), b""
    while len(out) < size:
        out += b"".join(rng.choices(TOKENS, TOKEN_WEIGHTS, k=256))
    return out[:size]


def sjis(text):
    return text.encode("cp932")


def hex_bytes(data):
    return " ".join(f"{b:02X}" for b in data)


# --- what the program must say, worked out from the file format alone

# The syntax errors, with {} for what the field holds.
QUOTE_OPEN_AT_END = ('the double quote at the start of {} is not closed before the file ends: put a closing double'
                     ' quote (") after the text')
QUOTE_OPEN_AT_LINE_END = ('the double quote at the start of {} is not closed before the line ends: put a closing'
                          ' double quote (") after the text, on the same line')
TEXT_AFTER_QUOTE = "unexpected text after the closing double quote of {}"


def split_fields(data):
    """(line, field, bytes, syntax error or None, where the reader stands after it) per field of
    `data`, as the format reads them; stops after an error.  A 1A byte (the DOS end-of-file mark)
    ends the data."""
    data = data.split(b"\x1a", 1)[0]
    pos, line, field, after_comma, n = 0, 1, 0, False, len(data)
    blank = b" \t"
    while True:
        while pos < n and data[pos] in blank:
            pos += 1
        if not after_comma:
            if pos == n:
                return
            if data[pos] in b"\r\n":
                pos += 2 if data[pos:pos + 2] == b"\r\n" else 1
                line, field = line + 1, 0
                continue
        field += 1
        start_line = line
        if pos < n and data[pos] == ord('"'):
            pos += 1
            value = bytearray()
            while True:
                if pos == n:
                    yield start_line, field, bytes(value), QUOTE_OPEN_AT_END, n
                    return
                c = data[pos]
                if c in b"\r\n":
                    yield start_line, field, bytes(value), QUOTE_OPEN_AT_LINE_END, pos + 1
                    return
                pos += 1
                if c == ord('"'):
                    if data[pos:pos + 1] != b'"':
                        break
                    pos += 1
                value.append(c)
            while pos < n and data[pos] in blank:
                pos += 1
            if pos < n and data[pos] not in b",\r\n":
                yield start_line, field, bytes(value), TEXT_AFTER_QUOTE, pos
                return
            value = bytes(value)
        else:
            end = pos
            while end < n and data[end] not in b",\r\n":
                end += 1
            value, pos = data[pos:end].rstrip(blank), end
        after = pos + (2 if data[pos:pos + 2] == b"\r\n" else 1 if pos < n else 0)
        yield start_line, field, value, None, after
        if pos < n and data[pos] == ord(","):
            pos, after_comma = pos + 1, True
        else:
            after_comma = False
            if pos < n:
                pos += 2 if data[pos:pos + 2] == b"\r\n" else 1
                line, field = line + 1, 0


def encoding_hint(name, form, source):
    return (f"{name} is saved in {form}, but the data files must be in Shift-JIS (code page 932): convert it, for"
            f' example with "iconv -f {source} -t CP932 {name} > {name}.sjis", and put the result in place of {name}')


def utf8_hint(name):
    return encoding_hint(name, "UTF-8", "UTF-8")


def is_utf32(data, order):
    if not data or len(data) % 4:
        return False
    for n in range(0, len(data), 4):
        code = int.from_bytes(data[n:n + 4], order)
        if code == 0 or code > 0x10FFFF or 0xD800 <= code <= 0xDFFF:
            return False
    return True


def is_utf16(data, order):
    """NULs of ASCII characters on one side of the byte pairs, with two UTF-16 line ends among them
    (however long the lines) or NULs in most pairs."""
    high = 1 if order == "little" else 0
    pairs = len(data) // 2
    nul_high = nul_low = line_ends = 0
    for n in range(pairs):
        hi, lo = data[2 * n + high], data[2 * n + 1 - high]
        if hi == 0 and lo == 0:
            return False
        nul_high += hi == 0
        nul_low += lo == 0
        line_ends += hi == 0 and lo in b"\r\n"
    return (line_ends >= 2 and nul_high >= nul_low) or (nul_low == 0 and nul_high * 2 > pairs)


def is_lead(b):
    return 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC


def kind_cost(lead, trail):
    """How rare a double-byte code of code page 932 is in Japanese text, by its place."""
    code = lead << 8 | trail
    if lead == 0x81:
        return 1  # punctuation and symbols
    if lead == 0x82 or (lead == 0x83 and code <= 0x8396):
        return 1  # kana, full-width digits and letters
    if 0x889F <= code <= 0x9872:
        return 2  # level-1 kanji
    if 0x989F <= code <= 0x9FFC or 0xE0 <= lead <= 0xEA:
        return 3  # level-2 kanji
    if 0xF0 <= lead <= 0xF9:
        return 8  # the private area
    return 5  # Greek, Cyrillic, box drawing, NEC and IBM extensions


HALFWIDTH, NOT_IN_CP932 = 2, 8
_tables = None


def cp932_tables():
    """The cost of each assigned double-byte code, and of each character code page 932 holds, from
    Python's own decoder (the program builds its tables from the system's)."""
    global _tables
    if _tables is None:
        of_code, of_char = {}, {chr(c): 0 for c in range(0x80)}
        of_char.update({chr(c): HALFWIDTH for c in range(0xFF61, 0xFFA0)})
        for lead in (b for b in range(0x81, 0xFD) if is_lead(b)):
            for trail in (t for t in range(0x40, 0xFD) if t != 0x7F):
                try:
                    char = bytes([lead, trail]).decode("cp932")
                except UnicodeDecodeError:
                    continue
                cost = kind_cost(lead, trail)
                of_code[lead << 8 | trail] = cost
                of_char[char] = min(cost, of_char.get(char, cost))
        _tables = of_code, of_char
    return _tables


def meeting_costs(sides):
    """What the meetings of rare neighbours cost: an ASCII byte of a second byte's range (40-7E)
    beside a character beyond ASCII, 4; half-width katakana beside a full-width character, 2."""
    cost, last = 0, "ascii"
    for side in sides:
        beyond, was_beyond = side in ("half", "wide"), last in ("half", "wide")
        if (side == "trail" and was_beyond) or (beyond and last == "trail"):
            cost += 4
        elif beyond and was_beyond and side != last:
            cost += 2
        last = side
    return cost


def ascii_side(b):
    return "trail" if 0x40 <= b <= 0x7E else "ascii"


def cp932_cost(data):
    of_code, _ = cp932_tables()
    cost, sides, n = 0, [], 0
    while n < len(data):
        b = data[n]
        if b < 0x80:
            sides.append(ascii_side(b))
            n += 1
        elif 0xA1 <= b <= 0xDF:
            sides.append("half")
            cost += HALFWIDTH
            n += 1
        elif is_lead(b) and n + 1 < len(data) and (data[n] << 8 | data[n + 1]) in of_code:
            sides.append("wide")
            cost += of_code[data[n] << 8 | data[n + 1]]
            n += 2
        else:
            return None
    return cost + meeting_costs(sides)


def utf8_cost(data):
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        return None
    if all(ord(c) < 0x80 for c in text):
        return None
    _, of_char = cp932_tables()
    sides = [ascii_side(ord(c)) if ord(c) < 0x80 else "half" if 0xFF61 <= ord(c) <= 0xFF9F else "wide" for c in text]
    return sum(of_char.get(c, NOT_IN_CP932) for c in text if ord(c) >= 0x80) + meeting_costs(sides)


def reads_better_as_utf8(data):
    """Valid UTF-8 beyond ASCII whose reading costs less than the code page 932 one; a tie is Shift-JIS."""
    as_utf8, as_cp932 = utf8_cost(data), cp932_cost(data)
    return as_utf8 is not None and (as_cp932 is None or as_utf8 < as_cp932)


def wrong_encoding(data, read=None):
    """The hint the program gives for a file in another encoding than Shift-JIS, or None, judged on
    the first `read` bytes before a 1A byte (all of them by default), as the reader reads them."""
    marks = [(b"\xff\xfe\x00\x00", "UTF-32", "UTF-32"), (b"\x00\x00\xfe\xff", "UTF-32", "UTF-32"),
             (b"\xff\xfe", "UTF-16", "UTF-16"), (b"\xfe\xff", "UTF-16", "UTF-16"), (b"\xef\xbb\xbf", "UTF-8", "UTF-8")]
    for mark, form, source in marks:
        if data.startswith(mark):
            return form, source
    text = data.split(b"\x1a", 1)[0]
    taken = text[:read]
    cut_in_first_line = len(text) < len(data) and not re.search(rb"[\r\n]", text)
    if b"\0" in taken or cut_in_first_line:
        if data.count(0) >= 2:
            for order, source in (("little", "UTF-16LE"), ("big", "UTF-16BE")):
                if is_utf16(data, order):
                    return "UTF-16", source
            for order, source in (("little", "UTF-32LE"), ("big", "UTF-32BE")):
                if is_utf32(data, order):
                    return "UTF-32", source
        if b"\0" in taken:
            return None
    if reads_better_as_utf8(taken):
        return "UTF-8", "UTF-8"
    return None


def encoding_verdict(name, data, read=None):
    found = wrong_encoding(data, read)
    return f"mofunews: {encoding_hint(name, *found)}" if found else None


def nul_fault(value):
    if b"\0" not in value:
        return None
    return (f"the field holds a NUL byte (00) at its byte {value.index(0) + 1}, which no Shift-JIS text holds: the"
            " file is damaged, or is no text file; remove the byte, or save the file again as Shift-JIS text")


def cp932_fault(value):
    """Why the system's code page 932 decoder (the one the program uses) refuses `value`, or None."""
    result = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=value, capture_output=True)
    if result.returncode == 0:
        return None
    error = result.stderr.decode()
    at = re.search(r"illegal input sequence at position (\d+)", error)
    if at:
        offset = int(at.group(1))
        return (f"bytes {hex_bytes(value[offset:offset + 2])} at byte {offset + 1} of the field"
                " are not valid Shift-JIS (code page 932): correct them, or save the file again as Shift-JIS")
    if "incomplete character" in error:
        return (f"the text ends inside a double-byte character (byte {hex_bytes(value[-1:])});"
                " the file is not valid Shift-JIS (code page 932): remove the byte, or save the file again as"
                " Shift-JIS")
    raise RuntimeError(f"iconv failed in an unexpected way: {error}")


UTF8_AMONG_SHIFT_JIS = ("the field is in UTF-8, but the rest of the file is in Shift-JIS (code page 932): it was"
                        " most likely pasted from a UTF-8 text; type it again in this file, or paste it from a text"
                        " saved in Shift-JIS")


def word_list_verdict(name, data):
    """The one line the program must print for this word list, or None when it is valid.  What was
    read is judged for its encoding at the first failure and at the end, before anything else."""
    utf8_field, read = None, 0

    def judged(failure):
        if wrong_encoding(data, read):
            return encoding_verdict(name, data, read)
        if utf8_field:
            return f"mofunews: {name}, line {utf8_field[0]}, field {utf8_field[1]}: {UTF8_AMONG_SHIFT_JIS}"
        return failure

    for word, (line, field, value, syntax, after) in enumerate(split_fields(data), start=1):
        where = f"mofunews: {name}, line {line}, field {field}: "
        if word == 1026:
            return judged(where + ("a 1026th word; a word list holds at most 1025 words: remove words, or move some"
                                   " to another word list"))
        read = after
        if syntax:
            return judged(where + syntax.format(f"word {word}"))
        fault = nul_fault(value)
        if not fault and utf8_field is None and reads_better_as_utf8(value):
            utf8_field = (line, field)
        fault = fault or cp932_fault(value)
        if fault:
            return judged(where + fault)
    read = len(data.split(b"\x1a", 1)[0])
    return judged(None)


COUNT_ALLOWED = "a number from 1 to 21 (0 ends the templates)"


def template_count_verdict(data):
    """A pattern for the line the program must print when the template file does not start with a count."""
    line, field, value, syntax, after = next(split_fields(data))
    if wrong_encoding(data, after):
        return re.escape(encoding_verdict(TEMPLATE_FILE, data, after)) + "$"
    where = f"mofunews: {TEMPLATE_FILE}, line {line}, field {field}: "
    if syntax:
        return re.escape(where + syntax.format("the part count of template 1")) + "$"
    if nul_fault(value):
        return re.escape(where + nul_fault(value)) + "$"
    if re.fullmatch(rb"[ \t]*[-+]?[0-9]+[ \t]*", value):
        raise AssertionError(f"the test data starts with a number after all: {value!r}")
    if not value.strip(b" \t"):
        return re.escape(where + f"the part count of template 1 is blank: write {COUNT_ALLOWED} there") + "$"
    # Text where the first count belongs (a tab is a blank) reads as a slip of the input, or as a heading line.
    if not re.search(rb"[\x00-\x08\x0a-\x1f\x7f]", value) and not re.fullmatch(rb"[-+0-9 \t]*", value) \
            and cp932_fault(value) is None:
        what, text = "the part count of template 1", value.decode("cp932")
        if "，" in text or "、" in text:
            comma = min(("，", "、"), key=lambda c: text.find(c) if c in text else len(text))
            return (re.escape(f"{where}{what} holds ") + r'"[^\n]*"' + re.escape(
                f', in which a full-width comma "{comma}" ends a field: a field ends only at a half-width comma ","'
                f' or at the end of a line, and "{comma}" is read as text; in place of each "{comma}" that ends a field'
                f' on line {line}, type "," with the Japanese input off') + "$")
        if "\t" in text:
            return re.escape(f'{where}{what} holds tabs: the fields of line {line} are separated by tabs, as a'
                             f' spreadsheet saves them, but a field ends only at a comma "," or at the end of a line:'
                             f' put "," in place of each tab on line {line}') + "$"
        if "\u3000" in text and re.fullmatch(r"[ \t]*([-+]?[0-9]+)?[ \t]*", text.replace("\u3000", "")):
            raise AssertionError(f"the test data holds a number with a full-width space: {value!r}")
        return (re.escape(where + "the file must begin with the part count of template 1, but it begins with ")
                + r'"[^\n]*"' + re.escape(": a template file has no heading line, unlike a word list; remove that"
                                          " line") + "$")
    return (re.escape(where + f"the part count of template 1 must be {COUNT_ALLOWED}, but the field holds ")
            + r'("[^\n]*"|bytes [0-9A-F]{2}( [0-9A-F]{2}){0,7}( \.\.\.)?)' + re.escape(": write such a number there")
            + "$")


# --- running the program with the working folder prepared by hand

@contextlib.contextmanager
def started(display, files=None, prepare=(), as_nobody=False):
    """display.start(), but shell commands in `prepare` run in the working folder just before the
    program, and with as_nobody the program runs as an unprivileged user."""
    if not prepare and not as_nobody:
        with display.start(files=files) as program:
            yield program
        return
    with tempfile.TemporaryDirectory(prefix="mofunews-wrap-") as scratch:
        os.chmod(scratch, 0o755)
        wrapper = Path(scratch) / "mofunews"
        runner = (["/usr/bin/setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--"]
                  if as_nobody and os.geteuid() == 0 else [])
        lines = ["#!/bin/sh", "set -e", *prepare, "exec " + shlex.join(runner + [str(h.binary().resolve())])]
        wrapper.write_text("\n".join(lines) + "\n")
        wrapper.chmod(0o755)
        # exec keeps the process id, so the harness finds the program's windows by it.
        with mock.patch.object(h, "binary", lambda: wrapper), display.start(files=files) as program:
            yield program


def user_of(pid, program_file):
    """(real user id,) of the process once it runs program_file, else None."""
    with contextlib.suppress(OSError):
        if Path(f"/proc/{pid}/exe").resolve() == program_file:
            status = Path(f"/proc/{pid}/status").read_text()
            return (int(re.search(r"^Uid:\s+(\d+)", status, re.M).group(1)),)
    return None


class LosableDisplay(h.Display):
    """A display whose X server a test can kill."""

    lost = False

    def __enter__(self):
        super().__enter__()
        self.server = self.server_pid()
        return self

    def lose_server(self):
        self.lost = True
        os.kill(self.server, signal.SIGKILL)

    def park_pointer(self):
        if not self.lost:
            super().park_pointer()


class BadInputTest(h.DesktopTest):
    # --- the two outcomes

    def mofunews_lines(self, program):
        return program.failure_lines()

    def assert_no_sanitizer_report(self, program):
        for mark in SANITIZER_MARKS:
            self.assertNotIn(mark, program.stderr())

    def assert_refused(self, program, expected, dismiss="Return"):
        """One line on stderr (the text, or a compiled pattern), a message box, no ticker, status 1."""
        box = program.wait_message_box(forbid_main_window=True)
        lines = self.mofunews_lines(program)
        if isinstance(expected, re.Pattern):
            self.assertEqual(len(lines), 1, lines)
            self.assertRegex(lines[0], expected)
        else:
            self.assertEqual(lines, [expected])
        self.assertEqual(program.main_windows(), [], "a 320x64 window shows beside the message box")
        status = program.dismiss_with_ok(box) if dismiss == "OK" else program.dismiss_with_return(box)
        self.assertEqual(status, 1)
        self.assert_no_sanitizer_report(program)
        return lines[0]

    def assert_runs(self, program, close="click", close_timeout=h.ACTION_TIMEOUT):
        """The window shows, ticks for a second at least and ends as told: a click on × (status 0) or a kill."""
        program.wait_window()
        shown = time.monotonic()
        frames = set()

        # On a busy machine the first headline can keep the window still for over a second:
        # wait for the ticks instead of counting on them within a fixed time.
        def ticked_a_second():
            self.assertTrue(program.alive(), f"the program ended: {program.stderr()}")
            frames.add(program.shot())
            return len(frames) > 2 and time.monotonic() - shown >= 1.0

        try:
            h.poll(ticked_a_second, h.START_TIMEOUT, 0.07, "the ticker to tick")
        except TimeoutError:
            self.fail(f"the window showed {len(frames)} different frames in {h.START_TIMEOUT:.0f} s:"
                      " the ticker stands still")
        self.assertEqual(self.mofunews_lines(program), [])
        if close == "click":
            clicked = time.monotonic()
            program.click(*h.center(h.CLOSE))
            self.assertEqual(program.wait_exit(close_timeout), 0)
            self.assert_no_sanitizer_report(program)
            return time.monotonic() - clicked
        program.kill()
        self.assert_no_sanitizer_report(program)
        return None

    def folder_of(self, program):
        return os.path.realpath(program.folder)

    # --- the cases

    def test_unreadable_file(self):
        program_file = h.binary().resolve()
        if os.geteuid() == 0:
            reach = subprocess.run(["/usr/bin/setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                                    "--", "/usr/bin/test", "-x", str(program_file)])
            if reach.returncode != 0:
                self.skipTest(f"user {NOBODY} cannot run {program_file}")
        for index, name in enumerate(h.DATA_FILES):
            with self.subTest(file=name), started(self.display, prepare=[f"chmod 000 {name}"],
                                                  as_nobody=True) as program:
                uid = h.poll(lambda: user_of(program.pid, program_file), h.ACTION_TIMEOUT, 0.005,
                             "the program to replace its wrapper")[0]
                self.assertNotEqual(uid, 0, "the program runs as root, which reads any file")
                self.assert_refused(program, f'mofunews: cannot open "{name}" in the working folder'
                                             f' {self.folder_of(program)}: Permission denied',
                                    dismiss="OK" if index % 2 else "Return")

    def test_folder_in_place_of_a_file(self):
        for name in h.DATA_FILES:
            with self.subTest(file=name), started(self.display, prepare=[f"rm {name}", f"mkdir {name}"]) as program:
                self.assert_refused(program, f'mofunews: cannot open "{name}" in the working folder'
                                             f' {self.folder_of(program)}: it is a folder, not a file')

    def test_what_is_no_regular_file_or_too_large_is_refused_unread(self):
        # (what stands in the file's place, the shell commands that put it there, the cause shown)
        not_regular = "it is not a regular file but a device, a pipe or a socket"
        socket_made = ("/usr/bin/python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])'"
                       " {name}")
        cases = [
            # A plain open of a pipe with no writer waits for one for good.
            ("a pipe", ["rm {name}", "mkfifo {name}"], not_regular),
            ("a link to /dev/zero", ["rm {name}", "ln -s /dev/zero {name}"], not_regular),
            ("a socket", ["rm {name}", socket_made], not_regular),
            ("a loop of links", ["rm {name}", "ln -s {name}.2 {name}", "ln -s {name} {name}.2"],
             "Too many levels of symbolic links"),
            # Sparse: the size is there, the gigabytes are not.
            ("a file of 5 GiB", ["truncate -s 5G {name}"],
             "it is 5,368,709,120 bytes long, but a data file may be at most 16,777,216 bytes (16 MiB)"),
        ]
        for index, name in enumerate(h.DATA_FILES):
            # Each file once, each kind of thing twice: the check is the same for every file.
            for what, prepare, cause in (cases[index], cases[(index + 2) % len(cases)]):
                with self.subTest(file=name, what=what), \
                        started(self.display, prepare=[c.format(name=name) for c in prepare]) as program:
                    line = self.assert_refused(program, f'mofunews: cannot open "{name}" in the working folder'
                                                        f' {self.folder_of(program)}: {cause}')
                    print(f"\n[bad input] {what} as {name}: {line}", flush=True)

    def test_empty_file(self):
        for name in h.DATA_FILES:
            with self.subTest(file=name), started(self.display, files={name: b""}) as program:
                if name == TEMPLATE_FILE:
                    self.assert_refused(program, "mofunews: mofunews.sys: the file holds no field, but the part count"
                                                 " of template 1 was expected")
                else:
                    self.assert_runs(program, close="kill")

    def test_garbage(self):
        for kind, make in (("random bytes", random_bytes), ("random text", random_text)):
            for seed, name in enumerate(h.DATA_FILES):
                data = make(seed)
                with self.subTest(file=name, garbage=kind, seed=seed), \
                        started(self.display, files={name: data}) as program:
                    if name == TEMPLATE_FILE:
                        line = self.assert_refused(program, re.compile(template_count_verdict(data)))
                    else:
                        expected = word_list_verdict(name, data)
                        self.assertIsNotNone(expected, "the garbage happens to be a valid word list")
                        line = self.assert_refused(program, expected)
                    print(f"\n[bad input] {kind} in {name}: {line}", flush=True)

    def test_another_encoding_than_shift_jis_is_refused_whole(self):
        # A new Notepad user's Jinmei.sys: UTF-8 without a mark, CR LF. Each name is also valid code page 932.
        names = ["人物", "課長", "社長", "部長", "先生", "田中", "山田", "佐藤", "鈴木"]
        nine_names = "".join(name + "\r\n" for name in names).encode()
        self.assertIsNone(cp932_fault(nine_names), "the UTF-8 names are no longer valid code page 932 as well")
        words = "品名\r\n猫\r\n電波\r\n"
        cases = [
            ("Jinmei.sys", "UTF-8 without a mark", nine_names),
            ("Hinmei.sys", "UTF-8 with its mark", b"\xef\xbb\xbf" + words.encode()),
            (TEMPLATE_FILE, "UTF-8 templates", "1,【速報】,0\r\n0\r\n".encode()),
            ("Syozai.sys", "UTF-16 LE with its mark", b"\xff\xfe" + words.encode("utf-16-le")),
            ("Jinmei.sys", "UTF-16 BE with its mark", b"\xfe\xff" + words.encode("utf-16-be")),
            ("Do.sys", "UTF-16 LE without a mark", words.encode("utf-16-le")),
            (TEMPLATE_FILE, "UTF-16 BE templates", "1,【速報】,0\r\n0\r\n".encode("utf-16-be")),
            ("Hinmei.sys", "UTF-32 LE with its mark", words.encode("utf-32")),
            ("Do.sys", "UTF-32 BE without a mark", words.encode("utf-32-be")),
        ]
        expected_sources = ["UTF-8", "UTF-8", "UTF-8", "UTF-16", "UTF-16", "UTF-16LE", "UTF-16BE", "UTF-32",
                            "UTF-32BE"]
        for (name, case, data), source in zip(cases, expected_sources):
            expected = encoding_verdict(name, data)
            self.assertEqual(wrong_encoding(data)[1], source, "the model of the rule disagrees")
            with self.subTest(file=name, case=case), started(self.display, files={name: data}) as program:
                line = self.assert_refused(program, expected)
                print(f"\n[bad input] {case} {name}: {line}", flush=True)

    def test_a_stray_nul_is_refused_where_it_stands_and_is_no_utf16(self):
        data = b"heading\r\nwo\0rd\r\n"
        self.assertIsNone(wrong_encoding(data))
        with started(self.display, files={"Hinmei.sys": data}) as program:
            self.assert_refused(program, "mofunews: Hinmei.sys, line 2, field 1: " + nul_fault(b"wo\0rd"))

    def test_a_file_of_half_width_katakana_is_shift_jis(self):
        # ﾆｭｰｽ, ﾃｽ, ﾅｶ: C3 BD and C5 B6 are also UTF-8 (ý, Ŷ), but a file of katakana alone is read as Shift-JIS.
        katakana = "heading\r\nﾆｭｰｽ\r\nﾃｽ\r\nﾅｶ\r\n".encode("cp932")
        self.assertIsNone(wrong_encoding(katakana))
        with started(self.display, files={**ONE_WORD_EACH, "Jinmei.sys": katakana,
                                          TEMPLATE_FILE: b"1,news:,2,1\r\n0\r\n"}) as program:
            self.assert_runs(program, close="kill")

    def test_shift_jis_that_is_also_utf8_loads_and_a_utf8_line_among_it_is_named(self):
        # 苺大福 in code page 932 (E4 95 91 E5 95 9F) is valid UTF-8 too; a note in UTF-8 after the
        # terminating count is never read.
        strawberry = b"heading\r\n" + sjis("苺大福") + b"\r\n"
        self.assertIsNone(wrong_encoding(strawberry))
        with started(self.display, files={**ONE_WORD_EACH, "Hinmei.sys": strawberry,
                                          TEMPLATE_FILE: SHOWS_LIST_1 + "メモ：読まれない\r\n".encode()}) as program:
            self.assert_runs(program, close="kill")
        mixed = b"heading\r\n" + sjis("猫") + b"\r\n" + "会長".encode() + b"\r\n" + sjis("犬") + b"\r\n"
        expected = word_list_verdict("Jinmei.sys", mixed)
        self.assertIn("line 3, field 1: the field is in UTF-8", expected)
        with started(self.display, files={"Jinmei.sys": mixed}) as program:
            self.assert_refused(program, expected)

    def test_the_commonest_template_mistakes_are_named(self):
        where = f"mofunews: {TEMPLATE_FILE}, "
        cases = [
            ("a part more than the count",
             sjis("1\r\n【速報】,0\r\n3\r\n【独自】,0\r\n猫が,0\r\nランドセルを,0\r\nを発見,0\r\n0\r\n"),
             where + "line 3, field 1: the part count of template 2 is 3, but the template has 4 parts: line 7,"
                     ' field 1 holds "を発見" where the part count of template 3 belongs; change the part count of'
                     " template 2 to 4, or remove the extra parts"),
            ("a full-width digit", sjis("１\r\n【速報】,0\r\n0\r\n"),
             where + 'line 1, field 1: the part count of template 1 is written in full-width digits, "１": write it'
                     ' in half-width digits, as "1"'),
            ("a comma at a line's end", b"1\r\nnews,0,\r\n0\r\n",
             where + "line 2, field 3: line 2 ends with a comma, which leaves an empty field where the part count"
                     " of template 2 belongs: remove the comma at the end of line 2"),
            ("a blank part count", b"1\r\nnews,0\r\n,more,0\r\n0\r\n",
             where + f"line 3, field 1: the part count of template 2 is blank: write {COUNT_ALLOWED} there"),
        ]
        for case, data, expected in cases:
            with self.subTest(mistake=case), started(self.display, files={TEMPLATE_FILE: data}) as program:
                line = self.assert_refused(program, expected)
                print(f"\n[bad input] {case}: {line}", flush=True)

    def test_the_slips_of_the_japanese_input_are_named_and_their_fix_loads(self):
        where = f"mofunews: {TEMPLATE_FILE}, "
        headline = "3,【速報】,2,1,が,3,1,で,4,1\r\n"
        fix = ', type "," with the Japanese input off'
        cases = [
            ("a full-width comma on line 1", sjis(headline.replace(",", "，") + "0\r\n"), sjis(headline + "0\r\n"),
             where + 'line 1, field 1: the part count of template 1 holds "3，【速報】，2，1，が，3，1，で，4，1", in which'
                     ' a full-width comma "，" ends a field: a field ends only at a half-width comma "," or at the end'
                     ' of a line, and "，" is read as text; in place of each "，" that ends a field on line 1' + fix),
            ("a full-width comma on line 2", sjis(headline + headline.replace(",", "、") + "0\r\n"),
             sjis(headline * 2 + "0\r\n"),
             where + 'line 2, field 1: the part count of template 2 holds "3、【速報】、2、1、が、3、1、で、4、1", in which'
                     ' a full-width comma "、" ends a field: a field ends only at a half-width comma "," or at the end'
                     ' of a line, and "、" is read as text; in place of each "、" that ends a field on line 2' + fix),
            ("a comma left out", sjis(headline.replace("が,", "が") + "0\r\n"), sjis(headline + "0\r\n"),
             where + 'line 1, field 5: the list number of part 2 of template 1 is missing: its text is "が3", whose'
                     " last digit 3 is the list number with the comma before it left out, so each field after it"
                     ' moved one place; write "が,3" in place of "が3"'),
            ("tabs between the fields", sjis(headline.replace(",", "\t") + "0\r\n"), sjis(headline + "0\r\n"),
             where + 'line 1, field 1: the part count of template 1 holds tabs: the fields of line 1 are separated'
                     ' by tabs, as a spreadsheet saves them, but a field ends only at a comma "," or at the end of a'
                     ' line: put "," in place of each tab on line 1'),
            ("the closing 0 left out", sjis(headline), sjis(headline + "0\r\n"),
             where + "after line 1: the file ends after template 1, without the 0 that closes the templates: add a"
                     " last line holding 0"),
        ]
        for case, data, fixed, expected in cases:
            with self.subTest(slip=case):
                with started(self.display, files={TEMPLATE_FILE: data}) as program:
                    line = self.assert_refused(program, expected)
                    print(f"\n[bad input] {case}: {line}", flush=True)
                with started(self.display, files={TEMPLATE_FILE: fixed}) as program:
                    self.assert_runs(program, close="kill")

    def test_a_data_file_that_notepad_named_with_txt_is_named_with_the_rename(self):
        with started(self.display, prepare=["mv Jinmei.sys Jinmei.sys.txt"]) as program:
            folder = self.folder_of(program)
            self.assert_refused(program, f'mofunews: cannot open "Jinmei.sys" in the working folder {folder}: No such'
                                         ' file or directory; the file is named Jinmei.sys.txt: rename it to'
                                         ' Jinmei.sys, for example with "mv Jinmei.sys.txt Jinmei.sys"')
        with started(self.display, prepare=["mv Jinmei.sys Jinmei.sys.txt", "mv Jinmei.sys.txt Jinmei.sys"]) \
                as program:
            self.assert_runs(program, close="kill")

    def test_what_stands_in_the_companions_place_is_named(self):
        cases = [
            ("a folder", ["mkdir {name}"], "is a folder, not a program"),
            ("a pipe", ["mkfifo {name}"], "is a pipe (FIFO), not a program"),
            ("a link to nothing", ["ln -s gone {name}"], "is a link to something that no longer exists"),
            ("a text file", ["echo notes > {name}"], "is no program but a file of another kind, such as a text"),
            # Started as it stands, it would fail with "Exec format error".
            ("an executable text file", ["echo notes > {name}", "chmod +x {name}"],
             "is no program but a file of another kind, such as a text"),
        ]
        for what, prepare, says in cases:
            with self.subTest(what=what), started(self.display, files={**ONE_WORD_EACH, TEMPLATE_FILE: SHOWS_LIST_1},
                                                  prepare=[c.format(name=h.COMPANION) for c in prepare]) as program:
                program.wait_window()
                program.click(*h.center(h.LAUNCH))
                box = program.wait_message_box(h.ACTION_TIMEOUT)
                line = self.assert_one_failure_line(program)
                folder = self.folder_of(program)
                self.assertTrue(line.startswith(f'mofunews: cannot start the companion program "{h.COMPANION}":'
                                                f" {folder}/{h.COMPANION} {says}; in its place belongs the companion"
                                                f" program {h.COMPANION} itself"), line)
                self.assertNotIn("get it and put it", line)
                self.assertEqual(line.count(f"the working folder {folder}"), 1, line)
                self.assertEqual(program.dismiss_with_return(box), 1)

    def test_a_working_folder_removed_while_running_is_named_as_gone(self):
        with started(self.display, files={**ONE_WORD_EACH, TEMPLATE_FILE: SHOWS_LIST_1}) as program:
            program.wait_window()
            folder = Path(self.folder_of(program))
            for entry in folder.iterdir():
                entry.unlink()
            folder.rmdir()
            program.click(*h.center(h.LAUNCH))
            box = program.wait_message_box(h.ACTION_TIMEOUT)
            line = self.assert_one_failure_line(program)
            self.assertIn("the working folder no longer exists (it was removed while the program ran)", line)
            self.assertIn("looked in, in this order: the working folder, which no longer exists, the folders of PATH",
                          line)
            self.assertNotIn("  ", line)
            self.assertEqual(program.dismiss_with_return(box), 1)

    def test_huge_file_is_refused_for_what_it_says(self):
        # Just under the 16 MiB a data file may hold: refused for what it says, not for its size.
        size = 15 * 1024 * 1024
        # Made one at a time: each is 15 MiB.
        cases = [
            ("Do.sys", lambda: b"heading\r\n" + b"w\r\n" * (size // 3),
             "mofunews: Do.sys, line 1026, field 1: a 1026th word; a word list holds at most 1025 words: remove words,"
             " or move some to another word list"),
            # The 256th template, on line 256, is read whole and refused when the count after it is due.
            (TEMPLATE_FILE, lambda: b"1,t,0\r\n" * (size // 7),
             "mofunews: mofunews.sys, line 256, field 1: a 256th template; the file holds at most 255 templates:"
             " remove templates until 255 are left"),
        ]
        for name, make, expected in cases:
            data = make()
            with self.subTest(file=name), started(self.display, files={name: data}) as program:
                line = h.poll(lambda: self.mofunews_lines(program) or not program.alive(), 20.0, 0.005,
                              "the failure line")
                self.assertIsInstance(line, list, f"the program ended without a line: {program.stderr()}")
                elapsed = time.monotonic() - program.started
                # Everything the process has read so far, its libraries and fonts included.
                read = int(re.search(r"rchar: (\d+)", Path(f"/proc/{program.pid}/io").read_text()).group(1))
                print(f"\n[bad input] {len(data) / 2**20:.0f} MiB {name}: failure line after {elapsed:.2f} s,"
                      f" {read / 2**20:.1f} MiB read", flush=True)
                self.assertLess(elapsed, 20.0)
                # Its encoding is told from all of its bytes, so the file is read whole, and once.
                self.assertGreaterEqual(read, len(data), "the program did not read the whole file")
                self.assertLess(read, 2 * len(data), "the program read the file more than once")
                self.assert_refused(program, expected)

    def test_ten_megabyte_field(self):
        big = sjis("もふ電波") * (10 * 1024 * 1024 // 8)
        # (field, files, when to click ×): at once, while the headline is still being laid out,
        # or once it scrolls.
        cases = [
            ("word", {**ONE_WORD_EACH, "Hinmei.sys": b"heading\r\n" + big, TEMPLATE_FILE: SHOWS_LIST_1},
             "once it scrolls"),
            ("template text", {**ONE_WORD_EACH, TEMPLATE_FILE: b"1," + big + b",0\r\n0\r\n"}, "at once"),
        ]
        for case, files, close in cases:
            with self.subTest(field=case, close=close), started(self.display, files=files) as program:
                program.wait_window()
                shown = time.monotonic() - program.started
                if close == "at once":
                    clicked = time.monotonic()
                    program.click(*h.center(h.CLOSE))
                    self.assertEqual(program.wait_exit(60.0), 0)
                    self.assert_no_sanitizer_report(program)
                    print(f"\n[bad input] 10 MiB {case}: window after {shown:.2f} s; a click on x at once ends"
                          f" it {time.monotonic() - clicked:.2f} s later", flush=True)
                    continue

                # The headline comes in from the right; once it has moved 60 px it fills the
                # text row from there to the right end, with no gap wider than a character.
                def come_in():
                    columns = h.ink_columns(program.shot())
                    extent = h.ink_extent(columns)
                    return columns if extent and extent[0] < len(columns) - 60 else None

                columns = h.poll(come_in, h.START_TIMEOUT, 0.05, "the headline to come 60 px in")
                moving = time.monotonic() - program.started
                program.save_shot(f"bad-input-10-MiB-{case.replace(' ', '-')}")
                first = h.ink_extent(columns)[0]
                gaps = re.findall(r"0+", "".join("1" if any(c) else "0" for c in columns[first:]))
                self.assertLess(max(map(len, gaps), default=0), 14, "the headline has a hole")
                self.assertTrue(any(any(c) for c in columns[-3:]), "the headline ends before the end of the row")
                took = self.assert_runs(program, close="click", close_timeout=60.0)
                print(f"\n[bad input] 10 MiB {case}: window after {shown:.2f} s, headline 60 px in after"
                      f" {moving:.2f} s; a click on x then ends it {took:.2f} s later", flush=True)

    def test_cut_file(self):
        a, o = sjis("あ"), sjis("お")  # 82 A0, 82 A8
        cases = [
            ("Syozai.sys", "inside a double-byte character", b"heading\r\n" + a + b"\r\n" + a + o[:1],
             "mofunews: Syozai.sys, line 3, field 1: the text ends inside a double-byte character (byte 82);"
             " the file is not valid Shift-JIS (code page 932): remove the byte, or save the file again as Shift-JIS"),
            ("Syozai.sys", "inside quotes at the end", b"heading\r\n" + a + b'\r\n"' + a + b",,",
             "mofunews: Syozai.sys, line 3, field 1: " + QUOTE_OPEN_AT_END.format("word 3")),
            ("Syozai.sys", "a line end inside quotes", b"heading\r\nx," + b'"' + a + b'\r\n' + o + b'"\r\n',
             "mofunews: Syozai.sys, line 2, field 2: " + QUOTE_OPEN_AT_LINE_END.format("word 3")),
            (TEMPLATE_FILE, "inside a double-byte character", b"1," + a + o[:1],
             "mofunews: mofunews.sys, line 1, field 2: the text ends inside a double-byte character (byte 82);"
             " the file is not valid Shift-JIS (code page 932): remove the byte, or save the file again as Shift-JIS"),
            (TEMPLATE_FILE, "inside quotes at the end", b'2,"' + a + b'",0,"' + o,
             "mofunews: mofunews.sys, line 1, field 4: "
             + QUOTE_OPEN_AT_END.format("the text of part 2 of template 1")),
            (TEMPLATE_FILE, "a line end inside quotes", b'1,t,0\r\n1,"' + a + b"\n" + o + b'",0\r\n0\r\n',
             "mofunews: mofunews.sys, line 2, field 2: "
             + QUOTE_OPEN_AT_LINE_END.format("the text of part 1 of template 2")),
        ]
        for name, case, data, expected in cases:
            if name != TEMPLATE_FILE:
                self.assertEqual(word_list_verdict(name, data), expected)
            with self.subTest(file=name, cut=case), started(self.display, files={name: data}) as program:
                self.assert_refused(program, expected)

    def test_display_going_away(self):
        cases = [("ticker", []), ("message box", ["rm Do.sys", "mkdir Do.sys"])]
        for case, prepare in cases:
            with self.subTest(while_showing=case), LosableDisplay() as display, \
                    started(display, prepare=prepare) as program:
                if prepare:
                    program.wait_message_box(forbid_main_window=True)
                else:
                    program.wait_window()
                display.lose_server()
                lost = time.monotonic()
                status = program.wait_exit(10.0)
                took = time.monotonic() - lost
                lines = [line for line in program.stderr().splitlines()
                         if line.strip() and not line.startswith("mofunews:")]
                print(f"\n[bad input] X server killed under the {case}: status {status} after {took:.2f} s;"
                      f" stderr: {lines}", flush=True)
                self.assertGreater(status, 0, "the program did not end with a failure status of its own")
                self.assertTrue(any("X11" in line or "connection" in line.lower() for line in lines), lines)
                self.assert_no_sanitizer_report(program)


if __name__ == "__main__":
    unittest.main()
