// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace mofu {

// A line of text cut into short pieces laid end to end, each measured once: which
// pieces reach into a span of pixels is a binary search, so drawing a part of the
// line costs what that part shows, whatever the line's length.
class TextPieces {
public:
    // First piece and one past the last, in the order they are laid.
    struct Range {
        std::size_t first = 0;
        std::size_t last = 0;
        [[nodiscard]] bool empty() const { return first >= last; }
        [[nodiscard]] std::size_t size() const { return empty() ? 0 : last - first; }
    };

    // UTF-16 code units a piece holds, one more where it would end inside a surrogate pair.
    static constexpr std::size_t units_per_piece = 128;

    // Cuts a text of `length` UTF-16 code units into pieces of `units` each, never
    // between the halves of a surrogate pair (`high_surrogate_at(i)` tells whether
    // unit i is a first half), and measures each with `measure(first unit, count)`.
    void assign(std::size_t length, std::size_t units, std::function<bool(std::size_t)> const& high_surrogate_at,
        std::function<std::int64_t(std::size_t, std::size_t)> const& measure);
    void clear();

    [[nodiscard]] std::size_t size() const { return m_right.size(); }
    [[nodiscard]] std::int64_t width() const { return m_right.empty() ? 0 : m_right.back(); }
    [[nodiscard]] std::int64_t left_of(std::size_t piece) const { return piece == 0 ? 0 : m_right[piece - 1]; }
    [[nodiscard]] std::int64_t right_of(std::size_t piece) const { return m_right[piece]; }
    // The code units of a piece: where it starts in the text, and how many.
    [[nodiscard]] std::size_t first_unit(std::size_t piece) const { return m_first[piece]; }
    [[nodiscard]] std::size_t unit_count(std::size_t piece) const
    {
        return (piece + 1 < m_first.size() ? m_first[piece + 1] : m_length) - m_first[piece];
    }

    // The pieces whose pixels, widened by `overhang` on each side (a glyph's ink may
    // reach past its advance), meet [from, to). Pieces are placed where `place` puts
    // their edges: the identity, or the line's own pixels turned into a device's.
    template <typename Place>
    [[nodiscard]] Range covering(std::int64_t from, std::int64_t to, std::int64_t overhang, Place place) const
    {
        if (from >= to)
            return {};
        auto const begin = std::partition_point(
            m_right.begin(), m_right.end(), [&](std::int64_t right) { return place(right) + overhang <= from; });
        auto const first = static_cast<std::size_t>(begin - m_right.begin());
        std::size_t last = first;
        while (last < m_right.size() && place(left_of(last)) - overhang < to)
            ++last;
        return { first, last };
    }
    [[nodiscard]] Range covering(std::int64_t from, std::int64_t to, std::int64_t overhang = 0) const
    {
        return covering(from, to, overhang, [](std::int64_t x) { return x; });
    }

private:
    std::vector<std::int64_t> m_right; // each piece's right edge from the line's left edge
    std::vector<std::size_t> m_first;
    std::size_t m_length = 0;
};

// Tiles: a line's pixels in pieces of one width, tile n holding [n * width, (n + 1) * width).
struct TileRange {
    std::int64_t first = 0;
    std::int64_t last = 0; // one past
    [[nodiscard]] bool contains(std::int64_t index) const { return index >= first && index < last; }
};

// The tiles that hold any pixel of [from, to).
TileRange tiles_covering(std::int64_t from, std::int64_t to, std::int64_t tile_width);

// Tiles drawn once and kept while they may show: a line of any length holds only the few in view.
// A tile handed out stays whole while its holder keeps it, whatever the cache does meanwhile.
template <typename Image>
class TileCache {
public:
    using Tile = std::shared_ptr<Image const>;

    // Tile `index`, drawn by `draw(index)` when it is not held yet.
    template <typename Draw>
    Tile get(std::int64_t index, Draw draw)
    {
        auto const found
            = std::find_if(m_tiles.begin(), m_tiles.end(), [&](auto const& held) { return held.first == index; });
        if (found != m_tiles.end())
            return found->second;
        m_tiles.emplace_back(index, std::make_shared<Image const>(draw(index)));
        return m_tiles.back().second;
    }
    // Drops every tile outside `shown`.
    void keep(TileRange shown)
    {
        std::erase_if(m_tiles, [&](auto const& held) { return !shown.contains(held.first); });
    }
    void clear() { m_tiles.clear(); }
    [[nodiscard]] std::size_t size() const { return m_tiles.size(); }
    [[nodiscard]] auto begin() const { return m_tiles.begin(); }
    [[nodiscard]] auto end() const { return m_tiles.end(); }

private:
    std::vector<std::pair<std::int64_t, Tile>> m_tiles;
};

}
