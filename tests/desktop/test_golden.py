# SPDX-License-Identifier: MIT
"""Golden images of the window: the first frame (pictures only, from a data set without
templates) and the pressed looks of the launch and close buttons, at scale 1 and at scale 2
(QT_SCALE_FACTOR=2: 640x128 device pixels).

The face picture is shown and hidden while the ticker runs, so each scene has two looks:
golden/scale<N>/<scene>.png with the face picture hidden and <scene>-talking.png with it
shown. Every frame filmed must match one of the two, and both must show up.

On X the row and the face are the server's copies of pictures it holds; the same goldens
hold for Qt's widget path, run as desktop.golden.widgets (MOFUNEWS_PRESENTER=widget).

To refresh the golden images after a deliberate change of the artwork, from the build folder:
    MOFUNEWS_REFRESH_GOLDEN=1 ctest -R desktop.golden
then look at every new file zoomed (convert X.png -filter point -resize 400% /tmp/X-4x.png)
before committing them.
"""

import os
import tempfile
import unittest
from pathlib import Path

import harness as h

REFRESH = os.environ.get("MOFUNEWS_REFRESH_GOLDEN") == "1"
PRESENTER = os.environ.get("MOFUNEWS_PRESENTER")
FILM_SECONDS = 0.6  # a dozen ticks: both face looks come by


class GoldenTest(h.DesktopTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.refreshed = set()

    def setUp(self):
        super().setUp()
        self.scratch = Path(self.enterContext(tempfile.TemporaryDirectory(prefix="mofunews-golden-")))

    def refresh(self, program, scene, looks):
        self.assertEqual(len(looks), 2, f"{scene}: expected two looks (face picture hidden and shown), "
                                        f"filmed {len(looks)}")
        # The face picture closes the cat's open mouth: the darker face is the one without it.
        hidden, shown = sorted(looks, key=lambda look: sum(program.region(look, h.FACE).rgb))
        for look, path in zip((hidden, shown), h.golden_pair(program.scale, scene)):
            look.save_png(path)
            print(f"[golden] wrote {path}", flush=True)

    def check_scene(self, program, scene, skip=()):
        """Films the scene and compares it with its golden pair; returns the frames seen."""
        looks = program.film(FILM_SECONDS, skip)
        key = (program.scale, scene)
        if REFRESH and key not in self.refreshed:
            self.refreshed.add(key)
            self.refresh(program, scene, looks)
            return looks
        goldens = h.golden_pair(program.scale, scene)
        for golden in goldens:
            self.assertTrue(golden.exists(), f"{golden} is missing; see the top of {Path(__file__).name}")
        matched = set()
        for index, look in enumerate(looks):
            actual = look.save_png(self.scratch / f"{scene}-{index}.png")
            best, mismatches = h.closest_golden(actual, program.scale, scene)
            if mismatches[best] > h.golden_allowance(program.scale):
                kept = program.save_shot(f"golden-scale{program.scale}-{scene}-actual-{index}", look)
                self.fail(f"scale {program.scale}, {scene}: a frame differs from both golden images in "
                          f"{mismatches} pixels; the frame is {kept}")
            matched.add(best)
        self.assertEqual(matched, {0, 1}, f"scale {program.scale}, {scene}: only {[goldens[i].name for i in matched]}"
                                          " showed; the face picture did not change")
        return looks

    def check_pressed_look(self, scale, scene, button):
        with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}, scale=scale,
                                env={"MOFUNEWS_PRESENTER": PRESENTER}) as program:
            program.wait_window()
            self.assertEqual(program.geometry().size, (320 * scale, 64 * scale))
            first = self.check_scene(program, "first-frame")
            program.abandon_countdown(button)
            pressed = self.check_scene(program, scene, skip=first)
            self.assertTrue(program.alive(), "the countdown was not abandoned")
            # The pressed picture lies exactly over its button: nothing else changed.
            area = program.device_rect(button)
            for look in pressed:
                self.assertTrue(any(look.differing(f, outside=[area]) == 0 for f in first),
                                f"scale {scale}, {scene}: pixels outside the button changed")
            if button is h.LAUNCH:
                self.assert_close_ends_the_program(program)

    def test_scale_1(self):
        for scene, button in (("launch-pressed", h.LAUNCH), ("close-pressed", h.CLOSE)):
            with self.subTest(scene=scene):
                self.check_pressed_look(1, scene, button)

    def test_scale_2(self):
        for scene, button in (("launch-pressed", h.LAUNCH), ("close-pressed", h.CLOSE)):
            with self.subTest(scene=scene):
                self.check_pressed_look(2, scene, button)


if __name__ == "__main__":
    unittest.main()
