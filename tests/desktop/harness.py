# SPDX-License-Identifier: MIT
"""Runs the real mofunews binary on a private X display and drives it from outside.

A `Display` is a private Xvfb with openbox on it, started by the project's one X
session script (scripts/xsession.sh); `Display.start()` runs the
program in a fresh working folder and returns a `Program`, whose helpers read
its window (geometry, properties, screenshots) and act on it with real pointer
and key events.  Everything started here is killed and every temp folder
removed on the way out, also when a test fails; a failure inside `with` a
`Program` first keeps its evidence (screen, window list, the program's output
and processes, a timeline) in artifacts()/failures/<test>-<time>-<pid>-<n>,
and the failure's message names that folder.

Screenshots are read over the harness's own X connection (a few milliseconds, also
on a busy machine) and timed: Program.timed_shot() says between which moments a
frame was on screen, and ticks_between() how many of the program's ticks the clock
allows between two such moments, which is what a test judges a move by.

Environment:
  MOFUNEWS_BINARY     the program to run (required)
  MOFUNEWS_SAMPLE     the bundled sample data folder (default: ../../sample)
  MOFUNEWS_ARTIFACTS  where screenshots are kept for inspection (default: a temp folder)
Sanitizer options (ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS) are passed on.
"""

import contextlib
import ctypes
import itertools
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
XSESSION = HERE.parent.parent / "scripts" / "xsession.sh"
TITLE = "もふ電波NEWS"
WIDTH, HEIGHT = 320, 64
COMPANION = "mofu_ver1.0.exe"
DATA_FILES = ("Hinmei.sys", "Jinmei.sys", "Syozai.sys", "Do.sys", "mofunews.sys")

# Logical rectangles of the window's parts: (x, y, width, height).
STRIP = (0, 0, 320, 8)  # the drag handle
STRIP_POINT = (160, 4)
TEXT_BAND = (64, 16, 240, 16)  # where the headline shows, between the left panel and the end cap
FACE = (8, 16, 32, 32)
LAUNCH = (229, 45, 68, 16)
CLOSE = (298, 45, 16, 16)

# Generous, because the same tests run against a sanitizer build on a busy machine.
START_TIMEOUT = 60.0
ACTION_TIMEOUT = 20.0

SANITIZER_VARIABLES = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "ASAN_SYMBOLIZER_PATH")
CLEAN_PATH = "/usr/bin:/bin"


def binary():
    path = os.environ.get("MOFUNEWS_BINARY")
    if not path:
        raise RuntimeError("set MOFUNEWS_BINARY to the mofunews program to test")
    return Path(path)


def sample_folder():
    return Path(os.environ.get("MOFUNEWS_SAMPLE") or HERE.parent.parent / "sample")


_artifact_folder = None


def artifacts():
    """The folder screenshots are kept in; printed once so a reader can find them."""
    global _artifact_folder
    if _artifact_folder is None:
        chosen = os.environ.get("MOFUNEWS_ARTIFACTS")
        if chosen:
            _artifact_folder = Path(chosen)
            _artifact_folder.mkdir(parents=True, exist_ok=True)
        else:
            _artifact_folder = Path(tempfile.mkdtemp(prefix="mofunews-shots-"))
        print(f"\n[harness] screenshots are kept in {_artifact_folder}", flush=True)
    return _artifact_folder


def templates(*texts):
    """A mofunews.sys with one fixed-text template per text (ASCII); none gives empty headlines."""
    lines = [f"1,{text},0" for text in texts] + ["0"]
    return ("\r\n".join(lines) + "\r\n").encode("ascii")


NO_TEMPLATES = templates()


TICK_SECONDS = 0.05


def ticks_between(start, end):
    """How many of the program's 50 ms ticks can have shown between the moments start and end
    (time.monotonic()): its timer runs late on a busy machine, never early, but after a late
    tick the next may follow at once, and a tick reaches the screen a little after it ran."""
    return int(max(0.0, end - start) / TICK_SECONDS) + 3


