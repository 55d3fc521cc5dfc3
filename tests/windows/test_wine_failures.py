# SPDX-License-Identifier: MIT
"""mofunews.exe under Wine with a paint that fails: test builds of the program whose picture in
memory cannot be made after the window's frame, so the first paint, which Windows runs inside
UpdateWindow, fails as a shortage fails it; in the second build that failure escapes a noexcept
function. Either way the program ends with its one message, and while the message shows, the
window does nothing: a drag by its title strip moves nothing."""

import os
from unittest import mock

import wine_harness as w
from test_wine_install import traced_message_boxes
from wine_harness import h

PICTURE_REFUSED = "cannot make the window's picture: "
UNEXPECTED = "the program stopped on an error it did not expect: "


def box_button(display, box):
    """The screen point of the message box's button, its only control at the bottom right, once drawn."""
    image = display.shot(box)
    corner = image.pixel(image.width - 1, image.height - 1)
    points = [(x, y) for y in range(image.height // 2, image.height) for x in range(image.width // 2, image.width)
              if max(abs(a - b) for a, b in zip(image.pixel(x, y), corner)) > 32]
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    g = display.geometry(box)
    return g.x + (min(xs) + max(xs)) // 2, g.y + (min(ys) + max(ys)) // 2


class FailingPaintTest(w.WineDesktopTest):
    def test_a_failing_paint_ends_with_one_message_and_the_window_takes_no_input_meanwhile(self):
        for build, reported in (("MOFUNEWS_FAILING_PAINT", PICTURE_REFUSED),
                                ("MOFUNEWS_TERMINATING_PAINT", UNEXPECTED + PICTURE_REFUSED)):
            with self.subTest(build=build), mock.patch.dict(os.environ, {"MOFUNEWS_BINARY": os.environ[build]}), \
                    self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}, env={"WINEDEBUG": "+msgbox"}) as program:
                box = program.wait_message_box()
                line = self.assert_one_failure_line(program)
                self.assertTrue(line.startswith("mofunews: " + reported), line)
                self.assertEqual(traced_message_boxes(program.stderr()), [line.removeprefix("mofunews: ")])

                # The window was shown before its first paint failed; with the message up, a press on its
                # title strip and moves that would drag it reach no handler.
                windows = program.main_windows()
                self.assertEqual(len(windows), 1, program.windows())
                program.window = windows[0]
                before = program.geometry().position
                grab = program.screen_point(*h.STRIP_POINT)
                button = h.poll(lambda: box_button(self.display, box), h.ACTION_TIMEOUT, 0.05, "the box's button")
                untouched = self.display.shot(box)
                self.display.xdotool("mousemove", *grab, "mousedown", 1, "mousemove", grab[0] + 40, grab[1] + 30,
                                     "mousemove", grab[0] + 90, grab[1] + 70, "mouseup", 1,
                                     "mousemove", *button, "mousedown", 1)
                # The box's button shows pressed only once the moves before it have been handled.
                h.poll(lambda: self.display.shot(box) != untouched, h.ACTION_TIMEOUT, 0.02, "the box's button pressed")
                self.assertEqual(program.geometry().position, before, "the window moved while the failure showed")
                self.display.xdotool("mouseup", 1)
                self.assertEqual(program.wait_exit(), 1)
                self.assertEqual(len(program.failure_lines()), 1, program.stderr())


if __name__ == "__main__":
    import unittest

    unittest.main()
