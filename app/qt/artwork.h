// SPDX-License-Identifier: MIT
#pragma once

#include "app/geometry.h"
#include "app/toolkit.h"

#include <QByteArray>
#include <QPixmap>
#include <QRect>

#include <array>
#include <optional>

namespace mofu {

// A rectangle of the geometry table in logical pixels.
QRect pixel_rect(geometry::Rect const& twips);
// Where each picture control sits in the window, in logical pixels.
QRect picture_rect(Picture picture);

using Pictures = std::array<QPixmap, picture_count>;

// Every picture of the window, rendered from the vector artwork for one device
// pixel ratio. The pictures that show the background at their places are cut
// from one rendering of it, so they match it pixel for pixel at any ratio.
Pictures render_pictures(qreal ratio);

// The pictures as the build stores them in the program's resources, pixels as they are.
QByteArray pack_pictures(Pictures const& pictures);
// The pictures the build rendered for this ratio, if it is one of the scales it ships.
std::optional<Pictures> shipped_pictures(qreal ratio);

// The window's pictures at one device pixel ratio: the build's own at a shipped scale
// (rendering them would start the raster engine's threads), else rendered here.
class Artwork {
public:
    explicit Artwork(qreal ratio);

    [[nodiscard]] QPixmap const& picture(Picture picture) const { return m_pixmaps[static_cast<std::size_t>(picture)]; }

private:
    Pictures m_pixmaps;
};

}
