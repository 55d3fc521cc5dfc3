# SPDX-License-Identifier: MIT
"""The headline on screen: where it is drawn, how it moves, the talking face, and the next headline.

The pictures-only look is taken from a run without templates; a run with one
fixed-text template is then filmed from its start, headline after headline, until
the frames tell each test what it needs (or a generous deadline passes), and every
frame is compared with that look. Between two frames, at most as many ticks can have
passed as the clock allows (harness.ticks_between): a busy machine films fewer
frames, never different ones.
"""

import time
import unittest
import zlib

import harness as h

TEXT = "MOFU-0123"
BAND_LEFT = h.TEXT_BAND[0]
BAND_RIGHT = h.TEXT_BAND[0] + h.TEXT_BAND[2] - 1  # 303
FILM_TIMEOUT = 150.0

# What the film waits for: steps of the text, pairs of face looks two and four steps apart,
# and a change of headline with its two sides filmed this close in ticks.
SHIFTS_NEEDED = 20
FACE_PAIRS_NEEDED = 21
CLOSE_TICKS = 20


def background_pair(display):
    """The two looks of the window without text: face picture hidden and shown."""
    with display.start(files={"mofunews.sys": h.NO_TEMPLATES}) as program:
        program.wait_window()
        looks = set()
        h.poll(lambda: looks.add(program.shot()) or len(looks) >= 2, h.START_TIMEOUT, 0,
               "the face picture to change")
        return sorted(looks, key=lambda image: image.rgb)


class Frame:
    """One look of the window, as long as it lasted: `first` and `last` are the (start, end)
    times of the first and last screenshot that showed it."""

    def __init__(self, image, taken, ink, extent, number, face):
        # Packed: a film on a busy machine may run to thousands of frames.
        self._size, self._packed = (image.width, image.height), zlib.compress(image.rgb, 1)
        self.first = self.last = taken
        self.ink, self.extent, self.number, self.face = ink, extent, number, face

    @property
    def image(self):
        return h.Image(*self._size, zlib.decompress(self._packed))


def ticks_from(earlier, later):
    """At most how many ticks came between the last sight of one frame and the first of a later one."""
    return h.ticks_between(earlier.last[0], later.first[1])


