// SPDX-License-Identifier: MIT
#pragma once

#include "app/toolkit.h"

#include <array>
#include <cstddef>

namespace mofu::artwork {

// The drawings the pictures are made of: assets/<name>.svg. The background and the
// talking face are drawn on the whole window's frame, the buttons on their own.
enum class Drawing { back, face_talking, launch, launch_pressed, close, close_pressed };
inline constexpr std::size_t drawing_count = 6;
inline constexpr std::array<char const*, drawing_count> drawing_names { "back", "face_talking", "launch",
    "launch_pressed", "close", "close_pressed" };

constexpr char const* name_of(Drawing drawing) { return drawing_names.at(static_cast<std::size_t>(drawing)); }

// What one picture shows; where it is comes from the geometry table.
struct Source {
    Drawing drawing;
    bool cut; // a drawing of the whole window, shown at the picture's place
    bool talking; // the talking face's drawing laid over it at the same place
};

inline constexpr std::array<Source, picture_count> sources { {
    { Drawing::back, true, false }, // background
    { Drawing::back, true, false }, // title_strip
    { Drawing::back, true, false }, // left_panel
    { Drawing::back, true, false }, // end_cap
    { Drawing::back, true, true }, // face
    { Drawing::launch, false, false }, // launch_button
    { Drawing::close, false, false }, // close_button
    { Drawing::launch_pressed, false, false }, // launch_pressed
    { Drawing::close_pressed, false, false }, // close_pressed
} };

constexpr Source const& source_of(Picture picture) { return sources.at(static_cast<std::size_t>(picture)); }

}
