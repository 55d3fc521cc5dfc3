# SPDX-License-Identifier: MIT
"""A move between screens of different pixel ratios, by a drag of the title strip.

One Xvfb screen is split into two RandR monitors side by side, which Qt takes for two
screens; QT_SCREEN_SCALE_FACTORS gives the right one a ratio of 2. The window starts on
the left one at ratio 1 and is dragged onto the right one and back: at each ratio its
frames must match the golden images of that scale (as in test_golden), the headline must
go on scrolling in steps of that scale, no X error may reach the program's output, and
after a few moves the server holds as many of the program's pixmaps as at the start.

On X the row and the face are the server's copies of pictures it holds; MOFUNEWS_PRESENTER
=widget runs the same moves through Qt's widget path (desktop.rescale.widgets).
"""

import os
import tempfile
import unittest
from pathlib import Path

import harness as h

PRESENTER = os.environ.get("MOFUNEWS_PRESENTER")
MONITOR_WIDTH, MONITOR_HEIGHT = 1024, 768
# The right monitor's ratio, by the monitor's name (Qt names a screen after its RandR monitor).
SCALE_FACTORS = "left=1;right=2"
FILM_SECONDS = 0.6  # a dozen ticks: both face looks come by
ROUND_TRIPS = 3  # moves there and back before the server's pixmaps are counted again
TEXT = "MOFU-0123"
# Qt's xcb plugin reports an X error of its connection, which the row and the face share, only
# as a debug message of this category.
LOGGING_RULES = "qt.qpa.xcb.debug=true"
X_ERRORS = ("XCB error", "X Error")  # as Qt's xcb plugin and Xlib report one


class TwoRatioDisplay(h.Display):
    """A private display whose screen RandR splits into two monitors, "left" (primary, where a
    new window is placed) and "right"."""

    def __init__(self):
        super().__init__(2 * MONITOR_WIDTH, MONITOR_HEIGHT)

    def _start(self):
        super()._start()
        mm = f"{MONITOR_WIDTH}/271x{MONITOR_HEIGHT}/203"
        # The left monitor takes over the screen's one output, so that no third one covers both.
        self.x("xrandr", "--setmonitor", "*left", f"{mm}+0+0", "screen")
        self.x("xrandr", "--setmonitor", "right", f"{mm}+{MONITOR_WIDTH}+0", "none")
        monitors = self.x("xrandr", "--listmonitors")
        if "Monitors: 2" not in monitors:
            raise h.SessionError(f"the screen was not split into two monitors:\n{monitors}")


