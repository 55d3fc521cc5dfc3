// SPDX-License-Identifier: MIT
#include "actions/pointer_capture.h"
#include "core/failure.h"
#include "tests/unit/rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mofu::testing {
namespace {

// Buttons are bits, so that L | R can say that both are down. The event texts in the table show
// them as numbers: 1 for left, 2 for right, 8 for x1.
constexpr int L = mouse::left;
constexpr int R = mouse::right;
constexpr int X1 = mouse::x1;

// One report of the window system: a press, move or release of `button` with the
// pointer over `over` and `down` the buttons it says are down; or the capture lost.
struct Report {
    // The kind tells run() which call to make, and so which of the other fields count.
    enum Kind { press, move, release, lost } kind;
    int button;
    Control over;
    int down;
};

Report press(int button, Control over, int down) { return { Report::press, button, over, down }; }
// A first press with no other button held: the buttons down are just the one pressed.
Report press(int button, Control over) { return press(button, over, button); }
Report move(Control over, int down) { return { Report::move, 0, over, down }; }
// The 0 is a filler: run() hands over just the button and the place of a release.
Report release(int button, Control over) { return { Report::release, button, over, 0 }; }
// A lost capture has neither button nor place; all three values are fillers that run() ignores.
Report lost() { return { Report::lost, 0, Control::other, 0 }; }

// Turns an event into a short text so that the table can list what it expects as strings. The
// strip's events carry their buttons, as in "down 2"; a click is named alone.
std::string name_of(PointerEvent const& event)
{
    switch (event.kind) {
    case PointerEvent::Kind::strip_down:
        return "down " + std::to_string(event.buttons);
    case PointerEvent::Kind::strip_move:
        return "move " + std::to_string(event.buttons);
    case PointerEvent::Kind::strip_up:
        return "up " + std::to_string(event.buttons);
    case PointerEvent::Kind::launch_click:
        return "launch";
    case PointerEvent::Kind::close_click:
        return "close";
    }
    // Reached only by a kind that is none of the enumerators. The switch has no default, so that a
    // compiler can warn when a new kind is left out.
    return "?";
}

// Feeds the reports in order to one capture, which keeps the held buttons from one to the next.
// The events are joined into one list, so a report that makes none leaves no trace in it.
std::vector<std::string> run(PointerCapture& capture, std::vector<Report> const& reports)
{
    std::vector<std::string> seen;
    for (auto const& r : reports) {
        // A new list for each report, so that no event is added to seen twice.
        PointerEvents events;
        switch (r.kind) {
        case Report::press:
            events = capture.press(r.button, r.over, r.down);
            break;
        case Report::move:
            events = capture.move(r.over, r.down);
            break;
        case Report::release:
            events = capture.release(r.button, r.over);
            break;
        case Report::lost:
            events = capture.capture_lost();
            break;
        }
        for (auto const& event : events)
            seen.push_back(name_of(event));
    }
    return seen;
}

struct CaptureCase {
    char const* name;
    std::vector<Report> reports;
    std::vector<std::string> events;
};

// Prints the name alone, in place of the whole table row, wherever GoogleTest shows the parameter.
void PrintTo(CaptureCase const& c, std::ostream* out) { *out << c.name; }

class Capture : public ::testing::TestWithParam<CaptureCase> { };

TEST_P(Capture, TurnsTheReportsIntoTheHandlersEvents)
{
    // A capture of its own for each case, so no button stays held from the case before.
    PointerCapture capture;
    EXPECT_EQ(run(capture, GetParam().reports), GetParam().events);
}

using S = std::vector<std::string>;
auto constexpr strip = Control::strip;
auto constexpr launch = Control::launch;
auto constexpr close = Control::close;
auto constexpr other = Control::other;

// The control under the first press gets all that follows until the last button is up. So a right
// press over the strip during a click on launch makes no strip event. A press whose mask lacks a
// held button ends that button first: press(R, strip, R) drops the launch click and gives "down
// 2". A second press of a held button gives "up 1" before its "down 1". A lost capture ends the
// drag once, as "up 0", however many buttons were held. The last argument makes each name a test
// name: unique, with letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Table, Capture,
    ::testing::Values(CaptureCase { "the_strip_gets_everything_from_press_to_release",
                          { press(L, strip), move(other, L), move(launch, L), release(L, close) },
                          S { "down 1", "move 1", "move 1", "up 1" } },
        CaptureCase {
            "a_move_over_the_strip_with_nothing_held_reaches_it", { move(strip, 0), move(other, 0) }, S { "move 0" } },
        CaptureCase { "a_press_elsewhere_keeps_the_strip_out",
            { press(L, other), move(strip, L), release(L, strip), move(strip, 0) }, S { "move 0" } },
        CaptureCase { "a_click_is_a_left_press_and_release_over_one_button", { press(L, launch), release(L, launch) },
            S { "launch" } },
        CaptureCase { "the_close_button_the_same", { press(L, close), release(L, close) }, S { "close" } },
        CaptureCase { "a_release_off_the_button_is_no_click", { press(L, close), release(L, other) }, S {} },
        // Read late, the release still says where it happened; the move after it changes nothing.
        CaptureCase { "a_click_read_late_is_judged_where_it_happened",
            { press(L, close), release(L, close), move(other, 0) }, S { "close" } },
        CaptureCase { "a_release_back_over_the_button_after_leaving_it_is_a_click",
            { press(L, launch), move(other, L), move(launch, L), release(L, launch) }, S { "launch" } },
        CaptureCase { "a_release_over_the_other_button_is_no_click", { press(L, launch), release(L, close) }, S {} },
        CaptureCase {
            "a_press_off_the_button_released_over_it_is_no_click", { press(L, other), release(L, launch) }, S {} },
        CaptureCase { "the_right_button_makes_no_click", { press(R, launch), release(R, launch) }, S {} },
        CaptureCase { "a_second_button_during_a_click_goes_to_the_button",
            { press(L, launch), press(R, strip, L | R), release(R, strip), release(L, launch) }, S { "launch" } },
        CaptureCase { "each_press_and_release_on_the_strip_is_its_own_event",
            { press(L, strip), press(R, strip, L | R), release(L, other), move(other, R), release(R, other) },
            S { "down 1", "down 2", "up 1", "move 2", "up 2" } },
        CaptureCase { "a_lost_capture_ends_the_drag_with_no_button_named",
            { press(L, strip), press(R, strip, L | R), lost(), release(L, strip), release(R, strip) },
            S { "down 1", "down 2", "up 0" } },
        CaptureCase { "a_lost_capture_makes_no_click", { press(L, launch), lost(), release(L, launch) }, S {} },
        CaptureCase { "a_lost_capture_with_nothing_held_does_nothing", { lost(), move(strip, 0) }, S { "move 0" } },
        CaptureCase { "a_move_that_reports_no_button_ends_the_drag",
            { press(L, strip), move(other, 0), move(other, 0) }, S { "down 1", "up 1" } },
        CaptureCase { "over_the_strip_it_is_then_a_plain_move", { press(L, strip), move(strip, 0) },
            S { "down 1", "up 1", "move 0" } },
        CaptureCase { "a_button_reported_up_ends_only_its_part",
            { press(L, strip), press(R, strip, L | R), move(other, R), release(R, other) },
            S { "down 1", "down 2", "up 1", "move 2", "up 2" } },
        CaptureCase { "a_press_that_finds_the_held_button_up_starts_afresh", { press(L, launch), press(R, strip, R) },
            S { "down 2" } },
        CaptureCase { "a_press_of_a_button_still_held_was_a_release_missed", { press(L, strip), press(L, strip) },
            S { "down 1", "up 1", "down 1" } },
        CaptureCase {
            "a_button_let_go_unseen_makes_no_click", { press(L, launch), move(launch, 0), release(L, launch) }, S {} },
        CaptureCase { "the_extra_buttons_drag_too", { press(X1, strip), move(other, X1), release(X1, other) },
            S { "down 8", "move 8", "up 8" } },
        CaptureCase { "a_release_never_pressed_is_dropped", { release(L, strip), release(R, launch) }, S {} },
        CaptureCase {
            "no_button_or_two_at_once_is_no_press", { press(0, strip, 0), press(L | R, strip, L | R) }, S {} }),
    [](auto const& info) { return std::string(info.param.name); });

