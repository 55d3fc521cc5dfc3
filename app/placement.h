#pragma once

#include <algorithm>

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

}