class RescaleTest(h.DesktopTest):
    @classmethod
    def setUpClass(cls):
        cls.display = TwoRatioDisplay().__enter__()

    def setUp(self):
        super().setUp()
        self.scratch = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="mofunews-rescale-")))

    def start(self, files):
        return self.display.start(files=files, env={"MOFUNEWS_PRESENTER": PRESENTER, "QT_LOGGING_RULES": LOGGING_RULES,
                                                    "QT_SCREEN_SCALE_FACTORS": SCALE_FACTORS})

    def drag_to(self, program, scale, left, while_held=None):
        """Drags the window by its title strip until it lies wholly on the monitor starting at
        `left`, at `scale` device pixels a logical pixel; calls while_held(), if given, before the
        release, and returns the window's geometry."""
        g = program.geometry()
        ratio = g.width // h.WIDTH
        grab = (g.x + g.width // 2, g.y + h.STRIP_POINT[1] * ratio)
        # The window's centre to the middle of the target monitor, in a few hurried steps.
        target = (left + MONITOR_WIDTH // 2, grab[1] + 20)
        self.display.xdotool("mousemove", *grab, "mousedown", 1)
        steps = 6
        for n in range(1, steps + 1):
            self.display.xdotool("mousemove", grab[0] + (target[0] - grab[0]) * n // steps,
                                 grab[1] + (target[1] - grab[1]) * n // steps)

        def arrived():
            now = program.geometry()
            return now if now.size == (h.WIDTH * scale, h.HEIGHT * scale) and left <= now.x \
                and now.x + now.width <= left + MONITOR_WIDTH else None

        try:
            arrived_at = h.poll(arrived, h.ACTION_TIMEOUT, 0.02, f"the window on the monitor at x={left}")
        except TimeoutError:
            self.display.xdotool("mouseup", 1)
            self.fail(f"the pointer dragged the window to {target}, but it is {program.geometry()}, not wholly on "
                      f"the monitor at x={left} at {h.WIDTH * scale}x{h.HEIGHT * scale}")
        try:
            if while_held:
                while_held()
        finally:
            self.display.xdotool("mouseup", 1)
        program.note(f"dragged to {arrived_at}")
        # The release is over the strip still: the window stays.
        return arrived_at

    def assert_golden(self, program, scale, label):
        """The frames match the first-frame golden pair of `scale`, both face looks showing."""
        looks = program.film(FILM_SECONDS)
        matched = set()
        for index, look in enumerate(looks):
            self.assertEqual((look.width, look.height), (h.WIDTH * scale, h.HEIGHT * scale), label)
            actual = look.save_png(self.scratch / f"{label}-{index}.png")
            best, mismatches = h.closest_golden(actual, scale, "first-frame")
            if mismatches[best] > h.golden_allowance(scale):
                kept = program.save_shot(f"rescale-{PRESENTER or 'server'}-{label}-{index}", look)
                self.fail(f"{label}: a frame differs from both scale {scale} golden images in {mismatches} pixels; "
                          f"the frame is {kept}")
            matched.add(best)
        self.assertEqual(matched, {0, 1}, f"{label}: only one face look showed at scale {scale}")

    def assert_held_golden(self, program, scale, label):
        """Held by the drag, the ticker stands still; the frame it holds comes to match one of the
        first-frame golden pair of `scale`: what a screen change shows without waiting for a tick."""
        last = []

        def matching():
            look = program.shot()
            last[:] = [look]
            if (look.width, look.height) != (h.WIDTH * scale, h.HEIGHT * scale):
                return False
            best, mismatches = h.closest_golden(look.save_png(self.scratch / f"{label}-held.png"), scale, "first-frame")
            return mismatches[best] <= h.golden_allowance(scale)

        try:
            h.poll(matching, h.ACTION_TIMEOUT, 0.05)
        except TimeoutError:
            kept = program.save_shot(f"rescale-{PRESENTER or 'server'}-{label}-held", last[0])
            self.fail(f"{label}: held by the drag, the window never matched a scale {scale} golden image in "
                      f"{h.ACTION_TIMEOUT:.0f} s; the last frame is {kept}")

    def assert_scrolling(self, program, scale, label, attempts=3):
        """The headline moves on, by whole steps of three logical pixels at `scale`. Judged on two
        frames in a row; where the next headline comes in between them, on the next two."""
        judged = []
        for _ in range(attempts):
            first = poll_ink(program, scale)
            first_ink = h.ink_columns(first, scale=scale)

            def moved():
                image = program.shot()
                ink = h.ink_columns(image, scale=scale)
                return (image, ink) if ink != first_ink and h.ink_amount(ink) >= 60 else None

            try:
                later, later_ink = h.poll(moved, h.ACTION_TIMEOUT, 0.01, "the headline to move")
            except TimeoutError:
                kept = program.save_shot(f"rescale-{PRESENTER or 'server'}-{label}-text", first)
                self.fail(f"{label}: the headline did not move in {h.ACTION_TIMEOUT:.0f} s; it stands as in {kept}")
            shift = h.best_shift(first_ink, later_ink, 60 * scale)
            if shift is not None and shift[1] == 0 and shift[0] > 0 and shift[0] % (3 * scale) == 0:
                return
            judged.append((shift, first, later))
        kept = [program.save_shot(f"rescale-{PRESENTER or 'server'}-{label}-text-{n}", image)
                for n, image in enumerate(judged[-1][1:])]
        self.fail(f"{label}: the text did not move on by whole steps of {3 * scale} device pixels (shift, mismatching,"
                  f" compared: {[j[0] for j in judged]}); the last two frames are {kept}")

    def assert_no_x_error(self, program):
        errors = [line for line in program.stderr().splitlines() if any(e in line for e in X_ERRORS)]
        self.assertEqual(errors, [], "X errors reached the program's output")
        self.assertEqual(program.failure_lines(), [])

    def test_pictures_follow_the_ratio_and_server_pixmaps_do_not_grow(self):
        with self.start({"mofunews.sys": h.NO_TEMPLATES}) as program:
            program.wait_window()
            self.assertLess(program.geometry().x + h.WIDTH, MONITOR_WIDTH, "the window did not start on the left")
            self.assert_golden(program, 1, "start")
            pixmaps = program.server_pixmaps()
            program.note(f"{pixmaps} pixmaps on the server at the start")
            self.drag_to(program, 2, MONITOR_WIDTH, lambda: self.assert_held_golden(program, 2, "held-at-ratio-2"))
            self.assert_golden(program, 2, "moved-to-ratio-2")
            self.drag_to(program, 1, 0, lambda: self.assert_held_golden(program, 1, "held-at-ratio-1"))
            self.assert_golden(program, 1, "moved-back-to-ratio-1")
            for _ in range(ROUND_TRIPS - 1):
                self.drag_to(program, 2, MONITOR_WIDTH)
                self.drag_to(program, 1, 0)
            self.assert_golden(program, 1, "after-round-trips")
            # Frees reach the server with the program's next flush: wait for the count to settle.
            seen = []
            try:
                h.poll(lambda: seen.append(program.server_pixmaps()) or seen[-1] == pixmaps, h.ACTION_TIMEOUT, 0.2)
            except TimeoutError:
                self.fail(f"{pixmaps} pixmaps on the server at the start, {seen[-1]} after {ROUND_TRIPS} moves there"
                          " and back")
            self.assert_no_x_error(program)
            self.assertTrue(program.alive())

    def test_headline_keeps_scrolling_at_each_ratio(self):
        with self.start({"mofunews.sys": h.templates(TEXT)}) as program:
            program.wait_window()
            self.assert_scrolling(program, 1, "start")
            self.drag_to(program, 2, MONITOR_WIDTH)
            self.assert_scrolling(program, 2, "moved-to-ratio-2")
            self.drag_to(program, 1, 0)
            self.assert_scrolling(program, 1, "moved-back-to-ratio-1")
            self.assert_no_x_error(program)


def poll_ink(program, scale):
    """A frame with some of the headline in the row."""
    return h.poll(lambda: (lambda image: image if h.ink_amount(h.ink_columns(image, scale=scale)) >= 60 else None)(
        program.shot()), h.START_TIMEOUT, 0.02, "the headline in the text row")


if __name__ == "__main__":
    unittest.main()
