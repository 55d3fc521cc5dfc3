// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <span>

namespace mofu::placement {

// A rectangle on the desktop in device pixels, right and bottom exclusive.
struct Box {
    long left;
    long top;
    long right;
    long bottom;

    friend constexpr bool operator==(Box const&, Box const&) = default;
};

// `window` moved by the least amount that puts it wholly inside `area`, its size kept.
// Where it is larger than the area, its top-left edge goes to the area's: the title strip stays reachable.
constexpr Box inside(Box const& window, Box const& area)
{
    // Back inside past the far edge, then past the near one, which so wins where it is too large.
    auto const shift = [](long low, long high, long area_low, long area_high) {
        return std::max(area_low - low, std::min(0L, area_high - high));
    };
    long const dx = shift(window.left, window.right, area.left, area.right);
    long const dy = shift(window.top, window.bottom, area.top, area.bottom);
    return { window.left + dx, window.top + dy, window.right + dx, window.bottom + dy };
}

// Whether two boxes share any pixel.
constexpr bool overlap(Box const& a, Box const& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// After a change of monitors or work areas: where `window` has no part of its `strip` (the title
// strip it is dragged by, in the same coordinates) on any of the work `areas`, it is moved the least
// amount that puts it wholly inside the nearest area; otherwise, or with no area known, it stays.
constexpr Box back_on_screen(Box const& window, Box const& strip, std::span<Box const> areas)
{
    if (areas.empty() || std::ranges::any_of(areas, [&](Box const& area) { return overlap(strip, area); }))
        return window;
    Box best = window;
    long long best_distance = -1;
    for (Box const& area : areas) {
        Box const moved = inside(window, area);
        long long const dx = moved.left - window.left;
        long long const dy = moved.top - window.top;
        if (long long const distance = dx * dx + dy * dy; best_distance < 0 || distance < best_distance) {
            best = moved;
            best_distance = distance;
        }
    }
    return best;
}

// A new window's place: `wanted` (the desktop's default), moved the least into `area`; where another
// copy's window (`taken`) already covers it there, beside the first one that leaves it uncovered:
// right of a taken window, else below one. With no free place, the default inside the area.
constexpr Box beside(Box const& wanted, std::span<Box const> taken, Box const& area)
{
    auto const free = [&](Box const& box) {
        return std::ranges::none_of(taken, [&](Box const& other) { return overlap(box, other); });
    };
    Box const first = inside(wanted, area);
    if (free(first))
        return first;
    long const width = wanted.right - wanted.left;
    long const height = wanted.bottom - wanted.top;
    // Right of any of them first, so that copies line up in a row before they start another.
    for (bool const below : { false, true }) {
        for (Box const& other : taken) {
            Box const next = below ? Box { other.left, other.bottom, other.left + width, other.bottom + height }
                                   : Box { other.right, other.top, other.right + width, other.top + height };
            // Only a place wholly inside the area: one pushed back in could cover what it stepped past.
            if (inside(next, area) == next && free(next))
                return next;
        }
    }
    return first;
}

}
