# SPDX-License-Identifier: MIT
# Copyright (c) 2026 The mofunews team
"""mofunews.exe under Wine on another virtual desktop: cloaked by DWM, it does not tick (its threads
do not even wake) and, shown again, goes on where it stood. Wine has no DWM: the probe raises the
win events DWM raises, and Wine's DwmGetWindowAttribute cannot say, so the events decide."""

import os
import time
from pathlib import Path

import wine_harness as w
from wine_harness import h

CLOAK_PROBE = Path(os.environ.get("MOFUNEWS_CLOAK_PROBE", ""))


def wakeups(pid):
    """How many times the threads of process `pid` have run again: their context switches."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            for line in (task / "status").read_text().splitlines():
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
        except OSError:
            continue  # a thread that ended meanwhile
    return total


def wakeups_over(pid, seconds):
    before = wakeups(pid)
    time.sleep(seconds)
    return wakeups(pid) - before


class CloakTest(w.WineDesktopTest):
    def probe(self, *args):
        return w.wine(CLOAK_PROBE, *args, display=self.display).strip()

    @staticmethod
    def settled(program):
        """The frame once two shots in a row agree: the last tick's paint has reached the screen."""
        previous = [program.shot()]

        def same():
            shot = program.shot()
            agreed = shot == previous[0]
            previous[0] = shot
            return shot if agreed else None
        return h.poll(same, h.ACTION_TIMEOUT, 0.05, "the window to stand still")

    def test_cloaked_it_neither_ticks_nor_wakes_and_shown_again_goes_on_where_it_stood(self):
        with self.display.start(files={"mofunews.sys": h.templates("MOFU-0123")}) as program:
            program.wait_window()
            # What Wine answers for the attribute: the toy must not wait for it.
            attribute = self.probe("attribute")
            self.assertFalse(attribute.startswith("0x00000000 ") and not attribute.endswith(" 0"),
                             f"Wine says the toy is cloaked before anything cloaked it: {attribute}")
            self.wait_text(program)
            # Seen, two seconds of ticking wake its threads hundreds of times under Wine.
            seen = wakeups_over(program.pid, 2.0)
            self.assertGreater(seen, 80, "it hardly woke while seen: the count below would prove nothing")
            self.probe("cloak")
            stood = self.settled(program)
            cloaked = wakeups_over(program.pid, 2.0)
            # Forty ticks, 120 pixels of headline, were it still ticking.
            self.assertEqual(program.shot(), stood, "it ticked on while cloaked")
            self.assertLessEqual(cloaked, 2, f"cloaked, its threads woke {cloaked} times in 2 s (seen: {seen})")
            self.probe("uncloak")
            moved = h.poll(lambda: (lambda f: f if f != stood else None)(program.shot()), h.ACTION_TIMEOUT, 0.01,
                           "the toy to tick again")
            # The first frames after: a few ticks on from where it stood, 3 pixels each.
            shift = h.best_shift(h.ink_columns(stood), h.ink_columns(moved), 60)
            self.assertIsNotNone(shift, "the headline seen again is not the one that stood")
            self.assertLessEqual(abs(shift[0]), 15, f"the headline jumped {shift[0]} pixels")
            self.assertGreater(wakeups_over(program.pid, 1.0), 40, "shown again, it did not wake to tick")


if __name__ == "__main__":
    import unittest
    unittest.main()
