// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace mofu {

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;

    friend bool operator==(Rgb, Rgb) = default;
};

// How far `colour` stands out from white, as WCAG measures contrast: 1 to 21.
double contrast_on_white(Rgb colour);

// The headline's colour: the system's window-text colour when it reads on the
// white balloon as body text must (4.5 : 1), else black. A dark theme's light text fails.
Rgb readable_text_colour(Rgb window_text);

}
