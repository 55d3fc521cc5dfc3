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

def split_fields(data):
    """(line, field, bytes, syntax error or None) per field of `data`, as the format reads them;
    stops after an error.  A 1A byte (the DOS end-of-file mark) ends the data."""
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
                    yield start_line, field, bytes(value), "the file ends inside the double quotes of"
                    return
                c = data[pos]
                if c in b"\r\n":
                    yield start_line, field, bytes(value), "the line ends inside the double quotes of"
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
                yield start_line, field, bytes(value), "unexpected text after the closing double quote of"
                return
            value = bytes(value)
        else:
            end = pos
            while end < n and data[end] not in b",\r\n":
                end += 1
            value, pos = data[pos:end].rstrip(blank), end
        yield start_line, field, value, None
        if pos < n and data[pos] == ord(","):
            pos, after_comma = pos + 1, True
        else:
            after_comma = False
            if pos < n:
                pos += 2 if data[pos:pos + 2] == b"\r\n" else 1
                line, field = line + 1, 0


def utf8_hint(name):
    return (f"the file looks like UTF-8, but it must be Shift-JIS (code page 932): convert it, for example with"
            f' "iconv -f UTF-8 -t CP932 {name} > {name}.sjis", and put the result in place of {name}')


def utf16_hint(name, source):
    return (f"the file looks like UTF-16, but it must be Shift-JIS (code page 932): convert it, for example with"
            f' "iconv -f {source} -t CP932 {name} > {name}.sjis", and put the result in place of {name}')


def utf16_source(data):
    """The iconv name of the UTF-16 that the start of `data` shows (its mark, or NULs on one side of
    the byte pairs only), or None."""
    if data[:2] in (b"\xff\xfe", b"\xfe\xff"):
        return "UTF-16"
    pairs = min(len(data), 256) // 2
    first = sum(1 for n in range(pairs) if data[2 * n] == 0)
    second = sum(1 for n in range(pairs) if data[2 * n + 1] == 0)
    if first == 0 and second and second * 8 >= pairs:
        return "UTF-16LE"
    if second == 0 and first and first * 8 >= pairs:
        return "UTF-16BE"
    return None


def looks_like_utf8(value):
    try:
        return value.decode("utf-8") != value.decode("ascii", errors="replace")
    except UnicodeDecodeError:
        return False


def cp932_fault(value, name=None):
    """Why the system's code page 932 decoder (the one the program uses) refuses `value`, or None;
    for a field of file `name` that is UTF-8, the hint that says so."""
    result = subprocess.run(["iconv", "-f", "CP932", "-t", "UTF-8"], input=value, capture_output=True)
    if result.returncode == 0:
        return None
    if name and looks_like_utf8(value):
        return utf8_hint(name)
    error = result.stderr.decode()
    at = re.search(r"illegal input sequence at position (\d+)", error)
    if at:
        offset = int(at.group(1))
        return (f"bytes {hex_bytes(value[offset:offset + 2])} at byte {offset + 1} of the field"
                " are not valid Shift-JIS (code page 932)")
    if "incomplete character" in error:
        return (f"the text ends inside a double-byte character (byte {hex_bytes(value[-1:])});"
                " the file is not valid Shift-JIS (code page 932)")
    raise RuntimeError(f"iconv failed in an unexpected way: {error}")


def word_list_verdict(name, data):
    """The one line the program must print for this word list, or None when it is valid."""
    if data.startswith(b"\xef\xbb\xbf"):  # a UTF-8 byte-order mark settles it at once
        return f"mofunews: {name}, line 1, field 1: {utf8_hint(name)}"
    if utf16_source(data):
        return f"mofunews: {name}, line 1, field 1: {utf16_hint(name, utf16_source(data))}"
    for word, (line, field, value, syntax) in enumerate(split_fields(data), start=1):
        where = f"mofunews: {name}, line {line}, field {field}: "
        if word == 1026:
            return where + "a 1026th word; a word list holds at most 1025 words"
        if syntax:
            return where + f"{syntax} word {word}"
        fault = cp932_fault(value, name)
        if fault:
            return where + fault
    return None


