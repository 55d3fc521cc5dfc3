#pragma once

#include "app/geometry.h"

#include <QStaticText>
#include <QWidget>

#include <vector>

namespace mofu {

// The ticker text `Label1`: one line, transparent, with a left edge and a width
// of its own. The widget spans the text row; the text slides inside it, so a
// headline of any length costs no more to move and paint than the row it shows.
class TickerLabel final : public QWidget {
public:
    explicit TickerLabel(QWidget* parent);

    void set_caption(QString const& text);
    [[nodiscard]] QString const& caption() const { return m_caption; }

    // The text's left edge and width, in the window's logical pixels.
    void set_left(qint64 left);
    [[nodiscard]] qint64 left() const { return m_left; }
    [[nodiscard]] qint64 text_width() const { return m_width; }

    // The window-text colour, unless it would not read on the white balloon.
    [[nodiscard]] QColor text_colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text in short runs, each laid out once, so painting touches only what shows.
    struct Run {
        QStaticText text;
        qint64 x;
        qint64 width;
    };

    static constexpr int row_height = geometry::to_pixels(geometry::text_row.height);

    [[nodiscard]] QRect span_rect(qint64 left) const;

    QString m_caption;
    std::vector<Run> m_runs;
    qint64 m_left = 0;
    qint64 m_width = 0;
    int m_text_top = 0;
};

// The label's face: the named Japanese font when installed, else the first of
// its stand-ins in a fixed order, the metric-compatible one first.
QFont ticker_font();

}