// One report makes at most one event per button and one of its own; more is a fault, never a write past the end.
TEST(Capture, TheEventsOfOneReportCannotOverrun)
{
    PointerEvents events;
    // Fills the list to its capacity with a different bit each time, so that the check of the last
    // entry can tell them apart.
    for (std::size_t n = 0; n < PointerEvents::capacity; ++n)
        events.add({ PointerEvent::Kind::strip_up, 1 << n });
    EXPECT_EQ(events.size(), mouse::button_count + 1);
    // The add beyond the capacity must throw and leave the list as it was: the size stays the same
    // and the last entry still has its own bit, not the 0 of the refused event.
    EXPECT_THROW(events.add({ PointerEvent::Kind::strip_up, 0 }), Failure);
    EXPECT_EQ(events.size(), mouse::button_count + 1);
    EXPECT_EQ((events.end() - 1)->buttons, 1 << mouse::button_count);
}

// Every button held on the strip, then a press that finds them all up: each lets go, and the press is heard.
TEST(Capture, APressThatFindsEveryButtonLetGoHearsThemAll)
{
    PointerCapture capture;
    int held = 0;
    for (int const button : { L, R, mouse::middle, X1, mouse::x2 }) {
        // The mask grows with each press. Were an earlier button missing from it, the capture
        // would take that button as let go.
        held |= button;
        (void)capture.press(button, Control::strip, held);
    }
    // The mask holds L alone, so the other four are up unseen. L itself was still held, so its
    // release was missed too. That makes five ups and then the new down, the most that one report
    // can give.
    PointerEvents const events = capture.press(L, Control::strip, L);
    // An ASSERT, because the lines below read the first and last event and must not run on an
    // empty list.
    ASSERT_EQ(events.size(), mouse::button_count + 1);
    EXPECT_EQ(events.begin()->kind, PointerEvent::Kind::strip_up);
    EXPECT_EQ((events.end() - 1)->kind, PointerEvent::Kind::strip_down);
}

