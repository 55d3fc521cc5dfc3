// SPDX-License-Identifier: MIT
// The rules every window toolkit takes from the logic: how twips land on pixels, how
// the toolkits' mouse buttons and modifiers read, where the text row's line sits and
// which part of it a headline can ink.

#include "actions/pointer_capture.h"
#include "app/geometry.h"
#include "app/label_edge.h"
#include "app/text_row.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace mofu::testing {
namespace {

struct Rounding {
    double twips;
    double ratio;
    std::int64_t pixels;
};

// Half a pixel goes away from zero, on either side of it, at any ratio; far beyond
// any screen stops short of overflowing.
TEST(WindowRules, TwipsLandOnTheNearestPixel)
{
    Rounding const cases[] {
        { 0, 1, 0 },
        { 7, 1, 0 },
        { 7.5, 1, 1 },
        { 8, 1, 1 },
        { 22.4, 1, 1 },
        { 22.5, 1, 2 },
        { 915, 1, 61 },
        { -7, 1, 0 },
        { -7.5, 1, -1 },
        { -8, 1, -1 },
        { -917, 1, -61 },
        // A pointer one device pixel over at a 1.25 scale is 0.8 logical pixels, 12 twips.
        { 4512, 1, 301 },
        { 4572, 1, 305 },
        { 12, 1.25, 1 },
        { 4470, 1.25, 373 },
        { 4470, 1.75, 522 },
        { 1.0e12, 1, 1'000'000'000 },
        { -1.0e12, 2, -1'000'000'000 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.twips << " twips at " << c.ratio);
        EXPECT_EQ(geometry::nearest_pixel(c.twips, c.ratio), c.pixels);
    }
}

struct DevicePlace {
    Picture picture;
    double ratio;
    geometry::DeviceRect device;
};

// Each edge on its nearest device pixel, so the size of a picture may differ by one
// from its neighbour's, and the cuts of the background still tile it.
TEST(WindowRules, PicturesLandOnDevicePixelsByTheirEdges)
{
    DevicePlace const cases[] {
        { Picture::close_button, 1, { 298, 45, 314, 61 } },
        { Picture::close_button, 1.25, { 373, 56, 393, 76 } },
        { Picture::launch_button, 1.25, { 286, 56, 371, 76 } },
        { Picture::face, 1.75, { 14, 28, 70, 84 } },
        { Picture::end_cap, 1.5, { 456, 24, 480, 48 } },
        { Picture::background, 2.5, { 0, 0, 800, 160 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << "picture " << static_cast<int>(c.picture) << " at " << c.ratio);
        EXPECT_EQ(geometry::device_edges(geometry::picture_rect(c.picture), c.ratio), c.device);
    }
    // The left panel and the face's square meet the rows above and below without a gap at any ratio.
    for (double const ratio : { 1.0, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0 }) {
        SCOPED_TRACE(ratio);
        auto const panel = geometry::device_edges(geometry::picture_rect(Picture::left_panel), ratio);
        auto const row = geometry::device_edges(geometry::text_row, ratio);
        EXPECT_EQ(panel.top, row.top);
        EXPECT_EQ(panel.bottom, row.bottom);
    }
}

struct EdgeCase {
    float set;
    bool moved;
    std::int64_t pixels;
    float read;
};

// The scroll reads back where the label stands: on a whole pixel, in twips.
TEST(WindowRules, TheLabelsEdgeStandsOnAPixelAndReadsBackInTwips)
{
    LabelEdge edge;
    EXPECT_EQ(edge.pixels(), 304);
    EXPECT_EQ(edge.twips(), 4560.0F);
    EdgeCase const steps[] {
        { 4560, false, 304, 4560 },
        { 4515, true, 301, 4515 },
        { 4517, false, 301, 4515 },
        { 4492.5F, true, 300, 4500 },
        { 915, true, 61, 915 },
        { -45, true, -3, -45 },
        { -52.5F, true, -4, -60 },
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.set);
        EXPECT_EQ(edge.set(step.set), step.moved);
        EXPECT_EQ(edge.pixels(), step.pixels);
        EXPECT_EQ(edge.twips(), step.read);
        // What it reads back puts it where it stands.
        EXPECT_FALSE(edge.set(edge.twips()));
    }
}

// Two toolkits' flags for the five buttons, in the order the logic lists them.
constexpr mouse::ToolkitButtons bit_per_button { 0x1, 0x2, 0x4, 0x8, 0x10 }; // as Qt numbers them
constexpr mouse::ToolkitButtons spread_out { 0x1, 0x2, 0x10, 0x20, 0x40 }; // as Win32's MK_ flags are

struct ButtonCase {
    mouse::ToolkitButtons const* toolkit;
    std::uint32_t flags;
    int buttons;
};

TEST(WindowRules, EveryToolkitsFiveButtonsReadAsTheSameBits)
{
    using namespace mouse;
    // On Win32, Shift and Ctrl share the mask with the buttons.
    ButtonCase const masks[] {
        { &bit_per_button, 0, 0 },
        { &bit_per_button, 0x1 | 0x4, left | middle },
        { &bit_per_button, 0x8, x1 },
        { &bit_per_button, 0x10, x2 },
        { &bit_per_button, 0x1F | 0x20, left | right | middle | x1 | x2 },
        { &spread_out, 0x10, middle },
        { &spread_out, 0x20 | 0x40, x1 | x2 },
        { &spread_out, 0x4 | 0x8 | 0x2, right },
    };
    for (auto const& c : masks) {
        SCOPED_TRACE(::testing::Message() << "mask " << c.flags);
        EXPECT_EQ(buttons_of(c.flags, *c.toolkit), c.buttons);
    }
    ButtonCase const singles[] {
        { &bit_per_button, 0x1, left },
        { &bit_per_button, 0x2, right },
        { &bit_per_button, 0x4, middle },
        { &bit_per_button, 0x8, x1 },
        { &bit_per_button, 0x10, x2 },
        { &spread_out, 0x10, middle },
        { &spread_out, 0x20, x1 },
        { &spread_out, 0x40, x2 },
        { &spread_out, 0x4, 0 },
        { &bit_per_button, 0x20, 0 },
        { &bit_per_button, 0x3, 0 },
        { &bit_per_button, 0, 0 },
    };
    for (auto const& c : singles) {
        SCOPED_TRACE(::testing::Message() << "button " << c.flags);
        EXPECT_EQ(button_of(c.flags, *c.toolkit), c.buttons);
    }
}

TEST(WindowRules, ModifiersAndPressesReadTheSameOnEveryToolkit)
{
    using mouse::shift_mask;
    EXPECT_EQ(shift_mask(false, false, false), 0);
    EXPECT_EQ(shift_mask(true, false, false), 1);
    EXPECT_EQ(shift_mask(false, true, false), 2);
    EXPECT_EQ(shift_mask(false, false, true), 4);
    EXPECT_EQ(shift_mask(true, true, true), 7);
    // A double click's second press is a press like the first.
    EXPECT_TRUE(mouse::is_press(mouse::ButtonReport::press));
    EXPECT_TRUE(mouse::is_press(mouse::ButtonReport::double_click));
    EXPECT_FALSE(mouse::is_press(mouse::ButtonReport::release));
}

TEST(WindowRules, TheLineSitsInTheMiddleOfTheRowOrAtItsTop)
{
    struct {
        std::int64_t row, line, top;
    } const cases[] { { 16, 16, 0 }, { 16, 12, 2 }, { 16, 13, 1 }, { 16, 17, 0 }, { 16, 24, 0 }, { 40, 25, 7 } };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.line << " in " << c.row);
        EXPECT_EQ(text_row::line_top(c.row, c.line), c.top);
    }
}

struct SpanCase {
    char const* name;
    std::int64_t left;
    std::int64_t width;
    std::int64_t overhang;
    text_row::Span span;
};

// The shown part of the row is [64, 304). A glyph's ink may reach a line's height past
// its advance on either side, so the part drawn again reaches that far too: a span of
// the advances alone leaves a stale sliver of ink where the text was.
TEST(WindowRules, AHeadlineInksItsAdvanceAndTheOverhangOnEitherSide)
{
    std::int64_t const overhang = text_row::overhang(17);
    EXPECT_EQ(overhang, 17);
    EXPECT_EQ(text_row::overhang(17, 2), 19);
    SpanCase const cases[] {
        { "inside the shown part", 100, 50, overhang, { 83, 167 } },
        { "under the end cap, its overhang reaching in", 310, 500, overhang, { 293, 304 } },
        { "wholly under the end cap", 330, 500, overhang, { 304, 304 } },
        { "behind the left panel, its overhang reaching in", -500, 550, overhang, { 64, 67 } },
        { "across the whole row", -1000, 5000, overhang, { 64, 304 } },
        { "an empty caption still inks nothing beyond its overhang", 200, 0, overhang, { 183, 217 } },
        { "no overhang", 100, 50, 0, { 100, 150 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_row::ink_span(c.left, c.width, c.overhang, 64, 304), c.span);
    }
}

}
}
