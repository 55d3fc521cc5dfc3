# SPDX-License-Identifier: MIT
"""What a screen reader gets: the program's tree on the AT-SPI bus, read and used the way
Orca reads and uses it, on a private session bus with its own accessibility bus."""

import ctypes
import tempfile
import time
import unittest
from contextlib import ExitStack
from pathlib import Path

import harness as h
from test_actions import FIXED_TEXT, companion_script, install

try:
    import dbus
except ImportError:  # python3-dbus: installed by scripts/install-deps.sh test
    dbus = None

ACCESSIBLE = "org.a11y.atspi.Accessible"
COMBINATION = "Ctrl+Alt+Shift+M"


class KeyTaker:
    """Another program holding Ctrl+Alt+Shift+M on the display (with and without the locks) while open."""
    MODIFIERS = 1 | 4 | 8  # ShiftMask | ControlMask | Mod1Mask

    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int,
                                    ctypes.c_int, ctypes.c_int]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.connection = self.x.XOpenDisplay(display.env()["DISPLAY"].encode())
        root = self.x.XDefaultRootWindow(self.connection)
        code = self.x.XKeysymToKeycode(self.connection, self.x.XStringToKeysym(b"m"))
        for locks in (0, 2, 16, 18):  # LockMask, Mod2Mask
            self.x.XGrabKey(self.connection, code, self.MODIFIERS | locks, root, 1, 1, 1)
        self.x.XSync(self.connection, 0)

    def close(self):
        if self.connection:
            self.x.XCloseDisplay(self.connection)
            self.connection = None

PLACEHOLDER = "動作試験中"