TEST(Capture, HoldsTheMouseUntilEveryButtonIsUp)
{
    PointerCapture capture;
    (void)capture.press(L, Control::launch, L);
    (void)capture.press(R, Control::strip, L | R);
    // held() gathers both buttons, but grabbed() stays with the control of the first press, though
    // the second was over the strip.
    EXPECT_EQ(capture.held(), L | R);
    EXPECT_EQ(capture.grabbed(), Control::launch);
    (void)capture.release(L, Control::other);
    EXPECT_EQ(capture.held(), R);
    // The button that began the grab is up, yet launch keeps the mouse while another button is
    // held.
    EXPECT_EQ(capture.grabbed(), Control::launch);
    (void)capture.release(R, Control::other);
    EXPECT_EQ(capture.held(), 0);
    // With the last button up nothing is grabbed, and Control::other stands for that.
    EXPECT_EQ(capture.grabbed(), Control::other);
}

// The window's mouse through Back: pictures, not controls, and the handlers' modes.
TEST(WindowMouse, AMoveThatReportsNoButtonAfterAPressEndsTheDrag)
{
    Rig rig;
    // A position away from 0, so that a window moved or reset by the test would show.
    rig.toolkit.window_x = 3000;
    rig.toolkit.window_y = 1500;
    rig.start_ticker();
    rig.back->mouse_down(Picture::title_strip, L, L, 0, 150, 60);
    EXPECT_EQ(rig.back->state(), Back::Mode::dragging);
    EXPECT_TRUE(rig.back->mouse_held());

    // The pointer is 300 and 240 pixels from the press, but the mask says no button is down. The
    // drag must end without following the pointer there, so the window keeps its place.
    rig.back->mouse_move(Picture::background, 0, 0, 450, 300);

    EXPECT_EQ(rig.back->state(), Back::Mode::ticker);
    EXPECT_FALSE(rig.back->mouse_held());
    EXPECT_EQ(rig.toolkit.window_x, 3000);
    EXPECT_EQ(rig.toolkit.window_y, 1500);
}

