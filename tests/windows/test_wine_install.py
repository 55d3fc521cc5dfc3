# SPDX-License-Identifier: MIT
"""The installer under Wine, in a prefix of its own: the files beside the program, the user's
edited news kept through a reinstall over a running toy and through the uninstall, the pages in
Japanese on a Japanese Windows (screenshots, the uninstaller's pages among them), the sign-in
choice and its box on a reinstall, the refusal of a Windows older than 10, the question a setup
run as administrator asks (every Wine process is elevated, so every run here meets it), the
cancel at the question about a running toy, and links in the install folder left alone."""

import contextlib
import os
import re
import shutil
import subprocess
import time
import unittest
from pathlib import Path

import wine_harness as w
from wine_harness import h

ROOT = Path(__file__).resolve().parents[2]
SETUP = Path(os.environ.get("MOFUNEWS_SETUP", "setup.exe"))
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\mofunews"
VERSION_KEY = r"HKLM\Software\Microsoft\Windows NT\CurrentVersion"
# Wine's own default is Windows 7, which the setup refuses: the setup alone is told Windows 10.
SETUP_DEFAULTS = rf"HKCU\Software\Wine\AppDefaults\{SETUP.name}"
SETUP_TITLE = {"ja": f"{h.TITLE} セットアップ", "en": f"{h.TITLE} Setup"}
UNINSTALL_TITLE = f"{h.TITLE} アンインストール"
# Every process under Wine 8 runs elevated: a silent setup goes on only when told to.
SILENT = ("/S", "/ALLOWELEVATED")
ELEVATED = {"ja": "セットアップが管理者として実行されています。", "en": "Setup is running as administrator."}
# The setup's exit status when it is run as administrator and stops there.
STOPPED_ELEVATED = 5
# The setup's own files beside the data.
PROGRAM_FILES = ["mofunews.exe", "readme.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "uninstall.exe"]
# A word of the user's own, in code page 932.
OWN_WORD = "自分で書いた単語".encode("cp932")


def japanese_locale():
    """An environment with a generated ja_JP.UTF-8 locale, made once in the test state folder."""
    folder = Path(os.environ["MOFUNEWS_WINE_STATE"]) / "locale"
    if not (folder / "ja_JP.UTF-8").is_dir():
        folder.mkdir(parents=True, exist_ok=True)
        subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", str(folder / "ja_JP.UTF-8")], check=True,
                       env={"PATH": h.CLEAN_PATH}, capture_output=True, timeout=60)
    return {"LANG": "ja_JP.UTF-8", "LC_ALL": "ja_JP.UTF-8", "LOCPATH": str(folder)}


def traced_message_boxes(stderr):
    """The texts of the message boxes a program showed, from Wine's +msgbox trace."""
    # Wine writes a character beyond ASCII as a backslash and four hex digits, and cuts long texts short.
    texts = re.findall(r'MSGBOX_OnInit L"((?:[^"\\]|\\.)*)"', stderr)
    return [re.sub(r"\\([0-9a-fA-F]{4})|\\(.)",
                   lambda m: chr(int(m[1], 16)) if m[1] else {"r": "\r", "n": "\n", "t": "\t"}.get(m[2], m[2]), t)
            for t in texts]


