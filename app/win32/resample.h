// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace mofu::win32 {

// 32-bit pixels, four bytes each (premultiplied: the average of colours is then right at the edges),
// rows top-down without padding.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

namespace detail {

// For each new pixel along one axis: the old pixels its area covers and how much of each.
struct Cover {
    int first;
    std::vector<double> weights; // summing to 1
};

inline std::vector<Cover> covers(int from, int to)
{
    std::vector<Cover> result(static_cast<std::size_t>(to));
    double const step = static_cast<double>(from) / to;
    for (int n = 0; n < to; ++n) {
        double const low = n * step;
        double const high = (n + 1) * step;
        int const first = static_cast<int>(std::floor(low));
        int const last = std::min(from - 1, static_cast<int>(std::ceil(high)) - 1);
        Cover& cover = result[static_cast<std::size_t>(n)];
        cover.first = first;
        for (int old = first; old <= last; ++old)
            cover.weights.push_back((std::min<double>(old + 1, high) - std::max<double>(old, low)) / step);
    }
    return result;
}

}

// `from` made `width` x `height` by area averaging: each new pixel is the mean of the old ones
// under its area, each weighted by how much of it lies there. Larger or smaller, no row or
// column is dropped or doubled, as a nearest-pixel stretch does.
inline Pixels resample(Pixels const& from, int width, int height)
{
    auto const across = detail::covers(from.width, width);
    auto const down = detail::covers(from.height, height);
    std::vector<double> rows(static_cast<std::size_t>(from.height) * width * 4);
    for (int y = 0; y < from.height; ++y)
        for (int x = 0; x < width; ++x) {
            auto const& cover = across[static_cast<std::size_t>(x)];
            for (int channel = 0; channel < 4; ++channel) {
                double sum = 0;
                for (std::size_t n = 0; n < cover.weights.size(); ++n)
                    sum += cover.weights[n]
                        * from.bytes[(static_cast<std::size_t>(y) * from.width + cover.first + n) * 4 + channel];
                rows[(static_cast<std::size_t>(y) * width + x) * 4 + channel] = sum;
            }
        }
    Pixels result { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4) };
    for (int y = 0; y < height; ++y) {
        auto const& cover = down[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 4; ++channel) {
                double sum = 0;
                for (std::size_t n = 0; n < cover.weights.size(); ++n)
                    sum += cover.weights[n] * rows[((cover.first + n) * width + x) * 4 + channel];
                result.bytes[(static_cast<std::size_t>(y) * width + x) * 4 + channel]
                    = static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
            }
    }
    return result;
}

}
