"""mofunews.exe under Wine, read by a screen reader of the project's own through Microsoft Active
Accessibility from another process: the tree, the headline heard once per headline through a
live-region change, the window topmost while a reader runs, and the toy closed through the tree."""

import os
import subprocess
import unittest

import wine_harness as w
from wine_harness import h

HEADLINE = "MOFU-0123"
FILES = {"mofunews.sys": h.templates(HEADLINE)}
READER = os.environ.get("MOFUNEWS_A11Y_READER", "")

ROLE_CLIENT, ROLE_STATICTEXT, ROLE_PUSHBUTTON = 0x0A, 0x29, 0x2B
STATE_INVISIBLE = 0x8000


def reader(display, *args):
    return w.wine(READER, *map(str, args), display=display).splitlines()


def parse_tree(lines):
    window = [int(v) for v in lines[0].split()[2:]]
    items = []
    for line in lines[1:]:
        parts = line.split(" ", 9)
        fields, texts = parts[1:9], parts[9]
        name, action = texts.split("|")
        items.append({"id": int(fields[0]), "role": int(fields[1]), "state": int(fields[2], 16),
                      "box": tuple(int(v) for v in fields[3:7]), "hit": int(fields[7]), "name": name,
                      "action": action})
    return window, items


class A11yTest(w.WineDesktopTest):
    def test_the_tree_holds_the_window_the_headline_and_two_push_buttons(self):
        for dpi in (96, 192):
            with self.subTest(dpi=dpi), w.dpi(dpi) as scale, self.display.start(files=FILES, scale=scale) as program:
                program.wait_window()
                window, items = parse_tree(reader(self.display, "tree"))
                self.assertEqual([(i["id"], i["role"], i["action"]) for i in items],
                                 [(0, ROLE_CLIENT, ""), (1, ROLE_STATICTEXT, ""), (2, ROLE_PUSHBUTTON, "Press"),
                                  (3, ROLE_PUSHBUTTON, "Press")])
                self.assertEqual([i["name"] for i in items if i["id"] != 1], [h.TITLE, "Launch", "Close"])
                self.assertIn(items[1]["name"], ("", HEADLINE))
                for item in items:
                    self.assertFalse(item["state"] & STATE_INVISIBLE, f"item {item['id']} is invisible")
                    # Hit testing the middle of each child finds it again.
                    self.assertEqual(item["hit"], item["id"])
                # Screen pixels at the window's scale: the client area is the window, the children
                # lie where the pictures are, the headline in the row between the panel and the end cap.
                left, top = window[0], window[1]
                self.assertEqual(window[2] - left, 320 * scale)
                expected = {0: (0, 0, 320, 64), 1: (64, 16, 240, 16), 2: h.LAUNCH, 3: h.CLOSE}
                for item in items:
                    x, y, width, height = expected[item["id"]]
                    self.assertEqual(item["box"], (left + x * scale, top + y * scale, width * scale, height * scale),
                                     f"item {item['id']} at {dpi} DPI")

    def test_each_new_headline_is_heard_once_as_a_live_region_change(self):
        with self.display.start(files=FILES) as program:
            program.wait_window()
            listener = subprocess.Popen([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], READER,
                                         "listen", "2"], env=self.display.env(), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
            try:
                out, err = listener.communicate(timeout=120)
            finally:
                if listener.poll() is None:
                    listener.kill()
                    listener.wait(timeout=30)
            self.assertEqual(listener.returncode, 0, err.decode(errors="replace"))
            heard = out.decode().splitlines()
            self.assertEqual(heard[0], "listening")
            events = [line.split(" ", 2) for line in heard[1:]]
            lives = [e for e in events if e[0] == "live"]
            names = [e for e in events if e[0] == "name"]
            # Both headlines (the data set makes one) heard whole, on the headline (child 1).
            self.assertEqual(lives, [["live", "1", HEADLINE]] * 2)
            # A name change with each, and none per scroll step: the headline ran a hundred steps between them.
            self.assertLessEqual(len(names), 3, f"name changes beyond one a headline: {heard}")
            self.assertTrue(all(e[1:] == ["1", HEADLINE] for e in names), heard)

    def test_the_window_is_topmost_only_while_a_screen_reader_runs(self):
        # Wine keeps each process's reading of the setting from its first use, so the toy is
        # started after the change; on Windows it also follows a change while it runs.
        for reader_on in (True, False):
            with self.subTest(screen_reader=reader_on):
                try:
                    reader(self.display, "screen-reader", "on" if reader_on else "off")
                    with self.display.start(files=FILES) as program:
                        program.wait_window()
                        self.assertEqual(reader(self.display, "topmost"), [f"topmost {int(reader_on)}"])
                finally:
                    reader(self.display, "screen-reader", "off")

    def test_close_pressed_through_the_tree_ends_the_toy(self):
        with self.display.start(files=FILES) as program:
            program.wait_window()
            self.assertEqual(reader(self.display, "press", 3), ["pressed"])
            self.assertEqual(program.wait_exit(), 0)

    def test_the_keyboard_reaches_the_buttons_and_gives_the_focus_back(self):
        steps = ["combo", "foreground=toy", "focus=2", "tab", "focus=3", "shift-tab", "focus=2", "right", "focus=3",
                 "left", "focus=2", "esc", "foreground=reader"]
        with self.display.start(files=FILES) as program:
            program.wait_window()
            self.assertEqual(reader(self.display, "keys", *steps), steps)
            self.assertTrue(program.alive(), "a key ended the toy")
            # Wine hands an activated popup to the window manager: the drag must still carry it.
            before = program.geometry().position
            x, y = program.screen_point(*h.STRIP_POINT)
            self.display.xdotool("mousemove", x, y, "mousedown", 1)
            for step in range(1, 11):
                self.display.xdotool("mousemove", x + 4 * step, y + 3 * step)
            self.display.xdotool("mouseup", 1)
            expected = (before[0] + 40, before[1] + 30)
            h.poll(lambda: program.geometry().position == expected, h.ACTION_TIMEOUT, 0.05,
                   f"the window dragged from {before} to {expected}")

    def test_enter_presses_the_focused_button(self):
        with self.display.start(files=FILES) as program:
            program.wait_window()
            steps = ["combo", "foreground=toy", "focus=2", "tab", "focus=3", "enter", "ended"]
            self.assertEqual(reader(self.display, "keys", *steps), steps)
            self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
