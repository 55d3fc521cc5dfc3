# SPDX-License-Identifier: MIT
"""mofunews.exe under Wine among other windows and screens: a press raises it over a covering
window, a change of scale mid-drag keeps the drag on the pointer, and it starts inside the
work area. Wine has one screen and keeps an unactivated popup above every X window, so the
scale change is sent as Windows would send it, and the stacking is read from Windows' own order."""

import contextlib
import os
import subprocess
import time
import unittest
from pathlib import Path

import wine_harness as w
from wine_harness import h

PROBE = os.environ.get("MOFUNEWS_WINDOW_PROBE", "")
FILES = {"mofunews.sys": h.NO_TEMPLATES}


def probe(display, *args):
    return w.wine(PROBE, *map(str, args), display=display).split()


@contextlib.contextmanager
def covering_window(display, left, top, width, height):
    """An ordinary window, shown and activated over the given place, while inside."""
    cover = subprocess.Popen([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], PROBE, "cover",
                              str(left), str(top), str(width), str(height), "60"],
                             env=display.env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    try:
        if cover.stdout.readline().strip() != b"shown":
            raise AssertionError("the covering window did not show")
        yield
    finally:
        cover.kill()
        cover.wait(timeout=30)
        cover.stdout.close()


@contextlib.contextmanager
def taskbar(display, left, top):
    """A window reserving `left` pixels at the screen's left and `top` at its top, as a docked taskbar does."""
    bar = subprocess.Popen(["xmessage", "-geometry", "200x30+400+300", "taskbar"], env=display.env(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        found = h.poll(lambda: display.x("xdotool", "search", "--class", "xmessage", check=False).split(),
                       h.START_TIMEOUT, 0.05, "the taskbar stand-in")
        for window in found:
            display.x("xprop", "-id", window, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT",
                      f"{left}, 0, {top}, 0")
        h.poll(lambda: display.x("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")[:2]
               == [f" {left}", f" {top}"], h.ACTION_TIMEOUT, 0.05, "the window manager to shrink the work area")
        yield
    finally:
        bar.kill()
        bar.wait(timeout=30)
        h.poll(lambda: display.x("xprop", "-root", "_NET_WORKAREA").split("=")[1].split(",")[:2] == [" 0", " 0"],
               h.ACTION_TIMEOUT, 0.05, "the work area to be whole again")


class ScreensTest(w.WineDesktopTest):
    def test_a_press_raises_the_window_over_a_covering_one_without_taking_the_focus(self):
        with self.display.start(files=FILES) as program:
            program.wait_window()
            g = program.geometry()
            # Over all of it but the right end, where the press lands; covered anew for each button.
            for button in (1, 3, 8):
                with self.subTest(button=button), covering_window(self.display, g.x - 10, g.y - 10, 270, 90):
                    self.assertEqual(probe(self.display, "above"), ["cover"], "the covering window is not above the toy")
                    self.display.xdotool("mousemove", g.x + 300, g.y + 30, "click", button)
                    h.poll(lambda: probe(self.display, "above") == [], h.ACTION_TIMEOUT, 0.1,
                           f"the toy to rise above the covering window on a press of button {button}")
                    # Activated, Wine would have handed it to the window manager.
                    self.assertTrue(program.geometry().override_redirect, "the press activated the toy")

    def test_a_change_of_scale_mid_drag_takes_the_suggested_rectangle_and_keeps_the_pointer_on_the_strip(self):
        art = h.Image.load(Path(os.environ["MOFUNEWS_ART"]) / "back@150.png")
        with self.display.start(files=FILES) as program:
            program.wait_window()
            self.drag(program, 1, [(200, 150)])
            self.display.xdotool("mouseup", 1)
            self.drag(program, 1, [(10, 5)])
            pointer = self.display.pointer()
            grab = tuple(p - q for p, q in zip(pointer, program.geometry().position))
            self.assertEqual(grab, h.STRIP_POINT)

            # Onto a 150 % screen: Windows suggests the rectangle that keeps the pointer on the same strip point.
            left, top = pointer[0] - grab[0] * 3 // 2, pointer[1] - grab[1] * 3 // 2
            suggested = [left, top, left + 480, top + 96]
            self.assertEqual([int(v) for v in probe(self.display, "dpi", 144, *suggested)], suggested,
                             "the rectangle was not taken, or a still pointer moved the window")
            self.assertEqual(program.geometry().position, (left, top))
            self.assertEqual(program.geometry().size, (480, 96))
            program.scale = 1.5
            # Drawn anew from the pictures for 150 %, all of it, not the old ones stretched.
            own = [tuple(int(v * 1.5 + 0.5) for v in r) for r in (h.FACE, h.LAUNCH, h.CLOSE)]
            h.poll(lambda: program.shot().differing(art, fuzz=5, outside=own) == 0, h.ACTION_TIMEOUT, 0.05,
                   "the window drawn at 150 %")
            for dx, dy in ((7, 3), (-20, 11)):
                self.display.xdotool("mousemove_relative", "--", dx, dy)
                left, top = left + dx, top + dy
                h.poll(lambda: program.geometry().position == (left, top), h.ACTION_TIMEOUT, 0.01,
                       f"the drag to go on at 150 % by {(dx, dy)}")

            # Back to 100 %, with a rectangle that keeps the top-left corner instead: the drag goes on from
            # where the pointer now is on the strip, without a jump and without a still pointer moving it.
            suggested = [left, top, left + 320, top + 64]
            self.assertEqual([int(v) for v in probe(self.display, "dpi", 96, *suggested)], suggested,
                             "the rectangle was not taken, or a still pointer moved the window")
            self.assertEqual(program.geometry().size, (320, 64))
            still = program.geometry().position
            deadline = time.monotonic() + 0.5
            while time.monotonic() < deadline:
                self.assertEqual(program.geometry().position, still, "the window moved under a still pointer")
            self.display.xdotool("mousemove_relative", "--", -5, 2)
            h.poll(lambda: program.geometry().position == (left - 5, top + 2), h.ACTION_TIMEOUT, 0.01,
                   "the drag to go on at 100 %")
            self.display.xdotool("mouseup", 1)


class WorkAreaTest(w.WineDesktopTest):
    """A display and a wine server of its own: Wine reads the work area when its first program on a display starts."""

    def test_it_starts_inside_a_work_area_that_does_not_start_at_the_corner(self):
        with taskbar(self.display, 50, 40):
            self.assertEqual(probe(self.display, "workarea")[:2], ["50", "40"], "Wine did not take the work area")
            with self.display.start(files=FILES) as program:
                program.wait_window()
                # The desktop's default place for it is the corner: moved right and down, no further.
                self.assertEqual(program.geometry().position, (50, 40))


if __name__ == "__main__":
    unittest.main()
