# SPDX-License-Identifier: MIT
"""What the pointer does: dragging by the title strip, the close and launch buttons, and
pressing the strip during a button's countdown."""

import os
import stat
import tempfile
import time
import unittest
from pathlib import Path

import harness as h

FIXED_TEXT = {"mofunews.sys": h.templates("MOFU-0123")}


def companion_script(marker):
    """A stand-in companion that records how it was started in `marker`."""
    return (f'#!/bin/sh\nprintf "%s\\n%s\\n" "$0" "$#" > "{marker}.part" && mv "{marker}.part" "{marker}"\n'
            .encode())


def install(folder, content):
    path = Path(folder) / h.COMPANION
    path.write_bytes(content)
    path.chmod(path.stat().st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return path


class ActionsTest(h.DesktopTest):
    def setUp(self):
        super().setUp()
        self.scratch = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="mofunews-actions-")))
        self.marker = self.scratch / "marker"

    def test_drag_follows_the_pointer_exactly_and_freezes_the_ticker(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            self.wait_text(program)
            self.assert_drag_holds_the_ticker(program)

    def test_a_second_press_soon_after_a_first_drags_as_well(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            self.wait_text(program)
            self.assert_drag_holds_the_ticker(program, press_twice=True)

    def test_drag_with_other_buttons(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            for button in (2, 3):
                with self.subTest(button=button):
                    position = self.drag(program, button, [(1, 2), (-30, 20), (5, -4)])
                    self.display.xdotool("mouseup", button)
                    self.assert_no_longer_dragged(program, position, nudge=(-20, 1))

    def test_close_button_ends_the_program(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            self.assert_close_ends_the_program(program)

    def test_launch_button_starts_the_companion_and_ends(self):
        cases = [
            ("working folder", True, False),
            ("PATH", False, True),
            ("working folder before PATH", True, True),
        ]
        for name, in_folder, on_path in cases:
            with self.subTest(companion=name):
                self.marker.unlink(missing_ok=True)
                path_folder = self.scratch / name.replace(" ", "-")
                path_folder.mkdir()
                if on_path:
                    install(path_folder, companion_script(self.marker))
                with self.display.start(files=FIXED_TEXT, path_folders=[path_folder]) as program:
                    if in_folder:
                        install(program.folder, companion_script(self.marker))
                    program.wait_window()
                    program.click(*h.center(h.LAUNCH))
                    h.poll(self.marker.exists, h.ACTION_TIMEOUT, 0.02, "the companion to run")
                    self.assertEqual(program.wait_exit(), 0)
                    started, arguments = self.marker.read_text().splitlines()
                    expected = (program.folder if in_folder else path_folder) / h.COMPANION
                    self.assertEqual(Path(started).resolve(), expected.resolve())
                    self.assertEqual(arguments, "0", "the companion got arguments")

    def test_a_windows_companion_runs_through_the_wine_of_an_absolute_path_folder_only(self):
        # "." on PATH would find a wine in the data folder, which anyone who sent the data may have put there.
        recorder = (f'#!/bin/sh\nprintf "%s\\n%s\\n" "$0" "$1" > "{self.marker}.part"'
                    f' && mv "{self.marker}.part" "{self.marker}"\n').encode()
        wine_folder = self.scratch / "wine-folder"
        wine_folder.mkdir()
        install(wine_folder, recorder).rename(wine_folder / "wine")
        with self.display.start(files=FIXED_TEXT, path_folders=[".", wine_folder]) as program:
            install(program.folder, recorder).rename(program.folder / "wine")
            # A Windows program as an unzipped one comes: no execute bit.
            (program.folder / h.COMPANION).write_bytes(b"MZ\x90\x00" + bytes(60))
            program.wait_window()
            program.click(*h.center(h.LAUNCH))
            h.poll(self.marker.exists, h.ACTION_TIMEOUT, 0.02, "a wine to run")
            self.assertEqual(program.wait_exit(), 0)
            started, argument = self.marker.read_text().splitlines()
            self.assertEqual(started, str(wine_folder / "wine"), "not the wine of the absolute folder on PATH")
            self.assertEqual(Path(argument).resolve(), (program.folder / h.COMPANION).resolve())

    def test_launch_without_companion_is_reported(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            box = self.assert_launch_without_companion_is_reported(program)
            program.save_shot("launch-without-companion-box", self.display.shot(box))
            self.assertEqual(program.dismiss_with_return(box), 1)

    def test_a_windows_companion_without_wine_is_said_to_need_it(self):
        # Found, but a Windows program, on a PATH without wine: said so, not "permission denied".
        programs = self.scratch / "no-wine"
        programs.mkdir()
        with self.display.start(files=FIXED_TEXT, env={"PATH": str(programs)}) as program:
            (program.folder / h.COMPANION).write_bytes(b"MZ\x90\x00" + bytes(60))
            program.wait_window()
            program.click(*h.center(h.LAUNCH))
            box = program.wait_message_box(h.ACTION_TIMEOUT)
            companion = os.path.realpath(program.folder / h.COMPANION)
            self.assertEqual(program.failure_lines(),
                             [f'mofunews: cannot start the companion program "{h.COMPANION}" ({companion}):'
                              " it is a Windows program, which needs wine to run here, and wine is in none of"
                              " the folders of PATH; install wine (on Debian: sudo apt-get install wine)"])
            self.assertEqual(program.dismiss_with_return(box), 1)

    def test_strip_press_in_the_countdown_leaves_the_button_dead(self):
        # (button abandoned, the other button, what the other one must do)
        cases = [("launch", h.LAUNCH, h.CLOSE), ("close", h.CLOSE, h.LAUNCH)]
        for name, button, other in cases:
            with self.subTest(abandoned=name):
                self.marker.unlink(missing_ok=True)
                with self.display.start(files=FIXED_TEXT) as program:
                    install(program.folder, companion_script(self.marker))
                    program.wait_window()
                    normal = program.region(program.shot(), button)
                    program.abandon_countdown(button, release=False)
                    h.poll(lambda: program.region(program.shot(), button) != normal, h.ACTION_TIMEOUT, 0.01,
                           "the pressed look")
                    # The press itself ends the countdown: held well past it, nothing happens.
                    self.assert_still_running(program, 0.8)
                    self.display.xdotool("mouseup", 1)

                    # Released, the program is still there and the ticker runs.
                    self.assert_still_running(program, 0.5)
                    self.assertNotEqual(program.region(program.shot(), button), normal, "the pressed look went")
                    before = program.shot()
                    h.poll(lambda: program.shot() != before, h.ACTION_TIMEOUT, 0.01, "the ticker to resume")

                    program.click(*h.center(button))
                    self.assert_still_running(program, 1.0)

                    program.click(*h.center(other))
                    if other is h.LAUNCH:
                        h.poll(self.marker.exists, h.ACTION_TIMEOUT, 0.02, "the companion to run")
                    self.assertEqual(program.wait_exit(), 0)
                    if other is h.CLOSE:
                        self.assertFalse(self.marker.exists(), "the abandoned launch started the companion")

    def assert_still_running(self, program, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertTrue(program.alive(), f"the program ended with status {program.process.returncode}")
            self.assertFalse(self.marker.exists(), "the companion was started")
            time.sleep(0.02)


if __name__ == "__main__":
    unittest.main()
