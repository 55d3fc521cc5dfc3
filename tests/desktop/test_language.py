# SPDX-License-Identifier: MIT
"""Messages in the user's language on the real desktop: the failure box in Japanese."""

import os
import re
import subprocess
import unittest

import harness as h


def generated_locales():
    result = subprocess.run(["locale", "-a"], capture_output=True, text=True)
    return result.stdout.split()


class LanguageTest(h.DesktopTest):
    def test_a_missing_file_under_a_japanese_locale_is_reported_wholly_in_japanese(self):
        # The language comes from the variables alone: the ja_JP locale need not be generated,
        # and when it is not, Qt must not warn about it either.
        if any(name.lower().startswith("ja_jp") for name in generated_locales()):
            print("[language] note: a ja_JP locale is generated here; the test covers the usual case anyway")
        with self.display.start(files={"Hinmei.sys": None}, env={"LANG": "ja_JP.UTF-8"}) as program:
            box = program.wait_message_box(forbid_main_window=True)
            shot = program.save_shot("language-ja-missing-file-box", self.display.shot(box))
            folder = os.path.realpath(program.folder)
            sample = os.environ["MOFUNEWS_INSTALLED_SAMPLE"]
            line = self.assert_one_failure_line(program)
            # The installed sample is named only where it is: a build that is not installed has none there.
            hint = (f"付属のサンプルは {sample} にあります。メニューから起動すると、そこを作業フォルダーにして動きます。"
                    "メニューから起動するか、そこにある 5 つのデータファイルを作業フォルダーにコピーしてください。"
                    if os.path.isdir(sample) else "")
            self.assertEqual(line, f"mofunews: 作業フォルダー {folder} の「Hinmei.sys」を開けません：ファイルが見つかりません。"
                                   + hint)
            self.assertNotIn("locale", program.stderr().lower(), "Qt complains about the locale")
            # No English word is left once the names of the file and the folder are taken out.
            rest = line.removeprefix("mofunews:").replace(folder, "").replace(sample, "").replace("Hinmei.sys", "")
            self.assertIsNone(re.search("[A-Za-z]", rest), rest)
            # The box's title is the program's name, and its text is drawn (look at the PNG for the glyphs).
            self.assertEqual(self.display.xprop(box, "_NET_WM_NAME"), f'"{h.TITLE}"')
            image = h.Image.load(shot)
            dark = sum(1 for y in range(image.height) for x in range(image.width) if max(image.pixel(x, y)) < 80)
            self.assertGreater(dark, 300, "the box shows no text")
            self.assertEqual(program.dismiss_with_return(box), 1)

    def test_the_language_follows_the_variables_as_gettext_reads_them(self):
        cases = [
            ({"LANG": "C.UTF-8", "LANGUAGE": "ja"}, "English", "cannot open"),  # the C locale silences LANGUAGE
            ({"LANG": "en_US.UTF-8", "LANGUAGE": "ja:en"}, "Japanese", "を開けません"),
            ({"LANG": "ja_JP.UTF-8", "LC_MESSAGES": "en_US.UTF-8"}, "English", "cannot open"),
            ({"LANG": "ja_JP.eucJP"}, "Japanese", "を開けません"),
        ]
        for env, language, marker in cases:
            with self.subTest(env=env, language=language), \
                    self.display.start(files={"mofunews.sys": None}, env=env) as program:
                box = program.wait_message_box(forbid_main_window=True)
                self.assertIn(marker, self.assert_one_failure_line(program))
                self.assertEqual(program.dismiss_with_return(box), 1)


if __name__ == "__main__":
    unittest.main()
