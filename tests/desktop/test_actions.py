"""What the pointer does: dragging by the title strip, the close and launch buttons, and
pressing the strip during a button's countdown."""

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

    def assert_frozen(self, program, position):
        """Held still: several ticks go by and nothing on the window changes; the frame it shows."""
        frozen = program.shot()
        self.assertGreaterEqual(h.ink_amount(h.ink_columns(frozen)), 60, "no text in the row to watch")
        deadline = time.monotonic() + 0.5
        while time.monotonic() < deadline:
            if program.shot() != frozen:
                self.fail(f"the window changed during a drag: {program.save_shot('drag-not-frozen')}")
        self.assertEqual(program.geometry().position, position, "the window moved with the pointer held still")
        return frozen

    def assert_stays(self, program, position, seconds=0.5):
        # Nothing to wait for when nothing should happen: watch for a while.
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.assertEqual(program.geometry().position, position, "the window moved after the release")

    def test_drag_follows_the_pointer_exactly_and_freezes_the_ticker(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            self.wait_text(program)
            position = self.drag(program, 1, h.DRAG_STEPS)
            frozen = self.assert_frozen(program, position)

            self.display.xdotool("mouseup", 1)
            moved = h.poll(lambda: (lambda f: f if f != frozen else None)(program.shot()), h.ACTION_TIMEOUT, 0.01,
                           "the ticker to go on after the release")
            shift = h.best_shift(h.ink_columns(frozen), h.ink_columns(moved), 60)
            self.assertIsNotNone(shift)
            self.assertEqual(shift[1], 0, "the text changed instead of moving on")
            self.assertIn(shift[0], (0, 3, 6, 9, 12), "the ticker did not go on where it stood")

            pointer = self.display.pointer()
            self.display.xdotool("mousemove", pointer[0] + 25, pointer[1] + 15)
            self.assert_stays(program, position)

    def test_a_second_press_soon_after_a_first_drags_as_well(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            self.wait_text(program)
            position = self.drag(program, 1, h.DRAG_STEPS, press_twice=True)
            self.assert_frozen(program, position)
            self.display.xdotool("mouseup", 1)
            pointer = self.display.pointer()
            self.display.xdotool("mousemove", pointer[0] + 25, pointer[1] + 15)
            self.assert_stays(program, position)

    def test_drag_with_other_buttons(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            for button in (2, 3):
                with self.subTest(button=button):
                    position = self.drag(program, button, [(1, 2), (-30, 20), (5, -4)])
                    self.display.xdotool("mouseup", button)
                    pointer = self.display.pointer()
                    self.display.xdotool("mousemove", pointer[0] - 20, pointer[1] + 10)
                    self.assert_stays(program, position)

    def test_close_button_ends_the_program(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            program.click(*h.center(h.CLOSE))
            self.assertEqual(program.wait_exit(), 0)
            self.assertNotIn("mofunews:", program.stderr())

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

    def test_launch_without_companion_is_reported(self):
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            program.click(*h.center(h.LAUNCH))
            box = program.wait_message_box(h.ACTION_TIMEOUT)
            lines = [line for line in program.stderr().splitlines() if line.startswith("mofunews:")]
            self.assertEqual(len(lines), 1, lines)
            self.assertTrue(lines[0].startswith("mofunews: cannot start the companion program"), lines[0])
            self.assertIn(h.COMPANION, lines[0])
            program.save_shot("launch-without-companion-box", self.display.shot(box))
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
