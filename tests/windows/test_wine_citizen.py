# SPDX-License-Identifier: MIT
"""mofunews.exe under Wine as a good citizen of Windows: it runs no stranger's DLL planted beside
it or in its working folder, comes back on screen when the screen changes under it, and a second
copy opens beside the first; it stops ticking while the session is locked or the display is off,
and goes on where it stood; between the shipped scales its pictures lose no row or column."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest
from contextlib import ExitStack, contextmanager
from pathlib import Path

import wine_harness as w
from wine_harness import h

# Build folder layout: tests/windows/window_probe.exe, tests/windows/planted/*.dll, mofunews.exe at the top.
TESTS_BUILD = Path(os.environ.get("MOFUNEWS_WINDOW_PROBE", "")).parent
PLANTED = TESTS_BUILD / "planted"
PROGRAM = TESTS_BUILD.parent.parent / "mofunews.exe"
CITIZEN_PROBE = TESTS_BUILD / "citizen_probe.exe"
WINDOW_PROBE = TESTS_BUILD / "window_probe.exe"
KEY_PROBE = Path(os.environ.get("MOFUNEWS_KEY_PROBE", ""))
COMBINATION = "Ctrl+Alt+Shift+M"
# msimg32 (AlphaBlend), winmm (the timer's resolution) and version are no known DLLs; uxtheme is
# loaded by name by user32 once a window is made, after the program's start.
PLANTED_NAMES = ("msimg32.dll", "version.dll", "winmm.dll", "uxtheme.dll")
LOADED = re.compile(r'trace:loaddll:\S+ Loaded L"(?P<path>[^"]+)" at \S+ (?P<kind>\w+)')


@contextmanager
def program_binary(path):
    """The harness starts `path` (a script) as the program while inside."""
    before = os.environ["MOFUNEWS_BINARY"]
    os.environ["MOFUNEWS_BINARY"] = str(path)
    try:
        yield
    finally:
        os.environ["MOFUNEWS_BINARY"] = before


class PlantedDllTest(w.WineDesktopTest):
    def test_no_dll_planted_beside_the_program_or_in_its_working_folder_is_loaded(self):
        markers = {name: (PLANTED / name).read_bytes() for name in PLANTED_NAMES}
        with tempfile.TemporaryDirectory(prefix="mofunews-planted-") as folder:
            beside = Path(folder) / "program"
            beside.mkdir()
            shutil.copyfile(PROGRAM, beside / "mofunews.exe")
            for name, content in markers.items():
                (beside / name).write_bytes(content)
            script = Path(folder) / "run"
            script.write_text(f'#!/bin/sh\nexec {os.environ["MOFUNEWS_WINE_RUN"]} {os.environ["MOFUNEWS_WINE_STATE"]}'
                              f' {beside / "mofunews.exe"} "$@"\n')
            script.chmod(0o755)
            with program_binary(script), self.display.start(files=markers, env={"WINEDEBUG": "+loaddll"}) as program:
                program.wait_window()
                # Pictures decoded and drawn, headline running: every library of a normal run is in.
                self.wait_text(program)
                working = program.folder
                program.kill()
                trace = program.stderr()
        # The trace doubles each backslash of a path.
        loads = [(m["path"].replace("\\\\", "\\").lower(), m["kind"]) for m in LOADED.finditer(trace)]
        self.assertTrue(any(p.endswith("\\user32.dll") for p, _ in loads), f"no load traced:\n{trace[-2000:]}")
        self.assertNotIn("planted DLL ran", trace)
        beside_name, working_name = w.windows_path(beside).lower(), w.windows_path(working).lower()
        from_planted = [(p, kind) for p, kind in loads
                        if p.rpartition("\\")[0] in (beside_name, working_name) and p.rpartition("\\")[2] in PLANTED_NAMES]
        # Wine's own user32 imports version.dll (Windows' does not): Wine answers that with its builtin
        # copy under the name it found beside the program, and never runs the file there.
        wine_own = (beside_name + "\\version.dll", "builtin")
        self.assertEqual([f for f in from_planted if f != wine_own], [], "loaded from the planted folders")



def numbers(text):
    return tuple(int(v) for v in text.split())


class BackOnScreenTest(w.WineDesktopTest):
    def probe(self, *args):
        return numbers(w.wine(CITIZEN_PROBE, *args, display=self.display))

    def test_a_toy_left_off_every_work_area_comes_back_the_least_way(self):
        area = numbers(w.wine(WINDOW_PROBE, "workarea", display=self.display))
        width, height = h.WIDTH, h.HEIGHT

        def inside(left, top):
            left = max(area[0], min(left, area[2] - width))
            top = max(area[1], min(top, area[3] - height))
            return left, top, left + width, top + height

        cases = [
            ("far beyond the bottom right, the display changed", (3000, 3000), "display", inside(3000, 3000)),
            ("wholly left of the screen, the work area changed", (-600, 200), "workarea", inside(-600, 200)),
            ("the strip above the screen, its lower part on it", (200, area[1] - 60), "display",
             inside(200, area[1] - 60)),
            ("twenty pixels of the strip still on the screen: left alone", (area[0] - 300, 100), "display",
             (area[0] - 300, 100, area[0] + 20, 100 + height)),
        ]
        with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}) as program:
            program.wait_window()
            for what, (left, top), message, expected in cases:
                with self.subTest(what):
                    self.assertEqual(self.probe("move", left, top), (left, top, left + width, top + height),
                                     "the probe could not strand the toy")
                    self.assertEqual(self.probe(message), expected)

    def test_a_second_copy_opens_beside_the_first(self):
        with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}) as first:
            first.wait_window()
            with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}) as second:
                second.wait_window()
                one, two = first.geometry(), second.geometry()
                self.assertEqual((two.x, two.y), (one.x + one.width, one.y),
                                 f"first at {one}, second at {two}: not right beside it")

    def test_twenty_copies_started_at_once_take_twenty_places(self):
        with ExitStack() as stack:
            # All started before any window shows.
            programs = [stack.enter_context(self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}))
                        for _ in range(20)]
            for program in programs:
                program.wait_window()
            boxes = [(g.x, g.y, g.width, g.height) for g in (p.geometry() for p in programs)]

            def overlap(a, b):
                return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]
            covered = [(n, m) for n in range(20) for m in range(n + 1, 20) if overlap(boxes[n], boxes[m])]
            self.assertEqual(covered, [], f"copies one over another at {sorted(boxes)}")


class PauseTest(w.WineDesktopTest):
    def probe(self, *args):
        return w.wine(CITIZEN_PROBE, *args, display=self.display)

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

    def test_no_ticks_while_locked_or_the_display_is_off_and_the_headline_goes_on_where_it_stood(self):
        cases = [("the session locked", ("session", "lock"), ("session", "unlock")),
                 ("the remote connection gone", ("session", "disconnect"), ("session", "connect")),
                 ("the display off", ("display-power", "off"), ("display-power", "on"))]
        with self.display.start(files={"mofunews.sys": h.templates("MOFU-0123")}) as program:
            program.wait_window()
            for what, pause, resume in cases:
                with self.subTest(what):
                    self.wait_text(program)
                    self.probe(*pause)
                    stood = self.settled(program)
                    # A second unseen: twenty ticks, sixty pixels of headline, were it still ticking.
                    unseen_until = time.monotonic() + 1.0
                    while time.monotonic() < unseen_until:
                        self.assertEqual(program.shot(), stood, f"it ticked on with {what}")
                    self.probe(*resume)
                    moved = h.poll(lambda: (lambda f: f if f != stood else None)(program.shot()), h.ACTION_TIMEOUT,
                                   0.01, "the toy to tick again")
                    # The first frames after: a few ticks on from where it stood, 3 pixels each.
                    shift = h.best_shift(h.ink_columns(stood), h.ink_columns(moved), 60)
                    self.assertIsNotNone(shift, "the headline seen again is not the one that stood")
                    self.assertLessEqual(abs(shift[0]), 15, f"the headline jumped {shift[0]} pixels")


def frames_changed(program, count):
    """Waits until the window has shown `count` new frames (ticks that reached the screen)."""
    seen = [program.shot(), 0]

    def changed():
        shot = program.shot()
        if shot != seen[0]:
            seen[0], seen[1] = shot, seen[1] + 1
        return seen[1] >= count
    h.poll(changed, h.ACTION_TIMEOUT, 0.01, f"{count} frames")


class CombinationTest(w.WineDesktopTest):
    """The global combination with several copies running, and with another program holding it."""
    FILES = {"mofunews.sys": h.templates("MOFU-0123")}

    def probe(self, *args):
        return w.wine(KEY_PROBE, *args, display=self.display).splitlines()

    def start_copies(self, stack, count):
        programs = []
        for _ in range(count):
            program = stack.enter_context(self.display.start(files=self.FILES))
            program.wait_window()
            programs.append(program)
        return programs

    def forward(self, programs, steps):
        """Which copy (by start order) came forward at each combination of `steps`."""
        corners = {p.geometry().position: n for n, p in enumerate(programs)}
        lines = [line.split() for line in self.probe("keys", *steps) if line.startswith("forward")]
        return [corners.get((int(x), int(y)), (x, y)) for _, x, y in lines]

    def wait_held(self):
        """Until some program holds the combination: a try to take it fails."""
        h.poll(lambda: self.probe("hold", "0") == ["taken"], h.ACTION_TIMEOUT, 0.1, "a copy to hold the combination")

    def test_the_combination_reaches_every_copy_in_start_order_and_outlives_its_holder(self):
        for count in (2, 3):
            with self.subTest(copies=count), ExitStack() as stack:
                programs = self.start_copies(stack, count)
                self.wait_held()
                # The holder first, then each next one while a copy has the keyboard, round to the first.
                self.assertEqual(self.forward(programs, ["combo"] * (count + 1)), [*range(count), 0])
                for n, line in enumerate(self.probe("describe")):
                    self.assertTrue(line.endswith("|" + COMBINATION), f"copy {n} told its reader: {line}")
                # The holder gone, a copy that was reached through it takes the combination over.
                programs[0].kill()
                self.wait_held()
                rest = programs[1:]
                # Alone, a copy stays in front; each further one comes in turn.
                presses = count if len(rest) > 1 else 1
                came = self.forward(rest, ["combo"] * presses)
                self.assertEqual(len(came), presses)
                self.assertIn(came[0], range(count - 1), "the new holder did not come forward")
                self.assertEqual(came, [(came[0] + n) % len(rest) for n in range(presses)], "not in start order")

    def test_a_copy_whose_combination_another_program_holds_says_so_and_takes_it_once_free(self):
        holder = subprocess.Popen([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], str(KEY_PROBE),
                                   "hold", "600"], env=self.display.env(), stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL, start_new_session=True)

        def end_holder():
            # The whole group: the script and the Wine process it started.
            if holder.poll() is None:
                os.killpg(holder.pid, signal.SIGKILL)
                holder.wait(timeout=30)
            holder.stdout.close()
        try:
            self.assertEqual(holder.stdout.readline().decode().strip(), "held")
            with ExitStack() as stack:
                programs = self.start_copies(stack, 2)
                for line in self.probe("describe"):
                    description, _, shortcut = line.partition("|")
                    # Nothing that would send the user to a key that reaches another program.
                    self.assertEqual(shortcut, "", line)
                    self.assertIn(COMBINATION, description, "the description does not say the key is taken")
                end_holder()
                self.wait_held()
                h.poll(lambda: all(line.endswith("|" + COMBINATION) and line.count(COMBINATION) == 1
                                   for line in self.probe("describe")), h.ACTION_TIMEOUT, 0.1,
                       "the copies to tell of the combination again")
                # Whichever copy retried first after the release holds it now; the other comes next.
                came = self.forward(programs, ["combo", "combo"])
                self.assertIn(came, ([0, 1], [1, 0]), "the freed combination did not reach both copies in turn")
        finally:
            end_holder()

    def test_the_focus_ring_is_the_users_focus_border_at_100_and_300_percent(self):
        for dpi in (96, 288):
            with self.subTest(percent=dpi * 100 // 96), w.dpi(dpi) as scale, \
                    self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}, scale=scale) as program:
                program.wait_window()
                self.wait_held()
                across, down, *highlight = (int(v) for v in self.probe("focus-border")[0].split())
                keys = subprocess.Popen([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"],
                                         str(KEY_PROBE), "keys", "combo", "wait=30000"], env=self.display.env(),
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
                try:
                    self.assertTrue(keys.stdout.readline().decode().startswith("forward"))
                    x, y, width, height = (v * scale for v in h.LAUNCH)

                    def ring():
                        shot = program.shot()
                        lit = [[shot.pixel(x + dx, y + dy)[:3] == tuple(highlight) for dx in range(width)]
                               for dy in range(height)]
                        rows = next(n for n, row in enumerate(lit) if not all(row))
                        columns = next(n for n in range(width) if not lit[height // 2][n])
                        return (columns, rows) if rows else None
                    seen = h.poll(ring, h.ACTION_TIMEOUT, 0.05, "the focus ring")
                    program.save_shot(f"wine-{dpi}dpi-focus-ring")
                    self.assertEqual(seen, (max(1, across * dpi // 96), max(1, down * dpi // 96)))
                finally:
                    os.killpg(keys.pid, signal.SIGKILL)
                    keys.wait(timeout=30)
                    keys.stdout.close()

    def test_keyboard_mode_ends_when_another_window_takes_the_keyboard(self):
        with self.display.start(files=self.FILES) as program:
            program.wait_window()
            self.wait_held()
            scale = program.scale
            launch = [int(v * scale) for v in h.LAUNCH]

            def launch_look():
                return program.shot().crop(*launch)
            before = launch_look()
            # Brought forward and left: the ring and the focus go, Enter no longer presses launch.
            self.assertEqual(self.probe("keys", "combo", "away", "enter")[1:], ["away", "posted"])
            h.poll(lambda: launch_look() == before, h.ACTION_TIMEOUT, 0.02, "the focus ring to go")
            frames_changed(program, 20)
            self.assertTrue(program.alive(), "Enter pressed launch after the keyboard went elsewhere")
            self.assertEqual(launch_look(), before, "launch looks pressed or focused")
            # And the combination brings it back.
            self.assertEqual(self.forward([program], ["combo"]), [0])


class BetweenScalesTest(w.WineDesktopTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Wide enough for the window at 350 %, 1120 pixels: a shot shows only what is on the screen.
        cls.display.__exit__(None, None, None)
        cls.display = h.Display(1280, 800).__enter__()

    def test_at_225_and_350_percent_the_background_matches_a_rendering_at_that_scale(self):
        """Drawn from the next larger set by averaging, the background is the SVG rendered at that scale
        up to anti-aliasing; a nearest-pixel stretch would drop or double rows and columns of its lines."""
        art = Path(os.environ["MOFUNEWS_ART"])
        render_svg = art.parent / "render_svg" / "render_svg"
        for dpi in (216, 336):
            scale = dpi / 96
            with self.subTest(percent=dpi * 100 // 96), w.dpi(dpi), tempfile.TemporaryDirectory() as folder:
                with self.display.start(files={"mofunews.sys": h.NO_TEMPLATES}, scale=scale) as program:
                    program.wait_window()
                    frame = program.shot()
                    program.save_shot(f"wine-{dpi}dpi-between-scales", frame)
                rendered = Path(folder) / "back.png"
                subprocess.run([str(render_svg), str(h.HERE.parent.parent / "assets" / "back.svg"), str(rendered),
                                str(scale)], env={"PATH": h.CLEAN_PATH, "QT_QPA_PLATFORM": "offscreen"}, check=True,
                               capture_output=True, timeout=60)
                expected = h.Image.load(rendered)
                self.assertEqual((frame.width, frame.height), (expected.width, expected.height))
                # The face and the buttons are pictures of their own, a pixel around for their blended edges.
                own = [(int(x * scale + 0.5) - 1, int(y * scale + 0.5) - 1, int(wd * scale + 0.5) + 2,
                        int(ht * scale + 0.5) + 2) for x, y, wd, ht in (h.FACE, h.LAUNCH, h.CLOSE)]
                differing = frame.differing(expected, fuzz=24, outside=own)
                # Averaged: about 0.1 to 0.2 % differ, at the lines' soft edges; stretched: 1.7 to 3.7 %.
                self.assertLessEqual(differing, frame.width * frame.height // 200,
                                     f"{differing} pixels unlike the rendering at {dpi} DPI")


if __name__ == "__main__":
    unittest.main()