class TickerTest(h.DesktopTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        try:
            cls.backgrounds = background_pair(cls.display)
            cls.program = cls.display.start(files={"mofunews.sys": h.templates(TEXT)})
            cls.program.wait_window()
            cls.frames, cls.shortfall = cls.film()
            middle = cls.headline(0)[len(cls.headline(0)) // 2]
            cls.program.save_shot("ticker-fixed-text", middle.image)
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
        """The frames, headline after headline, until the evidence below is in or FILM_TIMEOUT
        has passed; and what was still missing then (empty when nothing).

        A headline is the next one when its text shows far right of where the last text was."""
        frames, number, last, inked = [], -1, None, None
        shifts, face_pairs, face_at = 0, 0, {}
        reached_panel = reached_cap = whole_later = False
        closest_change = None
        deadline = time.monotonic() + FILM_TIMEOUT
        previous = None
        while True:
            image, start, end = cls.program.timed_shot()
            if image == previous:
                frames[-1].last = (start, end)
            else:
                previous = image
                ink = cls.ink(image)
                extent = h.ink_extent(ink, BAND_LEFT)
                if extent is not None:
                    if last is None or extent[0] > last[0] + 60:
                        number += 1
                        if number > 0:
                            ticks = h.ticks_between(inked.last[0], end)
                            closest_change = min(ticks, closest_change or ticks)
                    last = extent
                frame = Frame(image, (start, end), ink, extent, number, cls.matching_background(image))
                if extent is not None and h.ink_amount(ink) >= 60 and inked and inked.number == number \
                        and h.ink_amount(inked.ink) >= 60 and inked.ink != ink:
                    shifts += 1
                if extent is not None and extent[0] >= BAND_LEFT + 6 and frame.face is not None:
                    looks = face_at.setdefault(number, {})
                    if extent[0] not in looks:
                        looks[extent[0]] = frame.face
                        face_pairs += sum(extent[0] + d in looks for d in (-12, -6, 6, 12))
                if extent is not None:
                    reached_panel |= extent[0] <= BAND_LEFT + 2
                    reached_cap |= extent[1] >= BAND_RIGHT - 2
                    whole_later |= number > 0 and h.ink_amount(ink) >= 150 and BAND_LEFT + 10 <= extent[0] <= 260
                    inked = frame
                frames.append(frame)
            missing = [what for what, needed in (
                (f"{SHIFTS_NEEDED} steps of the text ({shifts} filmed)", shifts < SHIFTS_NEEDED),
                (f"{FACE_PAIRS_NEEDED} pairs of looks two or four steps apart ({face_pairs} filmed)",
                 face_pairs < FACE_PAIRS_NEEDED),
                ("the text at the left panel", not reached_panel),
                ("the text at the end cap", not reached_cap),
                (f"a change of headline within {CLOSE_TICKS} ticks (the closest filmed: {closest_change} ticks)",
                 closest_change is None or closest_change > CLOSE_TICKS),
                ("a later headline whole in the row", not whole_later),
            ) if needed]
            if not missing or time.monotonic() > deadline:
                report = (f"filmed {len(frames)} frames of {number + 1} headlines in"
                          f" {time.monotonic() - deadline + FILM_TIMEOUT:.1f} s: {shifts} steps, {face_pairs} face"
                          f" pairs, closest change {closest_change} ticks; missing: {missing or 'nothing'}")
                cls.program.note(report)
                print(f"\n[ticker] {report}", flush=True)
                return frames, missing

    def assert_filmed(self, *topics):
        """Fails when the film ended before it had what a test needs (named by words in `topics`)."""
        missing = [m for m in self.shortfall if any(t in m for t in topics)]
        if missing:
            self.fail(f"filmed {len(self.frames)} frames in {FILM_TIMEOUT:.0f} s without " + "; ".join(missing))

    @classmethod
    def headline(cls, number):
        return [f for f in cls.frames if f.number == number and f.extent is not None]

    @classmethod
    def ink(cls, image):
        return h.ink_columns(image, cls.backgrounds[0], h.TEXT_BAND)

    @classmethod
    def matching_background(cls, image):
        """Index of the background the frame equals outside the text row, or None."""
        for index, background in enumerate(cls.backgrounds):
            if image.same_outside(background, h.TEXT_BAND):
                return index
        return None

    def changes(self):
        """(last frame of a headline, the frame after it, first frame of the next) for each change filmed."""
        found = []
        for number in range(1, self.frames[-1].number + 1):
            new = self.headline(number)[0]
            old = self.headline(number - 1)[-1]
            found.append((old, self.frames[self.frames.index(old) + 1], new))
        return found

    def test_backgrounds_differ_only_in_the_face(self):
        a, b = self.backgrounds
        self.assertGreater(a.differing(b), 0)
        self.assertEqual(a.differing(b, outside=[h.FACE]), 0, "the two looks differ outside the face picture")
        self.assertEqual(self.program.region(a, h.TEXT_BAND), self.program.region(b, h.TEXT_BAND))

    def test_text_is_drawn_only_between_the_panel_and_the_end_cap(self):
        for frame in self.frames:
            if frame.face is None:
                path = self.program.save_shot("ticker-text-outside-row", frame.image)
                self.fail(f"pixels outside x {BAND_LEFT}..{BAND_RIGHT}, rows 16..31 differ from the "
                          f"pictures-only window (covering the left panel, end cap or elsewhere): {path}")
        # The frames did show text at both ends of the row.
        self.assert_filmed("left panel", "end cap")
        extents = [f.extent for f in self.frames if f.extent is not None]
        self.assertLessEqual(min(e[0] for e in extents), BAND_LEFT + 2, "the text never reached the left panel")
        self.assertGreaterEqual(max(e[1] for e in extents), BAND_RIGHT - 2, "the text never touched the end cap")

    def test_text_enters_from_the_end_cap(self):
        judged = []
        for number in range(self.frames[-1].number + 1):
            first = self.headline(number)[0]
            at = self.frames.index(first)
            if at == 0:
                continue  # filmed in already: nothing tells since when
            # Before the frame, at most just short of the row's end, and three pixels a tick from there.
            ticks = ticks_from(self.frames[at - 1], first)
            self.assertGreaterEqual(first.extent[0], BAND_RIGHT - 3 * ticks - 9,
                                    f"headline {number + 1} first showed at x {first.extent}, at most {ticks} ticks"
                                    " after a frame without it")
            judged.append(ticks)
        self.assert_filmed("change of headline")
        self.assertLessEqual(min(judged, default=CLOSE_TICKS + 1), CLOSE_TICKS,
                             f"no headline's entrance was filmed closely: {judged} ticks")

    def test_text_moves_left_in_steps_of_three_pixels(self):
        shifts = []
        for number in range(self.frames[-1].number + 1):
            previous = None
            for frame in self.headline(number):
                # A sliver of text by the end cap or the panel is too little to line up.
                if h.ink_amount(frame.ink) < 60:
                    continue
                if previous is not None and frame.ink != previous.ink:
                    # A screenshot can take a second on a busy machine: as far as the ticks between the two allow.
                    ticks = ticks_from(previous, frame)
                    found = h.best_shift(previous.ink, frame.ink, max(60, min(3 * ticks, h.TEXT_BAND[2])))
                    self.assertIsNotNone(found, "two frames of the same headline do not line up")
                    shift, mismatch, compared = found
                    if mismatch > compared // 50:
                        kept = [self.program.save_shot(f"ticker-changed-shape-{n}", f.image)
                                for n, f in (("before", previous), ("after", frame))]
                        self.fail(f"the text changed shape while moving: {mismatch} of {compared} pixels, in at most"
                                  f" {ticks} ticks between the screenshots {kept[0]} and {kept[1]}")
                    self.assertEqual(shift % 3, 0, f"the text moved {shift} px between two frames")
                    self.assertGreater(shift, 0, "the text changed without moving")
                    self.assertLessEqual(shift, 3 * ticks, f"the text moved {shift} px in at most {ticks} ticks")
                    shifts.append(shift)
                previous = frame
        self.assert_filmed("steps of the text")
        self.assertGreaterEqual(len(shifts), SHIFTS_NEEDED, "the text hardly moved while filmed")

    def test_face_picture_is_shown_two_steps_and_hidden_two_steps(self):
        # Face and text change on the same tick, so the text's place counts the ticks.
        pairs, seen = [], set()
        for number in range(self.frames[-1].number + 1):
            state_at = {}
            for frame in self.headline(number):
                if frame.extent[0] < BAND_LEFT + 6:
                    continue  # the left edge is under the panel: no longer a place to count by
                self.assertEqual(state_at.setdefault(frame.extent[0], frame.face), frame.face,
                                 f"two looks of the face with the text at x {frame.extent[0]}")
            if not state_at:
                continue
            steps = {(max(state_at) - x) // 3: state for x, state in state_at.items()}
            seen |= set(steps.values())
            for n, m in [(n, n + 2) for n in steps if n + 2 in steps] + [(n, n + 4) for n in steps if n + 4 in steps]:
                expected_same = m - n == 4
                self.assertEqual(steps[n] == steps[m], expected_same,
                                 f"headline {number + 1}, the face at steps {n} and {m}: {steps[n]} and {steps[m]};"
                                 f" looks by step: {[steps.get(i) for i in range(max(steps) + 1)]}")
                pairs.append((n, m))
        self.assertEqual(seen, {0, 1}, "the face picture did not change")
        self.assert_filmed("pairs of looks")
        self.assertGreaterEqual(len(pairs), FACE_PAIRS_NEEDED, "too few steps filmed to tell the face's rhythm")

    def test_next_headline_follows_when_the_text_has_passed_the_panel(self):
        self.assert_filmed("later headline")
        for old, after, new in self.changes():
            # The old one went on until its right edge was at the panel: its ink left the row
            # no sooner than three pixels a tick take it there...
            ticks = ticks_from(old, after)
            self.assertLessEqual(old.extent[1] - 3 * ticks, BAND_LEFT + 6,
                                 f"the headline's ink left the row from x {old.extent} in at most {ticks} ticks:"
                                 " it vanished before it had passed the left panel")
        # ...and the new one came soon after: where the clock allows no more than a few ticks.
        closest = min(ticks_from(old, new) for old, after, new in self.changes())
        self.assertLessEqual(closest, CLOSE_TICKS, f"the next headline was late: of {len(self.changes())} changes"
                                                   f" filmed, the closest took up to {closest} ticks")
        # Same template, same text: it lines up with the first one where that was a little further left.
        new = next(f for f in reversed(self.frames) if f.number > 0 and f.extent is not None
                   and h.ink_amount(f.ink) >= 150 and BAND_LEFT + 10 <= f.extent[0] <= 260)
        old = next(f for f in self.headline(0) if f.extent[0] <= new.extent[0])
        self.program.save_shot("ticker-next-headline", new.image)
        found = h.best_shift(new.ink, old.ink, max(60, new.extent[0] - old.extent[0] + 3))
        self.assertIsNotNone(found, "the next headline does not line up with the first")
        self.assertLessEqual(found[1], found[2] // 50, "the next headline's text differs from the first")


if __name__ == "__main__":
    unittest.main()


class PresentersTest(h.DesktopTest):
    """On X the row and the face reach the screen as the server's copies of pictures it holds;
    MOFUNEWS_PRESENTER=widget sends them through Qt's widgets instead. A whole headline filmed
    on each path: every frame that shows the text at the same place with the same face is the
    same frame, pixel for pixel."""

    def film_headline(self, env):
        """The distinct frames of the first headline, from its entrance to its exit, keyed by
        the text's ink extent and the face's look."""
        frames = {}
        with self.display.start(files={"mofunews.sys": h.templates(TEXT)}, env=env) as program:
            program.wait_window()
            entered = False
            deadline = time.monotonic() + FILM_TIMEOUT
            while time.monotonic() < deadline:
                image = program.shot()
                extent = h.ink_extent(h.ink_columns(image), BAND_LEFT)
                if extent is None:
                    if entered and frames:
                        break  # the headline has left the row
                    continue
                entered = True
                face = program.region(image, h.FACE).rgb
                frames.setdefault((extent, face), image)
        return frames

    def test_both_paths_show_the_same_frames(self):
        server = self.film_headline({})
        widgets = self.film_headline({"MOFUNEWS_PRESENTER": "widget"})
        common = sorted(set(server) & set(widgets), key=lambda key: key[0])
        self.assertGreaterEqual(len(common), 20, f"too few frames of both paths at the same place: {len(common)} "
                                                 f"of {len(server)} and {len(widgets)}")
        lefts = [key[0][0] for key in common]
        self.assertLessEqual(min(lefts), BAND_LEFT + 30, "no common frame near the panel")
        self.assertGreaterEqual(max(lefts), BAND_RIGHT - 60, "no common frame near the end cap")
        for key in common:
            if server[key] != widgets[key]:
                kept = [image.save_png(h.artifacts() / f"presenter-{name}.png") for name, image in (("server", server[key]), ("widgets", widgets[key]))]
                self.fail(f"with the text at {key[0]} the paths differ in {server[key].differing(widgets[key])} "
                          f"pixels: {kept[0]} and {kept[1]}")
