#pragma once

#include "app/toolkit.h"

#include <array>
#include <cstddef>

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
};

// In stacking order, back to front; Label1 lies between Image1 and Image2.
inline constexpr std::array<PicturePlace, picture_count> pictures { {
    { Picture::Image1, { 0, 0, 4800, 960 } },
    { Picture::Image2, { 0, 0, 4800, 120 } },
    { Picture::Image3, { 0, 240, 960, 240 } },
    { Picture::Image4, { 4560, 240, 240, 240 } },
    { Picture::Image5, { 120, 240, 480, 480 } },
    { Picture::Image6, { 3435, 675, 1020, 240 } },
    { Picture::Image7, { 4470, 675, 240, 240 } },
    { Picture::Image8, { 3435, 675, 1020, 240 } },
    { Picture::Image9, { 4470, 675, 240, 240 } },
} };

// The row the headline runs in, across the whole window.
inline constexpr Rect text_row { 0, 240, 4800, 240 };

// Each headline starts under the end cap and ends when it has passed the left panel.
inline constexpr int label_start = pictures[3].rect.left;
inline constexpr int label_end = pictures[2].rect.right();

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

constexpr int to_pixels(int twips) { return twips / twips_per_pixel; }

}

}
