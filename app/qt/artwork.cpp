#include "app/qt/artwork.h"

#include "core/failure.h"
#include "core/messages.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace mofu {

namespace {

struct PictureSource {
    Picture picture;
    char const* svg; // drawn on its own, or nullptr when cut from the background
    bool talking_face; // the background's face with the smaller mouth laid over it
};

// What each picture shows; where it is comes from the geometry table.
constexpr std::array<PictureSource, picture_count> sources { {
    { Picture::background, nullptr, false },
    { Picture::title_strip, nullptr, false },
    { Picture::left_panel, nullptr, false },
    { Picture::end_cap, nullptr, false },
    { Picture::face, nullptr, true },
    { Picture::launch_button, ":/assets/launch.svg", false },
    { Picture::close_button, ":/assets/close.svg", false },
    { Picture::launch_pressed, ":/assets/launch_pressed.svg", false },
    { Picture::close_pressed, ":/assets/close_pressed.svg", false },
} };

QSvgRenderer& load(QSvgRenderer& renderer, char const* path)
{
    if (!renderer.load(QString::fromLatin1(path)) || !renderer.isValid())
        throw Failure(message("cannot load the built-in picture {1}", { path }));
    return renderer;
}

// Device pixels for a logical rectangle: its edges rounded, so neighbouring cuts tile exactly.
QRect device_rect(QRect const& logical, qreal ratio)
{
    auto const edge = [ratio](int v) { return static_cast<int>(std::lround(v * ratio)); };
    return QRect(QPoint(edge(logical.left()), edge(logical.top())),
        QPoint(edge(logical.left() + logical.width()) - 1, edge(logical.top() + logical.height()) - 1));
}

QImage blank(QSize size)
{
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
    renderer.render(&painter, QRectF(-origin, logical_size * ratio));
}

}

QRect pixel_rect(geometry::Rect const& twips)
{
    using geometry::to_pixels;
    return { to_pixels(twips.left), to_pixels(twips.top), to_pixels(twips.width), to_pixels(twips.height) };
}

QRect picture_rect(Picture picture) { return pixel_rect(geometry::picture_rect(picture)); }

Artwork::Artwork(qreal ratio)
{
    QSvgRenderer back;
    load(back, ":/assets/back.svg");
    QSize const window_size = pixel_rect(geometry::window).size();
    QRect const whole = device_rect(QRect(QPoint(), window_size), ratio);
    QImage background = blank(whole.size());
    render_into(background, back, window_size, ratio);

    QSvgRenderer talking;
    load(talking, ":/assets/face_talking.svg");

    for (auto const& source : sources) {
        QRect const rect = picture_rect(source.picture);
        QRect const cut = device_rect(rect, ratio);
        QImage image;
        if (source.svg != nullptr) {
            QSvgRenderer renderer;
            image = blank(cut.size());
            render_into(image, load(renderer, source.svg), rect.size(), ratio);
        } else {
            image = background.copy(cut);
            if (source.talking_face)
                render_into(image, talking, window_size, ratio, cut.topLeft());
        }
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        m_pixmaps[static_cast<std::size_t>(source.picture)] = pixmap;
    }
}

}
