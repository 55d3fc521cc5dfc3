// SPDX-License-Identifier: MIT
#include "tests/unit/rig.h"

#include <gtest/gtest.h>

#include <string_view>

namespace mofu::testing {
namespace {

struct ModeCase {
    char const* name;
    // t tick, p press on the title strip, r release, L launch click, C close click
    char const* events;
    Back::Mode state;
    // The count within the mode. A click on a button sets it back to 0 and ticks raise it, but
    // while launching or closing it stops at 5: the sixth tick acts and leaves it there.
    std::int32_t substate;
    bool launch_pressed;
    bool close_pressed;
    std::vector<std::string> actions; // what reached the toolkit beyond the ticker's own work
    int captions; // headlines composed
};

class Modes : public ::testing::TestWithParam<ModeCase> { };

TEST_P(Modes, FollowTheLatestEvent)
{
    auto const& c = GetParam();
    Rig rig;
    rig.set_news({ { text("news") } });
    // A text measures 600 wide whatever it says, so the results do not hang on a font.
    rig.toolkit.width_of = [](std::string const&) { return 600.0F; };
    for (int n = 0; n < 20; ++n)
        rig.random.push({ 0.0 });
    rig.start_ticker();

    rig.play(c.events);

    EXPECT_EQ(rig.back->state(), c.state);
    EXPECT_EQ(rig.back->substate(), c.substate);
    EXPECT_EQ(rig.toolkit.shown(Picture::launch_pressed), c.launch_pressed);
    EXPECT_EQ(rig.toolkit.shown(Picture::close_pressed), c.close_pressed);
    std::vector<std::string> actions;
    // Other entries in the log are skipped: a start is matched by its prefix, the other two by the
    // exact word, and their order is kept.
    for (auto const& entry : rig.toolkit.log)
        if (entry.rfind("start", 0) == 0 || entry == "unload" || entry == "end")
            actions.push_back(entry);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(rig.toolkit.captions_set, c.captions);
}

// The vectors are compared whole, so the order counts: the program is started before the unload
// and the end.
std::vector<std::string> const launched { "start found/mofu_ver1.0.exe", "unload", "end" };
std::vector<std::string> const closed { "unload", "end" };

// Traced for the_abandoned_button_stays_dead: the launch click puts the count at 0, a tick makes
// it 1, press and release return to the ticker with that 1, a tick makes it 2, the second L is
// ignored, and eight ticks end at 10. With the count still at 0, as in ttLprt, the next tick
// composes a second headline instead. The lambda makes test names of the case names, so they must
// be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Modes,
    ::testing::Values(ModeCase { "launch_waits_five_ticks", "ttLttttt", Back::Mode::launching, 5, true, false, {}, 1 },
        ModeCase { "launch_acts_on_the_sixth_tick", "ttLtttttt", Back::Mode::launching, 5, true, false, launched, 1 },
        ModeCase { "close_acts_on_the_sixth_tick", "tCtttttt", Back::Mode::closing, 5, false, true, closed, 1 },
        ModeCase { "close_during_launch_restarts_the_count", "tLtttCttttt", Back::Mode::closing, 5, true, true, {}, 1 },
        ModeCase { "close_during_launch_closes_without_launching", "tLtttCtttttt", Back::Mode::closing, 5, true, true,
            closed, 1 },
        ModeCase { "launch_during_close_launches", "tCttLtttttt", Back::Mode::launching, 5, true, true, launched, 1 },
        ModeCase { "a_second_click_on_the_same_button_changes_nothing", "tLtttLttt", Back::Mode::launching, 5, true,
            false, launched, 1 },
        ModeCase { "press_before_the_first_countdown_tick_composes_next", "ttLprt", Back::Mode::ticker, 1, true, false,
            {}, 2 },
        ModeCase { "press_at_three_goes_on_with_the_headline", "ttLtttprt", Back::Mode::ticker, 4, true, false, {}, 1 },
        ModeCase { "the_abandoned_button_stays_dead", "tLtprtLtttttttt", Back::Mode::ticker, 10, true, false, {}, 1 },
        ModeCase { "the_other_button_still_works_after_abandoning", "tLprCtttttt", Back::Mode::closing, 5, true, true,
            closed, 1 },
        ModeCase { "ticks_while_dragging_do_nothing", "ttpttttt", Back::Mode::dragging, 2, false, false, {}, 1 },
        ModeCase { "a_release_in_mode_one_keeps_the_ticker", "ttprrt", Back::Mode::ticker, 3, false, false, {}, 1 },
        ModeCase { "a_second_press_keeps_the_drag", "tpptt", Back::Mode::dragging, 1, false, false, {}, 1 }),
    [](auto const& info) { return std::string(info.param.name); });

// The window at (3000, 1500) twips; pointer positions are twips from the strip's corner.
struct DragRig : Rig {
    DragRig()
    {
        toolkit.window_x = 3000;
        toolkit.window_y = 1500;
        start_ticker();
    }
};

TEST(Drag, TheWindowFollowsThePointerByItsMovement)
{
    DragRig rig;
    rig.back->Image2_MouseDown(1, 0, 150, 60);
    // 1 pixel right and 2 down of the grab point.
    rig.back->Image2_MouseMove(1, 0, 165, 90);
    // The window moves by pointer minus grab point: 3000 + (165 - 150) and 1500 + (90 - 60).
    EXPECT_EQ(rig.toolkit.window_x, 3015);
    EXPECT_EQ(rig.toolkit.window_y, 1530);
    EXPECT_EQ(rig.toolkit.log, (std::vector<std::string> { "window left", "window top" }));

    // The strip moved with the window: the pointer is under the grab point again.
    rig.back->Image2_MouseMove(1, 0, 150, 60);
    EXPECT_EQ(rig.toolkit.window_x, 3015);
    EXPECT_EQ(rig.toolkit.window_y, 1530);

    // Far off the strip and past the screen's edge: nothing bounds it.
    rig.back->Image2_MouseMove(1, 0, -90000, -60000);
    EXPECT_EQ(rig.toolkit.window_x, 3015 - 90150);
    EXPECT_EQ(rig.toolkit.window_y, 1530 - 60060);
}

TEST(Drag, ASecondButtonTakesANewGrabPointWithoutAJump)
{
    DragRig rig;
    rig.back->Image2_MouseDown(1, 0, 150, 60);
    rig.back->Image2_MouseDown(2, 0, 600, 90);
    EXPECT_EQ(rig.back->mx(), 600);
    EXPECT_EQ(rig.back->my(), 90);
    // Measured from the first grab point this would make the window jump by 450 and 30 twips; from
    // the second the movement is zero.
    rig.back->Image2_MouseMove(3, 0, 600, 90);
    EXPECT_EQ(rig.toolkit.window_x, 3000);
    EXPECT_EQ(rig.toolkit.window_y, 1500);
    rig.back->Image2_MouseMove(3, 0, 630, 75);
    EXPECT_EQ(rig.toolkit.window_x, 3030);
    EXPECT_EQ(rig.toolkit.window_y, 1485);
}

TEST(Drag, MovesOutsideADragDoNothing)
{
    // The last string presses twice and releases once: a single release ends the drag even then.
    for (char const* events : { "", "pr", "ppr" }) {
        SCOPED_TRACE(events);
        DragRig rig;
        rig.play(events);
        rig.back->Image2_MouseMove(0, 0, 900, 900);
        EXPECT_EQ(rig.toolkit.window_x, 3000);
        EXPECT_EQ(rig.toolkit.window_y, 1500);
        EXPECT_EQ(rig.back->state(), Back::Mode::ticker);
    }
}

TEST(Drag, AnyButtonAndModifierStartsADrag)
{
    for (std::int16_t const button : { 1, 2, 4 }) {
        for (std::int16_t const shift : { 0, 1, 2, 4, 7 }) {
            DragRig rig;
            rig.back->Image2_MouseDown(button, shift, 30, 15);
            EXPECT_EQ(rig.back->state(), Back::Mode::dragging) << button << "/" << shift;
        }
    }
}

TEST(Drag, TheTopIsReadAfterTheSidewaysMove)
{
    // A window system that nudges the window down whenever it moves sideways:
    // the vertical step adds to the top as it is after that nudge.
    DragRig rig;
    // Runs once the new left is set. A top read before that would be written back as 1500 + 30 =
    // 1530 and undo the nudge.
    rig.toolkit.after_window_left = [&] { rig.toolkit.window_y += 150; };
    rig.back->Image2_MouseDown(1, 0, 0, 0);
    rig.back->Image2_MouseMove(1, 0, 15, 30);
    EXPECT_EQ(rig.toolkit.window_x, 3015);
    EXPECT_EQ(rig.toolkit.window_y, 1500 + 150 + 30);
}

}
}
