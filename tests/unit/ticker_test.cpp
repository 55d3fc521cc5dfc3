// SPDX-License-Identifier: MIT
#include "tests/unit/rig.h"

#include <gtest/gtest.h>

namespace mofu::testing {
namespace {

// A ticker with one fixed headline whose label reports `width` twips.
struct HeadlineRig : Rig {
    explicit HeadlineRig(float width)
    {
        set_news({ { text("headline") } });
        // Captures by value because the toolkit keeps this function after the constructor's
        // argument is gone.
        toolkit.width_of = [width](std::string const&) { return width; };
        random.push({ 0.0, 0.0, 0.0 });
        start_ticker();
    }
};

// Runs the compose tick and then scroll ticks until the next compose is due; returns the scroll ticks.
int run_one_headline(Rig& rig)
{
    rig.tick(); // compose
    int scroll_ticks = 0;
    // The tick that ends a headline brings the substate back to 0, so that tick is counted too.
    // The compose tick has to leave it non-zero, or the loop would not run at all.
    while (rig.back->substate() != 0) {
        rig.tick();
        ++scroll_ticks;
        // A headline that never ends returns 10001 and fails the caller's comparison instead of
        // hanging the test.
        if (scroll_ticks > 10000)
            break;
    }
    return scroll_ticks;
}

TEST(TickerScroll, AWiderLabelEndsOneTickLaterPer45Twips)
{
    struct Case {
        float width;
        int end_tick;
    };
    // The label starts at 4560 and loses 45 a tick; the headline ends on the first tick that finds
    // it below 960 - width. Width 44: tick 82 finds 915, and 916 > 915 ends it. Width 45: 915 >
    // 915 is false, so the label moves to 870 and tick 83 ends it.
    for (auto const c : { Case { 0, 82 }, Case { 44, 82 }, Case { 45, 83 }, Case { 300, 88 }, Case { 4500, 182 } }) {
        SCOPED_TRACE(c.width);
        HeadlineRig rig(c.width);
        EXPECT_EQ(run_one_headline(rig), c.end_tick);
    }
}

TEST(TickerScroll, TheEndTickLeavesTheLabelWhereItStood)
{
    HeadlineRig rig(0);
    rig.tick(81); // compose and scroll ticks 1..80
    EXPECT_EQ(rig.back->lbl_pos(), 960);
    rig.tick(); // 81: 960 - 0 > 960 is false, so it still moves
    EXPECT_EQ(rig.back->lbl_pos(), 915);
    EXPECT_EQ(rig.toolkit.left, 915);

    rig.tick(); // 82 ends it
    EXPECT_EQ(rig.back->lbl_pos(), 915);
    EXPECT_EQ(rig.toolkit.left, 915);
    EXPECT_EQ(rig.back->substate(), 0); // set to -1 and raised to 0 in the same tick

    rig.tick(); // the next compose
    EXPECT_EQ(rig.toolkit.left, 4560);
    EXPECT_EQ(rig.toolkit.captions_set, 2);
}

TEST(TickerScroll, EachScrollTickMovesThreePixels)
{
    HeadlineRig rig(600);
    rig.tick();
    for (int n = 1; n <= 10; ++n) {
        rig.tick();
        EXPECT_EQ(rig.toolkit.left, 4560.0F - 45.0F * static_cast<float>(n));
    }
}

TEST(TalkingFace, TheMouthMovesInTwoTickSteps)
{
    HeadlineRig rig(0);
    rig.toolkit.set_visible(Picture::face, true);
    rig.toolkit.visibility_sets.clear();

    rig.tick(); // compose leaves the face alone
    EXPECT_TRUE(rig.toolkit.shown(Picture::face));
    EXPECT_EQ(rig.toolkit.visibility_sets[Picture::face], 0);

    std::vector<bool> seen;
    for (int n = 1; n <= 9; ++n) {
        rig.tick();
        seen.push_back(rig.toolkit.shown(Picture::face));
    }
    // Scroll tick n shows the face when (n div 2) mod 2 is 1: n = 2 and 3 show it, 4 and 5 hide
    // it.
    EXPECT_EQ(seen, (std::vector<bool> { false, true, true, false, false, true, true, false, false }));
    EXPECT_EQ(rig.toolkit.visibility_sets[Picture::face], 9) << "set on every scroll tick, changed or not";
}

TEST(TalkingFace, TheEndTickStillMovesTheMouth)
{
    HeadlineRig rig(0);
    // Compose and scroll ticks 1..81; the last, (81 div 2) mod 2 = 0, leaves the face hidden, so
    // the end tick has to show it.
    rig.tick(82);
    int const sets = rig.toolkit.visibility_sets[Picture::face];
    rig.tick(); // scroll tick 82, the end: (82 div 2) mod 2 = 1
    EXPECT_EQ(rig.toolkit.visibility_sets[Picture::face], sets + 1);
    EXPECT_TRUE(rig.toolkit.shown(Picture::face));
}

TEST(TickerDrag, ADragFreezesLabelFaceAndCount)
{
    HeadlineRig rig(0);
    rig.tick(11);
    auto const substate = rig.back->substate();
    auto const lbl_pos = rig.back->lbl_pos();
    auto const face_sets = rig.toolkit.visibility_sets[Picture::face];
    auto const log_size = rig.toolkit.log.size();

    rig.back->Image2_MouseDown(1, 0, 300, 60);
    rig.tick(40);
    EXPECT_EQ(rig.back->substate(), substate);
    EXPECT_EQ(rig.back->lbl_pos(), lbl_pos);
    EXPECT_EQ(rig.toolkit.visibility_sets[Picture::face], face_sets);
    EXPECT_EQ(rig.toolkit.log.size(), log_size);

    rig.back->Image2_MouseUp(1, 0, 300, 60);
    // One tick moves the label by 45 only: the 40 ticks spent dragging are not made up.
    rig.tick();
    EXPECT_EQ(rig.back->substate(), substate + 1);
    EXPECT_EQ(rig.back->lbl_pos(), lbl_pos - 45);
}

}
}
