"""The headline on screen: where it is drawn, how it moves, the talking face, and the next headline.

The pictures-only look is taken from a run without templates; a run with one
fixed-text template is then filmed from its start until the first headline has
gone and the next one is in, and every frame is compared with that look.
"""

import math
import time
import unittest

import harness as h

TEXT = "MOFU-0123"
TICK_SECONDS = 0.05
BAND_LEFT = h.TEXT_BAND[0]
BAND_RIGHT = h.TEXT_BAND[0] + h.TEXT_BAND[2] - 1  # 303


def background_pair(display):
    """The two looks of the window without text: face picture hidden and shown."""
    with display.start(files={"mofunews.sys": h.NO_TEMPLATES}) as program:
        program.wait_window()
        looks = set()
        h.poll(lambda: looks.add(program.shot()) or len(looks) >= 2, h.START_TIMEOUT, 0,
               "the face picture to change")
        return sorted(looks, key=lambda image: image.rgb)


class TickerTest(h.DesktopTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.backgrounds = background_pair(cls.display)
            cls.program = cls.display.start(files={"mofunews.sys": h.templates(TEXT)})
            cls.program.wait_window()
            cls.frames = cls.film()
            cls.program.save_shot("ticker-fixed-text", cls.headline(0)[len(cls.headline(0)) // 2][1])
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if getattr(cls, "program", None):
            cls.program.close()
        super().tearDownClass()

    @classmethod
    def film(cls):
        """(when, frame, ink extent, headline number) until the second headline is well in the row;
        `when` is the time before and after the screenshot, as it was taken somewhere between.

        A headline is the next one when its text shows far right of where the last text was."""
        frames, number, last = [], -1, None
        deadline = time.monotonic() + h.START_TIMEOUT
        while time.monotonic() < deadline:
            before = time.monotonic()
            frame = cls.program.shot()
            now = (before, time.monotonic())
            extent = cls.ink_extent(frame)
            if extent is not None:
                if last is None or extent[0] > last[0] + 60:
                    number += 1
                last = extent
            frames.append((now, frame, extent, number))
            if number == 1 and h.ink_amount(cls.ink(frame)) >= 150 and extent[0] <= 260:
                return frames
        raise AssertionError(f"filmed {len(frames)} frames without seeing two headlines")

    @classmethod
    def headline(cls, number):
        return [f for f in cls.frames if f[3] == number and f[2] is not None]

    @classmethod
    def ink(cls, frame):
        return h.ink_columns(frame, cls.backgrounds[0], h.TEXT_BAND)

    @classmethod
    def ink_extent(cls, frame):
        return h.ink_extent(cls.ink(frame), BAND_LEFT)

    def matching_background(self, frame):
        """Index of the background the frame equals outside the text row, or None."""
        for index, background in enumerate(self.backgrounds):
            if frame.differing(background, outside=[h.TEXT_BAND]) == 0:
                return index
        return None

    def test_backgrounds_differ_only_in_the_face(self):
        a, b = self.backgrounds
        self.assertGreater(a.differing(b), 0)
        self.assertEqual(a.differing(b, outside=[h.FACE]), 0, "the two looks differ outside the face picture")
        self.assertEqual(self.program.region(a, h.TEXT_BAND), self.program.region(b, h.TEXT_BAND))

    def test_text_is_drawn_only_between_the_panel_and_the_end_cap(self):
        for when, frame, extent, number in self.frames:
            if self.matching_background(frame) is None:
                path = self.program.save_shot("ticker-text-outside-row", frame)
                self.fail(f"pixels outside x {BAND_LEFT}..{BAND_RIGHT}, rows 16..31 differ from the "
                          f"pictures-only window (covering the left panel, end cap or elsewhere): {path}")
        # The frames did show text at both ends of the row.
        extents = [f[2] for f in self.headline(0)]
        self.assertLessEqual(min(e[0] for e in extents), BAND_LEFT + 2, "the text never reached the left panel")
        self.assertGreaterEqual(max(e[1] for e in extents), BAND_RIGHT - 2, "the text never touched the end cap")

    def test_text_enters_from_the_end_cap(self):
        for number in (0, 1):
            first = self.headline(number)[0][2]
            # Filmed within a few ticks of its first showing, so still by the end cap.
            self.assertGreaterEqual(first[0], 184, f"headline {number + 1} first showed at x {first}")

    def test_text_moves_left_in_steps_of_three_pixels(self):
        shifts = []
        for number in (0, 1):
            previous = previous_frame = taken = None
            for when, frame, extent, _ in self.headline(number):
                columns = self.ink(frame)
                # A sliver of text by the end cap or the panel is too little to line up.
                if h.ink_amount(columns) < 60:
                    continue
                if previous is not None and columns != previous:
                    # A screenshot can take a second on a busy machine: as far as the ticks between the two allow.
                    ticks = math.ceil((when[1] - taken[0]) / TICK_SECONDS) + 1
                    found = h.best_shift(previous, columns, max(60, min(3 * ticks, h.TEXT_BAND[2])))
                    self.assertIsNotNone(found, "two frames of the same headline do not line up")
                    shift, mismatch, compared = found
                    if mismatch > compared // 50:
                        kept = [self.program.save_shot(f"ticker-changed-shape-{n}", f)
                                for n, f in (("before", previous_frame), ("after", frame))]
                        self.fail(f"the text changed shape while moving: {mismatch} of {compared} pixels, in the"
                                  f" {when[1] - taken[0]:.2f} s between the screenshots {kept[0]} and {kept[1]}")
                    self.assertEqual(shift % 3, 0, f"the text moved {shift} px between two frames")
                    self.assertGreater(shift, 0, "the text changed without moving")
                    shifts.append(shift)
                previous, previous_frame, taken = columns, frame, when
        self.assertGreaterEqual(len(shifts), 20, "the text hardly moved while filmed")

    def test_face_picture_is_shown_two_steps_and_hidden_two_steps(self):
        # Face and text change on the same tick, so the text's place counts the ticks.
        state_at = {}
        for when, frame, extent, _ in self.headline(0):
            if extent[0] < BAND_LEFT + 6:
                continue  # the left edge is under the panel: no longer a place to count by
            state = self.matching_background(frame)
            self.assertEqual(state_at.setdefault(extent[0], state), state,
                             f"two looks of the face with the text at x {extent[0]}")
        steps = {(max(state_at) - x) // 3: state for x, state in state_at.items()}
        self.assertEqual(set(steps.values()), {0, 1}, "the face picture did not change")
        pairs = [(n, n + 2) for n in steps if n + 2 in steps] + [(n, n + 4) for n in steps if n + 4 in steps]
        self.assertGreater(len(pairs), 20, "too few steps filmed to tell the face's rhythm")
        for n, m in pairs:
            expected_same = m - n == 4
            self.assertEqual(steps[n] == steps[m], expected_same,
                             f"the face at steps {n} and {m}: {steps[n]} and {steps[m]}; "
                             f"looks by step: {[steps.get(i) for i in range(max(steps) + 1)]}")

    def test_next_headline_follows_when_the_text_has_passed_the_panel(self):
        last_old, first_new = self.headline(0)[-1], self.headline(1)[0]
        # The old one went on until its right edge was at the panel...
        self.assertLessEqual(last_old[2][1], BAND_LEFT + 30,
                             f"the headline vanished at x {last_old[2]}, before it had passed the left panel")
        # ...and the new one came soon after.
        self.assertLess(first_new[0][1] - last_old[0][1], 2.0, "the next headline was late")
        # Same template, same text: it lines up with the first one where that was a little further left.
        new = self.headline(1)[-1]
        old = next(f for f in self.headline(0) if f[2][0] <= new[2][0])
        self.program.save_shot("ticker-next-headline", new[1])
        found = h.best_shift(self.ink(new[1]), self.ink(old[1]), 60)
        self.assertIsNotNone(found, "the next headline does not line up with the first")
        self.assertLessEqual(found[1], found[2] // 50, "the next headline's text differs from the first")


if __name__ == "__main__":
    unittest.main()
