# SPDX-License-Identifier: MIT
"""Start-up: the window the window manager gets, and the failure path when a data file is missing."""

import os
import unittest

import harness as h

# Where the installed program's sample is, as the build configured it; a missing file's message names it.
INSTALLED_SAMPLE = os.environ["MOFUNEWS_INSTALLED_SAMPLE"]
# Named only where it is: a build that is not installed has none there.
SAMPLE_HINT = (f"; the sample data that comes with the program is in {INSTALLED_SAMPLE}, and its menu entry starts"
               " it there: start the program from the menu, or copy the five data files from there into the working"
               " folder") if os.path.isdir(INSTALLED_SAMPLE) else ""

def dark_pixels(image):
    """Pixels of the headline's black text in the text row (the row itself is light)."""
    return sum(1 for x in range(image.width) for y in range(image.height) if max(image.pixel(x, y)) < 100)


class StartupTest(h.DesktopTest):
    def test_a_frameless_window_off_the_taskbar_with_the_sample_data(self):
        with self.display.start() as program:
            window, geometry = self.wait_ticker_window(program)
            self.assertEqual(geometry.size, (320, 64))
            self.assertFalse(geometry.override_redirect, "the window manager must place the window")
            hints = self.display.x("xprop", "-id", str(window), "WM_NORMAL_HINTS")
            self.assertNotIn("specified location", hints, "the program asks for a place of its own")

            extents = self.display.xprop(window, "_NET_FRAME_EXTENTS")
            self.assertIn(extents, (None, "0, 0, 0, 0"), "the window has a frame")
            parent = self.display.parent(window)
            if parent != self.display.root():
                self.assertEqual(self.display.geometry(parent).size, (320, 64),
                                 "the window manager's frame is larger than the window")

            states = [s.strip() for s in (self.display.xprop(window, "_NET_WM_STATE") or "").split(",")]
            self.assertIn("_NET_WM_STATE_SKIP_TASKBAR", states)
            self.assertIn("_NET_WM_STATE_SKIP_PAGER", states)
            self.assertEqual(self.display.xprop(window, "WM_NAME"), f'"{h.TITLE}"')

            others = [g for w, g in program.windows() if g.viewable and w != window]
            self.assertEqual(others, [], "more than one window showed")

            # The sample headlines reach the text row.
            frame = h.poll(lambda: (lambda f: f if dark_pixels(program.region(f, h.TEXT_BAND)) > 20 else None)(
                program.shot()), h.ACTION_TIMEOUT, 0.02, "a sample headline in the text row")
            program.save_shot("startup-sample-data", frame)
            self.assertTrue(program.alive())

    def test_missing_data_file_is_reported_and_no_window_shows(self):
        for index, name in enumerate(h.DATA_FILES):
            # The box goes by either of its ways: Return, or a click on its button.
            dismiss = "OK" if index % 2 else "Return"
            with self.subTest(missing=name, dismiss=dismiss), self.display.start(files={name: None}) as program:
                box = program.wait_message_box(forbid_main_window=True)
                folder = os.path.realpath(program.folder)
                expected = (f'mofunews: cannot open "{name}" in the working folder {folder}: No such file or directory'
                            f"{SAMPLE_HINT}")
                self.assertEqual(program.failure_lines(), [expected])
                if name == h.DATA_FILES[0]:
                    program.save_shot(f"startup-missing-{name}-box", self.display.shot(box))
                self.assertEqual(program.main_windows(), [], "a 320x64 window shows beside the message box")
                if dismiss == "OK":
                    self.assertEqual(program.dismiss_with_ok(box), 1)
                else:
                    self.assertEqual(program.dismiss_with_return(box), 1)

    def test_started_in_an_empty_folder_it_says_where_the_sample_is(self):
        # The first try after installing: `mofunews` typed in a terminal in the home folder.
        with self.display.start(sample=False) as program:
            box = program.wait_message_box(forbid_main_window=True)
            program.save_shot("startup-empty-folder-box", self.display.shot(box))
            line = self.assert_one_failure_line(program)
            self.assertTrue(line.startswith('mofunews: cannot open "Hinmei.sys" in the working folder'), line)
            self.assertTrue(line.endswith("No such file or directory" + SAMPLE_HINT), line)
            self.assertEqual(program.dismiss_with_return(box), 1)


if __name__ == "__main__":
    unittest.main()
