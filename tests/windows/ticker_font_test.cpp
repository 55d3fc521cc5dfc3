// SPDX-License-Identifier: MIT
// The Win32 label's font under Wine: the size it asks for is the size the glyphs get.

#include "app/win32/ticker_font.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mofu::win32 {
namespace {

// 12 points is the height of the characters, as a word processor means it: the cell
// (tmHeight) is that and the internal leading above it. Asked for as a cell height
// instead, every glyph comes out a leading's worth too small.
TEST(TickerFont, TwelvePointsAreTheCharactersHeightAtEveryScale)
{
    TickerFont font;
    HDC const dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    for (UINT const dpi : { 96U, 120U, 144U, 192U, 288U }) {
        SCOPED_TRACE(dpi);
        HGDIOBJ const before = SelectObject(dc, font.at(dpi));
        TEXTMETRICW metrics {};
        bool const measured = GetTextMetricsW(dc, &metrics) != FALSE;
        SelectObject(dc, before);
        ASSERT_TRUE(measured);
        // The rasteriser may round a pixel either way, but the characters come nearer
        // the size asked for than the cell does; the leading may be a single pixel.
        int const wanted = MulDiv(12, static_cast<int>(dpi), 72);
        int const characters = metrics.tmHeight - metrics.tmInternalLeading;
        EXPECT_GT(metrics.tmInternalLeading, 0) << "cell and character heights would agree";
        EXPECT_NEAR(characters, wanted, 1);
        EXPECT_LT(std::abs(characters - wanted), std::abs(metrics.tmHeight - wanted))
            << "cell " << metrics.tmHeight << ", internal leading " << metrics.tmInternalLeading;
    }
    DeleteDC(dc);
}

}
}
