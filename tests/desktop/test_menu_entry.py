# SPDX-License-Identifier: MIT
"""The installed desktop entry, started the way a menu or a session's autostart starts it.

The build is installed into a scratch prefix; when the test runs as root (and not
in the sanitizer build), the .deb is installed too and its entry started."""

import contextlib
import fcntl
import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import harness as h

APP_ID = "io.github.mofunews.MofuNews"
# The package is the machine's, not the build's: runs from other build folders take turns at it.
PACKAGE_LOCK = Path("/run/lock/mofunews-package-test.lock")
PACKAGE_LOCK_TIMEOUT = 180.0


def build_dir():
    path = os.environ.get("MOFUNEWS_BUILD_DIR")
    if not path:
        raise unittest.SkipTest("set MOFUNEWS_BUILD_DIR to the build folder to install from")
    return Path(path)


class MenuEntryTest(h.DesktopTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.scratch = Path(tempfile.mkdtemp(prefix="mofunews-entry-"))
        cls.prefix = cls.scratch / "usr"
        subprocess.run(["cmake", "--install", str(build_dir()), "--prefix", str(cls.prefix)], check=True,
                       capture_output=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)
        super().tearDownClass()

    @contextlib.contextmanager
    def launched(self, args, home):
        """Runs a launcher (dex) from a fresh home folder; yields it, and ends it with all it started."""
        env = self.display.env(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                               XDG_DATA_HOME=str(home / ".local/share"),
                               # No system-wide autostart entries: only the ones of this home.
                               XDG_CONFIG_DIRS=str(home / "no-system-config"))
        launcher = h.Child(args, env, cwd=home, stdout=home / "launcher.out", stderr=home / "launcher.err")
        try:
            yield launcher
        finally:
            launcher.stop()

    def ticker(self, launcher, home):
        """The ticker window once it shows, and the process that owns it.

        A launcher that waits (dex --wait) must not end first; one that does not
        (an autostart) must end well, leaving the toy running in its process group."""

        def shown():
            if launcher.poll() not in (None, 0) or (launcher.poll() == 0 and "--wait" in launcher.popen.args):
                raise AssertionError(f"the launcher ended with status {launcher.returncode}: "
                                     + (home / "launcher.err").read_text(errors="replace"))
            out = self.display.x("xdotool", "search", "--onlyvisible", "--name", "NEWS", check=False)
            for window in (int(w) for w in out.split()):
                geometry = self.display.geometry(window)
                if geometry and geometry.viewable and geometry.size == (h.WIDTH, h.HEIGHT):
                    return window
                if geometry and geometry.viewable:
                    raise AssertionError("the toy shows its failure box: "
                                         + (home / "launcher.err").read_text(errors="replace"))
            return None

        window = h.poll(shown, h.START_TIMEOUT, 0.05, "the ticker window")
        pid = int(self.display.xprop(window, "_NET_WM_PID"))
        return window, pid

    def assert_ticker_in(self, launcher, home, folder, name):
        window, pid = self.ticker(launcher, home)
        self.assertEqual(self.display.xprop(window, "_NET_WM_NAME"), f'"{h.TITLE}"')
        self.assertEqual(os.readlink(f"/proc/{pid}/cwd"), str(folder), "the toy runs in the wrong folder")
        # The sample's headlines run through the text row, and the program stays.
        def headline():
            image = self.display.shot(window)
            band = image.crop(*h.TEXT_BAND)
            dark = sum(1 for x in range(band.width) for y in range(band.height) if max(band.pixel(x, y)) < 100)
            return image if dark > 20 else None

        image = h.poll(headline, h.ACTION_TIMEOUT, 0.05, "a sample headline in the text row")
        image.save_png(h.artifacts() / f"{name}.png")
        self.assertTrue(os.path.exists(f"/proc/{pid}"))
        self.assertNotIn("mofunews:", (home / "launcher.err").read_text(errors="replace"))

    def fresh_home(self):
        home = Path(tempfile.mkdtemp(prefix="home-", dir=self.scratch))
        (home / "no-system-config").mkdir()
        return home

    def test_the_menu_entry_starts_the_ticker_in_the_installed_sample_folder(self):
        home = self.fresh_home()
        entry = self.prefix / "share/applications" / f"{APP_ID}.desktop"
        with self.launched(["dex", "--wait", str(entry)], home) as launcher:
            self.assert_ticker_in(launcher, home, self.prefix / "share/mofunews/sample", "menu-entry-scratch-prefix")

    def test_a_copy_in_autostart_starts_the_ticker_at_login(self):
        home = self.fresh_home()
        autostart = home / ".config/autostart"
        autostart.mkdir(parents=True)
        shutil.copy(self.prefix / "share/applications" / f"{APP_ID}.desktop", autostart)
        with self.launched(["dex", "--autostart", "--environment", "Openbox"], home) as launcher:
            self.assert_ticker_in(launcher, home, self.prefix / "share/mofunews/sample", "menu-entry-autostart")

    def test_a_copy_with_another_path_reads_the_data_there(self):
        home = self.fresh_home()
        data = home / "my-news"
        shutil.copytree(self.prefix / "share/mofunews/sample", data)
        entries = home / ".local/share/applications"
        entries.mkdir(parents=True)
        text = (self.prefix / "share/applications" / f"{APP_ID}.desktop").read_text()
        text = "\n".join(f"Path={data}" if line.startswith("Path=") else line for line in text.splitlines())
        (entries / f"{APP_ID}.desktop").write_text(text + "\n")
        with self.launched(["dex", "--wait", str(entries / f"{APP_ID}.desktop")], home) as launcher:
            self.assert_ticker_in(launcher, home, data, "menu-entry-own-data")

    def test_the_debian_package_entry_starts_the_ticker(self):
        if os.geteuid() != 0:
            self.skipTest("installing the .deb needs root")
        if os.environ.get("MOFUNEWS_SANITIZE", "").lower() in ("1", "on", "true"):
            self.skipTest("the sanitizer build is not installed system-wide")
        packages = self.scratch / "deb"
        subprocess.run(["cpack", "-G", "DEB", "-B", str(packages)], cwd=build_dir(), check=True, capture_output=True)
        deb = next(packages.glob("mofunews_*.deb"))
        with open(PACKAGE_LOCK, "w") as lock:
            h.poll(lambda: self.try_lock(lock), PACKAGE_LOCK_TIMEOUT, 0.2,
                   f"the package test of another build to end ({PACKAGE_LOCK})")
            installed = subprocess.run(["dpkg-query", "-W", "-f=${Status}", "mofunews"], capture_output=True,
                                       text=True)
            if installed.stdout == "install ok installed":
                self.skipTest("a mofunews package is installed here already; it is left alone")
            # The dependencies are on this machine already: nothing is downloaded.
            self.apt("install", str(deb))
            try:
                home = self.fresh_home()
                entry = Path("/usr/share/applications") / f"{APP_ID}.desktop"
                with self.launched(["dex", "--wait", str(entry)], home) as launcher:
                    self.assert_ticker_in(launcher, home, Path("/usr/share/mofunews/sample"), "menu-entry-deb")
            finally:
                self.apt("purge", "mofunews")

    @staticmethod
    def try_lock(lock):
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            return False
        return True

    def apt(self, *args):
        result = subprocess.run(["apt-get", "-y", "-qq", "-o", "DPkg::Lock::Timeout=120", *args], capture_output=True,
                                text=True, env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        if result.returncode != 0:
            self.fail(f"apt-get {' '.join(args)} ended with status {result.returncode}:\n"
                      f"{result.stdout}{result.stderr}")


if __name__ == "__main__":
    unittest.main()
