// SPDX-License-Identifier: MIT
#include "core/random_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mofu::testing {
namespace {

// A clock that always tells `time` and counts how often it is read.
struct StoppedClock {
    std::uint64_t time;
    int reads = 0;
    ClockRandom::Clock clock()
    {
        return [this] {
            ++reads;
            return time;
        };
    }
};

std::vector<double> draws(ClockRandom& random, int count)
{
    std::vector<double> drawn;
    for (int n = 0; n < count; ++n)
        drawn.push_back(random.next());
    return drawn;
}

// From any seed the draws stay below 1 and above 0 and fill the range: a fraction
// made of one bit too many reaches 2, one too few stays under one half.
TEST(ClockRandom, DrawsFillZeroToOneAndNeverReachOne)
{
    for (std::uint64_t const time :
        { std::uint64_t { 0 }, std::uint64_t { 1 }, std::uint64_t { 0x5DEECE66D }, ~std::uint64_t { 0 } }) {
        SCOPED_TRACE(time);
        StoppedClock stopped { time };
        ClockRandom random(stopped.clock());
        random.seed_from_clock();
        auto const drawn = draws(random, 100000);
        auto const [low, high] = std::minmax_element(drawn.begin(), drawn.end());
        EXPECT_GE(*low, 0.0);
        EXPECT_LT(*low, 0.001);
        EXPECT_LT(*high, 1.0);
        EXPECT_GT(*high, 0.999);
        double sum = 0;
        for (double const r : drawn)
            sum += r;
        EXPECT_NEAR(sum / static_cast<double>(drawn.size()), 0.5, 0.01);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), drawn.front()), 1) << "a draw repeats at once";
    }
}

TEST(ClockRandom, TheClockIsReadOnceBySeedingAndNeverByADraw)
{
    StoppedClock stopped { 42 };
    ClockRandom random(stopped.clock());
    EXPECT_EQ(stopped.reads, 0);
    random.seed_from_clock();
    EXPECT_EQ(stopped.reads, 1);
    draws(random, 1000);
    EXPECT_EQ(stopped.reads, 1);
}

// The clock's time is the seed: the same time gives the same sequence, another time another one.
TEST(ClockRandom, TheSequenceFollowsTheTimeOfTheSeed)
{
    auto const sequence_at = [](std::uint64_t time) {
        StoppedClock stopped { time };
        ClockRandom random(stopped.clock());
        random.seed_from_clock();
        return draws(random, 8);
    };
    EXPECT_EQ(sequence_at(1000), sequence_at(1000));
    EXPECT_NE(sequence_at(1000), sequence_at(1001));

    // A draw goes on with the sequence: drawing more does not start it again.
    StoppedClock stopped { 1000 };
    ClockRandom random(stopped.clock());
    random.seed_from_clock();
    auto const first = draws(random, 8);
    EXPECT_NE(draws(random, 8), first);
}

}
}
