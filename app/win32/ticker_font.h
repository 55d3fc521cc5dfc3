// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>

namespace mofu::win32 {

// The label's font: "ＭＳ Ｐゴシック" 12 pt, or another proportional Japanese face
// where that one is missing; never a fixed-pitch one the system substitutes silently.
class TickerFont {
public:
    TickerFont();
    ~TickerFont();
    TickerFont(TickerFont const&) = delete;
    TickerFont& operator=(TickerFont const&) = delete;

    // The font at `dpi` dots per inch, made again when the window's DPI changes.
    HFONT at(UINT dpi);
    [[nodiscard]] std::wstring const& face() const { return m_face; }

private:
    std::wstring m_face;
    HFONT m_font = nullptr;
    UINT m_dpi = 0;
};

// A font of 12 points at `dpi` with this face and the Japanese character set.
HFONT make_ticker_font(std::wstring const& face, UINT dpi);

}