def template_count_verdict(data):
    """A pattern for the line the program must print when the template file does not start with a count."""
    if data.startswith(b"\xef\xbb\xbf"):
        return re.escape(f"mofunews: {TEMPLATE_FILE}, line 1, field 1: {utf8_hint(TEMPLATE_FILE)}") + "$"
    if utf16_source(data):
        return re.escape(f"mofunews: {TEMPLATE_FILE}, line 1, field 1: "
                         f"{utf16_hint(TEMPLATE_FILE, utf16_source(data))}") + "$"
    line, field, value, syntax = next(split_fields(data))
    where = f"mofunews: {TEMPLATE_FILE}, line {line}, field {field}: "
    if syntax:
        return re.escape(where + f"{syntax} the count of template 1") + "$"
    if re.fullmatch(rb"[ \t]*[-+]?[0-9]+[ \t]*", value):
        raise AssertionError(f"the test data starts with a number after all: {value!r}")
    # Text where the first count belongs reads as a heading line.
    if not re.search(rb"[\x00-\x1f\x7f]", value) and not re.fullmatch(rb"[-+0-9 \t]*", value) \
            and cp932_fault(value) is None:
        return re.escape(where + "found ") + r'"[^\n]*"' + re.escape(
            " where the file must begin with a count of parts (the count of template 1): a template file has no"
            " heading line, unlike a word list") + "$"
    return re.escape(where + "expected the count of template 1, a whole number from -32768 to 32767, but found ") \
        + r'("[^\n]*"|bytes [0-9A-F]{2}( [0-9A-F]{2}){0,7}( \.\.\.)?)$'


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
                    self.assert_refused(program, "mofunews: mofunews.sys: the file holds no field, but the count"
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

    def test_utf8_instead_of_shift_jis(self):
        words = ["品名", "猫", "電波", "ラーメン", "新聞", "もふもふ"]
        bom = b"\xef\xbb\xbf"
        cases = [
            # Some words in UTF-8 happen to be valid code page 932 (as other characters):
            # nothing can tell them apart, so they load; the first word that is not, fails.
            ("Hinmei.sys", "\r\n".join(words).encode() + b"\r\n"),
            ("Syozai.sys", "\r\n".join(words[:4]).encode() + b"\r\n"),
            ("Jinmei.sys", bom + "\r\n".join(["人名", "社長"]).encode() + b"\r\n"),
        ]
        for name, data in cases:
            expected = word_list_verdict(name, data)
            with self.subTest(file=name, verdict=expected or "valid"), \
                    started(self.display, files={name: data}) as program:
                if expected:
                    line = self.assert_refused(program, expected)
                    print(f"\n[bad input] UTF-8 {name}: {line}", flush=True)
                else:
                    self.assert_runs(program, close="kill")
                    print(f"\n[bad input] UTF-8 {name}: decodes as code page 932; the program runs", flush=True)
        headline = "【速報】".encode()
        templates = [
            ("text", b"1," + headline + b",0\r\n0\r\n",
             f"mofunews: mofunews.sys, line 1, field 2: {utf8_hint(TEMPLATE_FILE)}"),
            ("byte order mark", bom + b"1,news,0\r\n0\r\n",
             f"mofunews: mofunews.sys, line 1, field 1: {utf8_hint(TEMPLATE_FILE)}"),
        ]
        self.assertIsNotNone(cp932_fault(headline), "the UTF-8 headline happens to be valid code page 932")
        for case, data, expected in templates:
            with self.subTest(file=TEMPLATE_FILE, case=case), \
                    started(self.display, files={TEMPLATE_FILE: data}) as program:
                line = self.assert_refused(program, expected)
                print(f"\n[bad input] UTF-8 {TEMPLATE_FILE} ({case}): {line}", flush=True)

    def test_utf16_instead_of_shift_jis(self):
        words = "品名\r\n猫\r\n電波\r\n"
        cases = [
            ("Hinmei.sys", b"\xff\xfe" + words.encode("utf-16-le"), "UTF-16"),  # Notepad's "Unicode"
            ("Jinmei.sys", b"\xfe\xff" + words.encode("utf-16-be"), "UTF-16"),
            ("Syozai.sys", words.encode("utf-16-le"), "UTF-16LE"),
            (TEMPLATE_FILE, "1,【速報】,0\r\n0\r\n".encode("utf-16-be"), "UTF-16BE"),
        ]
        for name, data, source in cases:
            expected = f"mofunews: {name}, line 1, field 1: {utf16_hint(name, source)}"
            self.assertEqual(word_list_verdict(name, data), expected, "the model of the format disagrees")
            with self.subTest(file=name, source=source), started(self.display, files={name: data}) as program:
                line = self.assert_refused(program, expected)
                print(f"\n[bad input] UTF-16 {name}: {line}", flush=True)

    def test_huge_file_fails_before_it_is_read(self):
        # Just under the 16 MiB a data file may hold: refused for what it says, not for its size.
        size = 15 * 1024 * 1024
        # Made one at a time: each is 15 MiB.
        cases = [
            ("Do.sys", lambda: b"heading\r\n" + b"w\r\n" * (size // 3),
             "mofunews: Do.sys, line 1026, field 1: a 1026th word; a word list holds at most 1025 words"),
            # The 256th template, on line 256, is read whole and refused when the count after it is due.
            (TEMPLATE_FILE, lambda: b"1,t,0\r\n" * (size // 7),
             "mofunews: mofunews.sys, line 256, field 1: a 256th template; the file holds at most 255 templates"),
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
                self.assertLess(read, len(data) // 4, "the program read most of the file before it failed")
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
             " the file is not valid Shift-JIS (code page 932)"),
            ("Syozai.sys", "inside quotes at the end", b"heading\r\n" + a + b'\r\n"' + a + b",,",
             "mofunews: Syozai.sys, line 3, field 1: the file ends inside the double quotes of word 3"),
            ("Syozai.sys", "a line end inside quotes", b"heading\r\nx," + b'"' + a + b'\r\n' + o + b'"\r\n',
             "mofunews: Syozai.sys, line 2, field 2: the line ends inside the double quotes of word 3"),
            (TEMPLATE_FILE, "inside a double-byte character", b"1," + a + o[:1],
             "mofunews: mofunews.sys, line 1, field 2: the text ends inside a double-byte character (byte 82);"
             " the file is not valid Shift-JIS (code page 932)"),
            (TEMPLATE_FILE, "inside quotes at the end", b'2,"' + a + b'",0,"' + o,
             "mofunews: mofunews.sys, line 1, field 4: the file ends inside the double quotes of the text of"
             " part 2 of template 1"),
            (TEMPLATE_FILE, "a line end inside quotes", b'1,t,0\r\n1,"' + a + b"\n" + o + b'",0\r\n0\r\n',
             "mofunews: mofunews.sys, line 2, field 2: the line ends inside the double quotes of the text of"
             " part 1 of template 2"),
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
