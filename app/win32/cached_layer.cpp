// SPDX-License-Identifier: MIT
#include "app/win32/cached_layer.h"

#include "app/win32/wide.h"
#include "core/failure.h"
#include "core/messages.h"

namespace mofu::win32 {

// Keeps a DIB section and the memory DC it is selected into as one pair, freed before each remake
// and on destruction.
MemoryPicture::~MemoryPicture() { release(); }

void MemoryPicture::make(SIZE size)
{
    release();
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    // Negative height stores the rows top-down, the first row in memory being the top one.
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_dc = CreateCompatibleDC(nullptr);
    if (m_bitmap == nullptr || m_dc == nullptr)
        throw Failure(message("cannot make the window's picture: {1}", { system_error_text(GetLastError()) }));
    m_before = SelectObject(m_dc, m_bitmap);
    // Set last: after a throw above, the size stays the zero release() left.
    m_size = size;
}

void MemoryPicture::release()
{
    if (m_dc != nullptr) {
        // GDI does not delete a bitmap while a DC holds it, so the DC's first one goes back in.
        SelectObject(m_dc, m_before);
        DeleteDC(m_dc);
        m_dc = nullptr;
    }
    if (m_bitmap != nullptr) {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
    }
    m_size = {};
}

}
