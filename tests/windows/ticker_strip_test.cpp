// SPDX-License-Identifier: MIT
// The Win32 text row drawn from the measured pieces against the whole caption drawn in
// one call, as the window drew it before: the same pixels, and a bounded number of
// characters drawn however long the caption.
#include "app/geometry.h"
#include "app/win32/ticker_font.h"
#include "app/win32/ticker_strip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using mofu::win32::TickerFont;
using mofu::win32::TickerStrip;

namespace {

// A 32-bit top-down picture in memory with a backdrop that is not plain white, so any
// glyph blended differently shows.
class Canvas {
public:
    Canvas(int width, int height)
        : m_width(width)
        , m_height(height)
    {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_bits = static_cast<std::uint32_t*>(bits);
        m_dc = CreateCompatibleDC(nullptr);
        m_before = SelectObject(m_dc, m_bitmap);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                m_bits[y * width + x] = static_cast<std::uint32_t>(
                    ((255 - x * 60 / width) << 16) | ((230 + (x * 7 + y * 3) % 26) << 8) | (255 - y));
    }
    ~Canvas()
    {
        SelectObject(m_dc, m_before);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    [[nodiscard]] HDC dc() const { return m_dc; }
    [[nodiscard]] std::vector<std::uint32_t> pixels() const
    {
        GdiFlush();
        return { m_bits, m_bits + static_cast<std::ptrdiff_t>(m_width) * m_height };
    }
    [[nodiscard]] int width() const { return m_width; }

private:
    int m_width;
    int m_height;
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_before = nullptr;
    std::uint32_t* m_bits = nullptr;
};

void prepare(HDC dc, HFONT font)
{
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
}

struct Row {
    RECT rect; // the text row, across the whole window
    int y;
};

Row row_at(UINT dpi, TickerStrip const& strip)
{
    double const ratio = dpi / 96.0;
    auto const device = [&](int twips) { return static_cast<LONG>(std::lround(twips / 15.0 * ratio)); };
    auto const& row = mofu::geometry::text_row;
    RECT const rect { device(row.left), device(row.top), device(row.right()), device(row.top + row.height) };
    return { rect, static_cast<int>(rect.top + std::max(0L, (rect.bottom - rect.top - strip.line_height()) / 2)) };
}

std::size_t differing(std::vector<std::uint32_t> const& a, std::vector<std::uint32_t> const& b)
{
    std::size_t count = 0;
    for (std::size_t n = 0; n < a.size(); ++n)
        count += a[n] != b[n] ? 1 : 0;
    return count;
}

std::size_t dark(std::vector<std::uint32_t> const& pixels)
{
    return static_cast<std::size_t>(std::count_if(pixels.begin(), pixels.end(),
        [](std::uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96; }));
}

// The same face slanted: its glyphs' ink reaches well past their advances.
struct ItalicFont {
    explicit ItalicFont(HFONT upright)
    {
        LOGFONTW italic {};
        GetObjectW(upright, sizeof italic, &italic);
        italic.lfItalic = TRUE;
        font = CreateFontIndirectW(&italic);
    }
    ~ItalicFont() { DeleteObject(font); }
    ItalicFont(ItalicFont const&) = delete;
    ItalicFont& operator=(ItalicFont const&) = delete;
    HFONT font;
};

class TickerStripTest : public ::testing::Test {
protected:
    TickerFont font;
};

}

// At 100, 125, 150 and 200 %, wherever the text stands and whatever part of the row a
// paint covers, the pieces drawn give exactly the pixels of the whole caption drawn at once.
TEST_F(TickerStripTest, DrawsThePixelsOfTheWholeCaption)
{
    std::wstring const long_one = [] {
        std::wstring text;
        for (int n = 0; n < 40; ++n)
            text += L"長い見出しWWiij・";
        return text + L"終わり";
    }();
    std::vector<std::wstring> const captions { L"【速報】ねこが商店街でお昼寝、町内会は静かに見守る",
        L"Wow! 123 cats, gjpqy; fff/jjj ABC xyz 0.5 % «»", L"猫\U0001F63Aの\U0001F63A顔", long_one };
    int inked = 0;
    for (auto const& [dpi, slanted] : std::vector<std::pair<UINT, bool>> {
             { 96, false }, { 120, false }, { 144, false }, { 192, false }, { 96, true }, { 144, true } }) {
        ItalicFont const italic(font.at(dpi));
        HFONT const hfont = slanted ? italic.font : font.at(dpi);
        for (auto const& caption : captions) {
            SCOPED_TRACE(
                testing::Message() << dpi << " dpi, " << (slanted ? "italic, " : "") << caption.size() << " units");
            TickerStrip strip;
            Canvas measuring(8, 8);
            prepare(measuring.dc(), hfont);
            strip.measure(measuring.dc(), caption);
            SIZE whole {};
            GetTextExtentPoint32W(measuring.dc(), caption.data(), static_cast<int>(caption.size()), &whole);
            EXPECT_EQ(strip.width(), whole.cx) << "the pieces do not add up to the caption's width";

            Row const row = row_at(dpi, strip);
            int const width = static_cast<int>(row.rect.right);
            LONG const shown_from = std::lround(64 * dpi / 96.0);
            LONG const shown_to = std::lround(304 * dpi / 96.0);
            // Under the end cap, every phase, across the row, half off the left edge, nearly gone.
            std::vector<std::int64_t> const lefts { shown_to, shown_to - 1, shown_to - 2, shown_to - 100, shown_from, 3,
                shown_from - strip.width() / 2, shown_from + 10 - strip.width(), -strip.width() - 40 };
            // The whole row, the part between the panels, and a narrow strip the text just left.
            std::vector<RECT> const clips { row.rect, { shown_from, row.rect.top, shown_to, row.rect.bottom },
                { shown_to - 7, row.rect.top, shown_to, row.rect.bottom } };
            for (std::int64_t const left : lefts) {
                for (RECT const& clip : clips) {
                    SCOPED_TRACE(testing::Message() << "left " << left << ", clip " << clip.left << "-" << clip.right);
                    Canvas expected(width, row.rect.bottom + 8);
                    Canvas drawn(width, row.rect.bottom + 8);
                    for (Canvas* canvas : { &expected, &drawn }) {
                        prepare(canvas->dc(), hfont);
                        IntersectClipRect(canvas->dc(), clip.left, clip.top, clip.right, clip.bottom);
                    }
                    ExtTextOutW(expected.dc(), static_cast<int>(left), row.y, ETO_CLIPPED, &row.rect, caption.data(),
                        static_cast<UINT>(caption.size()), nullptr);
                    strip.draw(drawn.dc(), caption, left, row.y, row.rect, clip);
                    EXPECT_EQ(differing(drawn.pixels(), expected.pixels()), 0U);
                    inked += dark(expected.pixels()) > 20 ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(inked, 150) << "too few of the compared rows showed any text";
}

// A headline of five million characters: wherever it stands, a paint draws about as
// many characters as the row shows, and they are the right ones.
TEST_F(TickerStripTest, DrawsOnlyTheCharactersInViewOfAHugeCaption)
{
    std::wstring caption;
    caption.reserve(5'000'000);
    while (caption.size() < 5'000'000)
        caption += L"ニュース";
    for (UINT const dpi : { 96U, 192U }) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        HFONT const hfont = font.at(dpi);
        TickerStrip strip;
        Canvas measuring(8, 8);
        prepare(measuring.dc(), hfont);
        strip.measure(measuring.dc(), caption);
        LONG narrowest = LONG_MAX;
        for (wchar_t const c : std::wstring(L"ニュース")) {
            SIZE size {};
            GetTextExtentPoint32W(measuring.dc(), &c, 1, &size);
            narrowest = std::min(narrowest, size.cx);
        }
        ASSERT_GT(narrowest, 0);
        SIZE whole {};
        GetTextExtentPoint32W(measuring.dc(), caption.data(), static_cast<int>(caption.size()), &whole);
        ASSERT_EQ(strip.width(), whole.cx);

        Row const row = row_at(dpi, strip);
        // The row and the ink that may reach into it from both sides, in the narrowest characters.
        auto const bound = static_cast<std::size_t>((row.rect.right + 2 * strip.overhang()) / narrowest + 2);
        for (std::int64_t const left : { std::int64_t { 200 }, -strip.width() / 3, -strip.width() / 2,
                 -strip.width() / 2 - 5001, 100 - strip.width() }) {
            SCOPED_TRACE(testing::Message() << "left " << left);
            Canvas drawn(row.rect.right, row.rect.bottom + 8);
            prepare(drawn.dc(), hfont);
            std::size_t const count = strip.draw(drawn.dc(), caption, left, row.y, row.rect, row.rect);
            EXPECT_GT(count, 0U);
            EXPECT_LE(count, bound);
            EXPECT_GT(dark(drawn.pixels()), 30U);
        }
        // Where the text stands, its characters are the caption's own: compared, for a
        // stretch not far in (drawing all five million at once would take long), with the whole.
        std::wstring const head = caption.substr(0, 4000);
        TickerStrip head_strip;
        head_strip.measure(measuring.dc(), head);
        for (std::int64_t const left : { std::int64_t { -1000 }, std::int64_t { -20'003 } }) {
            Canvas expected(row.rect.right, row.rect.bottom + 8);
            Canvas drawn(row.rect.right, row.rect.bottom + 8);
            for (Canvas* canvas : { &expected, &drawn })
                prepare(canvas->dc(), hfont);
            ExtTextOutW(expected.dc(), static_cast<int>(left), row.y, ETO_CLIPPED, &row.rect, head.data(),
                static_cast<UINT>(head.size()), nullptr);
            strip.draw(drawn.dc(), caption, left, row.y, row.rect, row.rect);
            EXPECT_EQ(differing(drawn.pixels(), expected.pixels()), 0U) << "left " << left;
        }
    }
}

// The part of the row to draw again: what the text's ink can reach, inside the part shown.
TEST_F(TickerStripTest, TheSpanIsWhereTheTextCanInk)
{
    TickerStrip strip;
    Canvas measuring(8, 8);
    prepare(measuring.dc(), font.at(96));
    std::wstring const caption = L"見出し";
    strip.measure(measuring.dc(), caption);
    LONG const o = strip.overhang();
    auto const w = static_cast<LONG>(strip.width());
    ASSERT_GT(w, 0);
    RECT const shown { 64, 16, 304, 32 };
    struct Case {
        std::int64_t x;
        LONG left, right;
    };
    for (Case const& c : std::vector<Case> {
             { 304, 304 - o, 304 },
             { 304 + o, 304, 304 },
             { 100, 100 - o, 100 + w + o },
             { 64 - w, 64, 64 + o },
             { -10'000'000'000, 64, 64 },
         }) {
        RECT const span = strip.span(c.x, shown);
        EXPECT_EQ(span.left, c.left) << c.x;
        EXPECT_EQ(span.right, c.right) << c.x;
        EXPECT_EQ(span.top, 16);
        EXPECT_EQ(span.bottom, 32);
    }
}
