# SPDX-License-Identifier: MIT
"""mofunews.exe under Wine, driven with the pointer: the drag by the title strip, the close
and launch buttons, and a missing data file's message box."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import wine_harness as w
from wine_harness import h

FIXED_TEXT = {"mofunews.sys": h.templates("MOFU-0123")}
REPORT = "companion-started.txt"


def sparse_file(path):
    path.write_bytes(b"1,t,0\r\n0\r\n")
    os.truncate(path, 5 << 30)


class ActionsTest(w.WineDesktopTest):
    def test_a_drag_moves_the_window_by_the_pointers_path_and_freezes_the_ticker(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            self.wait_text(program)
            # Away from the corner first, so that no step takes the pointer off the screen.
            self.drag(program, 1, [(200, 150)])
            self.display.xdotool("mouseup", 1)
            self.assert_drag_holds_the_ticker(program)

    def test_a_move_that_reports_no_button_ends_the_drag(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            self.wait_text(program)
            position = self.drag(program, 1, [(200, 150)])
            frozen = program.shot()
            # The button is still down for X and Wine; the move says it is not.
            w.wine(os.environ["MOFUNEWS_BUTTONLESS_MOVE"], display=self.display)
            h.poll(lambda: program.shot() != frozen, h.ACTION_TIMEOUT, 0.01, "the ticker to go on")
            # The drag is over: the pointer, its button still held, no longer takes the window along.
            pointer = self.display.pointer()
            self.display.xdotool("mousemove", pointer[0] + 25, pointer[1] + 15)
            time.sleep(0.3)
            self.assertEqual(program.geometry().position, position)
            self.display.xdotool("mouseup", 1)

    def test_a_drag_with_the_right_middle_and_side_buttons_and_a_double_press(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            self.drag(program, 1, [(200, 150)])
            self.display.xdotool("mouseup", 1)
            for button in (3, 2, 8, 9):
                with self.subTest(button=button):
                    self.drag(program, button, [(1, 2), (-30, 20), (5, -4)])
                    self.display.xdotool("mouseup", button)
            # The second press of a double click is a press: it drags as well.
            grab = program.screen_point(*h.STRIP_POINT)
            self.display.xdotool("mousemove", *grab, "click", 1)
            self.drag(program, 1, [(10, 5), (-3, 7)])
            self.display.xdotool("mouseup", 1)

    def test_at_192_dpi_a_drag_follows_every_device_pixel(self):
        # Half a logical pixel is 7.5 twips: the window must still follow the pointer exactly.
        with w.dpi(192) as scale, self.display.start(files=FIXED_TEXT, scale=scale) as program:
            program.wait_window()
            self.assertEqual(program.geometry().size, (640, 128))
            self.drag(program, 1, [(200, 150)])
            self.display.xdotool("mouseup", 1)
            self.drag(program, 1, [(1, 0), (0, 1), (1, 1), (-3, 2), (7, -5), (-101, 33)])
            self.display.xdotool("mouseup", 1)

    def test_the_close_button_ends_the_program_with_status_0(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            self.assert_close_ends_the_program(program)

    def test_a_press_on_the_close_button_released_off_it_closes_nothing(self):
        # The click rule is the logic's: the window must hand it the control under the release.
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            x, y = h.center(h.CLOSE)
            self.display.xdotool("mousemove", *program.screen_point(x, y), "mousedown", 1,
                                 "mousemove", *program.screen_point(x - 60, y - 20), "mouseup", 1)
            # Twelve ticks: twice the countdown a click would have started.
            time.sleep(0.6)
            self.assertTrue(program.alive(), "a release off the button made a click")
            program.click(x, y)
            self.assertEqual(program.wait_exit(), 0)

    def test_the_launch_button_starts_the_companion_shown_normally_and_ends(self):
        with self.display.start(files=FIXED_TEXT) as program:
            companion = program.folder / h.COMPANION
            shutil.copyfile(w.STANDIN, companion)
            program.wait_window()
            program.click(*h.center(h.LAUNCH))
            report = program.folder / REPORT
            h.poll(report.exists, h.ACTION_TIMEOUT, 0.02, "the companion to run")
            self.assertEqual(program.wait_exit(), 0)
            started, command_line, style = report.read_text(encoding="utf-8").splitlines()
            self.assertEqual(started.lower(), w.windows_path(companion).lower())
            self.assertEqual(command_line.lower(), f'"{w.windows_path(companion)}"'.lower(),
                             "the companion was given arguments or started through something else")
            self.assertEqual(style, "1", "not started with SW_SHOWNORMAL")

    def test_launch_without_the_companion_is_reported_over_the_pressed_button(self):
        with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}) as program:
            program.wait_window()
            box = self.assert_launch_without_companion_is_reported(program)
            # The window still shows, with the launch button pressed, as the Linux build draws it.
            shot = program.save_shot("wine-launch-pressed")
            best, mismatch = h.closest_golden(shot, 1, "launch-pressed")
            golden = h.golden_pair(1, "launch-pressed")[best]
            self.assertLessEqual(mismatch[best], h.golden_allowance(1),
                                 f"{shot} differs from {golden} in {mismatch[best]} pixels")
            self.assertEqual(program.dismiss_with_return(box), 1)

    def test_a_missing_data_file_shows_the_message_box_and_ends_with_status_1(self):
        with self.display.start(files={"Do.sys": None}) as program:
            box = program.wait_message_box(forbid_main_window=True)
            program.save_shot("wine-missing-data-box", self.display.shot(box))
            self.assertIn('cannot open "Do.sys" in the working folder', self.assert_one_failure_line(program))
            self.assertEqual(program.dismiss_with_return(box), 1)
            self.assertEqual(program.main_windows(), [])

    def test_what_is_no_regular_file_or_too_large_is_refused_unread(self):
        # Unix things through drive Z:. Wine shows a pipe as one and a device as a character device;
        # it names a loop of links by a Windows error code that the C library reads as EINVAL.
        not_regular = "it is not a regular file but a device, a pipe or a socket"
        cases = [
            ("Hinmei.sys", "a pipe with no writer", os.mkfifo, not_regular),
            ("Jinmei.sys", "a link to /dev/zero", lambda path: path.symlink_to("/dev/zero"), not_regular),
            ("Syozai.sys", "a loop of links",
             lambda path: (path.symlink_to(path.name + ".2"), path.with_name(path.name + ".2").symlink_to(path.name)),
             "Too many levels of symbolic links"),
            # Sparse: the size is there, the gigabytes are not.
            ("mofunews.sys", "a file of 5 GiB", sparse_file,
             "it is 5,368,709,120 bytes long, but a data file may be at most 16,777,216 bytes (16 MiB)"),
        ]
        for name, what, make, cause in cases:
            with self.subTest(file=name, what=what), self.display.start(files={name: make}) as program:
                box = program.wait_message_box(forbid_main_window=True)
                line = self.assert_one_failure_line(program)
                self.assertRegex(line, rf'^mofunews: cannot open "{re.escape(name)}" in the working folder'
                                       rf' Z:\\.*: {re.escape(cause)}$')
                print(f"\n[wine] {what} as {name}: {line}", flush=True)
                self.assertEqual(program.dismiss_with_return(box), 1)
                self.assertEqual(program.main_windows(), [])

    def test_a_japanese_user_reads_the_failure_wholly_in_japanese(self):
        # Wine takes the user's language from the C library's locale, which this machine may
        # not have generated: it is made here, in a folder of the test's own.
        with tempfile.TemporaryDirectory(prefix="mofunews-locale-") as locales:
            subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", str(Path(locales) / "ja_JP.UTF-8")],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=False)
            self.assertTrue((Path(locales) / "ja_JP.UTF-8").is_dir(), "localedef made no ja_JP.UTF-8 locale")
            with self.display.start(files={"Do.sys": None},
                                    env={"LANG": "ja_JP.UTF-8", "LOCPATH": locales}) as program:
                box = program.wait_message_box(forbid_main_window=True)
                program.save_shot("wine-missing-data-box-ja", self.display.shot(box))
                line = self.assert_one_failure_line(program)
                self.assertIn("作業フォルダー", line)
                self.assertIn("「Do.sys」を開けません", line)
                self.assertIn("ファイルが見つかりません", line)
                self.assertNotIn("cannot", line)
                self.assertEqual(program.dismiss_with_return(box), 1)


if __name__ == "__main__":
    unittest.main()
