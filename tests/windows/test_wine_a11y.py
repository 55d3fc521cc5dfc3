# SPDX-License-Identifier: MIT
"""mofunews.exe under Wine, read by screen readers of the project's own from another process: through
Microsoft Active Accessibility the tree, the headline heard once per headline through a live-region
change, the pressed look as a state change, the window topmost while a reader runs, the toy closed
through the tree and a reader's object outliving it; through UI Automation all that Wine 8's client
side can read (the tree, the names, types, automation ids and the live setting), and the events the
toy raises, counted in Wine's own trace since Wine 8 delivers none."""

import os
import subprocess
import unittest

import wine_harness as w
from wine_harness import h

HEADLINE = "MOFU-0123"
FILES = {"mofunews.sys": h.templates(HEADLINE)}
READER = os.environ.get("MOFUNEWS_A11Y_READER", "")
UIA_READER = os.environ.get("MOFUNEWS_UIA_READER", "")

ROLE_CLIENT, ROLE_STATICTEXT, ROLE_PUSHBUTTON = 0x0A, 0x29, 0x2B
STATE_PRESSED, STATE_INVISIBLE = 0x8, 0x8000
S_OK, S_FALSE = 0, 1
LIVE_REGION_CHANGED, FOCUS_CHANGED = 20024, 20005
ITEM_STATUS = 30026


def reader(display, *args):
    return w.wine(READER, *map(str, args), display=display).splitlines()


def started(display, program, *args):
    """A reader running beside the test, once it says it listens."""
    listener = subprocess.Popen([os.environ["MOFUNEWS_WINE_RUN"], os.environ["MOFUNEWS_WINE_STATE"], program,
                                 *map(str, args)], env=display.env(), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, start_new_session=True)
    assert listener.stdout.readline().decode().strip() == "listening"
    return listener


def finished(listener):
    try:
        out, err = listener.communicate(timeout=120)
    finally:
        if listener.poll() is None:
            os.killpg(listener.pid, 9)
            listener.wait(timeout=30)
    assert listener.returncode == 0, err.decode(errors="replace")
    return out.decode().splitlines()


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
        with self.display.start(files=FILES, env={"WINEDEBUG": "fixme+uiautomation"}) as program:
            program.wait_window()
            self.assertEqual(reader(self.display, "keys", *steps), steps)
            # Each focus the MSAA reader found was raised to UI Automation as well, once.
            focus_events = [line for line in program.stderr().splitlines()
                            if "UiaRaiseAutomationEvent" in line and f", {FOCUS_CHANGED})" in line]
            self.assertEqual(len(focus_events), len([s for s in steps if s.startswith("focus=")]), program.stderr())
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

    def test_the_pressed_look_is_a_state_change_and_the_pressed_state(self):
        # The close button shows its pressed look through the countdown before the toy ends.
        with self.display.start(files=FILES, env={"WINEDEBUG": "fixme+uiautomation"}) as program:
            program.wait_window()
            listener = started(self.display, READER, "watch-states", 4)
            try:
                self.assertEqual(reader(self.display, "press", 3), ["pressed"])
                self.assertEqual(program.wait_exit(), 0)
            finally:
                heard = finished(listener)
            # Heard on the close button, which then read as pressed; nothing of the launch button.
            self.assertTrue(heard, "no state change heard")
            first = heard[0].split()
            self.assertEqual(first[:2], ["statechange", "3"], heard)
            self.assertTrue(int(first[2], 16) & STATE_PRESSED, heard)
            self.assertFalse([line for line in heard if line.startswith("statechange 2 ")], heard)
            # Its UI Automation twin: the item status changed (Wine 8 traces what it cannot deliver).
            changed = [line for line in program.stderr().splitlines()
                       if "UiaRaiseAutomationPropertyChangedEvent" in line and f", {ITEM_STATUS}," in line]
            self.assertEqual(len(changed), 1, program.stderr())

    def test_a_hidden_window_reads_as_invisible(self):
        with self.display.start(files=FILES) as program:
            program.wait_window()
            lines = reader(self.display, "hidden")
            self.assertEqual(len(lines), 4, lines)
            for line in lines:
                self.assertTrue(int(line.split()[2], 16) & STATE_INVISIBLE, line)
            program.wait_window()

    def test_navigation_stays_among_the_three_children(self):
        with self.display.start(files=FILES) as program:
            program.wait_window()
            found = [tuple(line.split()) for line in reader(self.display, "navigate")]
            expected = [("first", 0, S_OK, 1), ("last", 0, S_OK, 3), ("next", 1, S_OK, 2), ("next", 2, S_OK, 3),
                        ("next", 3, S_FALSE, -1), ("previous", 1, S_FALSE, -1), ("previous", 3, S_OK, 2)]
            self.assertEqual([(d, int(f), int(r, 16), int(t)) for d, f, r, t in found], expected)

    def test_a_reader_keeping_its_object_past_the_toys_end_gets_failures(self):
        with self.display.start(files=FILES) as program:
            program.wait_window()
            # Neither process crashes: the reader ends normally, the toy with status 0.
            self.assertEqual(reader(self.display, "outlive"), ["pressed", "ended answered-after=0 last=failed"])
            self.assertEqual(program.wait_exit(), 0)


    def test_in_the_toys_own_process_every_method_says_the_object_is_gone_once_the_window_went(self):
        # The toy's process ends right after its window, so no reader can call in between: the
        # accessible objects are checked in a process of their own, on this display, through MSAA and
        # through UI Automation's client functions in that same process.
        out = w.wine(os.environ["MOFUNEWS_ACCESSIBLE_TEST"], display=self.display, check=False)
        self.assertRegex(out, r"\[  PASSED  \] \d+ tests\.")
        self.assertNotIn("FAILED", out)


