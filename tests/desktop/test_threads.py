# SPDX-License-Identifier: MIT
"""The program's threads: no more at a scale of 2 or 3 than at 1, once its window shows and ticks."""

import os
import unittest

import harness as h

TICKS = 10


def threads(pid):
    """The names of the process's threads, from /proc."""
    names = []
    for task in sorted(os.listdir(f"/proc/{pid}/task")):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                names.append(comm.read().strip())
        except FileNotFoundError:  # a thread that ended since the listing
            pass
    return names


class ThreadsTest(h.DesktopTest):
    def threads_once_ticking(self, scale):
        """The threads of a run at `scale`, after its first picture and TICKS ticks of the headline."""
        with self.display.start(scale=scale) as program:
            self.wait_ticker_window(program)
            # Each tick moves the headline: as many different looks of the text row, as many ticks.
            looks = set()

            def ticked():
                looks.add(program.region(program.shot(), h.TEXT_BAND))
                return len(looks) > TICKS

            h.poll(ticked, h.START_TIMEOUT, 0.01, f"{TICKS} ticks of the headline")
            self.assertTrue(program.alive())
            return threads(program.pid)

    def test_as_many_threads_at_every_scale(self):
        found = {scale: self.threads_once_ticking(scale) for scale in (1, 2, 3)}
        self.assertGreater(len(found[1]), 0)
        for scale in (2, 3):
            self.assertEqual(len(found[scale]), len(found[1]), f"threads at each scale: {found}")


if __name__ == "__main__":
    unittest.main()
