// SPDX-License-Identifier: MIT
#pragma once

#include "app/toolkit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mofu {

// Where everything sits in the window, in twips: the one table every window
// toolkit and the artwork cutting read, so no adapter repeats a size.
namespace geometry {

struct Rect {
    int left;
    int top;
    int width;
    int height;

    [[nodiscard]] constexpr int right() const { return left + width; }
};

inline constexpr int twips_per_pixel = 15;

inline constexpr Rect window { 0, 0, 4800, 960 };

struct PicturePlace {
    Picture picture;
    Rect rect;
    bool visible_at_start;
};

// In stacking order, back to front; Label1 lies between the background and the title strip.
// The design's controls: Image1 background, Image2 title_strip, Image3 left_panel,
// Image4 end_cap, Image5 face, Image6 launch_button, Image7 close_button,
// Image8 launch_pressed, Image9 close_pressed.
inline constexpr std::array<PicturePlace, picture_count> pictures { {
    { Picture::background, { 0, 0, 4800, 960 }, true },
    { Picture::title_strip, { 0, 0, 4800, 120 }, true },
    { Picture::left_panel, { 0, 240, 960, 240 }, true },
    { Picture::end_cap, { 4560, 240, 240, 240 }, true },
    { Picture::face, { 120, 240, 480, 480 }, false },
    { Picture::launch_button, { 3435, 675, 1020, 240 }, true },
    { Picture::close_button, { 4470, 675, 240, 240 }, true },
    { Picture::launch_pressed, { 3435, 675, 1020, 240 }, false },
    { Picture::close_pressed, { 4470, 675, 240, 240 }, false },
} };

// The row the headline runs in, across the whole window.
inline constexpr Rect text_row { 0, 240, 4800, 240 };

// Each headline starts under the end cap and ends when it has passed the left panel.
inline constexpr int label_start = pictures[3].rect.left;
inline constexpr int label_end = pictures[2].rect.right();
// The part of the row that shows: opaque pictures lie in front of the rest.
inline constexpr Rect shown_row { label_end, text_row.top, label_start - label_end, text_row.height };

constexpr bool indexed_by_picture()
{
    for (std::size_t n = 0; n < pictures.size(); ++n)
        if (static_cast<std::size_t>(pictures[n].picture) != n)
            return false;
    return true;
}
static_assert(indexed_by_picture(), "the picture table must list the pictures in their enum order");
static_assert(label_start == 4560 && label_end == 960);

constexpr Rect const& picture_rect(Picture picture) { return pictures.at(static_cast<std::size_t>(picture)).rect; }

constexpr bool visible_at_start(Picture picture)
{
    return pictures.at(static_cast<std::size_t>(picture)).visible_at_start;
}

// The picture the pointer is over: the frontmost shown picture whose place `holds` the point,
// a later one in the table lying in front of an earlier one; the background where none does.
template <class Shown, class Holds>
constexpr Picture picture_at(Shown const& shown, Holds const& holds)
{
    for (auto place = pictures.rbegin(); place != pictures.rend(); ++place)
        if (shown(place->picture) && holds(place->rect))
            return place->picture;
    return Picture::background;
}

constexpr int to_pixels(int twips) { return twips / twips_per_pixel; }

// Twips the logic computed (a window's place, the label's left edge) on the nearest
// pixel, logical or at a device pixel ratio; far beyond any screen or headline, but
// never past what 32 bits hold.
inline std::int64_t nearest_pixel(double twips, double ratio = 1.0)
{
    return std::llround(std::clamp(twips / twips_per_pixel * ratio, -1.0e9, 1.0e9));
}

// A rectangle in device pixels, by its edges.
struct DeviceRect {
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;

    [[nodiscard]] constexpr std::int64_t width() const { return right - left; }
    [[nodiscard]] constexpr std::int64_t height() const { return bottom - top; }
    friend constexpr bool operator==(DeviceRect const&, DeviceRect const&) = default;
};

// A logical pixel's edge at a device pixel ratio: on the nearest device pixel, so that
// neighbouring pictures tile and a cut from the background matches it exactly.
inline std::int64_t device_edge(std::int64_t logical, double ratio)
{
    return std::llround(static_cast<double>(logical) * ratio);
}

// A rectangle of the table in device pixels: each edge rounded, never its size.
inline DeviceRect device_edges(Rect const& twips, double ratio)
{
    return { device_edge(to_pixels(twips.left), ratio), device_edge(to_pixels(twips.top), ratio),
        device_edge(to_pixels(twips.right()), ratio), device_edge(to_pixels(twips.top + twips.height), ratio) };
}

// What the label holds before the first headline, under the end cap where no one sees it.
inline std::string placeholder_caption()
{
    std::string caption;
    for (int n = 0; n < 12; ++n) {
        if (n > 0)
            for (int gap = 0; gap < 4; ++gap)
                caption += "\u3000";
        caption += "動作試験中";
    }
    return caption;
}

}

}
