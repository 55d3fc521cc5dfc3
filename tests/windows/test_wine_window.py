# SPDX-License-Identifier: MIT
"""mofunews.exe under Wine: the window, its look against the Linux build's golden images
at 96 and 192 DPI, the headline's run through the text row, and the talking face."""

import os
import time
import unittest
from pathlib import Path

import wine_harness as w
from wine_harness import h

TEXT = "MOFU-0123"


def looks(program, seconds=0.8):
    """The distinct frames over a dozen ticks or more: both looks of the face come by."""
    return program.film(seconds)


class WindowTest(w.WineDesktopTest):
    def test_an_undecorated_320x64_popup_without_a_taskbar_entry(self):
        with self.display.start() as program:
            window, geometry = self.wait_ticker_window(program)
            self.assertEqual(geometry.size, (320, 64))
            hints = self.display.xprop(window, "_MOTIF_WM_HINTS")
            self.assertIsNotNone(hints, "no decoration hints")
            self.assertEqual(hints.split(", ")[2], "0x0", f"decorations asked for: {hints}")
            # Unmanaged, or managed and kept off the taskbar: either way no taskbar shows it.
            state = self.display.xprop(window, "_NET_WM_STATE") or ""
            self.assertTrue(geometry.override_redirect or "_NET_WM_STATE_SKIP_TASKBAR" in state,
                            f"on the taskbar: override redirect {geometry.override_redirect}, state {state!r}")

    def test_the_pictures_match_the_linux_look_at_96_and_192_dpi(self):
        for dpi in (96, 192):
            with self.subTest(dpi=dpi), w.dpi(dpi) as scale:
                with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}, scale=scale) as program:
                    program.wait_window()
                    self.assertEqual(program.geometry().size, (320 * scale, 64 * scale))
                    filmed = looks(program)
                    self.assertEqual(len(filmed), 2, "expected the two looks of the face, hidden and shown")
                    goldens = h.golden_pair(scale, "first-frame")
                    matched = set()
                    for index, look in enumerate(sorted(filmed, key=lambda f: sum(program.region(f, h.FACE).rgb))):
                        shot = program.save_shot(f"wine-{dpi}dpi-first-frame-{index}", look)
                        best, mismatch = h.closest_golden(shot, scale, "first-frame")
                        self.assertLessEqual(mismatch[best], h.golden_allowance(scale),
                                             f"{shot} differs from {goldens[best]} in {mismatch[best]} pixels")
                        matched.add(best)
                    self.assertEqual(matched, {0, 1}, "both looks of the face must show")

    def test_at_125_to_300_percent_the_cut_pictures_match_the_background(self):
        """Window size and pictures follow the scale; the strip, left panel and end cap, cut at whole
        device pixels from the background, show exactly what it shows at their places."""
        art = Path(os.environ["MOFUNEWS_ART"])
        for dpi in (120, 144, 168, 240, 288):
            percent = dpi * 100 // 96
            with self.subTest(dpi=dpi), w.dpi(dpi):
                scale = dpi / 96
                with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}, scale=scale) as program:
                    program.wait_window()
                    frame = program.shot()
                    program.save_shot(f"wine-{dpi}dpi-first-frame", frame)
                background = h.Image.load(art / f"back@{percent}.png")
                self.assertEqual((frame.width, frame.height), (background.width, background.height))

                def device(rect):
                    # Half a pixel rounds away from zero, as the program rounds (lround), not to even.
                    edges = [int(v * scale + 0.5) for v in (rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3])]
                    return edges[0], edges[1], edges[2] - edges[0], edges[3] - edges[1]

                # The face and the buttons are pictures of their own; everything else is the background.
                own = [device(r) for r in (h.FACE, h.LAUNCH, h.CLOSE)]
                self.assertEqual(frame.differing(background, fuzz=5, outside=own), 0,
                                 f"at {dpi} DPI the window is not its background outside the face and buttons")

    def test_the_face_talks_and_nothing_else_changes(self):
        with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}) as program:
            program.wait_window()
            hidden, shown = sorted(looks(program), key=lambda f: sum(program.region(f, h.FACE).rgb))
            self.assertGreater(hidden.differing(shown), 20, "the face picture did not change the face")
            self.assertEqual(hidden.differing(shown, outside=[h.FACE]), 0, "something beside the face changed")

    def test_the_headline_font_is_proportional(self):
        """Ten i are far narrower than ten W in a proportional face; in a fixed-pitch one they are as wide."""
        widths = {}
        for text in ("iiiiiiiiii", "WWWWWWWWWW"):
            with self.display.start(files={"mofunews.sys": h.templates(text)}) as program:
                program.wait_window()

                def whole():
                    # Fully out from under the end cap, not yet under the left panel.
                    extent = h.ink_extent(h.ink_columns(program.shot()), h.TEXT_BAND[0])
                    return extent if extent and extent[0] > 80 and extent[1] < 280 else None

                first, last = h.poll(whole, h.START_TIMEOUT, 0.02, f"all of {text} in the row")
                widths[text] = last - first + 1
        self.assertLess(widths["iiiiiiiiii"] * 2, widths["WWWWWWWWWW"], f"the font looks fixed-pitch: {widths}")

    def test_the_headline_moves_3_pixels_a_tick_inside_the_text_row(self):
        with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}) as program:
            program.wait_window()
            backgrounds = sorted(looks(program), key=lambda f: f.rgb)
        with self.display.start(files={"mofunews.sys": h.templates(TEXT)}) as program:
            program.wait_window()
            frames = []
            deadline = time.monotonic() + 3.0
            while time.monotonic() < deadline:
                # Each look once: screenshots come far faster than ticks.
                frame = program.shot()
                if not frames or frame != frames[-1]:
                    frames.append(frame)
            program.save_shot("wine-headline", frames[len(frames) // 2])
        inked = 0
        shifts = []
        previous = None
        for frame in frames:
            # Outside the text row, every frame is one of the two looks without text.
            self.assertTrue(any(frame.differing(b, fuzz=8, outside=[h.TEXT_BAND]) == 0 for b in backgrounds),
                            "something outside the text row changed")
            columns = h.ink_columns(frame, backgrounds[0], h.TEXT_BAND)
            if h.ink_amount(columns) < 30:
                previous = None
                continue
            inked += 1
            # Only inside the row between the left panel and the end cap: never over them.
            self.assertEqual(frame.differing(backgrounds[0], fuzz=8, outside=[h.TEXT_BAND, h.FACE]), 0)
            if previous is not None:
                shift = h.best_shift(previous, columns, 60)
                if shift is not None and shift[1] == 0:
                    shifts.append(shift[0])
            previous = columns
        self.assertGreater(inked, 10, "the headline hardly showed")
        self.assertTrue(shifts, "no two frames showed the same headline")
        self.assertTrue(all(s % 3 == 0 for s in shifts), f"moves that are not 3 px a tick: {shifts}")
        self.assertGreater(sum(shifts), 30, f"the headline hardly moved: {shifts}")

    def test_a_10_mb_headline_moves_3_pixels_a_tick(self):
        """A paint draws only what the row shows: ten megabytes of headline move as a short one does."""
        unit = "【速報】ねこが商店街でお昼寝、町内会は静かに見守る。".encode("cp932")
        huge = b"1," + unit * (10 * 1024 * 1024 // len(unit)) + b",0\r\n0\r\n"
        with self.display.start(files={"mofunews.sys": huge}) as program:
            program.wait_window()
            first = h.poll(lambda: (lambda f: f if h.ink_amount(h.ink_columns(f)) > 200 else None)(program.shot()),
                           h.START_TIMEOUT, 0.05, "the headline across the row")
            frames = [first]
            deadline = time.monotonic() + 2.0
            while time.monotonic() < deadline:
                frame = program.shot()
                if frame != frames[-1]:
                    frames.append(frame)
            program.save_shot("wine-10mb-headline", frames[-1])
        shifts = []
        for before, after in zip(frames, frames[1:]):
            shift = h.best_shift(h.ink_columns(before), h.ink_columns(after), 60)
            if shift is not None and shift[1] == 0:
                shifts.append(shift[0])
        self.assertTrue(shifts, "no two frames showed the same headline")
        self.assertTrue(all(s % 3 == 0 for s in shifts), f"moves that are not 3 px a tick: {shifts}")
        # About 40 ticks in 2 s: far more than the two characters in six seconds a whole-caption paint managed.
        self.assertGreater(sum(shifts), 60, f"the headline hardly moved: {shifts}")


if __name__ == "__main__":
    unittest.main()
