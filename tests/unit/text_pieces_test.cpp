// SPDX-License-Identifier: MIT
#include "ticker/text_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using mofu::TextPieces;
using mofu::TileCache;
using mofu::TileRange;
using mofu::tiles_covering;

namespace {

// Pieces of the given widths, one code unit each.
TextPieces pieces_of(std::vector<std::int64_t> const& widths)
{
    TextPieces pieces;
    pieces.assign(
        widths.size(), 1, [](std::size_t) { return false; },
        [&](std::size_t first, std::size_t) { return widths[first]; });
    return pieces;
}

}

TEST(TextPieces, CutsAtTheGivenLengthButNeverInsideASurrogatePair)
{
    // u"ab😺cd": the pair at units 2 and 3.
    std::u16string const text = u"ab\U0001F63Acd";
    struct Case {
        std::size_t units;
        std::vector<std::pair<std::size_t, std::size_t>> cuts; // first unit, count
    };
    for (Case const& c : std::vector<Case> {
             { 1, { { 0, 1 }, { 1, 1 }, { 2, 2 }, { 4, 1 }, { 5, 1 } } },
             { 2, { { 0, 2 }, { 2, 2 }, { 4, 2 } } },
             { 3, { { 0, 4 }, { 4, 2 } } },
             { 4, { { 0, 4 }, { 4, 2 } } },
             { 10, { { 0, 6 } } },
         }) {
        SCOPED_TRACE(c.units);
        std::vector<std::pair<std::size_t, std::size_t>> measured;
        TextPieces pieces;
        pieces.assign(
            text.size(), c.units, [&](std::size_t n) { return text[n] >= 0xD800 && text[n] < 0xDC00; },
            [&](std::size_t first, std::size_t count) {
                measured.emplace_back(first, count);
                return static_cast<std::int64_t>(10 * count);
            });
        EXPECT_EQ(measured, c.cuts);
        ASSERT_EQ(pieces.size(), c.cuts.size());
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            EXPECT_EQ(pieces.first_unit(n), c.cuts[n].first);
            EXPECT_EQ(pieces.unit_count(n), c.cuts[n].second);
            EXPECT_EQ(pieces.right_of(n) - pieces.left_of(n), static_cast<std::int64_t>(10 * c.cuts[n].second));
        }
        EXPECT_EQ(pieces.width(), 60);
    }
    TextPieces empty;
    empty.assign(
        0, 4, [](std::size_t) { return false; }, [](std::size_t, std::size_t) { return std::int64_t { 1 }; });
    EXPECT_EQ(empty.size(), 0U);
    EXPECT_EQ(empty.width(), 0);
}

TEST(TextPieces, CoveringGivesThePiecesThatReachIntoASpan)
{
    // Pieces at [0,10) [10,30) [30,30) [30,35) [35,75).
    TextPieces const pieces = pieces_of({ 10, 20, 0, 5, 40 });
    struct Case {
        std::int64_t from, to, overhang;
        std::size_t first, last;
    };
    for (Case const& c : std::vector<Case> {
             { 0, 10, 0, 0, 1 },
             { 9, 11, 0, 0, 2 },
             { 10, 30, 0, 1, 2 },
             { 29, 31, 0, 1, 4 }, // the empty piece at 30 and the one after it
             { 31, 32, 0, 3, 4 },
             { 74, 100, 0, 4, 5 },
             { 75, 100, 0, 5, 5 }, // past the end
             { -50, 0, 0, 0, 0 }, // before the start
             { -50, 1, 0, 0, 1 },
             { 20, 20, 0, 0, 0 }, // an empty span
             { 30, 20, 0, 0, 0 },
             // Ink past the advance: a piece is widened by the overhang on both sides.
             { 11, 12, 2, 0, 2 },
             { 12, 13, 2, 1, 2 },
             { 75, 76, 1, 4, 5 },
             { -2, -1, 2, 0, 1 },
             { -3, -2, 2, 0, 0 },
         }) {
        SCOPED_TRACE(testing::Message() << "[" << c.from << ", " << c.to << ") overhang " << c.overhang);
        auto const range = pieces.covering(c.from, c.to, c.overhang);
        EXPECT_EQ(range.first, c.first);
        EXPECT_EQ(range.last, c.last);
    }
    // Placed by a device's rounding: at 1.5, [10,30) lies at [15,45).
    auto const at_one_and_a_half = [](std::int64_t x) { return x * 3 / 2; };
    auto const range = pieces.covering(40, 46, 0, at_one_and_a_half);
    EXPECT_EQ(range.first, 1U);
    EXPECT_EQ(range.last, 4U);
}

