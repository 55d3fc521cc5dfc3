// SPDX-License-Identifier: MIT
#include "app/text_colour.h"

#include <cmath>

namespace mofu {

namespace {

double relative_luminance(Rgb colour)
{
    // Undoes the sRGB curve, because the weights below apply to linear light.
    auto const channel = [](std::uint8_t value) {
        double const c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red) + 0.7152 * channel(colour.green) + 0.0722 * channel(colour.blue);
}

constexpr double body_text_contrast = 4.5;

}

// White has luminance 1, hence the 1.05 on top: black gives 1.05 / 0.05 = 21, white gives 1.
double contrast_on_white(Rgb colour) { return 1.05 / (relative_luminance(colour) + 0.05); }

Rgb readable_text_colour(Rgb window_text)
{
    return contrast_on_white(window_text) >= body_text_contrast ? window_text : Rgb { 0, 0, 0 };
}

}
