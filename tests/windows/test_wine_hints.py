"""mofunews.exe under Wine: its hints speak of Windows. A data file saved as UTF-8 or UTF-16 is
answered with Notepad's Save As, never a Unix command; the companion's failures name every place
looked in, and never show a system text with its insert (%1) left in."""

import subprocess
import tempfile
import unittest
from pathlib import Path

import wine_harness as w
from wine_harness import h

UNIX_WORDS = ("iconv", ".sjis", "sudo", "apt-get")
FIXED_TEXT = {"mofunews.sys": h.templates("MOFU-0123")}


class HintsTest(w.WineDesktopTest):
    def failure_line(self, program, box):
        line = self.assert_one_failure_line(program)
        self.assertEqual(program.dismiss_with_return(box), 1)
        return line

    def assert_no_unix_command(self, line):
        for word in UNIX_WORDS:
            self.assertNotIn(word, line)

    def test_a_word_list_in_utf8_or_utf16_is_answered_with_notepads_save_as(self):
        # Not every UTF-8 text is invalid Shift-JIS: these words are.
        words = "見出し\r\nねこ\r\n"
        cases = [
            ("UTF-8", "Hinmei.sys", words.encode("utf-8"), "looks like UTF-8"),
            ("UTF-8 with its mark", "Jinmei.sys", b"\xef\xbb\xbf" + words.encode("utf-8"), "looks like UTF-8"),
            ("Notepad's Unicode", "Syozai.sys", b"\xff\xfe" + words.encode("utf-16-le"), "looks like UTF-16"),
            ("UTF-16 without a mark", "Do.sys", words.encode("utf-16-le"), "looks like UTF-16"),
        ]
        for case, name, data, says in cases:
            with self.subTest(case=case), self.display.start(files={name: data}) as program:
                box = program.wait_message_box(forbid_main_window=True)
                if case == "UTF-8":
                    program.save_shot("wine-utf8-hint-box", self.display.shot(box))
                line = self.failure_line(program, box)
                self.assertTrue(line.startswith(f"mofunews: {name}, line 1, field 1: the file {says}"), line)
                self.assertIn("open it in Notepad, choose File > Save As, set Encoding to ANSI", line)
                self.assertIn(f"save it as {name}", line)
                self.assert_no_unix_command(line)

    def test_a_japanese_user_is_told_the_menu_names_of_a_japanese_notepad(self):
        with tempfile.TemporaryDirectory(prefix="mofunews-locale-") as locales:
            subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", str(Path(locales) / "ja_JP.UTF-8")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)
            self.assertTrue((Path(locales) / "ja_JP.UTF-8").is_dir(), "localedef made no ja_JP.UTF-8 locale")
            files = {"Hinmei.sys": "見出し\r\nねこ\r\n".encode("utf-8")}
            with self.display.start(files=files, env={"LANG": "ja_JP.UTF-8", "LOCPATH": locales}) as program:
                box = program.wait_message_box(forbid_main_window=True)
                program.save_shot("wine-utf8-hint-box-ja", self.display.shot(box))
                line = self.failure_line(program, box)
                self.assertIn("UTF-8 で保存されているようですが", line)
                self.assertIn("メモ帳で開き、［ファイル］の［名前を付けて保存］で［文字コード］を「ANSI」にして", line)
                self.assertIn("Hinmei.sys という名前で保存してください", line)
                self.assert_no_unix_command(line)

    def test_a_missing_companion_names_every_place_looked_in_in_order(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            program.click(*h.center(h.LAUNCH))
            box = program.wait_message_box(h.ACTION_TIMEOUT)
            line = self.failure_line(program, box)
            places = [f"the working folder {w.windows_path(program.folder)}".lower(),
                      "mofunews.exe's own folder ", "the system folders c:\\windows\\system32 and c:\\windows",
                      "the folders of PATH".lower()]
            at = 0
            for place in places:
                found = line.lower().find(place, at)
                self.assertGreaterEqual(found, 0, f"{place!r} after byte {at} of {line!r}")
                at = found + len(place)

    def test_a_companion_that_is_no_windows_program_is_said_to_be_so(self):
        with self.display.start(files=FIXED_TEXT) as program:
            (program.folder / h.COMPANION).write_bytes(b"#!/bin/sh\necho not a Windows program\n")
            program.wait_window()
            program.click(*h.center(h.LAUNCH))
            box = program.wait_message_box(h.ACTION_TIMEOUT)
            line = self.failure_line(program, box)
            self.assertTrue(line.startswith(f'mofunews: cannot start the companion program "{h.COMPANION}"'), line)
            self.assertNotIn("%1", line)
            self.assertIn("it is not a program that this Windows can run", line)


if __name__ == "__main__":
    unittest.main()
