// SPDX-License-Identifier: MIT
#include "app/qt/artwork.h"

#include "app/artwork_sources.h"

#include "core/failure.h"
#include "core/messages.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>

#include <cmath>
#include <utility>

namespace mofu {

namespace {

QString svg_path(artwork::Drawing drawing)
{
    return QStringLiteral(":/assets/%1.svg").arg(QLatin1String(artwork::name_of(drawing)));
}

// Returned, not thrown, so that each caller's own throw ends its path and every load failure names
// the resource in the same words.
Failure cannot_load(QString const& path)
{
    return Failure(message("cannot load the built-in picture {1}", { path.toStdString() }));
}

// Fills the caller's renderer and hands it back, so the call can stand as an argument of
// render_into. The caller must keep the renderer alive while the result is used.
QSvgRenderer& load(QSvgRenderer& renderer, artwork::Drawing drawing)
{
    QString const path = svg_path(drawing);
    if (!renderer.load(path) || !renderer.isValid())
        throw cannot_load(path);
    return renderer;
}

// Device pixels for a rectangle of the table, as the one rounding of its edges gives them.
QRect device_cut(geometry::Rect const& twips, qreal ratio)
{
    geometry::DeviceRect const edges = geometry::device_edges(twips, ratio);
    return { static_cast<int>(edges.left), static_cast<int>(edges.top), static_cast<int>(edges.width()),
        static_cast<int>(edges.height()) };
}

QImage blank(QSize size)
{
    // A new QImage has undefined pixels, and a drawing need not cover them all, so it is cleared
    // before painting.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Renders an SVG whose view box is `logical` into a device-pixel image of `device` size,
// placing the view box origin at `origin` (device pixels), so a cut keeps its alignment.
void render_into(QImage& image, QSvgRenderer& renderer, QSizeF logical_size, qreal ratio, QPointF origin = {})
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // With ratio 2 and origin (30, 10), the drawing starts at (-30, -10) at twice its logical
    // size, so its device pixel (30, 10) lands on the image's first pixel.
    renderer.render(&painter, QRectF(-origin, logical_size * ratio));
}

}

// Left, top, width and height are each converted on their own, whereas device_cut takes its size
// from rounded edges.
QRect pixel_rect(geometry::Rect const& twips)
{
    using geometry::to_pixels;
    return { to_pixels(twips.left), to_pixels(twips.top), to_pixels(twips.width), to_pixels(twips.height) };
}

QRect picture_rect(Picture picture) { return pixel_rect(geometry::picture_rect(picture)); }

Pictures render_pictures(qreal ratio)
{
    Pictures pictures;
    QSize const window_size = pixel_rect(geometry::window).size();
    QSvgRenderer talking;
    // Loaded once before the loop, since the same renderer serves each picture whose source asks
    // for the talking face.
    load(talking, artwork::Drawing::face_talking);

    // A drawing of the whole window is rendered once and cut at each picture's place.
    std::array<QImage, artwork::drawing_count> whole_window;
    for (auto const& place : geometry::pictures) {
        artwork::Source const source = artwork::source_of(place.picture);
        QRect const rect = picture_rect(place.picture);
        QRect const cut = device_cut(place.rect, ratio);
        QImage image;
        if (source.cut) {
            QImage& whole = whole_window[static_cast<std::size_t>(source.drawing)];
            // A null image marks a drawing not rendered yet; later pictures cut from the same
            // drawing reuse it.
            if (whole.isNull()) {
                QSvgRenderer renderer;
                whole = blank(device_cut(geometry::window, ratio).size());
                render_into(whole, load(renderer, source.drawing), window_size, ratio);
            }
            image = whole.copy(cut);
        } else {
            QSvgRenderer renderer;
            image = blank(cut.size());
            // The size here is the logical one times the ratio and may be fractional: 33 pixels at
            // 1.25 give 41.25, drawn into an image of whole pixels.
            render_into(image, load(renderer, source.drawing), rect.size(), ratio);
        }
        // Painted last, over the picture, and shifted by the cut's corner because this drawing
        // spans the whole window.
        if (source.talking)
            render_into(image, talking, window_size, ratio, cut.topLeft());
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        pictures[static_cast<std::size_t>(place.picture)] = pixmap;
    }
    return pictures;
}

// Each picture in the order of the geometry table: its width, height and pixel format, then its
// pixels in the format its pixmap holds them, so loading them converts nothing.
QByteArray pack_pictures(Pictures const& pictures)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must stay equal to the version shipped_pictures reads with.
    out.setVersion(QDataStream::Qt_6_0);
    for (auto const& place : geometry::pictures) {
        QImage const image = pictures[static_cast<std::size_t>(place.picture)].toImage();
        out << qint32 { image.width() } << qint32 { image.height() } << qint32 { image.format() };
        // The byte count is not stored: the reader works it out from the size and format, scan
        // line padding included.
        out.writeRawData(reinterpret_cast<char const*>(image.constBits()), static_cast<int>(image.sizeInBytes()));
    }
    return bytes;
}

std::optional<Pictures> shipped_pictures(qreal ratio)
{
    // Named by the scale in percent, as the build makes them.
    qreal const percent = ratio * 100;
    // The tolerance absorbs floating-point noise. 1.25 gives 125 and passes; 1.333 gives 133.3 and
    // goes to rendering.
    if (std::abs(percent - std::round(percent)) > 1e-6)
        return std::nullopt;
    QString const path = QStringLiteral(":/pictures/%1").arg(std::lround(percent));
    QResource const resource(path);
    // An absent resource is no failure and yields nothing, while one that is present but does not
    // match throws.
    if (!resource.isValid())
        return std::nullopt;
    QByteArray const bytes = resource.uncompressedData();
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    Pictures pictures;
    for (auto const& place : geometry::pictures) {
        qint32 width = 0;
        qint32 height = 0;
        qint32 format = 0;
        in >> width >> height >> format;
        QSize const size = device_cut(place.rect, ratio).size();
        bool const painted_as_is = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
        // Checked before the image is allocated, so its size comes from the geometry table and not
        // from the stored header.
        if (in.status() != QDataStream::Ok || QSize(width, height) != size || !painted_as_is)
            throw cannot_load(path);
        QImage image(size, static_cast<QImage::Format>(format));
        auto const length = static_cast<int>(image.sizeInBytes());
        if (in.readRawData(reinterpret_cast<char*>(image.bits()), length) != length)
            throw cannot_load(path);
        QPixmap pixmap = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
        pixmap.setDevicePixelRatio(ratio);
        pictures[static_cast<std::size_t>(place.picture)] = pixmap;
    }
    // Bytes left over mean the data was packed for a different set of pictures.
    if (!in.atEnd())
        throw cannot_load(path);
    return pictures;
}

Artwork::Artwork(qreal ratio)
{
    std::optional<Pictures> shipped = shipped_pictures(ratio);
    m_pixmaps = shipped ? std::move(*shipped) : render_pictures(ratio);
}

}