TEST(WindowMouse, TheStripDragsWithTheHandlersMasks)
{
    // An extra button drags as well; the handlers' Button mask has no bit for it.
    for (int const button : { L, R, mouse::middle, X1, mouse::x2 }) {
        SCOPED_TRACE(button);
        // A new rig for each button, as the drag leaves the window moved.
        Rig rig;
        rig.toolkit.window_x = 3000;
        rig.toolkit.window_y = 1500;
        rig.start_ticker();
        rig.back->mouse_down(Picture::title_strip, button, button, 1, 150, 60);
        // The window follows the pointer's way since the press: 165 - 150 = 15 and 90 - 60 = 30
        // take it from { 3000, 1500 } to { 3015, 1530 }. The pointer is over the background by
        // then, so the strip must still have the mouse.
        rig.back->mouse_move(Picture::background, button, 1, 165, 90);
        EXPECT_EQ(rig.toolkit.window_x, 3015);
        EXPECT_EQ(rig.toolkit.window_y, 1530);
        rig.back->mouse_up(Picture::background, button, 1, 165, 90);
        EXPECT_EQ(rig.back->state(), Back::Mode::ticker);
        EXPECT_FALSE(rig.back->mouse_held());
    }
}

TEST(WindowMouse, ALostCaptureEndsTheDrag)
{
    Rig rig;
    rig.start_ticker();
    rig.back->mouse_down(Picture::title_strip, R, R, 0, 150, 60);
    // No release follows: this call alone has to bring the mode back to the ticker.
    rig.back->mouse_capture_lost();
    EXPECT_EQ(rig.back->state(), Back::Mode::ticker);
    // A move over the strip after the drag has ended, far from the press. The window must not take
    // it for more dragging.
    rig.back->mouse_move(Picture::title_strip, R, 0, 600, 60);
    EXPECT_EQ(rig.toolkit.window_x, 0);
}

TEST(WindowMouse, AClickReachesTheButtonUnlessItsPressedPictureShows)
{
    // The picture to click, the one that then shows in its place, and the mode that the click
    // leads to.
    struct Case {
        Picture button;
        Picture pressed;
        Back::Mode mode;
    };
    for (auto const c : { Case { Picture::launch_button, Picture::launch_pressed, Back::Mode::launching },
             Case { Picture::close_button, Picture::close_pressed, Back::Mode::closing } }) {
        Rig rig;
        rig.start_ticker();
        // Press and release are both over the button, which is what makes a click; the mode
        // changes and the pressed picture is shown.
        rig.back->mouse_down(c.button, L, L, 0, 0, 0);
        rig.back->mouse_up(c.button, L, 0, 0, 0);
        EXPECT_EQ(rig.back->state(), c.mode);
        EXPECT_TRUE(rig.toolkit.shown(c.pressed));

        // The window hit-tests its pictures: now the pressed picture is in front, and has no handler.
        rig.play("ttt");
        // The same click, now on the picture in front. It must not start the button's action
        // again: the substate is still 3 afterwards.
        rig.back->mouse_down(c.pressed, L, L, 0, 0, 0);
        rig.back->mouse_up(c.pressed, L, 0, 0, 0);
        EXPECT_EQ(rig.back->substate(), 3);
    }
}

}
}
