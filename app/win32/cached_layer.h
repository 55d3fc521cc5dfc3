#pragma once

#include <windows.h>

#include <cstdint>

namespace mofu::win32 {

// A picture composed once in memory and copied where a paint needs it: an opaque copy
// costs a plain copy of the pixels, where blending the picture again costs a blend per pixel.
class CachedLayer {
public:
    CachedLayer() = default;
    ~CachedLayer();
    CachedLayer(CachedLayer const&) = delete;
    CachedLayer& operator=(CachedLayer const&) = delete;

    // Copies `part` of the layer to the same place in `target`; first composes it by
    // `compose(dc)` on a layer of `size` when it was made for another `key` or size.
    template <typename Compose>
    void copy(HDC target, RECT const& part, SIZE size, std::uint64_t key, Compose compose)
    {
        if (m_dc == nullptr || key != m_key || size.cx != m_size.cx || size.cy != m_size.cy) {
            make(size);
            compose(m_dc);
            GdiFlush();
            m_key = key;
        }
        BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top, m_dc, part.left, part.top,
            SRCCOPY);
    }

private:
    void make(SIZE size);
    void release();

    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_before = nullptr;
    SIZE m_size {};
    std::uint64_t m_key = 0;
};

}
