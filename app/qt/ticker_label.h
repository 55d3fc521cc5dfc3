// SPDX-License-Identifier: MIT
#pragma once

#include "app/geometry.h"
#include "ticker/text_pieces.h"

#include <QImage>
#include <QPixmap>
#include <QStaticText>
#include <QWidget>

#include <vector>

namespace mofu {

// The ticker text `Label1`: one line over the window's background, with a left
// edge and a width of its own. The widget spans the text row; the text slides inside it.
//
// The text is drawn once per caption into cached tiles at the window's device pixel
// ratio; a tick copies the background under the strip that changed and blends the
// tiles over it at their new place. The text's left edge lands on the device pixel
// nearest to it and the whole line moves as one piece, so at a fractional ratio it
// steps by whole device pixels (3 or 4 at 1.25), never resampled, its glyphs never
// shifting against each other.
class TickerLabel final : public QWidget {
public:
    explicit TickerLabel(QWidget* parent);

    void set_caption(QString const& text);
    [[nodiscard]] QString const& caption() const { return m_caption; }

    // The text's left edge and width, in the window's logical pixels.
    void set_left(qint64 left);
    [[nodiscard]] qint64 left() const { return m_left; }
    [[nodiscard]] qint64 text_width() const { return m_pieces.width(); }

    // The window's background picture, at the window's ratio: with it the label paints
    // its row whole, opaque, and nothing behind it is painted again when the text moves.
    void set_backdrop(QPixmap const& background);

    // The window-text colour, unless it would not read on the white balloon.
    [[nodiscard]] QColor text_colour() const;

    // Whether the label repaints itself when its text moves or changes; off while the row
    // reaches the screen another way (app/qt/presenter.h).
    void set_repaints(bool repaints) { m_repaints = repaints; }
    // Blends the text's device pixels from device x `from` (0: the text's left edge) over
    // `image`, as the label's own paint blends them over its backdrop.
    void draw_text_into(QImage& image, qint64 from);

    // What the cached tiles hold: a few tiles at most, whatever the caption's length.
    [[nodiscard]] qsizetype cached_bytes() const;
    // Device pixels across one tile.
    static constexpr int tile_width = 512;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int row_height = geometry::to_pixels(geometry::text_row.height);

    [[nodiscard]] QRect span_rect(qint64 left) const;
    [[nodiscard]] qint64 to_device(qint64 logical) const;
    [[nodiscard]] TileCache<QImage>::Tile tile(qint64 index);
    void take_ratio(qreal ratio);
    void drop_tiles_off_the_row();

    QString m_caption;
    // The text in short pieces, each laid out once, so drawing a tile touches only what it shows.
    TextPieces m_pieces;
    std::vector<QStaticText> m_piece_texts;
    // Tile n holds the text's device pixels from n * tile_width, drawn over transparency.
    TileCache<QImage> m_tiles;
    QImage m_backdrop; // the background under the row, in device pixels
    qreal m_backdrop_ratio = 0;
    qreal m_tile_ratio = 0; // the pixel ratio the tiles are drawn for
    qint64 m_left = 0;
    int m_text_top = 0;
    int m_overhang = 0; // logical pixels a glyph may reach past its run's advance
    bool m_repaints = true;
};

// The label's face: the named Japanese font when installed, else the first of
// its stand-ins in a fixed order, the metric-compatible one first.
QFont ticker_font();

}