def poll(predicate, timeout, interval=0.02, message="condition"):
    """Calls predicate until it returns something true; returns that, or raises after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"timed out after {timeout:.0f} s waiting for {message}")
        time.sleep(interval)


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent(signum):
    # A test runner killed on timeout must not leave a display or a ticker behind.
    return lambda: _libc.prctl(_PR_SET_PDEATHSIG, signum)


class Child:
    """A process started here, in a session of its own.

    It is not reaped until stop(): while it is a zombie its process group id
    stays reserved, so signalling the group can only reach what it started."""

    def __init__(self, args, env, cwd=None, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(),
                 stdin=subprocess.DEVNULL, death_signal=signal.SIGKILL):
        # A Path for stdout or stderr is a log file.
        with contextlib.ExitStack() as files:
            stdout, stderr = (files.enter_context(open(f, "wb")) if isinstance(f, Path) else f
                              for f in (stdout, stderr))
            self.popen = subprocess.Popen(args, env=env, cwd=cwd, stdin=stdin, stdout=stdout,
                                          stderr=stderr, pass_fds=pass_fds, start_new_session=True,
                                          preexec_fn=_die_with_parent(death_signal))
        self.pid = self.popen.pid
        self.returncode = None

    def poll(self):
        """The exit status (negative: the signal) once it has ended, else None; does not reap."""
        if self.returncode is None:
            info = os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
            if info is not None and info.si_pid == self.pid:
                self.returncode = info.si_status if info.si_code == os.CLD_EXITED else -info.si_status
        return self.returncode

    def wait(self, timeout):
        deadline = time.monotonic() + timeout
        while self.poll() is None:
            if time.monotonic() > deadline:
                raise subprocess.TimeoutExpired(self.popen.args, timeout)
            time.sleep(0.01)
        return self.returncode

    def _signal_group(self, signum):
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.killpg(self.pid, signum)

    def stop(self, grace=3.0):
        try:
            if self.popen.returncode is not None:
                return  # reaped already: the group id may belong to someone else now
            if self.poll() is None:
                self._signal_group(signal.SIGTERM)
                with contextlib.suppress(subprocess.TimeoutExpired):
                    self.wait(grace)
            # Whatever is left of the session (a companion it started, say) goes too.
            self._signal_group(signal.SIGKILL)
            self.popen.wait()
        finally:
            for pipe in (self.popen.stdin, self.popen.stdout):
                if pipe is not None:
                    pipe.close()


class Image:
    """An RGB picture, 8 bits a channel, rows top to bottom."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, bytes(rgb)
        if len(self.rgb) != width * height * 3:
            raise ValueError("pixel data does not match the size")

    @classmethod
    def from_ppm(cls, data):
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
                continue
            end = pos
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[pos:end])
            pos = end
        magic, width, height, maximum = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
        if magic != b"P6" or maximum != 255:
            raise ValueError(f"not an 8-bit binary PPM: {magic!r} {maximum}")
        return cls(width, height, data[pos + 1:pos + 1 + width * height * 3])

    @classmethod
    def load(cls, path):
        ppm = subprocess.run(["convert", str(path), "-depth", "8", "ppm:-"], check=True,
                             capture_output=True).stdout
        return cls.from_ppm(ppm)

    def ppm(self):
        return b"P6 %d %d 255\n" % (self.width, self.height) + self.rgb

    def save_png(self, path):
        path = Path(path)
        path.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["convert", "ppm:-", f"png:{path}"], input=self.ppm(), check=True, capture_output=True)
        return path

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, x, y, width, height):
        stride = self.width * 3
        rows = (self.rgb[(y + r) * stride + x * 3:(y + r) * stride + (x + width) * 3] for r in range(height))
        return Image(width, height, b"".join(rows))

    def is_blank(self):
        """True while nothing is painted yet: a single colour all over."""
        first = self.rgb[:3]
        return all(self.rgb[i:i + 3] == first for i in range(0, len(self.rgb), 3))

    def same_outside(self, other, rect):
        """True when the two pictures are equal but for the rectangle (device pixels) rect."""
        x, y, w, h = rect
        stride = self.width * 3
        a, b = self.rgb, other.rgb
        if (self.width, self.height) != (other.width, other.height) or a[:y * stride] != b[:y * stride] \
                or a[(y + h) * stride:] != b[(y + h) * stride:]:
            return False
        for row in range(y * stride, (y + h) * stride, stride):
            left, right = row + x * 3, row + (x + w) * 3
            if a[row:left] != b[row:left] or a[right:row + stride] != b[right:row + stride]:
                return False
        return True

    def differing(self, other, fuzz=0, outside=()):
        """Pixels whose channels differ by more than fuzz (0..255), skipping the rectangles in outside."""
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError(f"sizes differ: {self.width}x{self.height} and {other.width}x{other.height}")
        stride = self.width * 3
        count = 0
        for y in range(self.height):
            a = self.rgb[y * stride:(y + 1) * stride]
            b = other.rgb[y * stride:(y + 1) * stride]
            if a == b:
                continue
            for x in range(self.width):
                if any(rx <= x < rx + rw and ry <= y < ry + rh for rx, ry, rw, rh in outside):
                    continue
                i = x * 3
                if max(abs(a[i] - b[i]), abs(a[i + 1] - b[i + 1]), abs(a[i + 2] - b[i + 2])) > fuzz:
                    count += 1
        return count

    def __eq__(self, other):
        return isinstance(other, Image) and (self.width, self.height, self.rgb) == (other.width, other.height,
                                                                                     other.rgb)

    def __hash__(self):
        return hash((self.width, self.height, self.rgb))


def image_mismatch(actual_png, expected_png, fuzz_percent=2):
    """ImageMagick's count of pixels that differ by more than fuzz_percent."""
    result = subprocess.run(["compare", "-metric", "AE", "-fuzz", f"{fuzz_percent}%", str(actual_png),
                             str(expected_png), "null:"], capture_output=True, text=True)
    if result.returncode > 1:
        raise RuntimeError(f"compare failed: {result.stderr.strip()}")
    return int(float(result.stderr.split()[0]))


