// SPDX-License-Identifier: MIT
#pragma once

#include "app/geometry.h"
#include "app/toolkit.h"

#include <QPixmap>
#include <QRect>

#include <array>

namespace mofu {

// A rectangle of the geometry table in logical pixels.
QRect pixel_rect(geometry::Rect const& twips);
// Where each picture control sits in the window, in logical pixels.
QRect picture_rect(Picture picture);

// Every picture of the window, rendered from the vector artwork for one device
// pixel ratio. The pictures that show the background at their places are cut
// from one rendering of it, so they match it pixel for pixel at any ratio.
class Artwork {
public:
    explicit Artwork(qreal ratio);

    [[nodiscard]] QPixmap const& picture(Picture picture) const { return m_pixmaps[static_cast<std::size_t>(picture)]; }

private:
    std::array<QPixmap, picture_count> m_pixmaps;
};

}
