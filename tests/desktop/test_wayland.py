"""The program in a Wayland session: through XWayland when an X display is there, natively otherwise.

Runs a headless weston beside the private X display; skipped where weston or Qt's
Wayland platform plugin is missing."""

import shutil
import time
import unittest
from pathlib import Path

import harness as h

WAYLAND_PLUGIN = Path("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so")
SOCKET = "mofunews-wayland"


@unittest.skipUnless(shutil.which("weston") and WAYLAND_PLUGIN.exists(), "needs weston and qt6-wayland")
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
        with self.display.start(env=self.session(DISPLAY="")) as program:
            time.sleep(2)
            self.assertTrue(program.alive(), program.stderr())
            self.assertEqual(program.windows(), [])
            self.assertNotIn("mofunews:", program.stderr())


if __name__ == "__main__":
    unittest.main()
