#include "app/win32/artwork.h"

#include "app/win32/resample.h"
#include "core/failure.h"
#include "core/messages.h"

#include <wincodec.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace mofu::win32 {

namespace {

constexpr std::array scale_percents { MOFUNEWS_ART_SCALES };
constexpr int first_resource = 1000;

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
    Interface** put() { return &m_p; }
    Interface* operator->() const { return m_p; }
    Interface* get() const { return m_p; }

private:
    Interface* m_p = nullptr;
};

void check(HRESULT result, int resource, char const* step)
{
    if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
        throw Failure(
            message("cannot decode the built-in picture {1} ({2}): {3}", { std::to_string(resource), step, code }));
    }
}

// Which picture of the build-time rendering shows each control, and whether it is a cut of it.
struct Source {
    int art;
    bool cut;
};

// The shipped scale at or next above the ratio, the largest beyond them: pictures made smaller
// from a larger set stay sharper than pictures made larger.
int scale_index_for(double ratio)
{
    for (std::size_t n = 0; n < scale_percents.size(); ++n)
        if (scale_percents[n] / 100.0 >= ratio - 1e-6)
            return static_cast<int>(n);
    return static_cast<int>(scale_percents.size()) - 1;
}

// Where each picture of the rendering shows, in the order of Art; the background fills the window.
constexpr std::array<Picture, 6> art_places { Picture::background, Picture::face, Picture::launch_button,
    Picture::launch_pressed, Picture::close_button, Picture::close_pressed };

}

RECT device_rect(geometry::Rect const& twips, double ratio)
{
    auto const edge = [ratio](int t) { return static_cast<LONG>(std::lround(geometry::to_pixels(t) * ratio)); };
    return { edge(twips.left), edge(twips.top), edge(twips.left + twips.width), edge(twips.top + twips.height) };
}

Artwork::Artwork(double ratio)
{
    int const scale_index = scale_index_for(ratio);
    double const shipped = scale_percents[static_cast<std::size_t>(scale_index)] / 100.0;
    // Between the shipped scales, every picture is made the size it shows at, by averaging.
    bool const resampled = std::abs(shipped - ratio) > 1e-6;
    m_scale = resampled ? ratio : shipped;

    Com<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(factory.put())),
        first_resource, "the imaging component");
    for (int art = 0; art < art_count; ++art) {
        int const id = first_resource + 10 * scale_index + art;
        HRSRC const found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
        HGLOBAL const loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
        if (loaded == nullptr)
            check(HRESULT_FROM_WIN32(GetLastError()), id, "the resource");
        auto* const bytes = static_cast<BYTE*>(LockResource(loaded));
        DWORD const size = SizeofResource(nullptr, found);

        Com<IWICStream> stream;
        check(factory->CreateStream(stream.put()), id, "a stream");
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

        Pixels pixels { static_cast<int>(width), static_cast<int>(height),
            std::vector<std::uint8_t>(width * height * 4) };
        UINT const stride = width * 4;
        check(converter->CopyPixels(nullptr, stride, stride * height, pixels.bytes.data()), id, "its pixels");
        if (resampled) {
            Picture const place = art_places[static_cast<std::size_t>(art)];
            RECT const shown
                = device_rect(place == Picture::background ? geometry::window : geometry::picture_rect(place), ratio);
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
        Bitmap& target = m_art[static_cast<std::size_t>(art)];
        target.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (target.bitmap == nullptr)
            check(E_OUTOFMEMORY, id, "its bitmap");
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
            SelectObject(art.dc, art.before);
            DeleteDC(art.dc);
        }
        if (art.bitmap != nullptr)
            DeleteObject(art.bitmap);
    }
}

void Artwork::draw(HDC target, Picture picture, double ratio) const
{
    // What each picture shows; where it is comes from the geometry table.
    static constexpr std::array<Source, picture_count> sources { {
        { back, true },
        { back, true },
        { back, true },
        { back, true },
        { back_talking, false },
        { launch, false },
        { close, false },
        { launch_pressed, false },
        { close_pressed, false },
    } };
    Source const source = sources[static_cast<std::size_t>(picture)];
    Bitmap const& art = m_art[static_cast<std::size_t>(source.art)];
    auto const& place = geometry::picture_rect(picture);
    RECT const to = device_rect(place, ratio);
    RECT const from = source.cut ? device_rect(place, m_scale) : RECT { 0, 0, art.width, art.height };
    BLENDFUNCTION const blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
    // gdi32's own entry: msimg32, which also exports it, is no known DLL and is looked for beside the program first.
    GdiAlphaBlend(target, to.left, to.top, to.right - to.left, to.bottom - to.top, art.dc, from.left, from.top,
        from.right - from.left, from.bottom - from.top, blend);
}

}
