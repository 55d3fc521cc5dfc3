// SPDX-License-Identifier: MIT
#pragma once

#include "app/geometry.h"

#include <cstdint>

namespace mofu {

// The label's left edge as a window toolkit keeps it: on the logical pixel nearest to
// where the logic puts it, and read back in twips from that pixel, so the scroll
// judges where the headline really stands.
class LabelEdge {
public:
    // False when the edge stays on the pixel it was on.
    bool set(float twips)
    {
        std::int64_t const pixels = geometry::nearest_pixel(twips);
        if (pixels == m_pixels)
            return false;
        m_pixels = pixels;
        return true;
    }
    [[nodiscard]] std::int64_t pixels() const { return m_pixels; }
    [[nodiscard]] float twips() const { return static_cast<float>(m_pixels * geometry::twips_per_pixel); }

private:
    std::int64_t m_pixels = geometry::to_pixels(geometry::label_start);
};

}