class UiaTest(w.WineDesktopTest):
    def uia(self, *args):
        return w.wine(UIA_READER, *map(str, args), display=self.display).splitlines()

    def test_the_tree_through_ui_automation(self):
        with self.display.start(files=FILES) as program:
            program.wait_window()
            lines = self.uia("tree")
            self.assertEqual(len(lines), 4, lines)
            parsed = []
            for line in lines:
                head, name = line.split(" name=", 1)
                fields = dict(part.split("=", 1) for part in head.split()[1:])
                parsed.append((head.split()[0], fields["id"], fields["live"], name))
            self.assertEqual(parsed[0], ("Window", "window", "off", h.TITLE))
            self.assertEqual(parsed[1][:3], ("Text", "headline", "polite"))
            self.assertIn(parsed[1][3], ("", HEADLINE))
            self.assertEqual(parsed[2:], [("Button", "launch", "off", "Launch"), ("Button", "close", "off", "Close")])
            self.assertTrue(all(line.startswith("  ") for line in lines[1:]), lines)

    def test_each_new_headline_raises_one_live_region_change(self):
        # Wine 8 delivers no UI Automation event to a client; its trace shows each one the toy raises.
        with self.display.start(files=FILES, env={"WINEDEBUG": "fixme+uiautomation"}) as program:
            program.wait_window()
            heard = reader(self.display, "listen", 2)
            raised = [line for line in program.stderr().splitlines() if "UiaRaiseAutomationEvent" in line]
            lives = [line for line in raised if f", {LIVE_REGION_CHANGED})" in line]
            self.assertEqual(len([line for line in heard if line.startswith("live ")]), 2, heard)
            # The MSAA reader heard its two as they were raised: each had its UI Automation twin
            # (a third headline may have come meanwhile), and nothing else was raised: none per scroll step.
            self.assertIn(len(lives), (2, 3), raised)
            self.assertEqual(len(raised), len(lives), raised)


if __name__ == "__main__":
    unittest.main()
