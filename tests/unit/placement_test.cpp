// SPDX-License-Identifier: MIT
#include "app/placement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace mofu::placement {

// It has to stand in the namespace of Box, outside the unnamed one below, for GoogleTest to find
// it when a comparison fails. The order is left, top, right, bottom, as in the tables.
void PrintTo(Box const& box, std::ostream* out)
{
    *out << "{" << box.left << ", " << box.top << ", " << box.right << ", " << box.bottom << "}";
}

}

namespace {

using mofu::placement::back_on_screen;
using mofu::placement::beside;
using mofu::placement::Box;
using mofu::placement::inside;

// right and bottom are the edges just past the box, so 100 to 420 is 320 pixels wide.
struct Case {
    char const* what;
    Box window;
    Box area;
    Box expected;
};

// A 320 x 64 window against a work area of 1920 x 1040 that a taskbar leaves at different edges.
constexpr Box bottom_bar { 0, 0, 1920, 1040 };
// Here the taskbar takes 40 pixels at the top, so y starts at 40.
constexpr Box top_bar { 0, 40, 1920, 1080 };
constexpr Box left_bar { 62, 0, 1920, 1080 };
// The primary monitor's work area need not start at the desktop's origin at all.
constexpr Box offset { -1280, 200, -200, 900 };

// Each axis is moved by its own overhang: 2020 - 1920 = 100 to the left and 1064 - 1040 = 24 up
// give { 1600, 976 }. The offset area is 1080 x 700. A window of 1200 x 800 cannot fit it, so the
// left and top edges win and it hangs over at the right and bottom.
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
        // Works on one area only; the choice among several monitors is left to back_on_screen,
        // tested below.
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

// Two monitors side by side, each 1920 x 1080 with a taskbar at the bottom; a third, smaller one above the right.
constexpr Box left_monitor { 0, 0, 1920, 1040 };
// It starts at 1920, the very edge where the left one ends: column 1919 is the left one's last,
// 1920 the right one's first.
constexpr Box right_monitor { 1920, 0, 3840, 1040 };
// It lies wholly above y 0, so the coordinates of a window on it are negative.
constexpr Box upper_monitor { 1920, -768, 2944, -40 };

// The toy's title strip: its top 8 pixels.
constexpr Box strip_of(Box const& window) { return { window.left, window.top, window.right, window.top + 8 }; }

// areas may be empty, which stands for no known work area.
struct Stranded {
    char const* what;
    Box window;
    std::vector<Box> areas;
    Box expected;
};

TEST(Placement, BringsBackAWindowWhoseTitleStripIsOnNoWorkArea)
{
    // One strip pixel on an area is enough: the strip from 3839 has just that column on the right
    // monitor. A strip with its top at 1040 has none, as 1040 is already past the area. For the
    // window at { 1500, -500 }, the upper monitor is 420 pixels to the right and the left one 500
    // down, so the upper one wins.
    Stranded const cases[] = {
        { "on a monitor: left alone", { 100, 100, 420, 164 }, { left_monitor, right_monitor }, { 100, 100, 420, 164 } },
        { "one strip pixel on the right monitor: left alone", { 3839, 500, 4159, 564 }, { left_monitor, right_monitor },
            { 3839, 500, 4159, 564 } },
        { "only the lower part on the screen, the strip above it: down by the least", { 500, -40, 820, 24 },
            { left_monitor }, { 500, 0, 820, 64 } },
        { "the strip just under the taskbar's edge: up to the work area", { 700, 1040, 1020, 1104 }, { left_monitor },
            { 700, 976, 1020, 1040 } },
        { "the right monitor unplugged: back onto the left one, at its edge", { 2500, 300, 2820, 364 },
            { left_monitor }, { 1600, 300, 1920, 364 } },
        { "far below both: onto the nearer, the right one", { 3000, 5000, 3320, 5064 }, { left_monitor, right_monitor },
            { 3000, 976, 3320, 1040 } },
        { "above the left monitor: onto the upper one, nearer than the left", { 1500, -500, 1820, -436 },
            { left_monitor, right_monitor, upper_monitor }, { 1920, -500, 2240, -436 } },
        { "no work area known: left alone", { 9000, 9000, 9320, 9064 }, {}, { 9000, 9000, 9320, 9064 } },
    };
    for (Stranded const& c : cases) {
        SCOPED_TRACE(c.what);
        // The strip decides whether the window is stranded, but the whole window is moved into the
        // area.
        EXPECT_EQ(back_on_screen(c.window, strip_of(c.window), c.areas), c.expected);
    }
}

// taken holds the windows of the copies already open.
struct Opening {
    char const* what;
    Box wanted;
    std::vector<Box> taken;
    Box expected;
};

TEST(Placement, ASecondCopyOpensBesideTheFirst)
{
    // Right of a copy means at its right edge and its top: a copy at { 52, 52, 372, 116 } gives {
    // 372, 52 }. Touching edges do not count as covering. To the right of 1920 the window would
    // end at 2240, past the area, so it goes below, from 90 to 154. The third copy finds 346 taken
    // as well and moves on to 666.
    Opening const cases[] = {
        { "alone: the default place", { 26, 26, 346, 90 }, {}, { 26, 26, 346, 90 } },
        { "alone off the area: into it", { -10, 0, 310, 64 }, {}, { 0, 0, 320, 64 } },
        { "the first copy on the default place: right of it", { 26, 26, 346, 90 }, { { 26, 26, 346, 90 } },
            { 346, 26, 666, 90 } },
        { "a copy a little off the default place still covers it: right of that copy", { 26, 26, 346, 90 },
            { { 52, 52, 372, 116 } }, { 372, 52, 692, 116 } },
        { "a copy elsewhere: the default place itself", { 26, 26, 346, 90 }, { { 900, 500, 1220, 564 } },
            { 26, 26, 346, 90 } },
        { "no room to the right: below it", { 1600, 26, 1920, 90 }, { { 1600, 26, 1920, 90 } },
            { 1600, 90, 1920, 154 } },
        { "a third copy: right of the second", { 26, 26, 346, 90 }, { { 26, 26, 346, 90 }, { 346, 26, 666, 90 } },
            { 666, 26, 986, 90 } },
    };
    for (Opening const& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(beside(c.wanted, c.taken, left_monitor), c.expected);
    }
}

}
