// SPDX-License-Identifier: MIT
#include "app/dispatcher.h"
#include "tests/unit/test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace mofu::testing {
namespace {

// Checks that a dispatcher runs handlers until the first exception or a call to end(), and none
// after that. The rig records what is reported, while the fake toolkit shows whether the timer was
// stopped. An exception must not leave dispatch(): its text is reported once and the run is over.
struct DispatchRig {
    FakeToolkit toolkit;
    std::vector<std::string> reports;
    // The lambda holds this rig's address, so a copied rig would report into the old one.
    Dispatcher dispatcher { toolkit, [this](std::string const& message) { reports.push_back(message); } };
};

TEST(Dispatch, AFailureStopsTheTimerEndsTheRunAndIsReportedOnce)
{
    DispatchRig rig;
    rig.toolkit.set_timer_interval(50);
    int handled = 0;
    rig.dispatcher.dispatch([&] { ++handled; });
    EXPECT_TRUE(rig.reports.empty());

    rig.dispatcher.dispatch([&] { throw Failure("the tick count overflowed"); });

    EXPECT_EQ(rig.reports, (std::vector<std::string> { "the tick count overflowed" }));
    EXPECT_EQ(rig.toolkit.timer_interval, 0);
    EXPECT_TRUE(rig.dispatcher.ended());
    // No handler runs after a failure, not even one that would fail again.
    rig.dispatcher.dispatch([&] { ++handled; });
    rig.dispatcher.dispatch([&] { throw Failure("a second failure"); });
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(rig.reports.size(), 1U);
}

TEST(Dispatch, AnyStandardExceptionIsAFailure)
{
    DispatchRig rig;
    // Not a Failure, yet its what() text must be reported just as it stands.
    rig.dispatcher.dispatch([] { throw std::out_of_range("array::at: index 300 past 256"); });
    EXPECT_EQ(rig.reports, (std::vector<std::string> { "array::at: index 300 past 256" }));
}

TEST(Dispatch, NothingRunsAfterTheEnd)
{
    DispatchRig rig;
    rig.dispatcher.end();
    bool ran = false;
    rig.dispatcher.dispatch([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(rig.reports.empty());
}

}
}
