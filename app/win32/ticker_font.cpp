// SPDX-License-Identifier: MIT
#include "app/win32/ticker_font.h"

#include "app/text_row.h"

#include "app/win32/wide.h"
#include "core/failure.h"
#include "core/messages.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

namespace mofu::win32 {

namespace {

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
using Dc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

// What the system really gives for a face: its metrics, whatever name was asked for.
bool is_proportional_japanese(HDC dc, std::wstring const& face)
{
    HFONT const font = make_ticker_font(face, 96);
    if (font == nullptr)
        return false;
    HGDIOBJ const before = SelectObject(dc, font);
    TEXTMETRICW metrics {};
    bool const measured = GetTextMetricsW(dc, &metrics) != FALSE;
    SelectObject(dc, before);
    DeleteObject(font);
    // TMPF_FIXED_PITCH set means a variable pitch: the name is historical.
    return measured && (metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) != 0 && metrics.tmCharSet == SHIFTJIS_CHARSET;
}

using FaceName = std::array<wchar_t, LF_FACESIZE>;

// Called back by GDI, which no exception may cross: it copies into a fixed buffer, nothing that allocates.
int CALLBACK collect_face(LOGFONTW const* font, TEXTMETRICW const* metrics, DWORD /*type*/, LPARAM into) noexcept
{
    // '@' names the same face turned for vertical writing.
    if (font->lfFaceName[0] != L'@' && (metrics->tmPitchAndFamily & TMPF_FIXED_PITCH) != 0) {
        std::copy(std::begin(font->lfFaceName), std::end(font->lfFaceName), reinterpret_cast<FaceName*>(into)->begin());
        return 0;
    }
    return 1;
}

std::wstring choose_face()
{
    Dc const dc(CreateCompatibleDC(nullptr));
    for (auto const* face : text_row::preferred_faces)
        if (is_proportional_japanese(dc.get(), wide(face)))
            return wide(face);
    // Any installed proportional face with Japanese characters.
    LOGFONTW query {};
    query.lfCharSet = SHIFTJIS_CHARSET;
    FaceName collected {};
    EnumFontFamiliesExW(dc.get(), &query, collect_face, reinterpret_cast<LPARAM>(&collected), 0);
    // The face name as GDI wrote it, NUL-terminated within its LF_FACESIZE characters.
    collected.back() = L'\0';
    std::wstring const found(collected.data());
    if (!found.empty() && is_proportional_japanese(dc.get(), found))
        return found;
    throw Failure(message("no proportional Japanese font is installed: the headlines need \"{1}\" or a font like it",
        { text_row::preferred_faces.front() }));
}

}

HFONT make_ticker_font(std::wstring const& face, UINT dpi)
{
    LOGFONTW font {};
    font.lfHeight = -MulDiv(text_row::points, static_cast<int>(dpi), 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirectW(&font);
}

TickerFont::TickerFont()
    : m_face(choose_face())
{
}

TickerFont::~TickerFont()
{
    if (m_font != nullptr)
        DeleteObject(m_font);
}

HFONT TickerFont::at(UINT dpi)
{
    if (m_font == nullptr || dpi != m_dpi) {
        HFONT const font = make_ticker_font(m_face, dpi);
        if (font == nullptr)
            throw Failure(message("cannot make the font \"{1}\"", { utf8(m_face) }));
        if (m_font != nullptr)
            DeleteObject(m_font);
        m_font = font;
        m_dpi = dpi;
    }
    return m_font;
}

}
