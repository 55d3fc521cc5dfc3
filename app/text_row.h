// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace mofu::text_row {

// The label's font: 12 points, in the face the window was drawn with when it is
// installed, else the first installed of the proportional Japanese faces that
// Windows, its Japanese editions and the common free fonts bring, the
// metric-compatible one first.
inline constexpr int points = 12;
inline constexpr std::array<char const*, 8> preferred_faces { "ＭＳ Ｐゴシック", "MS PGothic", "Meiryo UI", "Meiryo",
    "Yu Gothic UI", "IPAPGothic", "VL PGothic", "Noto Sans CJK JP" };

// A line's top in a row of `row_height`: centred, a line taller than the row from the row's top.
constexpr std::int64_t line_top(std::int64_t row_height, std::int64_t line_height)
{
    return std::max<std::int64_t>(0, (row_height - line_height) / 2);
}

// How far a glyph's ink may reach past its run's advance, either side: within a line's
// height, and the font's own overhang (synthesised bold or italic) on top.
constexpr std::int64_t overhang(std::int64_t line_height, std::int64_t font_overhang = 0)
{
    return line_height + font_overhang;
}

struct Span {
    std::int64_t from;
    std::int64_t to; // one past
    friend constexpr bool operator==(Span const&, Span const&) = default;
};

// The part of the row's shown part [shown_from, shown_to) a text of `width` can ink with
// its left edge at `left`: what has to be drawn again when the text or its place changes.
constexpr Span ink_span(
    std::int64_t left, std::int64_t width, std::int64_t overhang, std::int64_t shown_from, std::int64_t shown_to)
{
    auto const clamp = [&](std::int64_t x) { return std::clamp(x, shown_from, shown_to); };
    return { clamp(left - overhang), clamp(left + width + overhang) };
}

}
