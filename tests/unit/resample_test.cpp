// SPDX-License-Identifier: MIT
#include "app/win32/resample.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using mofu::win32::Pixels;
using mofu::win32::resample;

// A picture one pixel wide whose rows hold `values` in all four bytes.
Pixels column(std::vector<int> const& values)
{
    Pixels pixels { 1, static_cast<int>(values.size()), {} };
    for (int value : values)
        pixels.bytes.insert(pixels.bytes.end(), 4, static_cast<std::uint8_t>(value));
    return pixels;
}

std::vector<int> rows_of(Pixels const& pixels)
{
    std::vector<int> rows;
    for (int y = 0; y < pixels.height; ++y)
        rows.push_back(pixels.bytes[static_cast<std::size_t>(y) * pixels.width * 4]);
    return rows;
}

std::vector<int> ramp(int count, int step)
{
    std::vector<int> values(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n)
        values[static_cast<std::size_t>(n)] = n * step;
    return values;
}

struct Case {
    char const* what;
    int from;
    int to;
};

// 250 % made 225 %, 300 % made 350 %, 200 % made 175 %, and the odd scale of a custom setting.
Case const scales[] = {
    { "250 % to 225 %: ten rows become nine", 10, 9 },
    { "300 % to 350 %: six rows become seven", 6, 7 },
    { "200 % to 175 %: eight rows become seven", 8, 7 },
    { "a custom 213 % from 250 %: 47 rows become 40", 47, 40 },
};

TEST(Resample, EveryRowOfARampStepsEvenlyWithNoneDroppedOrDoubled)
{
    for (Case const& c : scales) {
        SCOPED_TRACE(c.what);
        Pixels const from = column(ramp(c.from, 240 / c.from));
        std::vector<int> const rows = rows_of(resample(from, 1, c.to));
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.to));
        // Each new row about the mean step on from the last; a dropped row makes one step twice
        // as long, a doubled row one step zero.
        double const step = (240 / c.from) * static_cast<double>(c.from) / c.to;
        for (std::size_t n = 1; n < rows.size(); ++n) {
            SCOPED_TRACE(testing::Message() << "between rows " << n - 1 << " and " << n);
            EXPECT_GT(rows[n] - rows[n - 1], step / 2);
            EXPECT_LT(rows[n] - rows[n - 1], step * 3 / 2);
        }
    }
}

TEST(Resample, AOnePixelLineKeepsItsInkWhereverItFalls)
{
    for (Case const& c : scales) {
        for (int line = 0; line < c.from; ++line) {
            SCOPED_TRACE(testing::Message() << c.what << ", line at row " << line);
            std::vector<int> values(static_cast<std::size_t>(c.from), 255);
            values[static_cast<std::size_t>(line)] = 0;
            std::vector<int> const rows = rows_of(resample(column(values), 1, c.to));
            // Ink is darkness times height: the line's one row of 255, in rows c.to / c.from as tall.
            int const ink = std::accumulate(rows.begin(), rows.end(), 0, [](int sum, int v) { return sum + 255 - v; });
            EXPECT_NEAR(ink, 255.0 * c.to / c.from, 2.0 * c.to / c.from + 2);
        }
    }
}

TEST(Resample, AtItsOwnSizeAPictureStaysAsItIs)
{
    Pixels from { 3, 2, {} };
    for (int n = 0; n < 24; ++n)
        from.bytes.push_back(static_cast<std::uint8_t>(n * 10));
    EXPECT_EQ(resample(from, 3, 2).bytes, from.bytes);
}

}
