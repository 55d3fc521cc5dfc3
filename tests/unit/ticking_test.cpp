// SPDX-License-Identifier: MIT
#include "app/ticking.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using mofu::Ticking;
using mofu::Unseen;

// Drives one Ticking through a list of steps and checks the timer interval after each. Ticking
// keeps the interval last asked for apart from the reasons why the window is unseen: while one of
// them holds the interval reads 0, and once the last is lifted the asked one returns. The steps
// share that object, so each starts from the state the earlier ones left and their order matters.
struct Step {
    char const* what;
    std::function<void(Ticking&)> change;
    int interval; // the platform timer's afterwards
};

void ask(Ticking& t, int ms) { t.ask(ms); }

TEST(Ticking, PausesWhileUnseenAndResumesAtTheAskedInterval)
{
    std::vector<Step> const steps {
        { "never asked: stopped", [](Ticking&) {}, 0 },
        { "the logic asks for 50 ms", [](Ticking& t) { ask(t, 50); }, 50 },
        { "the session locks", [](Ticking& t) { t.set(Unseen::locked, true); }, 0 },
        { "the display goes off as well", [](Ticking& t) { t.set(Unseen::display_off, true); }, 0 },
        { "unlocked, the display still off", [](Ticking& t) { t.set(Unseen::locked, false); }, 0 },
        { "the display on again", [](Ticking& t) { t.set(Unseen::display_off, false); }, 50 },
        { "a second unlock changes nothing", [](Ticking& t) { t.set(Unseen::locked, false); }, 50 },
        { "hidden", [](Ticking& t) { t.set(Unseen::hidden, true); }, 0 },
        { "the logic asks for another interval while hidden", [](Ticking& t) { ask(t, 30); }, 0 },
        { "shown: the interval asked last", [](Ticking& t) { t.set(Unseen::hidden, false); }, 30 },
        { "covered and then stopped by the logic",
            [](Ticking& t) {
                // Asked for while covered, the 0 replaces the 30 remembered from before, so
                // uncovering does not start the timer again.
                t.set(Unseen::covered, true);
                ask(t, 0);
            },
            0 },
        { "uncovered: still stopped, as the logic asked", [](Ticking& t) { t.set(Unseen::covered, false); }, 0 },
    };
    Ticking ticking;
    for (Step const& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(ticking);
        EXPECT_EQ(ticking.interval(), step.interval);
    }
}

}
