# SPDX-License-Identifier: MIT
"""The program in a Wayland session: through XWayland when an X display is there, natively otherwise.

Runs a headless weston beside the private X display; skipped only where weston is not
installed (scripts/install-deps.sh installs it, and Qt's Wayland plugin, for the tests)."""

import re
import shutil
import time
import unittest

import harness as h

SOCKET = "mofunews-wayland"


def shown_natively(protocol_log):
    """Whether a WAYLAND_DEBUG log shows the ticker window on the compositor's output: a
    toplevel with the window's title, a surface given a 320x64 buffer, and the compositor's
    event that this surface has entered an output."""
    titled = f'set_title("{h.TITLE}")' in protocol_log
    buffers = set(re.findall(r"create_buffer\(new id wl_buffer@(\d+), \d+, 320, 64,", protocol_log))
    surfaces = {surface for surface, buffer in re.findall(r"-> wl_surface@(\d+)\.attach\(wl_buffer@(\d+),", protocol_log)
                if buffer in buffers}
    # Events from the compositor are logged without the arrow of the client's requests.
    entered = set(re.findall(r"\] wl_surface@(\d+)\.enter\(wl_output@", protocol_log))
    return titled and bool(surfaces & entered)


@unittest.skipUnless(shutil.which("weston"), "needs weston")
class WaylandTest(h.DesktopTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        runtime = cls.display.home / "runtime"
        try:
            cls.compositor = h.Child(
                ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--idle-time=0"],
                env={"PATH": h.CLEAN_PATH, "HOME": str(cls.display.home), "XDG_RUNTIME_DIR": str(runtime)},
                stderr=cls.display.home / "weston.log")
            h.poll(lambda: (runtime / SOCKET).exists(), h.START_TIMEOUT, 0.05, "weston to open its socket")
        except BaseException:
            super().tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.compositor.stop()
        super().tearDownClass()

    @staticmethod
    def session(**extra):
        """What a Wayland desktop sets, with no Qt platform chosen by the user."""
        return {"WAYLAND_DISPLAY": SOCKET, "XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": "", **extra}

    def test_xwayland_is_preferred_where_there_is_an_x_display(self):
        # A plain Qt program goes native in this session; this one comes up as an X
        # window, where it can place itself while it is dragged.
        with self.display.start(env=self.session()) as program:
            program.wait_window()

    def test_without_an_x_display_it_runs_natively(self):
        # The program's own protocol log is where a headless compositor's window shows.
        with self.display.start(env=self.session(DISPLAY="", WAYLAND_DEBUG="1")) as program:
            def shown():
                if not program.alive():
                    raise AssertionError(f"the program ended with status {program.process.returncode}; stderr:\n"
                                         f"{program.stderr()[-4000:]}")
                return shown_natively(program.stderr())
            h.poll(shown, h.START_TIMEOUT, 0.1, "a 320x64 window on weston's output")
            time.sleep(1)
            self.assertTrue(program.alive(), program.stderr()[-4000:])
            self.assertEqual(program.windows(), [], "an X window showed without an X display")
            self.assertNotIn("mofunews:", program.stderr())


if __name__ == "__main__":
    unittest.main()
