// SPDX-License-Identifier: MIT
#pragma once

#include "app/artwork_sources.h"
#include "app/geometry.h"
#include "app/toolkit.h"

#include <windows.h>

#include <array>

namespace mofu::win32 {

// A rectangle of the window in device pixels: logical edges scaled and rounded, so
// that neighbouring pictures tile and a cut matches the background exactly.
RECT device_rect(geometry::Rect const& twips, double ratio);

// The window's pictures, decoded from the program's resources for the shipped scale
// nearest to a device pixel ratio. The pictures that show the background at their
// places are cut from one rendering of it at whole device pixels.
class Artwork {
public:
    explicit Artwork(double ratio);
    ~Artwork();
    Artwork(Artwork const&) = delete;
    Artwork& operator=(Artwork const&) = delete;

    // Draws `picture` over `target` at its place for `ratio`, blending its edges.
    void draw(HDC target, Picture picture, double ratio) const;
    [[nodiscard]] double scale() const { return m_scale; }

private:
    struct Bitmap {
        HBITMAP bitmap = nullptr;
        HDC dc = nullptr;
        HGDIOBJ before = nullptr;
        int width = 0;
        int height = 0;
    };

    double m_scale;
    std::array<Bitmap, artwork::drawing_count> m_art {}; // by drawing, as rendered at build time
};

}
