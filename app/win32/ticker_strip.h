// SPDX-License-Identifier: MIT
#pragma once

#include "ticker/text_pieces.h"

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace mofu::win32 {

// The headline in the text row: measured once per caption, in pieces and character by
// character, so that a paint draws only the characters whose ink can reach into it.
// The characters are placed exactly where drawing the whole caption in one call puts
// them, so what shows is the same, pixel for pixel, at any length.
class TickerStrip {
public:
    // Measures `text` in the font selected into `dc`.
    void measure(HDC dc, std::wstring_view text);

    // Device pixels across the whole text, and how far a glyph's ink may reach past its advance.
    [[nodiscard]] std::int64_t width() const { return m_pieces.width(); }
    [[nodiscard]] LONG overhang() const { return m_overhang; }
    [[nodiscard]] LONG line_height() const { return m_line_height; }

    // The part of `shown` the text's ink can reach with its left edge at `x`.
    [[nodiscard]] RECT span(std::int64_t x, RECT const& shown) const;

    // The characters of the measured `text` that reach into `clip` with the text's left edge
    // at `x` and its top at `y`, drawn in the font, colour and mode selected into `dc` and
    // clipped to `row`: how many were drawn.
    std::size_t draw(HDC dc, std::wstring_view text, std::int64_t x, int y, RECT const& row, RECT const& clip) const;

private:
    TextPieces m_pieces;
    std::vector<std::uint16_t> m_advances; // of each UTF-16 code unit, device pixels
    LONG m_overhang = 0;
    LONG m_line_height = 0;
};

}