class ScreenReaderTest(h.DesktopTest):
    @classmethod
    def setUpClass(cls):
        if dbus is None:
            raise unittest.SkipTest("python3-dbus is not installed")
        super().setUpClass()
        try:
            bus_log = cls.display.home / "dbus.address"
            cls.session = h.Child(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
                                  cls.display.env(), stdout=bus_log)
            cls.address = h.poll(lambda: bus_log.read_text().strip(), h.START_TIMEOUT, 0.02, "the session bus")
            cls.launcher = h.Child(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                   cls.display.env(DBUS_SESSION_BUS_ADDRESS=cls.address))
            session = dbus.bus.BusConnection(cls.address)
            a11y = h.poll(lambda: cls.a11y_address(session), h.START_TIMEOUT, 0.05, "the accessibility bus")
            cls.bus = dbus.bus.BusConnection(a11y)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        for name in ("launcher", "session"):
            if hasattr(cls, name):
                getattr(cls, name).stop()
        super().tearDownClass()

    @staticmethod
    def a11y_address(session):
        try:
            return session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
        except dbus.DBusException:
            return None

    def start(self, files=None, **env):
        # Qt's bridge speaks only when told a reader listens; this says so without a reader.
        return self.display.start(files=files, env=dict(DBUS_SESSION_BUS_ADDRESS=self.address,
                                                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", **env))

    def node(self, reference):
        name, path = reference
        obj = self.bus.get_object(name, path)
        accessible = dbus.Interface(obj, ACCESSIBLE)
        properties = dbus.Interface(obj, "org.freedesktop.DBus.Properties")
        return {
            "ref": (name, path),
            "role": str(accessible.GetRoleName()),
            "name": str(properties.Get(ACCESSIBLE, "Name")),
            "description": str(properties.Get(ACCESSIBLE, "Description")),
            "children": [tuple(c) for c in accessible.GetChildren()],
            "object": obj,
        }

    def frame(self, program):
        """The program's window as the registry lists it."""

        def found():
            if not program.alive():
                raise AssertionError(f"the program ended: {program.stderr()}")
            root = self.node(("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"))
            for app in root["children"]:
                with_pid = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
                pid = dbus.Interface(with_pid, "org.freedesktop.DBus").GetConnectionUnixProcessID(app[0])
                if pid == program.pid:
                    frames = self.node(app)["children"]
                    return self.node(frames[0]) if frames else None
            return None

        return h.poll(found, h.START_TIMEOUT, 0.1, "the program on the accessibility bus")

    def first_headline(self, headline):
        """The label's first name that is not empty, and how many empty ones were read before it."""
        names = []

        def read():
            names.append(self.node(headline["ref"])["name"])
            return names[-1]

        first = h.poll(read, h.START_TIMEOUT, 0.02, "the first headline")
        return first, len(names) - 1

    def test_the_window_reads_as_a_frame_with_the_headline_and_two_push_buttons(self):
        cases = [
            ("ja_JP.UTF-8", "ネコがでたらめなニュースを読み上げます", "起動", "閉じる"),
            ("C.UTF-8", "nonsense news headlines read out by a cat", "Launch", "Close"),
        ]
        for lang, description, launch, close in cases:
            with self.subTest(LANG=lang), self.start(LANG=lang) as program:
                # Read as soon as the program is on the bus, as a running reader would: mostly before the first tick.
                frame = self.frame(program)
                self.assertEqual((frame["role"], frame["name"], frame["description"]),
                                 ("frame", h.TITLE, description))
                parts = [self.node(c) for c in frame["children"]]
                self.assertEqual([(p["role"], p["name"]) for p in parts[1:]],
                                 [("push button", launch), ("push button", close)])
                headline = parts[0]
                self.assertEqual(headline["role"], "label")
                # The headline is read as it is now: nothing before the first (the placeholder the
                # label starts with is never on view), then one of the sample's, and the next one later.
                first, empty_reads = self.first_headline(headline)
                self.assertNotIn(PLACEHOLDER, first)
                program.wait_window()
                later = h.poll(lambda: (lambda n: n if n != first else None)(self.node(headline["ref"])["name"]),
                               60.0, 0.1, "the next headline")
                print(f"\n[screen reader] {lang}: {frame['role']} {frame['name']!r}: label {first!r} (after"
                      f" {empty_reads} empty reads), then {later!r}; push buttons {launch!r}, {close!r}", flush=True)

    def test_each_new_headline_is_announced(self):
        # As a reader does: ask for the event, then listen for it.
        registry = self.bus.get_object("org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
        dbus.Interface(registry, "org.a11y.atspi.Registry").RegisterEvent(
            "object:property-change:accessible-name", dbus.Array([], signature="s"), "")
        log = self.display.home / "a11y-signals.log"
        monitor = h.Child(["dbus-monitor", "--address", self.a11y_address(dbus.bus.BusConnection(self.address)),
                           "type='signal',interface='org.a11y.atspi.Event.Object',member='PropertyChange'"],
                          self.display.env(), stdout=log)
        try:
            with self.start(LANG="ja_JP.UTF-8") as program:
                program.wait_window()
                headline = self.node(self.frame(program)["children"][0])
                first, _ = self.first_headline(headline)
                h.poll(lambda: self.node(headline["ref"])["name"] != first, 60.0, 0.1, "the next headline")
                # A name change of the label, at each compose: for the first headline and for this one.
                # (The reader then reads the name, as above.)
                def announced():
                    blocks = log.read_text(errors="replace").split("\nsignal ")
                    count = sum(1 for block in blocks if "accessible-name" in block
                                and f"path={headline['ref'][1]};" in block)
                    return count if count >= 2 else None

                h.poll(announced, h.ACTION_TIMEOUT, 0.1, "two name changes of the headline on the bus")
        finally:
            monitor.stop()

    def test_pressing_close_through_the_reader_ends_the_toy(self):
        with self.start() as program:
            program.wait_window()
            close = self.node(self.frame(program)["children"][2])
            action = dbus.Interface(close["object"], "org.a11y.atspi.Action")
            self.assertEqual(str(action.GetName(0)), "Press")
            started = time.monotonic()
            action.DoAction(0)
            # The pressed look, then the close countdown ends the program, as a click does.
            self.assertEqual(program.wait_exit(), 0)
            self.assertGreater(time.monotonic() - started, 0.2, "the program did not count down")

    def test_a_second_press_through_the_reader_lands_on_the_pressed_look_and_changes_nothing(self):
        marker = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="mofunews-reader-"))) / "marker"
        for case in ("during the close countdown", "after the launch countdown was abandoned"):
            marker.unlink(missing_ok=True)
            with self.subTest(case), self.start(files=FIXED_TEXT) as program:
                install(program.folder, companion_script(marker))
                program.wait_window()
                launch, close = (dbus.Interface(self.node(c)["object"], "org.a11y.atspi.Action")
                                 for c in self.frame(program)["children"][1:])
                launch.DoAction(0)
                if case == "during the close countdown":
                    # Launch, then close at once: the close countdown runs, and launch is covered by its pressed look.
                    close.DoAction(0)
                    try:
                        launch.DoAction(0)
                    except dbus.DBusException:
                        pass  # on a slow machine the program may have closed already
                else:
                    # A press on the title strip abandons the countdown; the ticker then runs on.
                    self.display.xdotool("mousemove", *program.screen_point(*h.STRIP_POINT), "click", 1)
                    before = program.shot()
                    h.poll(lambda: program.shot() != before, h.ACTION_TIMEOUT, 0.01, "the ticker to resume")
                    launch.DoAction(0)
                    # Twice the countdown's six ticks seen on the screen: a live press would have ended it.
                    frame, changed = program.shot(), 0
                    while changed < 12:
                        self.assertTrue(program.alive(), "the dead launch button acted")
                        shot = h.poll(lambda: (lambda f: f if f != frame else None)(program.shot()), h.ACTION_TIMEOUT,
                                      0.01, "the ticker to tick")
                        frame, changed = shot, changed + 1
                    self.assertTrue(program.alive(), "the dead launch button acted")
                    close.DoAction(0)
                self.assertEqual(program.wait_exit(), 0)
                self.assertFalse(marker.exists(), "a press on the pressed look started the launch countdown")

    def focused(self, reference):
        """Whether the reader reads the object as having the keyboard's focus (STATE_FOCUSED, 12)."""
        states = dbus.Interface(self.bus.get_object(*reference), ACCESSIBLE).GetState()
        return bool(int(states[0]) & (1 << 12))

    def active_window(self):
        return int(self.display.xdotool("getactivewindow").strip() or 0)

    def test_the_keyboard_reaches_the_buttons_with_ctrl_alt_shift_m(self):
        # The window that had the keyboard before, and gets it back.
        other = h.Child(["xmessage", "-geometry", "+500+400", "the other window"], self.display.env())
        try:
            other_id = h.poll(lambda: int((self.display.x("xdotool", "search", "--name", "^xmessage$", check=False)
                                           .split() or ["0"])[0]), h.START_TIMEOUT, 0.05, "the other window")
            self.display.xdotool("windowactivate", "--sync", other_id)
            with self.start() as program:
                window = program.wait_window()
                launch, close = self.frame(program)["children"][1:]
                h.poll(lambda: self.active_window() == other_id, h.ACTION_TIMEOUT, 0.05, "the other window active")
                self.assertFalse(self.focused(launch) or self.focused(close), "a button has the focus unasked")

                self.display.xdotool("key", "ctrl+alt+shift+m")
                h.poll(lambda: self.active_window() == window, h.ACTION_TIMEOUT, 0.05, "the toy active")
                h.poll(lambda: self.focused(launch), h.ACTION_TIMEOUT, 0.05, "the focus on launch")
                for key, on, off in (("Tab", close, launch), ("shift+Tab", launch, close), ("Right", close, launch),
                                     ("Up", launch, close)):
                    self.display.xdotool("key", key)
                    h.poll(lambda: self.focused(on) and not self.focused(off), h.ACTION_TIMEOUT, 0.05,
                           f"the focus moved by {key}")
                self.display.xdotool("key", "Escape")
                h.poll(lambda: self.active_window() == other_id, h.ACTION_TIMEOUT, 0.05, "the other window back")
                self.assertTrue(program.alive())

                self.display.xdotool("key", "ctrl+alt+shift+m")
                h.poll(lambda: self.focused(launch), h.ACTION_TIMEOUT, 0.05, "the focus on launch again")
                self.display.xdotool("key", "Tab")
                h.poll(lambda: self.focused(close), h.ACTION_TIMEOUT, 0.05, "the focus on close")
                self.display.xdotool("key", "Return")
                self.assertEqual(program.wait_exit(), 0)
        finally:
            other.stop()

    def start_copies(self, stack, count):
        programs = []
        for _ in range(count):
            program = stack.enter_context(self.start())
            program.wait_window()
            programs.append(program)
        return programs

    def came_forward(self, programs, presses, until_held=False):
        """Which copy (by start order) took the keyboard, active with the focus on launch, at each press;
        `until_held`: pressed again while no copy holds the combination yet."""
        windows = [p.wait_window() for p in programs]
        launches = [self.frame(p)["children"][1] for p in programs]

        def in_keyboard_mode():
            focused = [n for n, launch in enumerate(launches) if self.focused(launch)]
            if len(focused) != 1:
                return None
            # No window may be active yet, which xdotool reports as a failure.
            active = self.display.x("xdotool", "getactivewindow", check=False).strip()
            return focused[0] if active and int(active) == windows[focused[0]] else None
        came = []
        for _ in range(presses):
            before = in_keyboard_mode()
            deadline = time.monotonic() + h.ACTION_TIMEOUT
            while True:
                self.display.xdotool("key", "ctrl+alt+shift+m")
                try:
                    # In a list: copy 0 is a true answer.
                    came += h.poll(lambda: (lambda n: [n] if n is not None and n != before else None)(
                        in_keyboard_mode()), 2.0 if until_held else h.ACTION_TIMEOUT, 0.05,
                        "a copy to take the keyboard")
                    break
                except TimeoutError:
                    if not until_held or time.monotonic() > deadline:
                        raise
        return came

    def test_the_combination_reaches_every_copy_in_start_order_and_outlives_its_holder(self):
        for count in (2, 3):
            with self.subTest(copies=count), ExitStack() as stack:
                programs = self.start_copies(stack, count)
                self.assertEqual(self.came_forward(programs, count + 1), [*range(count), 0])
                for n, program in enumerate(programs):
                    self.assertNotIn(COMBINATION, self.frame(program)["description"], f"copy {n}")
                # The holder gone, a copy that was reached through it takes the combination over.
                programs[0].kill()
                rest = programs[1:]
                # Within a check or two of the holder's end; a press before that reaches no copy.
                first = self.came_forward(rest, 1, until_held=True)
                if len(rest) > 1:
                    self.assertEqual(self.came_forward(rest, 2), [(first[0] + 1) % 2, first[0]])

    def test_a_copy_whose_combination_another_program_holds_says_so(self):
        taker = KeyTaker(self.display)
        try:
            with self.start() as program:
                program.wait_window()
                h.poll(lambda: COMBINATION in self.frame(program)["description"], h.ACTION_TIMEOUT, 0.05,
                       "the description to say the combination is taken")
                taker.close()
                h.poll(lambda: COMBINATION not in self.frame(program)["description"], h.ACTION_TIMEOUT, 0.05,
                       "the copy to take the combination once free")
                self.assertEqual(self.came_forward([program], 1, until_held=True), [0])
        finally:
            taker.close()


if __name__ == "__main__":
    unittest.main()
