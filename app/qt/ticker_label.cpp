// SPDX-License-Identifier: MIT
#include "app/qt/ticker_label.h"

#include "app/text_colour.h"
#include "app/text_row.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mofu {

// The search walks the preferred faces in their own order rather than the installed list, so the
// earliest preferred face that is present wins, whatever its letter case. When none is installed
// no family is set, and only the sans-serif hint guides Qt's choice.
QFont ticker_font()
{
    QStringList const installed = QFontDatabase::families();
    QFont font;
    auto const& preferred = text_row::preferred_faces;
    auto const found = std::find_if(preferred.begin(), preferred.end(),
        [&](char const* family) { return installed.contains(QString::fromUtf8(family), Qt::CaseInsensitive); });
    if (found != preferred.end())
        font.setFamilies({ QString::fromUtf8(*found) });
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(text_row::points);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

TickerLabel::TickerLabel(QWidget* parent)
    : QWidget(parent)
{
    // Set before anything is measured: the metrics below, and those in set_caption, are read back
    // from the widget's own font.
    setFont(ticker_font());
    using geometry::to_pixels;
    auto const& row = geometry::text_row;
    setGeometry(to_pixels(row.left), to_pixels(row.top), to_pixels(row.width), row_height);
    QFontMetrics const metrics(font());
    m_text_top = static_cast<int>(text_row::line_top(row_height, metrics.height()));
    m_overhang = static_cast<int>(text_row::overhang(metrics.height()));
}

// Replaces the text and everything derived from it, but leaves the left edge where it was.
void TickerLabel::set_caption(QString const& text)
{
    // Taken while m_pieces still has the old width, so that a shorter caption also repaints the
    // area the longer one leaves.
    QRect const before = span_rect(m_left);
    m_caption = text;
    m_piece_texts.clear();
    m_tiles.clear();
    QFontMetrics const metrics(font());
    // The second callback runs once a piece and does two jobs: it stores the laid-out text and
    // returns its advance in logical pixels. m_piece_texts[n] must stay the text of piece n, since
    // tile() uses one index for both.
    m_pieces.assign(
        static_cast<std::size_t>(text.size()), TextPieces::units_per_piece,
        [&](std::size_t unit) { return text.at(static_cast<qsizetype>(unit)).isHighSurrogate(); },
        [&](std::size_t first, std::size_t count) {
            QString const piece = text.mid(static_cast<qsizetype>(first), static_cast<qsizetype>(count));
            QStaticText laid_out(piece);
            // Without this Qt could take a caption that contains markup for rich text.
            laid_out.setTextFormat(Qt::PlainText);
            laid_out.setPerformanceHint(QStaticText::AggressiveCaching);
            m_piece_texts.push_back(std::move(laid_out));
            return std::int64_t { metrics.horizontalAdvance(piece) };
        });
    if (m_repaints)
        update(before.united(span_rect(m_left)));
}

// Moving drops no tile: tiles are counted from the text's left edge, so their pixels hold wherever
// the text stands.
void TickerLabel::set_left(qint64 left)
{
    if (left == m_left)
        return;
    QRect const before = span_rect(m_left);
    m_left = left;
    if (m_repaints)
        update(before.united(span_rect(m_left)));
}

// The part of the row the text covers when its left edge is at `left`. The row
// shows only between the left panel and the end cap, opaque pictures in front of
// the label, so nothing beneath them is drawn again.
QRect TickerLabel::span_rect(qint64 left) const
{
    constexpr qint64 shown_from = geometry::to_pixels(geometry::shown_row.left);
    constexpr qint64 shown_to = geometry::to_pixels(geometry::shown_row.right());
    text_row::Span const span = text_row::ink_span(left, m_pieces.width(), m_overhang, shown_from, shown_to);
    return QRect(static_cast<int>(span.from), 0, static_cast<int>(span.to - span.from), row_height);
}

// Uses the ratio the tiles are drawn for, which is 0 until take_ratio() first runs; both drawing
// paths call that before converting anything. At 1.25, logical 3 (3.75) becomes device 4.
qint64 TickerLabel::to_device(qint64 logical) const { return geometry::device_edge(logical, m_tile_ratio); }

qsizetype TickerLabel::cached_bytes() const
{
    qsizetype bytes = 0;
    for (auto const& [index, image] : m_tiles)
        bytes += image->sizeInBytes();
    return bytes;
}

void TickerLabel::set_backdrop(QPixmap const& background)
{
    m_backdrop_ratio = background.devicePixelRatio();
    QRectF const row(QPointF(geometry().topLeft()) * m_backdrop_ratio, QSizeF(size()) * m_backdrop_ratio);
    m_backdrop = background.toImage().copy(row.toAlignedRect());
    // At ratio 1 the picture's coordinates are plain device pixels, which paintEvent relies on
    // when it cuts out the dirty part.
    m_backdrop.setDevicePixelRatio(1);
    // Opaque only with a picture to fill the row; paintEvent reads this attribute back to decide
    // whether it must paint the background itself.
    setAttribute(Qt::WA_OpaquePaintEvent, !m_backdrop.isNull());
    update();
}

QColor TickerLabel::text_colour() const
{
    QColor const window_text = palette().color(QPalette::WindowText);
    Rgb const shown = readable_text_colour({ static_cast<std::uint8_t>(window_text.red()),
        static_cast<std::uint8_t>(window_text.green()), static_cast<std::uint8_t>(window_text.blue()) });
    return { shown.red, shown.green, shown.blue };
}

TileCache<QImage>::Tile TickerLabel::tile(qint64 index)
{
    return m_tiles.get(index, [this](qint64 drawn) {
        QImage image(
            tile_width, static_cast<int>(std::ceil(row_height * m_tile_ratio)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Drawn at the window's ratio, as the label itself would draw it there.
        image.setDevicePixelRatio(m_tile_ratio);
        {
            // The inner scope ends the painter before the image's ratio is changed and the image
            // is handed over.
            QPainter painter(&image);
            painter.setPen(text_colour());
            painter.setFont(font());
            qint64 const from = drawn * tile_width;
            // The overhang is passed along because a glyph of a neighbouring piece may reach into
            // this tile.
            TextPieces::Range const pieces = m_pieces.covering(from, from + tile_width,
                std::llround(m_overhang * m_tile_ratio), [this](std::int64_t x) { return to_device(x); });
            for (std::size_t n = pieces.first; n < pieces.last; ++n) {
                // The piece is placed in whole device pixels, then divided back because the
                // painter works in logical ones. At 1.25 a piece at logical 420 is at device 525;
                // in tile 1, which starts at 512, that is 13 device pixels, so x is 10.4.
                qreal const x = static_cast<qreal>(to_device(m_pieces.left_of(n)) - from) / m_tile_ratio;
                painter.drawStaticText(QPointF(x, m_text_top), m_piece_texts[n]);
            }
        }
        // From here on the tile is plain device pixels, copied one to one.
        image.setDevicePixelRatio(1);
        return image;
    });
}

// Only the tiles the row can show are kept, so a headline of any length holds a few.
void TickerLabel::drop_tiles_off_the_row()
{
    // With the text's edge at device -600 and a row 800 wide, the row shows text pixels 600 to
    // 1400, which lie in tiles 1 and 2.
    qint64 const origin = to_device(m_left);
    qint64 const row_end = std::llround(width() * m_tile_ratio);
    m_tiles.keep(tiles_covering(-origin, row_end - origin, tile_width));
}

void TickerLabel::changeEvent(QEvent* event)
{
    // The pen colour and the font are baked into the tiles' pixels.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        m_tiles.clear();
    QWidget::changeEvent(event);
}

void TickerLabel::take_ratio(qreal ratio)
{
    if (ratio != m_tile_ratio) {
        m_tiles.clear();
        m_tile_ratio = ratio;
    }
}

void TickerLabel::draw_text_into(QImage& image, qint64 from)
{
    take_ratio(devicePixelRatioF());
    qint64 const overhang = std::llround(m_overhang * m_tile_ratio);
    // Clips to where there can be ink. For a text 1000 wide with overhang 4, an image 1500 wide
    // from -200 gives -4 to 1004; tile -1 then holds what reaches left of the text's edge.
    qint64 const first = std::max(from, -overhang);
    qint64 const last = std::min(from + image.width(), to_device(m_pieces.width()) + overhang);
    // Only the tiles this stretch shows are kept.
    m_tiles.keep(tiles_covering(from, from + image.width(), tile_width));
    // No text in this stretch: the image keeps what the caller filled it with.
    if (first >= last)
        return;
    QPainter painter(&image);
    TileRange const shown = tiles_covering(first, last, tile_width);
    for (qint64 index = shown.first; index < shown.last; ++index)
        painter.drawImage(QPoint(static_cast<int>(index * tile_width - from), 0), *tile(index));
}

void TickerLabel::paintEvent(QPaintEvent* event)
{
    qreal const ratio = devicePixelRatioF();
    take_ratio(ratio);
    drop_tiles_off_the_row();

    // The part of the text to show, in device pixels from the text's left edge.
    qint64 const origin = to_device(m_left);
    qint64 const overhang = std::llround(m_overhang * ratio);
    // Rounded outwards to whole device pixels. QRect's right() is the last pixel inside, hence the
    // + 1: logical 3 to 7 at 1.25 becomes 3 to 10.
    qint64 const dirty_from = static_cast<qint64>(std::floor(event->rect().left() * ratio)) - origin;
    qint64 const dirty_to = static_cast<qint64>(std::ceil((event->rect().right() + 1) * ratio)) - origin;
    qint64 const from = std::max(dirty_from, -overhang);
    qint64 const to = std::min(dirty_to, to_device(m_pieces.width()) + overhang);
    bool const opaque = testAttribute(Qt::WA_OpaquePaintEvent);
    // An opaque label goes on even with no text to show, as nothing else paints the background
    // under it.
    if (from >= to && !opaque)
        return;

    QPainter painter(this);
    if (opaque) {
        if (m_backdrop_ratio != ratio) {
            // Only between a change of screen and the pictures rendered for it.
            QImage scaled = m_backdrop;
            // Set on a copy, so m_backdrop itself stays at ratio 1.
            scaled.setDevicePixelRatio(m_backdrop_ratio);
            painter.drawImage(QPointF(0, 0), scaled);
        } else {
            QRect const dirty = QRectF(QPointF(event->rect().topLeft()) * ratio, QSizeF(event->rect().size()) * ratio)
                                    .toAlignedRect();
            // Cancels the window's ratio, so source and target are the same device rectangle and
            // the picture is copied unscaled.
            painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
            painter.drawImage(dirty.topLeft(), m_backdrop, dirty);
        }
    }
    // Device pixels from here on: a tile is copied, never resampled.
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    TileRange const shown = tiles_covering(from, to, tile_width);
    for (qint64 index = shown.first; index < shown.last; ++index)
        painter.drawImage(QPoint(static_cast<int>(origin + index * tile_width), 0), *tile(index));
}

}
