# SPDX-License-Identifier: MIT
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


def prefix():
    return Path(os.environ["MOFUNEWS_WINE_STATE"]) / "prefix"


def wine(*args, display=None, check=True, output=True):
    """Runs a Windows program (reg, an installer...) in the prefix, on `display` if given; its output.

    Without `output`, what it starts may outlive it: it is not waited for (stop_wine ends it)."""
    # UTF-8, so that Wine reads Japanese arguments right.
    env = display.env() if display is not None else {"PATH": h.CLEAN_PATH, "DISPLAY": "", "LANG": "C.UTF-8"}
    result = subprocess.run([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], *map(str, args)],
                            env=env, stdout=subprocess.PIPE if output else subprocess.DEVNULL,
                            stderr=subprocess.PIPE if output else subprocess.DEVNULL, timeout=120)
    if check and result.returncode != 0:
        raise RuntimeError(f"wine {' '.join(map(str, args))} failed with {result.returncode}: "
                           f"{(result.stderr or b'').decode(errors='replace')}")
    return (result.stdout or b"").decode(errors="replace")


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
    """How Wine names a file of this machine: drive C: is the prefix's, the root is drive Z:."""
    path = Path(path).resolve()
    drive_c = (prefix() / "drive_c").resolve()
    if path.is_relative_to(drive_c):
        return "C:\\" + str(path.relative_to(drive_c)).replace("/", "\\")
    return "Z:" + str(path).replace("/", "\\")


class WineDesktopTest(h.DesktopTest):
    """Tests sharing one private X display, with a wine server of their own on it."""

    @classmethod
    def setUpClass(cls):
        # A wine server left from another display would keep its desktop there.
        stop_wine()
        subprocess.run([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], "--persist"],
                       env={"PATH": h.CLEAN_PATH}, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120, check=True)
        wine("reg", "add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96", "/f")
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        stop_wine()
