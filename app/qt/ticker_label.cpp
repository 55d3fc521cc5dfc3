#include "app/qt/ticker_label.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace mofu {

namespace {

constexpr qsizetype run_length = 128;

double relative_luminance(QColor const& colour)
{
    auto const channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

}

QFont ticker_font()
{
    static QStringList const preferred { QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
        QStringLiteral("IPAPGothic"), QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP") };
    QStringList const installed = QFontDatabase::families();
    QFont font;
    auto const found = std::find_if(preferred.begin(), preferred.end(),
        [&](QString const& family) { return installed.contains(family, Qt::CaseInsensitive); });
    if (found != preferred.end())
        font.setFamilies({ *found });
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(12);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

TickerLabel::TickerLabel(QWidget* parent)
    : QWidget(parent)
{
    setFont(ticker_font());
    using geometry::to_pixels;
    auto const& row = geometry::text_row;
    setGeometry(to_pixels(row.left), to_pixels(row.top), to_pixels(row.width), row_height);
    QFontMetrics const metrics(font());
    m_text_top = std::max(0, (row_height - metrics.height()) / 2);
}

void TickerLabel::set_caption(QString const& text)
{
    QRect const before = span_rect(m_left);
    m_caption = text;
    m_runs.clear();
    QFontMetrics const metrics(font());
    qint64 x = 0;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype length = std::min(run_length, text.size() - start);
        // Never split a surrogate pair between two runs.
        if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate())
            ++length;
        QString const piece = text.mid(start, length);
        Run run { QStaticText(piece), x, metrics.horizontalAdvance(piece) };
        run.text.setTextFormat(Qt::PlainText);
        run.text.setPerformanceHint(QStaticText::AggressiveCaching);
        x += run.width;
        m_runs.push_back(std::move(run));
        start += length;
    }
    m_width = x;
    update(before.united(span_rect(m_left)));
}

void TickerLabel::set_left(qint64 left)
{
    if (left == m_left)
        return;
    QRect const before = span_rect(m_left);
    m_left = left;
    update(before.united(span_rect(m_left)));
}

// The part of the row the text covers when its left edge is at `left`.
QRect TickerLabel::span_rect(qint64 left) const
{
    qint64 const from = std::clamp<qint64>(left, 0, width());
    qint64 const to = std::clamp<qint64>(left + m_width, 0, width());
    return QRect(static_cast<int>(from), 0, static_cast<int>(to - from), row_height);
}

QColor TickerLabel::text_colour() const
{
    QColor const window_text = palette().color(QPalette::WindowText);
    // WCAG's ratio for body text against the balloon's white; a dark theme's light text fails it.
    double const contrast = 1.05 / (relative_luminance(window_text) + 0.05);
    return contrast >= 4.5 ? window_text : QColor(Qt::black);
}

void TickerLabel::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(text_colour());
    qint64 const visible_from = event->rect().left() - m_left;
    qint64 const visible_to = event->rect().right() + 1 - m_left;
    auto run = std::partition_point(
        m_runs.begin(), m_runs.end(), [&](Run const& r) { return r.x + r.width <= visible_from; });
    for (; run != m_runs.end() && run->x < visible_to; ++run)
        painter.drawStaticText(QPointF(static_cast<qreal>(m_left + run->x), m_text_top), run->text);
}

}
