"""The Linux desktop harness, pointed at mofunews.exe under Wine.

MOFUNEWS_BINARY is a script that runs mofunews.exe in this build's Wine prefix,
so `Display.start()` works as it does for the Linux program: the process it
starts becomes the Windows program (same process id, same exit status).

Environment, beside the harness's own:
  MOFUNEWS_WINE_RUN    cmake/wine-run.sh
  MOFUNEWS_WINE_STATE  the folder of the private prefix and its HOME
  MOFUNEWS_STANDIN     the stand-in companion program (a Windows executable)
"""

import contextlib
import os
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "desktop"))

import harness as h  # noqa: E402

DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
STANDIN = Path(os.environ.get("MOFUNEWS_STANDIN", ""))


def wine(*args):
    """Runs a Windows command line tool (reg, ...) in the prefix; its output."""
    result = subprocess.run([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], *args],
                            env={"PATH": h.CLEAN_PATH, "DISPLAY": ""}, capture_output=True, timeout=120)
    if result.returncode != 0:
        raise RuntimeError(f"wine {' '.join(args)} failed: {result.stderr.decode(errors='replace')}")
    return result.stdout.decode(errors="replace")


def stop_wine():
    """Ends this prefix's wine server (and the Wine desktop bound to the last X display)."""
    subprocess.run([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], "--stop"],
                   env={"PATH": h.CLEAN_PATH}, timeout=60, check=False)


@contextlib.contextmanager
def dpi(value):
    """The prefix's screen DPI (Windows' scaling: 96 is 100 %, 192 is 200 %) while inside."""
    wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(value), "/f")
    try:
        yield value // 96
    finally:
        wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96", "/f")


def windows_path(path):
    """How Wine names a file of this machine: the root is drive Z:."""
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


class WineDesktopTest(h.DesktopTest):
    """Tests sharing one private X display, with a wine server of their own on it."""

    @classmethod
    def setUpClass(cls):
        # A wine server left from another display would keep its desktop there.
        stop_wine()
        wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96", "/f")
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        stop_wine()
