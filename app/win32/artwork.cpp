// SPDX-License-Identifier: MIT
#include "app/win32/artwork.h"

#include "app/win32/resample.h"
#include "app/win32/wide.h"

#include "core/failure.h"
#include "core/messages.h"

#include <wincodec.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace mofu::win32 {

namespace {

// Loads the window's drawings from the program's own resources and paints them with per-pixel
// transparency. The constructor picks one shipped scale, decodes each drawing's PNG through the
// Windows Imaging Component, resizes it if the ratio falls between scales, and keeps it as a
// bitmap selected into its own memory DC. Drawing then only computes a source and a target
// rectangle and blends between DCs. Both sides take their edges from device_rect, which keeps cut
// pieces aligned with the background. Failed decoding steps end in a Failure naming the resource
// and the step.
constexpr std::array scale_percents { MOFUNEWS_ART_SCALES };

// Releases a COM interface at the end of its scope.
template <typename Interface>
class Com {
public:
    Com() = default;
    ~Com()
    {
        if (m_p != nullptr)
            m_p->Release();
    }
    Com(Com const&) = delete;
    Com& operator=(Com const&) = delete;
    // Overwrites the pointer without releasing an earlier one, so it is for a single use on an
    // empty holder.
    Interface** put() { return &m_p; }
    Interface* operator->() const { return m_p; }
    Interface* get() const { return m_p; }

private:
    Interface* m_p = nullptr;
};

void check(HRESULT result, std::string const& resource, char const* step)
{
    if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
        throw Failure(message("cannot decode the built-in picture {1} ({2}): {3}", { resource, step, code }));
    }
}

// The shipped scale at or next above the ratio, the largest beyond them: pictures made smaller
// from a larger set stay sharper than pictures made larger.
int scale_index_for(double ratio)
{
    // Relies on the percents being in ascending order. With 100, 150 and 200, a ratio of 1.25
    // takes 150 and a ratio of 3 falls through to 200. The small tolerance keeps a ratio that is a
    // rounding error above 1.5 from skipping to 200.
    for (std::size_t n = 0; n < scale_percents.size(); ++n)
        if (scale_percents[n] / 100.0 >= ratio - 1e-6)
            return static_cast<int>(n);
    return static_cast<int>(scale_percents.size()) - 1;
}

// Where each drawing shows, in the order of artwork::Drawing; the background marks the whole window.
constexpr std::array<Picture, artwork::drawing_count> drawing_places { Picture::background, Picture::background,
    Picture::launch_button, Picture::launch_pressed, Picture::close_button, Picture::close_pressed };

}

// Width and height come from the rounded edges, so they can vary with position: edges at 1.25 and
// 3.75 become 1 and 4, three pixels, while 3.75 and 6.25 become 4 and 6, two pixels.
RECT device_rect(geometry::Rect const& twips, double ratio)
{
    geometry::DeviceRect const edges = geometry::device_edges(twips, ratio);
    return { static_cast<LONG>(edges.left), static_cast<LONG>(edges.top), static_cast<LONG>(edges.right),
        static_cast<LONG>(edges.bottom) };
}

