# SPDX-License-Identifier: MIT
"""The pointer as the program reads it: a click is judged where it happened, also when
the program reads its input late, and every button that drags does so, the side ones too."""

import os
import signal
import unittest

import harness as h

FIXED_TEXT = {"mofunews.sys": h.templates("MOFU-0123")}
RUNS = 20


class InputTest(h.DesktopTest):
    def test_a_click_sent_while_the_program_is_stopped_is_kept(self):
        # Stopped, the program reads nothing: the press, the release on the close button and a
        # move off it all wait for it. Resumed, the release counts where it was, and the click
        # closes the program, each time.
        lost = []
        for run in range(RUNS):
            with self.display.start(files=FIXED_TEXT) as program:
                program.wait_window()
                on_close = program.screen_point(*h.center(h.CLOSE))
                off = program.screen_point(*h.center(h.TEXT_BAND))
                os.kill(program.pid, signal.SIGSTOP)
                program.note("stopped")
                try:
                    self.display.xdotool("mousemove", *on_close, "mousedown", 1, "mouseup", 1, "mousemove", *off)
                finally:
                    os.kill(program.pid, signal.SIGCONT)
                    program.note("continued")
                try:
                    status = program.wait_exit()
                except TimeoutError:
                    lost.append(run)
                    if len(lost) == 3:  # each loss costs a whole deadline: three tell enough
                        break
                    continue
                self.assertEqual(status, 0, f"run {run}: the program ended with status {status}")
        self.assertEqual(lost, [], f"clicks lost in runs {lost} of {RUNS}")

    def test_a_click_then_a_press_on_the_strip_sent_while_stopped_both_count(self):
        # The release on the close button and the press on the strip that follows it often share
        # one server time; when the window manager's click-to-focus grab lets the first press go
        # after both have queued, the master pointer folds them into a button held down and only
        # the device reports them. Resumed, the click shows the close button's pressed look, and
        # the press abandons its countdown: the ticker goes on once the button is up.
        lost = []
        for run in range(12):
            with self.display.start(files=FIXED_TEXT) as program:
                program.wait_window()
                close = program.device_rect(h.CLOSE)
                unpressed = program.shot().crop(*close)
                os.kill(program.pid, signal.SIGSTOP)
                program.note("stopped")
                try:
                    self.display.xdotool("mousemove", *program.screen_point(*h.center(h.CLOSE)), "mousedown", 1,
                                         "mouseup", 1, "mousemove", *program.screen_point(*h.STRIP_POINT),
                                         "mousedown", 1)
                finally:
                    os.kill(program.pid, signal.SIGCONT)
                    program.note("continued")
                self.display.xdotool("mouseup", 1)
                # Ticks that reached the screen before judging: the ticker runs again after the release.
                frame, changed = program.shot(), 0
                deadline_frames = 5

                def ticked():
                    nonlocal frame, changed
                    shot = program.shot()
                    if shot != frame:
                        frame, changed = shot, changed + 1
                    return changed >= deadline_frames
                h.poll(ticked, h.ACTION_TIMEOUT, 0.01, "the ticker to run on")
                self.assertTrue(program.alive(), f"run {run}: the press on the strip did not abandon the countdown")
                if frame.crop(*close) == unpressed:
                    lost.append(run)

        self.assertEqual(lost, [], f"clicks lost in runs {lost} of 12")

    def test_the_side_buttons_drag_the_window(self):
        # X buttons 8 and 9 are the mouse's back and forward buttons.
        with self.display.start(files=FIXED_TEXT) as program:
            program.wait_window()
            for button in (8, 9):
                with self.subTest(button=button):
                    position = self.drag(program, button, [(1, 2), (-30, 20), (5, -4)])
                    self.display.xdotool("mouseup", button)
                    self.assert_no_longer_dragged(program, position, nudge=(-20, 1))


if __name__ == "__main__":
    unittest.main()
