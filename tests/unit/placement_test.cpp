#include "app/placement.h"

#include <gtest/gtest.h>

namespace {

using mofu::placement::Box;
using mofu::placement::inside;

struct Case {
    char const* what;
    Box window;
    Box area;
    Box expected;
};

// A 320 x 64 window against a work area of 1920 x 1040 that a taskbar leaves at different edges.
constexpr Box bottom_bar { 0, 0, 1920, 1040 };
constexpr Box top_bar { 0, 40, 1920, 1080 };
constexpr Box left_bar { 62, 0, 1920, 1080 };
// The primary monitor's work area need not start at the desktop's origin at all.
constexpr Box offset { -1280, 200, -200, 900 };

Case const cases[] = {
    { "inside already: left alone", { 100, 100, 420, 164 }, bottom_bar, { 100, 100, 420, 164 } },
    { "on the corner, the taskbar at the top: down by its height", { 0, 0, 320, 64 }, top_bar, { 0, 40, 320, 104 } },
    { "on the corner, the taskbar at the left: right by its width", { 0, 0, 320, 64 }, left_bar, { 62, 0, 382, 64 } },
    { "past the bottom right: back up and left by the overhang", { 1700, 1000, 2020, 1064 }, bottom_bar,
        { 1600, 976, 1920, 1040 } },
    { "one pixel over the top: one pixel down", { 500, 39, 820, 103 }, top_bar, { 500, 40, 820, 104 } },
    { "touching the right edge from inside: left alone", { 1600, 500, 1920, 564 }, bottom_bar,
        { 1600, 500, 1920, 564 } },
    { "far outside an area off the origin: to its nearest corner", { 0, 0, 320, 64 }, offset,
        { -520, 200, -200, 264 } },
    { "wider and taller than the area: its top-left edge at the area's", { 0, 0, 1200, 800 }, offset,
        { -1280, 200, -80, 1000 } },
    { "exactly the area's size: on it", { 10, 10, 1090, 710 }, offset, offset },
};

TEST(Placement, MovesTheWindowTheLeastIntoTheWorkArea)
{
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        Box const placed = inside(c.window, c.area);
        EXPECT_EQ(placed.left, c.expected.left);
        EXPECT_EQ(placed.top, c.expected.top);
        EXPECT_EQ(placed.right, c.expected.right);
        EXPECT_EQ(placed.bottom, c.expected.bottom);
        // The size never changes.
        EXPECT_EQ(placed.right - placed.left, c.window.right - c.window.left);
        EXPECT_EQ(placed.bottom - placed.top, c.window.bottom - c.window.top);
    }
}

}