Artwork::Artwork(double ratio)
{
    int const scale_index = scale_index_for(ratio);
    double const shipped = scale_percents[static_cast<std::size_t>(scale_index)] / 100.0;
    // Between the shipped scales, every picture is made the size it shows at, by averaging.
    bool const resampled = std::abs(shipped - ratio) > 1e-6;
    // This is the scale the stored bitmaps really have, which draw needs to find a cut inside
    // them.
    m_scale = resampled ? ratio : shipped;

    Com<IWICImagingFactory> factory;
    // COM must already be initialised on this thread. No drawing is being loaded yet, so a failure
    // is reported under the first one's name.
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.put())),
        artwork::drawing_names[0], "the imaging component");
    for (std::size_t art = 0; art < artwork::drawing_count; ++art) {
        // Named in the resources as the build renders it: the drawing's name and the scale in percent.
        std::string const id = std::string(artwork::drawing_names[art]) + "_"
            + std::to_string(scale_percents[static_cast<std::size_t>(scale_index)]);
        HRSRC const found = FindResourceW(nullptr, wide(id).c_str(), MAKEINTRESOURCEW(10)); // RT_RCDATA
        HGLOBAL const loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
        if (loaded == nullptr)
            check(HRESULT_FROM_WIN32(GetLastError()), id, "the resource");
        auto* const bytes = static_cast<BYTE*>(LockResource(loaded));
        DWORD const size = SizeofResource(nullptr, found);

        Com<IWICStream> stream;
        check(factory->CreateStream(stream.put()), id, "a stream");
        // The stream reads the resource in place without copying it. That memory stays valid while
        // the program is loaded and needs no freeing.
        check(stream->InitializeFromMemory(bytes, size), id, "a stream");
        Com<IWICBitmapDecoder> decoder;
        check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
            id, "the PNG decoder");
        Com<IWICBitmapFrameDecode> frame;
        check(decoder->GetFrame(0, frame.put()), id, "its frame");
        Com<IWICFormatConverter> converter;
        check(factory->CreateFormatConverter(converter.put()), id, "the converter");
        // Premultiplied, as AlphaBlend wants it.
        check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                  WICBitmapPaletteTypeCustom),
            id, "the converter");
        UINT width = 0;
        UINT height = 0;
        check(converter->GetSize(&width, &height), id, "its size");
        // Widening to size_t first keeps the byte count from overflowing 32 bits.
        Pixels pixels { static_cast<int>(width), static_cast<int>(height),
            std::vector<std::uint8_t>(std::size_t { width } * height * 4) };
        UINT const stride = width * 4;
        check(converter->CopyPixels(nullptr, stride, stride * height, pixels.bytes.data()), id, "its pixels");
        if (resampled) {
            Picture const place = drawing_places[art];
            RECT const shown
                = device_rect(place == Picture::background ? geometry::window : geometry::picture_rect(place), ratio);
            // The new size is the one draw computes for the same ratio, so source and target match
            // pixel for pixel and the blend does not stretch.
            pixels = resample(pixels, shown.right - shown.left, shown.bottom - shown.top);
            width = static_cast<UINT>(pixels.width);
            height = static_cast<UINT>(pixels.height);
        }

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = static_cast<LONG>(width);
        info.bmiHeader.biHeight = -static_cast<LONG>(height); // top-down, as WIC lays the rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        Bitmap& target = m_art[art];
        target.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (target.bitmap == nullptr)
            check(E_OUTOFMEMORY, id, "its bitmap");
        // Rows of four-byte pixels need no padding in a DIB, so both buffers have the same layout
        // and one copy does. The bitmap owns these bits.
        std::memcpy(bits, pixels.bytes.data(), pixels.bytes.size());
        target.dc = CreateCompatibleDC(nullptr);
        target.before = SelectObject(target.dc, target.bitmap);
        target.width = static_cast<int>(width);
        target.height = static_cast<int>(height);
    }
}

Artwork::~Artwork()
{
    for (auto& art : m_art) {
        if (art.dc != nullptr) {
            // A bitmap cannot be deleted while selected into a DC, so the original object goes
            // back first.
            SelectObject(art.dc, art.before);
            DeleteDC(art.dc);
        }
        if (art.bitmap != nullptr)
            DeleteObject(art.bitmap);
    }
}

void Artwork::draw(HDC target, Picture picture, double ratio) const
{
    artwork::Source const source = artwork::source_of(picture);
    auto const& place = geometry::picture_rect(picture);
    RECT const to = device_rect(place, ratio);
    // A constant alpha of 255 leaves the transparency to each pixel's own alpha.
    BLENDFUNCTION const blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    auto const blend_in = [&](artwork::Drawing drawing, bool cut) {
        Bitmap const& art = m_art[static_cast<std::size_t>(drawing)];
        // A cut takes the picture's place out of a drawing that spans the whole window; otherwise
        // the entire bitmap is used.
        RECT const from = cut ? device_rect(place, m_scale) : RECT { 0, 0, art.width, art.height };
        // gdi32's own entry: msimg32, which also exports it, is no known DLL and is looked for beside the program
        // first.
        GdiAlphaBlend(target, to.left, to.top, to.right - to.left, to.bottom - to.top, art.dc, from.left, from.top,
            from.right - from.left, from.bottom - from.top, blend);
    };
    // The talking face must follow, since it is blended over what this call puts down.
    blend_in(source.drawing, source.cut);
    if (source.talking)
        blend_in(artwork::Drawing::face_talking, true);
}

}
