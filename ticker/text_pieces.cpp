// SPDX-License-Identifier: MIT
#include "ticker/text_pieces.h"

namespace mofu {

void TextPieces::assign(std::size_t length, std::size_t units,
    std::function<bool(std::size_t)> const& high_surrogate_at,
    std::function<std::int64_t(std::size_t, std::size_t)> const& measure)
{
    clear();
    // Zero units would keep the loop from advancing.
    units = std::max<std::size_t>(units, 1);
    m_length = length;
    std::int64_t x = 0;
    for (std::size_t start = 0; start < length;) {
        std::size_t count = std::min(units, length - start);
        if (start + count < length && high_surrogate_at(start + count - 1))
            ++count;
        x += measure(start, count);
        m_first.push_back(start);
        // covering() finds its first piece by bisecting these running sums, so measure must not
        // return negative widths.
        m_right.push_back(x);
        start += count;
    }
}

void TextPieces::clear()
{
    m_right.clear();
    m_first.clear();
    m_length = 0;
}

TileRange tiles_covering(std::int64_t from, std::int64_t to, std::int64_t tile_width)
{
    if (from >= to)
        return {};
    // Division truncates toward zero, so a negative remainder takes one off: at width 100, pixel
    // -1 falls in tile -1, not 0.
    auto const floor_div = [](std::int64_t a, std::int64_t b) { return a / b - (a % b < 0 ? 1 : 0); };
    // The end is exclusive: [0, 100) at width 100 gives tiles [0, 1).
    return { floor_div(from, tile_width), floor_div(to - 1, tile_width) + 1 };
}

}
