# SPDX-License-Identifier: MIT
# Copyright (c) 2026 The mofunews team
"""A window wholly covered by another one does not tick: with no compositor the X server
says so, the program stops its timer until it shows again, and the headline then goes on
from where it stood. Partly covered, it ticks on.
"""

import contextlib
import subprocess
import time
import unittest

import harness as h

# Long enough that the headline is still crossing the row after the whole test.
TEXT = "MOFU-COVER-" * 30
COVERED_SECONDS = 2.0  # 40 ticks, were it ticking
COVER_NAME = "mofunews-cover"
MARGIN = 40  # the covering window's reach past the toy on every side (its title bar included)


def main_thread_wakeups(pid):
    """How often the program's main thread has gone to sleep and woken again so far."""
    with open(f"/proc/{pid}/task/{pid}/status") as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise RuntimeError("no context switch count")


class CoveredTest(h.DesktopTest):
    @contextlib.contextmanager
    def cover(self, program, x, y, width, height):
        """Another client's window over that rectangle of the screen while inside."""
        cover = h.Child(["xev", "-geometry", f"{width}x{height}+{x}+{y}", "-name", COVER_NAME],
                        self.display.env())
        try:
            def mapped():
                # xev names no process on its window: found by its name.
                found = self.display.x("xdotool", "search", "--onlyvisible", "--name", f"^{COVER_NAME}$",
                                       check=False).split()
                return int(found[0]) if found and cover.poll() is None else None
            window = h.poll(mapped, h.ACTION_TIMEOUT, 0.02, "the covering window")
            program.note(f"covered by {window:#x}: {self.display.geometry(window)}")
            yield window
        finally:
            cover.stop()
            program.note("cover gone")

    def shot_in_view(self, program, like):
        """The first frame after the cover went that shows the window whole again (its pictures
        outside the text row and the face as in `like`), and when it was taken."""
        def whole():
            image, _, end = program.timed_shot()
            moving = [program.device_rect(h.TEXT_BAND), program.device_rect(h.FACE)]
            return (image, end) if image.differing(like, outside=moving) == 0 else None
        return h.poll(whole, h.ACTION_TIMEOUT, 0.01, "the window to show again")

    def test_wholly_covered_it_does_not_tick_and_goes_on_where_it_stood(self):
        with self.display.start(files={"mofunews.sys": h.templates(TEXT)}) as program:
            program.wait_window()
            before = self.wait_text(program)
            geometry = program.geometry()
            seen = time.monotonic()
            with self.cover(program, geometry.x - MARGIN, geometry.y - MARGIN, geometry.width + 2 * MARGIN,
                            geometry.height + 2 * MARGIN):
                covered = time.monotonic()
                # The timer stops at the server's word; a tick or two may still come before it.
                time.sleep(0.3)
                wakeups = main_thread_wakeups(program.pid)
                time.sleep(COVERED_SECONDS)
                wakeups = main_thread_wakeups(program.pid) - wakeups
            uncovered = time.monotonic()
            program.note(f"the main thread woke {wakeups} times in {COVERED_SECONDS} s covered")
            print(f"\n[covered] the main thread woke {wakeups} times in {COVERED_SECONDS} s covered", flush=True)
            # Ticking, it wakes at least once a tick: 40 times.
            self.assertLessEqual(wakeups, 4, f"covered, the program woke {wakeups} times in {COVERED_SECONDS} s")

            after, shown = self.shot_in_view(program, before)
            # At most the ticks before the cover took hold and after it went, never those between.
            ticks = h.ticks_between(seen, covered + 0.3) + h.ticks_between(uncovered, shown)
            shift = h.best_shift(h.ink_columns(before), h.ink_columns(after), 3 * ticks + 150)
            self.assertIsNotNone(shift, "the headline is not in the row after the cover went")
            self.assertEqual(shift[1], 0, "the text changed instead of moving on")
            self.assertLessEqual(shift[0], 3 * ticks, f"the headline moved {shift[0]} px while covered; "
                                                      f"at most {ticks} ticks came outside the cover")

            # And it ticks again.
            h.poll(lambda: program.shot() != after, h.ACTION_TIMEOUT, 0.02, "the headline to move on")

    def test_partly_covered_it_ticks_on(self):
        with self.display.start(files={"mofunews.sys": h.templates(TEXT)}) as program:
            program.wait_window()
            self.wait_text(program)
            geometry = program.geometry()
            # Over all but the rightmost 100 px: the text row's end shows.
            with self.cover(program, geometry.x - MARGIN, geometry.y - MARGIN, geometry.width - 100 + MARGIN,
                            geometry.height + 2 * MARGIN):
                time.sleep(0.3)
                wakeups = main_thread_wakeups(program.pid)
                time.sleep(1.0)
                wakeups = main_thread_wakeups(program.pid) - wakeups
            print(f"\n[covered] partly covered, the main thread woke {wakeups} times in 1 s", flush=True)
            self.assertGreaterEqual(wakeups, 10, f"partly covered, the program woke only {wakeups} times in 1 s")


if __name__ == "__main__":
    unittest.main()
