// SPDX-License-Identifier: MIT
#include "app/win32/ticker_strip.h"

#include "app/text_row.h"

#include <algorithm>
#include <limits>

namespace mofu::win32 {

// Measures a line of text once, then paints only the characters whose ink can touch the area being
// repainted. measure() stores an advance for each UTF-16 unit and a width for each piece; span()
// and draw() rely on both, so it must run first, and again when the text or font changes. draw()
// picks the pieces that cover the clip, then narrows to characters by adding up advances.
void TickerStrip::measure(HDC dc, std::wstring_view text)
{
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    m_overhang = static_cast<LONG>(text_row::overhang(metrics.tmHeight, metrics.tmOverhang));
    m_line_height = metrics.tmHeight;
    m_advances.assign(text.size(), 0);
    std::vector<INT> extents(TextPieces::units_per_piece + 1);
    m_pieces.assign(
        text.size(), TextPieces::units_per_piece, [&](std::size_t unit) { return IS_HIGH_SURROGATE(text[unit]); },
        [&](std::size_t first, std::size_t count) {
            // Where each character of the piece ends: the pen positions one call over the whole text uses.
            std::fill(extents.begin(), extents.end(), 0);
            SIZE size {};
            // With no fit pointer the 0 limit is ignored, so each entry gets its running width.
            GetTextExtentExPointW(dc, text.data() + first, static_cast<int>(count), 0, nullptr, extents.data(), &size);
            INT before = 0;
            for (std::size_t n = 0; n < count; ++n) {
                // Extents 10, 8, 15 give advances 10, 0, 5: `before` sums the clamped values, so
                // the advances add up to the piece's width.
                m_advances[first + n] = static_cast<std::uint16_t>(
                    std::clamp<INT>(extents[n] - before, 0, std::numeric_limits<std::uint16_t>::max()));
                before += m_advances[first + n];
            }
            return std::int64_t { before };
        });
}

RECT TickerStrip::span(std::int64_t x, RECT const& shown) const
{
    text_row::Span const span = text_row::ink_span(x, width(), m_overhang, shown.left, shown.right);
    return { static_cast<LONG>(span.from), shown.top, static_cast<LONG>(span.to), shown.bottom };
}

std::size_t TickerStrip::draw(
    HDC dc, std::wstring_view text, std::int64_t x, int y, RECT const& row, RECT const& clip) const
{
    // In the text's own coordinates: x = -500 with the visible part starting at 20 gives 520.
    std::int64_t const from = std::max(clip.left, row.left) - x;
    std::int64_t const to = std::min(clip.right, row.right) - x;
    TextPieces::Range const pieces = m_pieces.covering(from, to, m_overhang);
    if (pieces.empty() || text.size() != m_advances.size())
        return 0;

    // Within the pieces, the first character whose ink can reach the clip, and the last.
    std::size_t first = m_pieces.first_unit(pieces.first);
    std::int64_t left = m_pieces.left_of(pieces.first);
    std::size_t const end_of_first = first + m_pieces.unit_count(pieces.first);
    // With advances of 8, overhang 2 and from = 20, two characters are skipped (10 and 18) and
    // left becomes 16.
    while (first + 1 < end_of_first && left + m_advances[first] + m_overhang <= from)
        left += m_advances[first++];
    // A surrogate pair is drawn whole, so starting on its second half steps back one unit.
    if (first > 0 && IS_LOW_SURROGATE(text[first]))
        left -= m_advances[--first];
    std::size_t const end_of_last = m_pieces.first_unit(pieces.last - 1) + m_pieces.unit_count(pieces.last - 1);
    std::size_t last = first;
    for (std::int64_t right = left; last < end_of_last && right - m_overhang < to; ++last)
        right += m_advances[last];
    if (last < text.size() && IS_HIGH_SURROGATE(text[last - 1]))
        ++last;

    // Only the sum is narrowed to int, since x alone may lie far outside the row.
    ExtTextOutW(dc, static_cast<int>(x + left), y, ETO_CLIPPED, &row, text.data() + first,
        static_cast<UINT>(last - first), nullptr);
    return last - first;
}

}