# The Linux build's golden images, which the Windows build is held to as well.
GOLDEN = HERE / "golden"


def golden_pair(scale, scene):
    """The golden images of a scene at a scale: with the face picture hidden, and shown."""
    folder = GOLDEN / f"scale{scale}"
    return folder / f"{scene}.png", folder / f"{scene}-talking.png"


def golden_allowance(scale):
    # A few stray pixels; the two face looks alone differ by about fifty at scale 1.
    return 4 * scale * scale


def closest_golden(png, scale, scene):
    """Which of the scene's golden pair a frame is closer to (0 or 1), and its mismatch with each."""
    mismatches = [image_mismatch(png, golden) for golden in golden_pair(scale, scene)]
    return min(range(2), key=lambda i: mismatches[i]), mismatches


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p))]


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, event: 0)
_X_IO_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(lambda display: 0)
_X_IO_ERROR_EXIT_HANDLER = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p)(lambda display, data: None)


class WindowGrabber:
    """Reads a window's pixels over a connection of this process: a screenshot in a few
    milliseconds, also on a busy machine where starting `import` for each frame takes a good
    part of a second. None where it cannot (a window partly off the screen, an unusual visual):
    the caller takes the slower way then."""

    def __init__(self, name):
        self._x = None
        with contextlib.suppress(OSError, AttributeError):  # no Xlib, or one too old to survive its server
            x = ctypes.CDLL("libX11.so.6")
            x.XOpenDisplay.restype = ctypes.c_void_p
            x.XOpenDisplay.argtypes = [ctypes.c_char_p]
            x.XGetImage.restype = ctypes.POINTER(_XImage)
            x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                    ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
            x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_void_p] * 7
            x.XCloseDisplay.argtypes = [ctypes.c_void_p]
            # A window gone or off the screen is an answer here, not the end of the process; so is
            # a server that went away (a test kills one), where Xlib would otherwise end the process.
            x.XSetErrorHandler(_X_ERROR_HANDLER)
            x.XSetIOErrorHandler(_X_IO_ERROR_HANDLER)
            x.XSetIOErrorExitHandler.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
            self._display = x.XOpenDisplay(name.encode())
            if self._display:
                x.XSetIOErrorExitHandler(self._display, _X_IO_ERROR_EXIT_HANDLER, None)
                self._x = x

    def close(self):
        if self._x is not None:
            self._x.XCloseDisplay(self._display)
            self._x = None

    def shot(self, window):
        if self._x is None:
            return None
        root, x, y = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_int()
        width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        if not self._x.XGetGeometry(self._display, window, *(ctypes.byref(v) for v in (
                root, x, y, width, height, border, depth))):
            return None
        w, h = width.value, height.value
        image = self._x.XGetImage(self._display, window, 0, 0, w, h, 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        if not image:
            return None
        try:
            i = image.contents
            if (i.bits_per_pixel, i.byte_order, i.red_mask, i.green_mask, i.blue_mask) != (
                    32, 0, 0xFF0000, 0xFF00, 0xFF):
                return None
            stride = i.bytes_per_line
            data = ctypes.string_at(i.data, stride * h)
            if stride != w * 4:
                data = b"".join(data[r * stride:r * stride + w * 4] for r in range(h))
            rgb = bytearray(w * h * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
            return Image(w, h, rgb)
        finally:
            image.contents.destroy_image(ctypes.cast(image, ctypes.c_void_p))


class Geometry:
    def __init__(self, x, y, width, height, viewable, override_redirect):
        self.x, self.y, self.width, self.height = x, y, width, height
        self.viewable, self.override_redirect = viewable, override_redirect

    @property
    def size(self):
        return self.width, self.height

    @property
    def position(self):
        return self.x, self.y

    def __repr__(self):
        return f"{self.width}x{self.height}+{self.x}+{self.y}{'' if self.viewable else ' (unmapped)'}"


class SessionError(RuntimeError):
    """The private X session did not come up."""


_evidence_count = 0
_current_test = None  # names the evidence of a failure


class Display:
    """A private Xvfb with openbox: `with Display() as display: ...`."""

    def __init__(self, width=1024, height=768):
        self.width, self.height = width, height
        self._stack = contextlib.ExitStack()
        self.name = None
        self.held = set()

    def __enter__(self):
        # Seldom, on a crowded machine, openbox does not take over a new display: the
        # reason is printed, and a second session is started before the tests give up.
        for attempt in (1, 2):
            try:
                self._start()
                return self
            except SessionError as failure:
                self._stack.close()
                if attempt == 2:
                    raise
                print(f"\n[harness] {failure}\n[harness] starting another X session", flush=True)
            except BaseException:
                self._stack.close()
                raise

    def __exit__(self, *exc):
        self._stack.close()
        return False

    def _start(self):
        self.home = Path(self._stack.enter_context(tempfile.TemporaryDirectory(prefix="mofunews-x-")))
        (self.home / "runtime").mkdir(mode=0o700)
        # The script names the display once openbox runs, and ends its session when its
        # standard input closes: also when this process dies without cleaning up.
        log = self.home / "session.log"
        session = Child(["bash", str(XSESSION), f"{self.width}x{self.height}"],
                        env={"PATH": CLEAN_PATH, "HOME": str(self.home)}, stdin=subprocess.PIPE,
                        stdout=subprocess.PIPE, stderr=log, death_signal=signal.SIGTERM)
        self._stack.callback(session.stop)
        self._session = session
        self.name = session.popen.stdout.readline().decode().strip()
        if not self.name.startswith(":"):
            raise SessionError("the X session did not start: " + log.read_text(errors="replace"))
        self._grabber = WindowGrabber(self.name)
        self._stack.callback(self._grabber.close)
        self.park_pointer()

    def server_pid(self):
        """The process id of this display's X server: the Xvfb of the session's process group."""
        for entry in Path("/proc").iterdir():
            with contextlib.suppress(OSError, ValueError, IndexError):
                name, rest = (entry / "stat").read_text().split("(", 1)[1].rsplit(")", 1)
                if name == "Xvfb" and int(rest.split()[2]) == self._session.pid:
                    return int(entry.name)
        raise RuntimeError(f"no X server found for the display {self.name}")

    def env(self, **extra):
        """The clean environment every client on this display gets."""
        env = {"DISPLAY": self.name, "HOME": str(self.home), "XDG_RUNTIME_DIR": str(self.home / "runtime"),
               "PATH": CLEAN_PATH, "LANG": "C.UTF-8", "QT_QPA_PLATFORM": "xcb"}
        env.update({k: v for k, v in os.environ.items() if k in SANITIZER_VARIABLES})
        env.update({k: v for k, v in extra.items() if v is not None})
        return env

    def x(self, *args, check=True):
        """Runs an X client (xprop, xwininfo, xdotool...) on this display; returns its output."""
        result = subprocess.run(args, env=self.env(), capture_output=True, timeout=30)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(map(str, args))} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode(errors="replace")

    def xdotool(self, *args):
        args = [str(a) for a in args]
        # Buttons left down by a failed test would spoil every later one on this display.
        for command, button in zip(args, args[1:]):
            if command == "mousedown":
                self.held.add(button)
            elif command == "mouseup":
                self.held.discard(button)
        return self.x("xdotool", *args)

    def park_pointer(self):
        """Releases the buttons still held and moves the pointer far from where windows are placed."""
        for button in sorted(self.held):
            self.xdotool("mouseup", button)
        self.xdotool("mousemove", self.width - 1, self.height - 1)

    def pointer(self):
        values = dict(line.split("=", 1) for line in self.xdotool("getmouselocation", "--shell").split())
        return int(values["X"]), int(values["Y"])

    def geometry(self, window):
        """Absolute position and size of a window; None once it is gone."""
        out = self.x("xwininfo", "-id", str(window), check=False)
        if "Absolute upper-left X" not in out:
            return None
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return Geometry(int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                        int(values["Width"]), int(values["Height"]), values["Map State"] == "IsViewable",
                        values["Override Redirect State"] == "yes")

    def parent(self, window):
        for line in self.x("xwininfo", "-children", "-id", str(window)).splitlines():
            if line.strip().startswith("Parent window id:"):
                return int(line.split(":")[1].split()[0], 16)
        return None

    def root(self):
        for line in self.x("xwininfo", "-root").splitlines():
            if "Window id:" in line:
                return int(line.split("Window id:")[1].split()[0], 16)
        raise RuntimeError("no root window")

    def xprop(self, window, name):
        """The value of a property as xprop prints it, or None when the window lacks it."""
        out = self.x("xprop", "-id", str(window), name, check=False).strip()
        if "=" not in out:
            return None
        return out.split("=", 1)[1].strip()

    def windows_of(self, pid):
        out = self.x("xdotool", "search", "--pid", str(pid), check=False)
        return [int(w) for w in out.split()]

    def shot(self, window):
        """The window's pixels as on screen now, in device pixels."""
        if window != "root":
            image = self._grabber.shot(int(window))
            if image is not None:
                return image
        ppm = subprocess.run(["import", "-silent", "-window", str(window), "-depth", "8", "ppm:-"], env=self.env(),
                             capture_output=True, timeout=30)
        if ppm.returncode != 0 or not ppm.stdout:
            raise RuntimeError(f"import failed: {ppm.stderr.decode(errors='replace')}")
        return Image.from_ppm(ppm.stdout)

    def start(self, files=None, sample=True, scale=None, path_folders=(), env=None):
        """Runs the program in a new working folder.

        The folder holds the sample data (unless sample is False), then `files`:
        a name -> bytes mapping, where None removes that file and a function
        makes it from its path (a pipe, a link...).  `path_folders`
        come before the clean PATH."""
        program = Program(self, files or {}, sample, scale, path_folders, env or {})
        return program


class Program:
    """One run of the program; a context manager that kills it on the way out."""

    def __init__(self, display, files, sample, scale, path_folders, env):
        self.display = display
        self.scale = scale or 1
        self._stack = contextlib.ExitStack()
        self._stack.__enter__()
        try:
            self.root = Path(self._stack.enter_context(tempfile.TemporaryDirectory(prefix="mofunews-run-")))
            self.folder = self.root / "work"
            self.folder.mkdir()
            if sample:
                for name in DATA_FILES:
                    shutil.copyfile(sample_folder() / name, self.folder / name)
            for name, content in files.items():
                target = self.folder / name
                if content is None:
                    target.unlink(missing_ok=True)
                elif callable(content):
                    target.unlink(missing_ok=True)
                    content(target)
                else:
                    target.write_bytes(content)
            path = ":".join([str(p) for p in path_folders] + [CLEAN_PATH])
            # `env` may set PATH itself, as for a system without some program.
            self.process = Child([str(binary())], display.env(**{"PATH": path, "QT_SCALE_FACTOR": scale and str(scale),
                                                                 **env}),
                                  cwd=self.folder, stdout=self.root / "stdout", stderr=self.root / "stderr")
            self._stack.callback(self.process.stop)
        except BaseException:
            self._stack.close()
            raise
        self.pid = self.process.pid
        self.window = None
        self.started = time.monotonic()
        self.events = []
        self.note(f"started {binary()} in {self.folder}")

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        if isinstance(error, Exception) and not isinstance(error, unittest.SkipTest):
            with contextlib.suppress(Exception):
                error.add_note(f"[harness] evidence of the failure kept in {self.keep_evidence(error)}")
        self.close()
        return False

    def note(self, event):
        """Adds a line to the run's timeline, kept with the evidence of a failure."""
        self.events.append((time.monotonic() - self.started, event))

    def keep_evidence(self, error):
        """Keeps what shows why a run failed, before it is cleaned away: the screen, the window
        list with the program's windows' properties, its output and processes, and a timeline.
        Returns the folder."""
        global _evidence_count
        _evidence_count += 1
        stamp = time.strftime("%Y%m%dT%H%M%S", time.gmtime())
        test = _current_test or "unknown-test"
        folder = artifacts() / "failures" / f"{test}-{stamp}-{self.pid}-{_evidence_count}"
        folder.mkdir(parents=True, exist_ok=True)
        lines = [f"{when:8.3f} s  {event}" for when, event in self.events]
        lines.append(f"{time.monotonic() - self.started:8.3f} s  failed: {type(error).__name__}: {error}")
        status = self.process.poll()
        lines.append(f"process: {'running' if status is None else f'ended with status {status}'};"
                     f" load average {os.getloadavg()}")
        (folder / "timeline.txt").write_text("\n".join(lines) + "\n")

        def keep(name, produce):
            try:
                content = produce()
            except Exception as failure:  # one piece missing must not cost the others
                content = f"could not be kept: {type(failure).__name__}: {failure}\n"
            if isinstance(content, str):
                content = content.encode()
            (folder / name).write_bytes(content)

        keep("stderr.txt", lambda: (self.root / "stderr").read_bytes())
        keep("stdout.txt", lambda: (self.root / "stdout").read_bytes())
        keep("working-folder.txt", lambda: "".join(f"{p.stat().st_size:>12}  {p.name}\n"
                                                   for p in sorted(self.folder.iterdir())))
        keep("processes.txt", lambda: subprocess.run(
            ["ps", "-s", str(self.pid), "-o", "pid,ppid,stat,etime,time,wchan:24,args"],
            capture_output=True, timeout=30).stdout)
        keep("windows.txt", lambda: self.display.x("xwininfo", "-root", "-tree") + "".join(
            f"\n--- window {w:#x}: {g}\n" + self.display.x("xprop", "-id", str(w), check=False)
            for w, g in self.windows()))
        keep("screen.png", lambda: self.display.shot("root").save_png(folder / "screen.png").read_bytes())
        keep("session.log", lambda: (self.display.home / "session.log").read_bytes())
        return folder

    def close(self):
        self._stack.close()
        self.display.park_pointer()

    # --- the process

    def alive(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=ACTION_TIMEOUT):
        """The exit status, once the process has ended."""
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError(f"the program did not end within {timeout:.0f} s") from None
        self.note(f"ended with status {status}")
        return status

    def stderr(self):
        return (self.root / "stderr").read_bytes().decode(errors="replace")

    def failure_lines(self):
        """The lines of stderr that are the program's own failure reports."""
        return [line for line in self.stderr().splitlines() if line.startswith("mofunews:")]

    def kill(self):
        self.note("killed")
        self.process.stop()

    def server_pixmaps(self):
        """How many pixmaps the X server holds for this process's connections (XRes, through xrestop).

        xrestop names a client's process by the _NET_WM_PID of its windows. The program's second
        connection, which only draws the row and the face, has no window and so no name: the
        clients without either, in this private session, are counted as the program's too."""
        out = self.display.x("xrestop", "-b", "-m", "1")
        clients = []
        for line in out.splitlines():
            if not line.startswith((" ", "\t")):
                pid = re.search(r"\( PID: *(\d+|\?) *\):$", line)
                clients.append({"pid": pid.group(1) if pid else None, "header": line})
            elif clients and ":" in line:
                key, value = line.split(":", 1)
                try:
                    clients[-1][key.strip()] = int(value.strip().lstrip("~"))
                except ValueError:
                    pass
        named = [c for c in clients if c["pid"] == str(self.pid)]
        if not named:
            raise AssertionError(f"xrestop lists no client of process {self.pid}:\n{out}")
        drawing = [c for c in clients if c["pid"] == "?" and c.get("windows", 1) == 0 and "<unknown>" in c["header"]]
        return sum(c.get("pixmaps", 0) for c in named + drawing)

    # --- windows

    def windows(self):
        """(id, geometry) of each window of the process, mapped or not."""
        found = []
        for window in self.display.windows_of(self.pid):
            geometry = self.display.geometry(window)
            if geometry is not None:
                found.append((window, geometry))
        return found

    @property
    def size(self):
        return WIDTH * self.scale, HEIGHT * self.scale

    def main_windows(self):
        return [w for w, g in self.windows() if g.viewable and g.size == self.size]

    def wait_window(self, timeout=START_TIMEOUT):
        """The ticker window's id, once it is mapped and painted; fails if it has the wrong size."""

        def mapped():
            if not self.alive():
                raise AssertionError(f"the program ended with status {self.process.returncode} before its window"
                                     f" showed; stderr:\n{self.stderr()}")
            windows = [(w, g) for w, g in self.windows() if g.viewable]
            return windows[0] if windows else None

        self.window, geometry = poll(mapped, timeout, 0.05, "the program's window")
        self.note(f"window {self.window:#x} mapped: {geometry}")
        if geometry.size != self.size:
            raise AssertionError(f"the first window shown is {geometry}, not {self.size[0]}x{self.size[1]};"
                                 f" stderr:\n{self.stderr()}")
        poll(lambda: not self.shot().is_blank(), timeout, 0.05, "the window to be painted")
        self.note("window painted")
        return self.window

    def message_boxes(self):
        return [w for w, g in self.windows() if g.viewable and g.size != self.size
                and self.display.xprop(w, "_NET_WM_NAME") == f'"{TITLE}"']

    def wait_message_box(self, timeout=START_TIMEOUT, forbid_main_window=False):
        """The message box's window id; with forbid_main_window, fails if the ticker window ever shows."""

        def box():
            if forbid_main_window and self.main_windows():
                raise AssertionError("a 320x64 window showed although the program failed")
            if not self.alive():
                raise AssertionError(f"the program ended with status {self.process.returncode} without a message"
                                     f" box; stderr:\n{self.stderr()}")
            boxes = self.message_boxes()
            return boxes[0] if boxes else None

        found = poll(box, timeout, 0.05, "the message box")
        self.note(f"message box {found:#x}: {self.display.geometry(found)}")
        return found

    def dismiss_with_return(self, box):
        """Presses Return in the message box until the process ends; the exit status."""
        deadline = time.monotonic() + ACTION_TIMEOUT
        while self.alive() and time.monotonic() < deadline:
            self.note(f"Return pressed in {box:#x}")
            self.display.x("xdotool", "windowactivate", "--sync", str(box), check=False)
            self.display.xdotool("key", "Return")
            with contextlib.suppress(subprocess.TimeoutExpired):
                self.process.wait(2.0)
        return self.wait_exit(1.0)

    def dismiss_with_ok(self, box):
        """Clicks the message box's button (its only control, at the bottom right); the exit status."""
        image = self.display.shot(box)
        corner = image.pixel(image.width - 1, image.height - 1)
        points = [(x, y) for y in range(image.height // 2, image.height) for x in range(image.width // 2, image.width)
                  if max(abs(a - b) for a, b in zip(image.pixel(x, y), corner)) > 32]
        if not points:
            raise AssertionError("no button in the bottom right of the message box")
        # A long text reaches into the bottom half too: the button is the lowest band of rows.
        rows = sorted({y for _, y in points}, reverse=True)
        band = {rows[0]}
        for y in rows[1:]:
            if y + 1 not in band:
                break
            band.add(y)
        points = [(x, y) for x, y in points if y in band]
        xs, ys = [p[0] for p in points], [p[1] for p in points]
        g = self.display.geometry(box)
        button = (g.x + (min(xs) + max(xs)) // 2, g.y + (min(ys) + max(ys)) // 2)
        self.note(f"OK clicked at {button} in {box:#x}: {g}")
        self.display.xdotool("mousemove", *button, "click", 1)
        return self.wait_exit()

    def geometry(self):
        return self.display.geometry(self.window)

    def timed_shot(self):
        """A screenshot and when it was taken: (image, start, end), the picture showing the
        window at some moment between start and end."""
        start = time.monotonic()
        image = self.shot()
        return image, start, time.monotonic()

    def shot(self):
        try:
            return self.display.shot(self.window)
        except RuntimeError:
            if self.alive():
                raise
            raise AssertionError(f"the program ended with status {self.process.returncode}; stderr:\n"
                                 f"{self.stderr()}") from None

    def film(self, seconds, skip=()):
        """The distinct frames over `seconds`, from the first frame not among `skip`; filmed on
        until at least two have shown (the face's two looks), for ACTION_TIMEOUT more at most."""
        first = poll(lambda: (lambda f: f if f not in skip else None)(self.shot()), ACTION_TIMEOUT, 0.01,
                     "the window to change")
        looks = {first}
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline or len(looks) < 2:
            if time.monotonic() > deadline + ACTION_TIMEOUT:
                break
            looks.add(self.shot())
        return looks

    def save_shot(self, name, image=None):
        """Saves a screenshot under artifacts() and prints where."""
        path = (image or self.shot()).save_png(artifacts() / f"{name}.png")
        print(f"[harness] screenshot: {path}", flush=True)
        return path

    def device_rect(self, rect):
        return tuple(v * self.scale for v in rect)

    def region(self, image, rect):
        """Crops a logical rectangle out of a device-pixel screenshot."""
        return image.crop(*self.device_rect(rect))

    # --- pointer, in logical window coordinates

    def screen_point(self, x, y):
        g = self.geometry()
        return g.x + int(x * self.scale), g.y + int(y * self.scale)

    def move_to(self, x, y):
        self.display.xdotool("mousemove", *self.screen_point(x, y))

    def click(self, x, y, button=1):
        point = self.screen_point(x, y)
        self.note(f"button {button} clicked at {(x, y)}, on the screen {point}")
        self.display.xdotool("mousemove", *point, "click", button)

    def abandon_countdown(self, button_rect, release=True):
        """Clicks a button, then at once presses (and unless told otherwise releases) on the title strip."""
        bx, by = center(button_rect)
        # One xdotool run, so the strip press follows the click within milliseconds.
        self.display.xdotool("mousemove", *self.screen_point(bx, by), "click", 1,
                             "mousemove", *self.screen_point(*STRIP_POINT), "mousedown", 1,
                             *(["mouseup", 1] if release else []))

def center(rect):
    return rect[0] + rect[2] // 2, rect[1] + rect[3] // 2


# --- reading the text row

INK_FUZZ = 48


def ink_columns(image, background=None, rect=TEXT_BAND, scale=1):
    """Per column of rect (logical), the rows that hold ink: pixels clearly unlike the
    background picture, or without one, dark pixels (the text row itself is light)."""
    x0, y0, w, h = (v * scale for v in rect)
    stride = image.width * 3
    columns = []
    for x in range(x0, x0 + w):
        column = []
        for y in range(y0, y0 + h):
            i = y * stride + x * 3
            a = image.rgb[i:i + 3]
            if background is None:
                column.append(max(a) < 128)
            else:
                b = background.rgb[i:i + 3]
                column.append(max(abs(a[0] - b[0]), abs(a[1] - b[1]), abs(a[2] - b[2])) > INK_FUZZ)
        column = tuple(column)
        # One tuple for each look of a column: a long film keeps thousands of rows of them.
        columns.append(_COLUMNS.setdefault(column, column))
    return columns


_COLUMNS = {}


def ink_amount(columns):
    return sum(sum(column) for column in columns)


def ink_extent(columns, left=0):
    """(first, last) column index holding ink, offset by left; None when there is none."""
    inked = [i for i, column in enumerate(columns) if any(column)]
    return (inked[0] + left, inked[-1] + left) if inked else None


def best_shift(before, after, max_shift, min_compared=30):
    """How far the ink moved left from `before` to `after` (lists of columns).

    Returns (shift, mismatching pixels, inked pixels compared) for the shift in
    0..max_shift that lines the two up best, or None when no shift overlaps
    enough ink to tell."""
    best = None
    for shift in range(0, max_shift + 1):
        mismatch = compared = 0
        for x in range(len(after) - shift):
            a, b = after[x], before[x + shift]
            if a == b:
                compared += sum(a)
                continue
            for p, q in zip(a, b):
                compared += p or q
                mismatch += p != q
        if compared >= min_compared and (best is None or (mismatch, -compared) < (best[1], -best[2])):
            best = (shift, mismatch, compared)
    return best


class DesktopTest(unittest.TestCase):
    """A test case whose tests share one private X display with its window manager."""

    @classmethod
    def setUpClass(cls):
        cls.display = Display().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.display.__exit__(None, None, None)

    def setUp(self):
        global _current_test
        _current_test = self.id()

    def wait_text(self, program):
        """A frame with the headline well inside the text row."""
        def frame():
            shot = program.shot()
            columns = ink_columns(shot)
            extent = ink_extent(columns, TEXT_BAND[0])
            return shot if extent and ink_amount(columns) >= 60 and extent[0] > 120 else None
        return poll(frame, START_TIMEOUT, 0.02, "the headline in the text row")

    def drag(self, program, button, steps, press_twice=False):
        """Presses `button` on the strip, moves by `steps`, checking the window follows each; stays pressed.
        With press_twice, a first press and release come 0.1 s before: Qt makes the second a double-click."""
        start = program.geometry().position
        grab = program.screen_point(*STRIP_POINT)
        first = ["mousedown", button, "mouseup", button, "sleep", "0.1"] if press_twice else []
        self.display.xdotool("mousemove", *grab, *first, "mousedown", button)
        dx = dy = 0
        for step in steps:
            dx, dy = dx + step[0], dy + step[1]
            self.display.xdotool("mousemove", grab[0] + dx, grab[1] + dy)
            expected = (start[0] + dx, start[1] + dy)
            try:
                poll(lambda: program.geometry().position == expected, ACTION_TIMEOUT, 0.01)
            except TimeoutError:
                self.fail(f"after the pointer moved by {(dx, dy)} (last step {step}) with button {button} held, "
                          f"the window is at {program.geometry().position}, expected {expected}")
        return expected

    def assert_frozen(self, program, position, seconds=0.5, shots=10):
        """Held still: ticks go by and nothing on the window changes. Nothing to wait for when
        nothing should happen: watched for `seconds` and `shots` screenshots at least. The frame
        it shows, and when it was last seen (the start of that screenshot)."""
        frozen, seen, _ = program.timed_shot()
        self.assertGreaterEqual(ink_amount(ink_columns(frozen)), 60, "no text in the row to watch")
        deadline = time.monotonic() + seconds
        for taken in itertools.count():
            if taken >= shots and time.monotonic() > deadline:
                break
            image, seen, _ = program.timed_shot()
            if image != frozen:
                self.fail(f"the window changed during a drag: {program.save_shot('drag-not-frozen', image)}")
        self.assertEqual(program.geometry().position, position, "the window moved with the pointer held still")
        program.note(f"frozen for {taken} screenshots")
        return frozen, seen

    def release_and_assert_resumed(self, program, frozen, seen, button=1):
        """Releases the button of a drag; the ticker goes on from where it stood in `frozen`, last seen
        at the time `seen`: moved on by no more than the ticks since then allow."""
        self.display.xdotool("mouseup", button)
        program.note(f"button {button} released")

        def moved():
            image, _, end = program.timed_shot()
            return (image, end) if image != frozen else None

        image, end = poll(moved, ACTION_TIMEOUT, 0.01, "the ticker to go on after the release")
        ticks = ticks_between(seen, end)
        shift = best_shift(ink_columns(frozen), ink_columns(image), max(60, 3 * ticks))
        self.assertIsNotNone(shift)
        self.assertEqual(shift[1], 0, "the text changed instead of moving on")
        self.assertEqual(shift[0] % 3, 0, f"the text moved {shift[0]} px")
        self.assertLessEqual(shift[0], 3 * ticks, f"the ticker did not go on where it stood: it moved {shift[0]} px"
                                                  f" in at most {ticks} ticks from the frame held")

    def assert_no_longer_dragged(self, program, position, nudge=(25, 2), seconds=0.5):
        """Released: the pointer moves on by `nudge`, over the strip still (where moves are heard),
        and the window stays at `position`."""
        pointer = self.display.pointer()
        self.display.xdotool("mousemove", pointer[0] + nudge[0], pointer[1] + nudge[1])
        # Nothing to wait for when nothing should happen: watch for a while.
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertEqual(program.geometry().position, position, "the window moved after the release")

    def assert_drag_holds_the_ticker(self, program, press_twice=False):
        """A drag by DRAG_STEPS: the window follows, the ticker stands still while held and goes on
        from there once released, and the pointer then moves on alone."""
        position = self.drag(program, 1, DRAG_STEPS, press_twice)
        frozen, seen = self.assert_frozen(program, position)
        self.release_and_assert_resumed(program, frozen, seen)
        self.assert_no_longer_dragged(program, position)

    def assert_close_ends_the_program(self, program, timeout=ACTION_TIMEOUT):
        """A click on the close button ends the program with status 0 and no failure report."""
        program.click(*center(CLOSE))
        self.assertEqual(program.wait_exit(timeout), 0)
        self.assertNotIn("mofunews:", program.stderr())

    def assert_one_failure_line(self, program):
        """The program reported exactly one failure; its line."""
        lines = program.failure_lines()
        self.assertEqual(len(lines), 1, program.stderr())
        return lines[0]

    def assert_launch_without_companion_is_reported(self, program):
        """A click on the launch button, with no companion to be found, shows one failure naming it; the box."""
        program.click(*center(LAUNCH))
        box = program.wait_message_box(ACTION_TIMEOUT)
        line = self.assert_one_failure_line(program)
        self.assertTrue(line.startswith("mofunews: cannot start the companion program"), line)
        self.assertIn(COMPANION, line)
        return box

    def wait_ticker_window(self, program):
        """The window, once shown, with what both builds show the window manager: its size and
        title; (id, geometry)."""
        window = program.wait_window()
        geometry = program.geometry()
        self.assertEqual(geometry.size, program.size)
        self.assertEqual(self.display.xprop(window, "_NET_WM_NAME"), f'"{TITLE}"')
        return window, geometry


# Single pixels, then jumps that leave the window, as a hurried hand does.
DRAG_STEPS = [(1, 0), (0, 1), (1, 2), (-2, -1), (3, 0), (17, 9), (-40, 25), (120, -60), (-100, 40)]