// However long the line and wherever it stands, a row of 240 px meets only the pieces
// it shows: the count does not grow with the line.
TEST(TextPieces, APieceCountInViewIsBoundedWhateverTheLength)
{
    std::size_t const units = 5'000'000;
    TextPieces pieces;
    pieces.assign(
        units, 128, [](std::size_t) { return false; },
        [](std::size_t, std::size_t count) { return static_cast<std::int64_t>(16 * count); });
    ASSERT_EQ(pieces.width(), 80'000'000);
    std::int64_t const row = 240;
    std::int64_t const overhang = 16;
    // A piece is 2048 px: a row and its overhang straddle two at most.
    for (std::int64_t const left : { std::int64_t { 0 }, std::int64_t { 2047 }, std::int64_t { 2040 },
             std::int64_t { 40'000'000 }, std::int64_t { 79'999'800 }, std::int64_t { 80'000'000 } }) {
        SCOPED_TRACE(left);
        auto const range = pieces.covering(left, left + row, overhang);
        EXPECT_GE(range.size(), left < pieces.width() ? 1U : 0U);
        EXPECT_LE(range.size(), 2U);
        if (!range.empty()) {
            EXPECT_LT(pieces.left_of(range.first) - overhang, left + row);
            EXPECT_GT(pieces.right_of(range.last - 1) + overhang, left);
        }
    }
}

TEST(Tiles, CoveringASpanGivesEveryTileThatHoldsOneOfItsPixels)
{
    struct Case {
        std::int64_t from, to;
        TileRange expected;
    };
    for (Case const& c : std::vector<Case> {
             { 0, 1, { 0, 1 } },
             { 0, 512, { 0, 1 } },
             { 0, 513, { 0, 2 } },
             { 511, 513, { 0, 2 } },
             { -1, 0, { -1, 0 } },
             { -513, -511, { -2, 0 } },
             { -10, 10, { -1, 1 } },
             { 1024, 1536, { 2, 3 } },
             { 5, 5, { 0, 0 } },
         }) {
        SCOPED_TRACE(testing::Message() << "[" << c.from << ", " << c.to << ")");
        TileRange const range = tiles_covering(c.from, c.to, 512);
        EXPECT_EQ(range.first, c.expected.first);
        EXPECT_EQ(range.last, c.expected.last);
    }
    EXPECT_FALSE(tiles_covering(5, 5, 512).contains(0));
}

// Scrolling a line of any length through a row, the cache draws each tile once while
// it shows and holds only the ones the row can show.
TEST(Tiles, TheCacheHoldsOnlyTheTilesInView)
{
    TileCache<std::string> cache;
    std::vector<std::int64_t> drawn;
    auto const draw = [&](std::int64_t index) {
        drawn.push_back(index);
        return std::to_string(index);
    };
    std::int64_t const tile = 512;
    std::int64_t const row = 640;
    std::size_t most = 0;
    for (std::int64_t origin = 600; origin > -100'000; origin -= 3) {
        TileRange const shown = tiles_covering(-origin, row - origin, tile);
        cache.keep(shown);
        for (std::int64_t index = std::max<std::int64_t>(shown.first, 0); index < shown.last; ++index)
            EXPECT_EQ(*cache.get(index, draw), std::to_string(index));
        most = std::max(most, cache.size());
        for (auto const& held : cache)
            ASSERT_TRUE(shown.contains(held.first)) << "tile " << held.first << " kept at origin " << origin;
    }
    EXPECT_LE(most, 3U); // 640 px straddle three tiles of 512 at most
    // Each tile was drawn once, in order, however long it stayed in view.
    for (std::size_t n = 0; n < drawn.size(); ++n)
        EXPECT_EQ(drawn[n], static_cast<std::int64_t>(n));
    EXPECT_GE(drawn.size(), 195U);

    cache.clear();
    EXPECT_EQ(cache.size(), 0U);
    cache.get(7, draw);
    EXPECT_EQ(drawn.back(), 7);
}

// A painter holds the tile it is drawing while it asks for the next ones, and the
// cache may drop tiles meanwhile: what it holds stays the tile it was given.
TEST(Tiles, ATileHandedOutOutlivesLaterDrawsAndDrops)
{
    TileCache<std::string> cache;
    auto const draw = [](std::int64_t index) { return std::string(64, static_cast<char>('a' + index % 26)); };
    auto const& first = cache.get(0, draw);
    for (std::int64_t index = 1; index < 100; ++index)
        cache.get(index, draw);
    cache.keep({ 50, 60 });
    cache.clear();
    EXPECT_EQ(*first, std::string(64, 'a'));
}
