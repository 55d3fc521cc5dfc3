// SPDX-License-Identifier: MIT
// In place of app/win32/cached_layer.cpp in a test build of the program: the first picture
// in memory (the window's frame, made with the window) is made, every later one is refused as
// Windows refuses a DIB section when memory runs out. The next one is the background layer the
// first paint composes, inside UpdateWindow, so that paint fails where the real one can.
// With MOFUNEWS_FAULT_ESCAPES_NOEXCEPT the refusal escapes a noexcept function instead, as a
// fault in a destructor or a callback would: std::terminate during the paint.
#include "app/win32/cached_layer.h"

#include "app/win32/wide.h"
#include "core/failure.h"
#include "core/messages.h"

namespace mofu::win32 {

namespace {

int pictures_made = 0;

[[noreturn]] void refuse()
{
    throw Failure(message("cannot make the window's picture: {1}", { system_error_text(ERROR_NOT_ENOUGH_MEMORY) }));
}

#ifdef MOFUNEWS_FAULT_ESCAPES_NOEXCEPT
void refuse_where_none_may_escape() noexcept
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
    refuse();
#pragma GCC diagnostic pop
}
#endif

}

MemoryPicture::~MemoryPicture() { release(); }

void MemoryPicture::make(SIZE size)
{
    release();
    if (++pictures_made > 1) {
#ifdef MOFUNEWS_FAULT_ESCAPES_NOEXCEPT
        refuse_where_none_may_escape();
#else
        refuse();
#endif
    }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_dc = CreateCompatibleDC(nullptr);
    if (m_bitmap == nullptr || m_dc == nullptr)
        refuse();
    m_before = SelectObject(m_dc, m_bitmap);
    m_size = size;
}

void MemoryPicture::release()
{
    if (m_dc != nullptr) {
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