class InstallTest(w.WineDesktopTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        w.wine("reg", "add", SETUP_DEFAULTS, "/v", "Version", "/d", "win10", "/f")
        # The setup's Japanese dialog font, proportional as on Windows (Wine's fallback is monospaced).
        w.wine("reg", "add", r"HKCU\Software\Wine\Fonts\Replacements", "/v", "ＭＳ Ｐゴシック", "/d", "IPAPGothic", "/f")

    def setUp(self):
        home = self.user_folder()
        self.folder = home / "AppData" / "Local" / "Programs" / "mofunews"
        programs = home / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
        self.shortcut = programs / f"{h.TITLE}.lnk"
        self.sign_in_shortcut = programs / "StartUp" / f"{h.TITLE}.lnk"
        self.addCleanup(self.remove_install)

    def remove_install(self):
        """Leaves the prefix as it was for the next test, whatever this one left."""
        if (self.folder / "uninstall.exe").exists():
            w.wine(self.folder / "uninstall.exe", "/S", check=False)
        with contextlib.suppress(subprocess.TimeoutExpired):
            h.poll(lambda: not (self.folder / "uninstall.exe").exists(), h.ACTION_TIMEOUT, 0.1, "the uninstaller")
        for path in sorted(self.folder.rglob("*"), reverse=True) if self.folder.exists() else ():
            path.rmdir() if path.is_dir() else path.unlink()
        with contextlib.suppress(FileNotFoundError):
            self.folder.rmdir()
        self.sign_in_shortcut.unlink(missing_ok=True)

    def user_folder(self):
        users = [u for u in (w.prefix() / "drive_c" / "users").iterdir() if u.name != "Public" and u.is_dir()]
        self.assertEqual(len(users), 1, users)
        return users[0]

    def uninstall_entry(self):
        """The installer's entry in the list of programs as {name: value}, or None when there is none."""
        exported = w.prefix().parent / "uninstall-entry.reg"
        exported.unlink(missing_ok=True)
        # reg query would print the Japanese through the console's code page; an export is UTF-16.
        w.wine("reg", "export", UNINSTALL_KEY, w.windows_path(exported), "/y", check=False)
        if not exported.exists():
            return None
        entry = {}
        for name, value in re.findall(r'^"([^"]+)"=(.*)$', exported.read_text(encoding="utf-16"), re.M):
            if value.startswith("dword:"):
                entry[name] = int(value[6:], 16)
            else:
                entry[name] = re.sub(r"\\(.)", r"\1", value[1:-1])
        return entry

    def installed(self):
        return sorted(str(p.relative_to(self.folder)) for p in self.folder.rglob("*")) if self.folder.exists() else []

    def ticker_windows(self):
        found = self.display.x("xdotool", "search", "--onlyvisible", "--name", f"^{h.TITLE}$", check=False).split()
        return [int(n) for n in found if (g := self.display.geometry(int(n))) and g.size == (h.WIDTH, h.HEIGHT)]

    def windows_named(self, title):
        found = self.display.x("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}\\s*$",
                               check=False).split()
        return [(int(n), g) for n in found if (g := self.display.geometry(int(n)))]

    def read_shortcut(self, shortcut):
        target, arguments, start_in = w.wine(os.environ["MOFUNEWS_SHORTCUT_READER"], w.windows_path(shortcut)) \
            .splitlines()
        return target.lower(), arguments, start_in.lower()

    def start(self, program, *args, env=None):
        """Runs a Windows program on the display without waiting; the process, its stderr in a file."""
        log = open(w.prefix().parent / f"{Path(program).stem}.log", "w+b")  # noqa: SIM115
        self.addCleanup(log.close)
        process = subprocess.Popen([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], str(program),
                                    *args], env=self.display.env(**(env or {})), stdout=subprocess.DEVNULL, stderr=log)
        self.addCleanup(lambda: process.poll() is None and process.kill())
        return process, log

    def settled_shot(self, window):
        """The window once two screenshots a moment apart are equal (a page has been drawn)."""
        last = [None]

        def settled():
            shot = self.display.shot(window)
            same, last[0] = shot == last[0], shot
            return shot if same and not shot.is_blank() else None

        return h.poll(settled, h.ACTION_TIMEOUT, 0.3, "the page to be drawn")

    def side_picture_shot(self, window, like):
        """The window once it shows a page with the side picture of `like` (a finish page), drawn."""
        left = like.crop(0, 0, 150, like.height // 2)
        return h.poll(lambda: (s := self.settled_shot(window)).crop(0, 0, 150, s.height // 2) == left and s,
                      h.ACTION_TIMEOUT, 0.1, "the finish page")

    def press(self, window, *keys):
        self.display.x("xdotool", "windowactivate", "--sync", str(window), check=False)
        self.display.xdotool("key", *keys)

    def save(self, image, name):
        path = image.save_png(h.artifacts() / f"{name}.png")
        print(f"[harness] screenshot: {path}", flush=True)
        return path

    def elevated_question(self, language):
        """The question a setup run as administrator asks before anything else."""
        return h.poll(lambda: [n for n, g in self.windows_named(SETUP_TITLE[language]) if g.width < 400],
                      h.START_TIMEOUT, 0.1, "the question about running as administrator")[0]

    def go_on_elevated(self, language):
        self.press(self.elevated_question(language), "y")

    def assert_toy_stays_closed(self, why):
        """No toy window for 40 looks, 0.1 s apart (it shows within a second when started)."""
        for _ in range(40):
            self.assertEqual(self.ticker_windows(), [], why)
            time.sleep(0.1)

    def test_edited_news_survives_reinstall_over_running_toy_and_uninstall(self):
        # What an earlier setup left: the data in a folder of its own, one file changed there.
        sample = h.sample_folder()
        (self.folder / "data").mkdir(parents=True)
        (self.folder / "data" / "Jinmei.sys").write_bytes((sample / "Jinmei.sys").read_bytes() + OWN_WORD + b"\r\n")
        (self.folder / "data" / "Syozai.sys").write_bytes((sample / "Syozai.sys").read_bytes())

        w.wine(SETUP, *SILENT, display=self.display)
        # A 32-bit installer ends with 0 under a 64-bit-only Wine and installs nothing: look at the files.
        self.assertEqual(self.installed(), sorted([*h.DATA_FILES, *PROGRAM_FILES, "sample",
                                                   *(f"sample/{name}" for name in h.DATA_FILES)]))
        self.assertEqual((self.folder / "LICENSE.txt").read_bytes(),
                         (ROOT / "LICENSE").read_bytes().replace(b"\n", b"\r\n"), "the installed licence")
        for name in h.DATA_FILES:
            self.assertEqual((self.folder / "sample" / name).read_bytes(), (sample / name).read_bytes(), name)
            if name != "Jinmei.sys":
                self.assertEqual((self.folder / name).read_bytes(), (sample / name).read_bytes(), name)
        self.assertTrue((self.folder / "Jinmei.sys").read_bytes().endswith(OWN_WORD + b"\r\n"),
                        "the earlier install's edited word list was not carried over")

        entry = self.uninstall_entry()
        exe = w.windows_path(self.folder / "mofunews.exe")
        size_kib = sum(p.stat().st_size for p in self.folder.rglob("*") if p.is_file()) // 1024
        self.assertEqual({k: entry.get(k) for k in ("DisplayName", "Publisher", "DisplayVersion", "DisplayIcon",
                                                    "UninstallString")},
                         {"DisplayName": h.TITLE, "Publisher": "The mofunews team",
                          "DisplayVersion": re.search(r"setup-(.+)\.exe$", SETUP.name)[1], "DisplayIcon": f"{exe},0",
                          "UninstallString": f'"{w.windows_path(self.folder / "uninstall.exe")}"'})
        self.assertLessEqual(abs(entry["EstimatedSize"] - size_kib), 8, entry)

        self.assertEqual(self.read_shortcut(self.shortcut), (exe.lower(), "", w.windows_path(self.folder).lower()))
        # Started through the shortcut, it finds its data only if it runs in the program's folder.
        w.wine("start", w.windows_path(self.shortcut), display=self.display, output=False)
        window = h.poll(self.ticker_windows, h.START_TIMEOUT, 0.05, "the ticker started from the shortcut")[0]
        h.poll(lambda: not self.display.shot(window).is_blank(), h.START_TIMEOUT, 0.05, "the window to be painted")

        # The user edits a word list; an older setup's sample, never touched, is due for an update.
        hinmei = self.folder / "Hinmei.sys"
        hinmei.write_bytes(hinmei.read_bytes() + OWN_WORD + b"\r\n")
        edited = hinmei.read_bytes()
        for old in (self.folder / "Do.sys", self.folder / "sample" / "Do.sys"):
            old.write_bytes((sample / "Do.sys").read_bytes().replace(b"\r\n", b"\n"))

        # Setup again with the toy running: it closes the toy instead of failing on mofunews.exe.
        w.wine(SETUP, *SILENT, display=self.display)
        self.assertEqual(self.ticker_windows(), [], "the running toy was not closed")
        self.assertEqual(hinmei.read_bytes(), edited, "the reinstall changed the edited word list")
        self.assertEqual((self.folder / "Do.sys").read_bytes(), (sample / "Do.sys").read_bytes(),
                         "the reinstall left an unchanged data file at the old version")
        self.assertEqual((self.folder / "sample" / "Hinmei.sys").read_bytes(), (sample / "Hinmei.sys").read_bytes())
        self.assertTrue((self.folder / "Jinmei.sys").read_bytes().endswith(OWN_WORD + b"\r\n"))

        # The uninstaller too closes a running toy, which would keep mofunews.exe from being removed.
        w.wine("start", w.windows_path(self.shortcut), display=self.display, output=False)
        h.poll(self.ticker_windows, h.START_TIMEOUT, 0.05, "the ticker started again")
        w.wine(self.folder / "uninstall.exe", "/S", display=self.display)
        # The uninstaller runs on from a copy of itself: wait for what it removes.
        h.poll(lambda: not (self.folder / "uninstall.exe").exists() and not self.shortcut.exists(),
               h.ACTION_TIMEOUT, 0.1, "the uninstaller to remove the program and its shortcut")
        self.assertEqual(self.ticker_windows(), [], "the uninstaller left the toy running")
        h.poll(lambda: self.installed() == ["Hinmei.sys", "Jinmei.sys"], h.ACTION_TIMEOUT, 0.1,
               f"only the edited files to remain (there are {self.installed()})")
        self.assertEqual(hinmei.read_bytes(), edited)
        self.assertIsNone(self.uninstall_entry(), "the uninstaller left its entry in the list of programs")

    def test_japanese_pages_sign_in_choice_and_uninstall_message(self):
        ja = japanese_locale()
        setup, log = self.start(SETUP, env={**ja, "WINEDEBUG": "+msgbox"})
        self.go_on_elevated("ja")
        window = h.poll(lambda: [n for n, g in self.windows_named(SETUP_TITLE["ja"]) if g.width > 400],
                        h.START_TIMEOUT, 0.1, "the Japanese setup window")[0]
        self.save(self.settled_shot(window), "setup-ja-1-welcome")
        self.press(window, "Return")
        h.poll(lambda: self.uninstall_entry() is not None, h.ACTION_TIMEOUT, 0.1, "the install to end")
        finish = self.settled_shot(window)
        self.save(finish, "setup-ja-2-finish")
        # The sign-in choice is not ticked: the shot changes when it is, by its mnemonic.
        self.press(window, "alt+s")
        ticked = h.poll(lambda: (s := self.display.shot(window)) != finish and s, h.ACTION_TIMEOUT, 0.1,
                        "the sign-in box to be ticked")
        self.save(self.settled_shot(window), "setup-ja-3-sign-in-ticked")
        self.assertNotEqual(ticked, finish)
        self.press(window, "Return")
        self.assertEqual(setup.wait(h.ACTION_TIMEOUT), 0)
        # Run as administrator (as everything under Wine is), the finish page starts nothing.
        self.assert_toy_stays_closed("the setup run as administrator started the toy elevated")
        log.seek(0)
        texts = traced_message_boxes(log.read().decode(errors="replace"))
        self.assertEqual(len(texts), 1, texts)
        self.assertTrue(texts[0].startswith(ELEVATED["ja"]), texts[0])
        exe = w.windows_path(self.folder / "mofunews.exe").lower()
        self.assertEqual(self.read_shortcut(self.sign_in_shortcut), (exe, "", w.windows_path(self.folder).lower()))
        sign_in_link = self.sign_in_shortcut.read_bytes()

        # Setup again while it runs: it asks, and closes the toy on OK. Its entry is written anew
        # at the end of the install, which tells when the finish page is due.
        w.wine("start", w.windows_path(self.shortcut), display=self.display, output=False)
        h.poll(self.ticker_windows, h.START_TIMEOUT, 0.05, "the toy started from its shortcut")
        w.wine("reg", "delete", UNINSTALL_KEY, "/f")
        setup, log = self.start(SETUP, env={**ja, "WINEDEBUG": "+msgbox"})
        self.go_on_elevated("ja")
        window = h.poll(lambda: [n for n, g in self.windows_named(SETUP_TITLE["ja"]) if g.width > 400],
                        h.START_TIMEOUT, 0.1, "the Japanese setup window")[0]
        self.settled_shot(window)
        self.press(window, "Return")
        box = h.poll(lambda: [n for n, g in self.windows_named(SETUP_TITLE["ja"]) if g.width < 400],
                     h.ACTION_TIMEOUT, 0.1, "the question whether to close the running toy")[0]
        self.save(self.settled_shot(box), "setup-ja-4-toy-running")
        self.assertTrue(self.ticker_windows(), "the toy ended before the user was asked")
        self.press(box, "Return")
        h.poll(lambda: not self.ticker_windows(), h.ACTION_TIMEOUT, 0.05, "the setup to close the toy")
        log.seek(0)
        texts = traced_message_boxes(log.read().decode(errors="replace"))
        self.assertEqual(len(texts), 2, texts)
        # Wine's trace cuts the text short; the screenshot shows the rest.
        self.assertTrue(texts[1].startswith("もふ電波NEWS が起動しています。[OK] を押すと終了させてから続けます。"
                                            "[キャンセル] を押すと、何もインストールせずに"), texts[1])
        h.poll(lambda: self.uninstall_entry() is not None, h.ACTION_TIMEOUT, 0.1, "the second install to end")
        again = self.side_picture_shot(window, finish)
        self.save(again, "setup-ja-5-finish-reinstall")
        # The sign-in box shows the shortcut there: ticked. Its mnemonic unticks it, and leaving the
        # page unticked takes the shortcut away (had it shown unticked, the press would tick it).
        self.assertTrue(self.sign_in_shortcut.exists())
        self.press(window, "alt+s")
        h.poll(lambda: self.display.shot(window) != again, h.ACTION_TIMEOUT, 0.1, "the sign-in box to change")
        self.press(window, "Return")
        self.assertEqual(setup.wait(h.ACTION_TIMEOUT), 0)
        self.assertFalse(self.sign_in_shortcut.exists(), "the unticked sign-in box left the Startup shortcut")
        self.assert_toy_stays_closed("the second setup, run as administrator, started the toy elevated")

        # The uninstaller takes the sign-in shortcut away too.
        self.sign_in_shortcut.write_bytes(sign_in_link)
        (self.folder / "Syozai.sys").write_bytes(b"\x8f\xea\x8f\x8a\r\n" + OWN_WORD + b"\r\n")
        uninstall, log = self.start(self.folder / "uninstall.exe", env={**ja, "WINEDEBUG": "+msgbox"})
        window = h.poll(lambda: [n for n, g in self.windows_named(UNINSTALL_TITLE) if g.width > 400],
                        h.START_TIMEOUT, 0.1, "the Japanese uninstaller window")[0]
        self.save(self.settled_shot(window), "uninstall-ja-1-confirm")
        self.press(window, "Return")
        box = h.poll(lambda: [n for n, g in self.windows_named(UNINSTALL_TITLE) if g.width < 400],
                     h.ACTION_TIMEOUT, 0.1, "the message about the kept file")[0]
        self.save(self.settled_shot(box), "uninstall-ja-2-kept-message")
        self.press(box, "Return")
        self.save(self.side_picture_shot(window, finish), "uninstall-ja-3-finish")
        self.press(window, "Return")
        h.poll(lambda: not self.windows_named(UNINSTALL_TITLE), h.ACTION_TIMEOUT, 0.1, "the uninstaller to end")
        with contextlib.suppress(subprocess.TimeoutExpired):
            uninstall.wait(h.ACTION_TIMEOUT)
        log.seek(0)
        texts = traced_message_boxes(log.read().decode(errors="replace"))
        self.assertEqual(len(texts), 1, texts)
        self.assertIn("書き換えられていたので、削除せずに残しました", texts[0])
        self.assertIn("Syozai.sys", texts[0])
        self.assertNotIn("Hinmei.sys", texts[0])
        self.assertFalse(self.sign_in_shortcut.exists(), "the uninstaller left the sign-in shortcut")
        self.assertEqual(self.installed(), ["Syozai.sys"])

    def test_run_as_administrator_it_asks_first_and_stops_unless_told_to_go_on(self):
        # Silent, without /ALLOWELEVATED: it stops, having installed nothing.
        result = subprocess.run([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], str(SETUP), "/S"],
                                env=self.display.env(), capture_output=True, timeout=120)
        self.assertEqual((result.returncode, self.installed()), (STOPPED_ELEVATED, []))
        # Asked, the default answer stops it (Yes is the other tests' answer, the pages after it).
        ja = japanese_locale()
        setup, log = self.start(SETUP, env={**ja, "WINEDEBUG": "+msgbox"})
        box = self.elevated_question("ja")
        self.save(self.settled_shot(box), "setup-ja-0-elevated")
        self.press(box, "Return")
        self.assertEqual(setup.wait(h.ACTION_TIMEOUT), STOPPED_ELEVATED)
        log.seek(0)
        texts = traced_message_boxes(log.read().decode(errors="replace"))
        self.assertEqual(len(texts), 1, texts)
        # Wine's trace cuts the text short; the screenshot shows the rest (a normal start is the right way).
        self.assertTrue(texts[0].startswith(ELEVATED["ja"] + "\r\n\r\nもふ電波NEWS は、サインインしているアカウントだけに"
                                            "インストールするもので"), texts[0])
        self.assertEqual(self.installed(), [])
        self.assertIsNone(self.uninstall_entry())

    def test_cancel_at_the_running_toy_question_ends_on_a_page_that_says_nothing_was_installed(self):
        w.wine(SETUP, *SILENT, display=self.display)
        readme = self.folder / "readme.txt"
        readme.write_bytes(b"an older readme")
        w.wine("start", w.windows_path(self.shortcut), display=self.display, output=False)
        h.poll(self.ticker_windows, h.START_TIMEOUT, 0.05, "the toy started from its shortcut")
        setup, _ = self.start(SETUP, env=japanese_locale())
        self.go_on_elevated("ja")
        window = h.poll(lambda: [n for n, g in self.windows_named(SETUP_TITLE["ja"]) if g.width > 400],
                        h.START_TIMEOUT, 0.1, "the Japanese setup window")[0]
        welcome = self.settled_shot(window)
        self.press(window, "Return")
        box = h.poll(lambda: [n for n, g in self.windows_named(SETUP_TITLE["ja"]) if g.width < 400],
                     h.ACTION_TIMEOUT, 0.1, "the question whether to close the running toy")[0]
        self.press(box, "Escape")
        page = self.side_picture_shot(window, welcome)
        self.save(page, "setup-ja-6-cancelled")
        self.assertTrue(self.ticker_windows(), "the cancelled setup closed the toy")
        self.assertEqual(readme.read_bytes(), b"an older readme", "the cancelled setup wrote the readme")
        self.press(window, "Return")
        setup.wait(h.ACTION_TIMEOUT)
        self.assertTrue(self.ticker_windows(), "the toy ended with the cancelled setup")
        self.assertEqual(readme.read_bytes(), b"an older readme")
        self.assertFalse(self.sign_in_shortcut.exists(), "the cancelled setup made the sign-in shortcut")

    def test_english_elsewhere(self):
        setup, _ = self.start(SETUP, env={"LANG": "C.UTF-8"})
        self.go_on_elevated("en")
        window = h.poll(lambda: [n for n, g in self.windows_named(SETUP_TITLE["en"]) if g.width > 400],
                        h.START_TIMEOUT, 0.1, "the English setup window")[0]
        self.save(self.settled_shot(window), "setup-en-1-welcome")
        self.press(window, "Escape")
        # The question whether to quit setup: Yes is its default button.
        box = h.poll(lambda: [n for n, g in self.windows_named(SETUP_TITLE["en"]) if g.width < 400],
                     h.ACTION_TIMEOUT, 0.1, "the question whether to quit")[0]
        self.press(box, "Return")
        setup.wait(h.ACTION_TIMEOUT)
        self.assertEqual(self.installed(), [])

    def test_windows_10_from_1507_on_and_nothing_older(self):
        ja = japanese_locale()
        # Windows 8.1 by Wine's version setting; Windows 10 1507 by the registry Wine reports from.
        cases = [("8.1", [(SETUP_DEFAULTS, "Version", "win81")], False),
                 ("10 1507", [(SETUP_DEFAULTS, "Version", None), (VERSION_KEY, "CurrentVersion", "10.0"),
                              (VERSION_KEY, "CurrentBuildNumber", "10240")], True)]
        saved = {name: self.registry_value(VERSION_KEY, name) for name in ("CurrentVersion", "CurrentBuildNumber")}
        try:
            for windows, changes, runs in cases:
                with self.subTest(windows=windows):
                    for key, name, value in changes:
                        self.set_registry(key, name, value)
                    status = subprocess.run([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"],
                                             str(SETUP), *SILENT], env=self.display.env(), capture_output=True,
                                            timeout=120).returncode
                    if runs:
                        self.assertEqual(status, 0)
                        self.assertIn("mofunews.exe", self.installed())
                        self.remove_install()
                        continue
                    self.assertEqual((status, self.installed()), (3, []))
                    setup, log = self.start(SETUP, env={**ja, "WINEDEBUG": "+msgbox"})
                    box = h.poll(lambda: self.windows_named(SETUP_TITLE["ja"]), h.START_TIMEOUT, 0.1,
                                 "the message about the Windows version")[0][0]
                    self.save(self.settled_shot(box), "setup-ja-too-old")
                    self.press(box, "Return")
                    self.assertEqual(setup.wait(h.ACTION_TIMEOUT), 3)
                    log.seek(0)
                    texts = traced_message_boxes(log.read().decode(errors="replace"))
                    self.assertEqual(len(texts), 1, texts)
                    self.assertTrue(texts[0].startswith("もふ電波NEWS は Windows 10 以降で動きます。この Windows では"
                                                        "動かないため、何もインストールせずに"), texts[0])
                    self.assertEqual(self.installed(), [])
        finally:
            self.set_registry(SETUP_DEFAULTS, "Version", "win10")
            for name, value in saved.items():
                self.set_registry(VERSION_KEY, name, value)

    def registry_value(self, key, name):
        out = w.wine("reg", "query", key, "/v", name, check=False)
        found = re.search(rf"^\s*{name}\s+REG_SZ\s+(.*?)\s*$", out, re.M)
        return found[1] if found else None

    def set_registry(self, key, name, value):
        if value is None:
            w.wine("reg", "delete", key, "/v", name, "/f", check=False)
        else:
            w.wine("reg", "add", key, "/v", name, "/d", value, "/f")


class LinkSafetyTest(w.WineDesktopTest):
    """Setup and uninstaller touch nothing outside their folder: a link in it (standing in for the
    junction any user can make) is left alone; and setup puts no older version over a newer one."""

    setUp = InstallTest.setUp
    remove_install = InstallTest.remove_install
    user_folder = InstallTest.user_folder
    installed = InstallTest.installed

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        w.wine("reg", "add", SETUP_DEFAULTS, "/v", "Version", "/d", "win10", "/f")

    def outside(self, files, name="Documents-of-the-user"):
        """A folder of the user's, outside the install folder, holding `files` ({name: bytes})."""
        folder = self.user_folder() / name
        folder.mkdir()
        self.addCleanup(shutil.rmtree, folder, True)
        for name, content in files.items():
            (folder / name).write_bytes(content)
        return folder

    def link(self, path, target):
        """`path` made a link to `target`, in place of what was there; removed before the install is."""
        if path.is_dir() and not path.is_symlink():
            shutil.rmtree(path)
        path.unlink(missing_ok=True)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.symlink_to(target)
        self.addCleanup(lambda: path.unlink(missing_ok=True))

    def setup(self):
        w.wine(SETUP, *SILENT, display=self.display)
        self.assertTrue((self.folder / "uninstall.exe").exists(), "setup installed nothing")

    def uninstall(self):
        w.wine(self.folder / "uninstall.exe", "/S", display=self.display)
        # The uninstaller runs on from a copy of itself: wait for what it removes.
        h.poll(lambda: not (self.folder / "uninstall.exe").exists(), h.ACTION_TIMEOUT, 0.1, "the uninstaller")

    @staticmethod
    def contents(folder):
        return {p.name: p.read_bytes() for p in folder.iterdir()}

    def samples(self):
        return {name: (h.sample_folder() / name).read_bytes() for name in h.DATA_FILES}

    def test_the_uninstaller_deletes_nothing_behind_a_linked_sample_folder(self):
        self.setup()
        theirs = self.outside(self.samples())
        self.link(self.folder / "sample", theirs)
        self.uninstall()
        self.assertEqual(self.contents(theirs), self.samples(), "files behind the link were deleted")

    def test_a_reinstall_writes_nothing_into_a_linked_sample_folder(self):
        self.setup()
        theirs = self.outside({"Hinmei.sys": OWN_WORD, "notes.txt": b"mine"})
        self.link(self.folder / "sample", theirs)
        self.setup()
        self.assertEqual(self.contents(theirs), {"Hinmei.sys": OWN_WORD, "notes.txt": b"mine"})

    def test_a_reinstall_does_not_write_through_a_linked_data_file(self):
        self.setup()
        # The old sample, and a file of the user's outside that is equal to it, which the data file links to.
        old = (h.sample_folder() / "Hinmei.sys").read_bytes().replace(b"\r\n", b"\n")
        (self.folder / "sample" / "Hinmei.sys").write_bytes(old)
        theirs = self.outside({"Hinmei.sys": old})
        self.link(self.folder / "Hinmei.sys", theirs / "Hinmei.sys")
        self.setup()
        self.assertEqual(self.contents(theirs), {"Hinmei.sys": old}, "the file behind the link was overwritten")

    def test_an_earlier_setups_linked_data_folder_keeps_its_files(self):
        edited = (h.sample_folder() / "Jinmei.sys").read_bytes() + OWN_WORD + b"\r\n"
        theirs = self.outside({"Jinmei.sys": edited})
        self.link(self.folder / "data", theirs)
        self.setup()
        self.assertEqual(self.contents(theirs), {"Jinmei.sys": edited}, "a file was moved out of the linked folder")

    def test_the_programs_own_files_behind_a_link_are_neither_written_nor_deleted(self):
        mine = b"a file of the user's own, not to be written nor deleted\r\n"
        for name in ("readme.txt", "mofunews.exe", "uninstall.exe", "LICENSE.txt"):
            with self.subTest(name=name):
                self.setup()
                theirs = self.outside({name: mine}, f"of-the-user-{name}")
                # The uninstaller itself may be the link: a copy of it, told where to work, stands in.
                uninstaller = theirs.parent / f"uninstall-copy-{name}.exe"
                shutil.copyfile(self.folder / "uninstall.exe", uninstaller)
                self.addCleanup(uninstaller.unlink, missing_ok=True)
                self.link(self.folder / name, theirs / name)
                # A second silent setup writes nothing into it...
                self.setup()
                self.assertEqual(self.contents(theirs), {name: mine}, "setup wrote through the link")
                self.assertTrue((self.folder / name).is_symlink(), "setup replaced the link")
                # ...and the uninstaller deletes nothing behind it.
                w.wine(uninstaller, "/S", f"_?={w.windows_path(self.folder)}", display=self.display)
                self.assertEqual(self.contents(theirs), {name: mine}, "the uninstaller deleted through the link")
                self.assertTrue((self.folder / name).is_symlink(), "the uninstaller removed the link")
                self.assertNotIn("mofunews.exe" if name != "mofunews.exe" else "readme.txt", self.installed(),
                                 "the uninstaller left the program's other files")
                (self.folder / name).unlink()
                self.remove_install()

    def test_a_start_menu_shortcut_behind_a_link_is_neither_written_nor_deleted(self):
        self.setup()
        shortcut = self.user_folder() / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs" \
            / f"{h.TITLE}.lnk"
        self.assertTrue(shortcut.exists(), "setup made no Start menu shortcut")
        mine = b"a file of the user's own, where the shortcut was\r\n"
        theirs = self.outside({"mine.lnk": mine})
        self.link(shortcut, theirs / "mine.lnk")
        self.setup()
        self.assertEqual(self.contents(theirs), {"mine.lnk": mine}, "setup wrote the shortcut through the link")
        self.uninstall()
        self.assertEqual(self.contents(theirs), {"mine.lnk": mine}, "the uninstaller deleted through the link")
        self.assertTrue(shortcut.is_symlink(), "the uninstaller removed the link")

    def test_a_newer_installed_version_is_not_replaced_by_a_silent_setup(self):
        w.wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/d", "99.0.0", "/f")
        self.addCleanup(w.wine, "reg", "delete", UNINSTALL_KEY, "/f", check=False)
        result = subprocess.run([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], str(SETUP), *SILENT],
                                env=self.display.env(), capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 4, "setup did not refuse the downgrade")
        self.assertEqual(self.installed(), [])


if __name__ == "__main__":
    unittest.main()
