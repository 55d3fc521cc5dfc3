# SPDX-License-Identifier: MIT
"""mofunews.exe under Wine: its hints speak of Windows. A data file saved as UTF-8 or UTF-16 is
answered with Notepad's Save As, by Notepad's own name for its byte order, never a Unix command; a
missing data file is said to belong beside mofunews.exe, the sample folder named only where it is, and
one that Notepad saved with .txt is named with the rename and how Explorer shows the .txt; the slips
of the Japanese input are named with their fix; the companion's failures say it does not come with
the toy and name every place looked in once, and never show a system text with its insert (%1) left in."""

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
        words = "見出し\r\nねこ\r\n"
        # A new Notepad user's Jinmei.sys: UTF-8, no mark, CR LF; each name is valid code page 932 as well.
        names = "".join(n + "\r\n" for n in ["人物", "課長", "社長", "部長", "先生", "田中", "山田", "佐藤", "鈴木"])
        cases = [
            ("UTF-8 that is also valid code page 932", "Jinmei.sys", names.encode("utf-8"), "UTF-8", None),
            ("UTF-8 with its mark", "Hinmei.sys", b"\xef\xbb\xbf" + words.encode("utf-8"), "UTF-8", None),
            ("Notepad's UTF-16 LE", "Syozai.sys", b"\xff\xfe" + words.encode("utf-16-le"), "UTF-16",
             '"UTF-16 LE"'),
            ("UTF-16 BE with its mark", "Do.sys", b"\xfe\xff" + words.encode("utf-16-be"), "UTF-16", '"UTF-16 BE"'),
            ("UTF-16 BE without a mark", "Do.sys", words.encode("utf-16-be"), "UTF-16", '"UTF-16 BE"'),
        ]
        for case, name, data, form, notepads_name in cases:
            with self.subTest(case=case), self.display.start(files={name: data}) as program:
                box = program.wait_message_box(forbid_main_window=True)
                if case.startswith("UTF-8 that"):
                    program.save_shot("wine-utf8-hint-box", self.display.shot(box))
                line = self.failure_line(program, box)
                self.assertTrue(line.startswith(f"mofunews: {name} is saved in {form}"), line)
                self.assertIn(f"open {name} in Notepad, choose File > Save As, set Encoding to ANSI", line)
                self.assertIn(f"save it as {name}", line)
                self.assertNotIn("line 1", line)
                if notepads_name:
                    self.assertIn(notepads_name, line)
                    wrong = '"UTF-16 LE"' if "BE" in notepads_name else '"UTF-16 BE"'
                    self.assertNotIn(wrong, line)
                self.assert_no_unix_command(line)

    def make_japanese_locale(self, locales):
        subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", str(Path(locales) / "ja_JP.UTF-8")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)
        self.assertTrue((Path(locales) / "ja_JP.UTF-8").is_dir(), "localedef made no ja_JP.UTF-8 locale")
        return {"LANG": "ja_JP.UTF-8", "LOCPATH": locales}

    def test_a_japanese_user_is_told_the_menu_names_of_a_japanese_notepad(self):
        with tempfile.TemporaryDirectory(prefix="mofunews-locale-") as locales:
            env = self.make_japanese_locale(locales)
            files = {"Hinmei.sys": "見出し\r\nねこ\r\n".encode("utf-8")}
            with self.display.start(files=files, env=env) as program:
                box = program.wait_message_box(forbid_main_window=True)
                program.save_shot("wine-utf8-hint-box-ja", self.display.shot(box))
                line = self.failure_line(program, box)
                self.assertTrue(line.startswith("mofunews: Hinmei.sys の文字コードが UTF-8になっていますが"), line)
                self.assertIn("メモ帳で Hinmei.sys を開き、[ファイル] の [名前を付けて保存] で [文字コード] を「ANSI」"
                              "にして", line)
                self.assertIn("Hinmei.sys という名前で保存してください", line)
                self.assertTrue(line.endswith("。"), line)
                self.assert_no_unix_command(line)

    def test_shift_jis_that_is_also_utf8_runs_and_a_utf8_line_among_it_is_named_at_its_line(self):
        # 苺大福 in code page 932 (E4 95 91 E5 95 9F) is valid UTF-8 too: the toy runs on it.
        with self.display.start(files={"Hinmei.sys": "見出し\r\n苺大福\r\n".encode("cp932")}) as program:
            program.wait_window()
        mixed = "見出し\r\n猫\r\n".encode("cp932") + "会長\r\n".encode("utf-8") + "犬\r\n".encode("cp932")
        with tempfile.TemporaryDirectory(prefix="mofunews-locale-") as locales:
            env = self.make_japanese_locale(locales)
            with self.display.start(files={"Jinmei.sys": mixed}, env=env) as program:
                box = program.wait_message_box(forbid_main_window=True)
                program.save_shot("wine-utf8-line-box-ja", self.display.shot(box))
                line = self.failure_line(program, box)
                self.assertTrue(line.startswith("mofunews: Jinmei.sys の 3 行目、1 番目の項目：この項目は UTF-8 で"), line)
                self.assertIn("Shift-JIS で保存したテキストから貼り付けてください。", line)

    def test_a_missing_data_file_says_the_five_belong_beside_the_program(self):
        with self.display.start(files={"Do.sys": None}) as program:
            box = program.wait_message_box(forbid_main_window=True)
            line = self.failure_line(program, box)
            self.assertTrue(line.startswith(f'mofunews: cannot open "Do.sys" in the working folder'
                                            f" {w.windows_path(program.folder)}: No such file or directory;"), line)
            self.assertIn("the five data files (Hinmei.sys, Jinmei.sys, Syozai.sys, Do.sys and mofunews.sys) belong"
                          " in the same folder as mofunews.exe, ", line)
            # The build folder, where mofunews.exe stands here, has no sample folder: none is named.
            self.assertTrue(line.endswith("put them there, or start the program from its shortcut"), line)
            self.assertNotIn("sample", line)
            self.assert_no_unix_command(line)
        with tempfile.TemporaryDirectory(prefix="mofunews-locale-") as locales:
            env = self.make_japanese_locale(locales)
            with self.display.start(files={"Do.sys": None}, env=env) as program:
                box = program.wait_message_box(forbid_main_window=True)
                program.save_shot("wine-missing-data-box-beside-ja", self.display.shot(box))
                line = self.failure_line(program, box)
                self.assertIn("ファイルが見つかりません。5 つのデータファイル（Hinmei.sys、Jinmei.sys、Syozai.sys、"
                              "Do.sys、mofunews.sys）は、mofunews.exe と同じフォルダー", line)
                self.assertTrue(line.endswith("ファイルをそこに置くか、ショートカットから起動してください。"), line)
                self.assertNotIn("サンプル", line)

    def test_a_data_file_that_notepad_named_with_txt_is_named_with_the_rename(self):
        words = "見出し\r\nねこ\r\n".encode("cp932")
        with tempfile.TemporaryDirectory(prefix="mofunews-locale-") as locales:
            env = self.make_japanese_locale(locales)
            with self.display.start(files={"Hinmei.sys": None, "Hinmei.sys.txt": words}, env=env) as program:
                box = program.wait_message_box(forbid_main_window=True)
                program.save_shot("wine-txt-twin-box-ja", self.display.shot(box))
                line = self.failure_line(program, box)
                self.assertIn("ファイルが見つかりません。Hinmei.sys.txt という名前になっています。名前を Hinmei.sys に"
                              "変えてください（.txt はメモ帳が付けたもので、エクスプローラーでは隠れています。", line)
                self.assertIn("[表示] > [表示] > [ファイル名拡張子]", line)
                self.assert_no_unix_command(line)
                self.assertNotIn("mv ", line)
        # Renamed as told, it loads.
        with self.display.start(files={"Hinmei.sys": words}) as program:
            program.wait_window()

    def test_the_slips_of_the_japanese_input_are_named_with_their_fix(self):
        headline = "3,【速報】,2,1,が,3,1,で,4,1\r\n"
        cases = [
            ("wine-full-width-comma-box-ja", headline.replace(",", "，") + "0\r\n",
             "mofunews: mofunews.sys の 1 行目、1 番目の項目：テンプレート 1 の部品の数の所に「3，【速報】，2，1，が，3，"
             "1，で，4，1」があります。項目の区切りに全角の「，」が使われていますが、項目を区切るのは半角のコンマ（,）と"
             "行の終わりだけで、「，」は文字として読まれます。1 行目で項目を区切っている「，」をすべて、日本語入力をオフに"
             "して打った「,」に置き換えてください。"),
            ("wine-comma-left-out-box-ja", headline.replace("が,", "が") + "0\r\n",
             "mofunews: mofunews.sys の 1 行目、5 番目の項目：テンプレート 1 の 2 番目の部品のリスト番号がありません。"
             "文字列が「が3」になっていて、最後の 3 がリスト番号のはずですが、その前のコンマ（,）が抜けているため、後の"
             "項目が一つずつずれています。「が3」を「が,3」と書き直してください。"),
            ("wine-closing-zero-box-ja", headline,
             "mofunews: mofunews.sys の 1 行目の後：テンプレート 1 の後でファイルが終わっていて、テンプレートの終わりを"
             "示す 0 がありません。最後に 0 だけの行を加えてください。"),
        ]
        with tempfile.TemporaryDirectory(prefix="mofunews-locale-") as locales:
            env = self.make_japanese_locale(locales)
            for shot, text, expected in cases:
                with self.subTest(shot=shot), \
                        self.display.start(files={"mofunews.sys": text.encode("cp932")}, env=env) as program:
                    box = program.wait_message_box(forbid_main_window=True)
                    program.save_shot(shot, self.display.shot(box))
                    self.assertEqual(self.failure_line(program, box), expected)
        with self.display.start(files={"mofunews.sys": (headline + "0\r\n").encode("cp932")}) as program:
            program.wait_window()

    def test_a_missing_companion_names_every_place_looked_in_in_order(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            program.click(*h.center(h.LAUNCH))
            box = program.wait_message_box(h.ACTION_TIMEOUT)
            line = self.failure_line(program, box)
            folder = w.windows_path(program.folder).lower()
            places = [f"it does not come with this program; get it and put it in the working folder {folder}",
                      f"looked in, in this order: the working folder {folder}",
                      "mofunews.exe's own folder ", "the system folders c:\\windows\\system32 and c:\\windows",
                      "the folders of path"]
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
