"""The installer under Wine: a silent per-user install, its Start-menu shortcut starting
the program in the data folder, and a silent uninstall that leaves nothing behind."""

import os
import unittest

import wine_harness as w
from wine_harness import h

SETUP = os.environ.get("MOFUNEWS_SETUP", "")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\mofunews"


class InstallTest(w.WineDesktopTest):
    def user_folder(self):
        users = [u for u in (w.prefix() / "drive_c" / "users").iterdir() if u.name != "Public" and u.is_dir()]
        self.assertEqual(len(users), 1, users)
        return users[0]

    def uninstall_entry(self):
        """The installer's entry in the list of programs as a .reg text, or None when there is none."""
        exported = w.prefix().parent / "uninstall-entry.reg"
        exported.unlink(missing_ok=True)
        # reg query would print the Japanese through the console's code page; an export is UTF-16.
        w.wine("reg", "export", UNINSTALL_KEY, w.windows_path(exported), "/y", check=False)
        return exported.read_text(encoding="utf-16") if exported.exists() else None

    def ticker_windows(self):
        found = self.display.x("xdotool", "search", "--onlyvisible", "--name", h.TITLE, check=False).split()
        return [int(n) for n in found if (g := self.display.geometry(int(n))) and g.size == (h.WIDTH, h.HEIGHT)]

    def test_silent_install_shortcut_and_uninstall(self):
        home = self.user_folder()
        folder = home / "AppData" / "Local" / "Programs" / "mofunews"
        shortcut = home / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" / f"{h.TITLE}.lnk"

        w.wine(SETUP, "/S", display=self.display)
        # A 32-bit installer ends with 0 under a 64-bit-only Wine and installs nothing: look at the files.
        installed = sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))
        self.assertEqual(installed, ["data", *(f"data/{name}" for name in sorted(h.DATA_FILES)), "mofunews.exe",
                                     "uninstall.exe"])
        self.assertEqual((folder / "data" / "Hinmei.sys").read_bytes(), (h.sample_folder() / "Hinmei.sys").read_bytes())
        entry = self.uninstall_entry()
        self.assertIn(f'"DisplayName"="{h.TITLE}"', entry)
        self.assertIn('"UninstallString"="\\"' + w.windows_path(folder / "uninstall.exe").replace("\\", "\\\\"),
                      entry)

        self.assertTrue(shortcut.exists(), f"no shortcut {shortcut}")
        target, arguments, start_in = w.wine(os.environ["MOFUNEWS_SHORTCUT_READER"], w.windows_path(shortcut)) \
            .splitlines()
        self.assertEqual(target.lower(), w.windows_path(folder / "mofunews.exe").lower())
        self.assertEqual(arguments, "")
        self.assertEqual(start_in.lower(), w.windows_path(folder / "data").lower())

        # Started through the shortcut, it finds its data only if it runs in the data folder.
        w.wine("start", w.windows_path(shortcut), display=self.display, output=False)
        window = h.poll(self.ticker_windows, h.START_TIMEOUT, 0.05, "the ticker started from the shortcut")[0]
        h.poll(lambda: not self.display.shot(window).is_blank(), h.START_TIMEOUT, 0.05, "the window to be painted")
        shot = self.display.shot(window).save_png(h.artifacts() / "wine-started-from-shortcut.png")
        print(f"[harness] screenshot: {shot}", flush=True)
        g = self.display.geometry(window)
        cx, cy = h.center(h.CLOSE)
        self.display.xdotool("mousemove", g.x + cx, g.y + cy, "click", 1)
        h.poll(lambda: not self.ticker_windows(), h.ACTION_TIMEOUT, 0.05, "the ticker to close")

        w.wine(folder / "uninstall.exe", "/S", display=self.display)
        # The uninstaller runs on from a copy of itself: wait for what it removes.
        h.poll(lambda: not folder.exists() and not shortcut.exists(), h.ACTION_TIMEOUT, 0.1,
               "the uninstaller to remove the program and its shortcut")
        self.assertIsNone(self.uninstall_entry(), "the uninstaller left its entry in the list of programs")


if __name__ == "__main__":
    unittest.main()
