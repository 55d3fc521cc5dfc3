// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <cstdint>

namespace mofu::win32 {

// A 32-bit picture in this process's memory (a DIB section, no server-side bitmap),
// selected into a memory DC of its own for drawing into and copying from.
class MemoryPicture {
public:
    MemoryPicture() = default;
    ~MemoryPicture();
    MemoryPicture(MemoryPicture const&) = delete;
    MemoryPicture& operator=(MemoryPicture const&) = delete;

    void make(SIZE size);
    void release();

    [[nodiscard]] HDC dc() const { return m_dc; }
    [[nodiscard]] SIZE size() const { return m_size; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_before = nullptr;
    SIZE m_size {};
};

// A picture composed once in memory and copied where a paint needs it: an opaque copy
// costs a plain copy of the pixels, where blending the picture again costs a blend per pixel.
class CachedLayer {
public:
    // Copies `part` of the layer to the same place in `target`; first composes it by
    // `compose(dc)` on a layer of `size` when it was made for another `key` or size.
    template <typename Compose>
    void copy(HDC target, RECT const& part, SIZE size, std::uint64_t key, Compose compose)
    {
        if (m_picture.dc() == nullptr || key != m_key || size.cx != m_picture.size().cx
            || size.cy != m_picture.size().cy) {
            m_picture.make(size);
            compose(m_picture.dc());
            GdiFlush();
            m_key = key;
        }
        BitBlt(target, part.left, part.top, part.right - part.left, part.bottom - part.top, m_picture.dc(), part.left,
            part.top, SRCCOPY);
    }

private:
    MemoryPicture m_picture;
    std::uint64_t m_key = 0;
};

}
