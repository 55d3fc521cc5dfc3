// SPDX-License-Identifier: MIT
#include "app/qt/ticker_label.h"

#include <QBackingStore>
#include <QPainter>
#include <QStaticText>
#include <QTest>

#include <cmath>

using namespace mofu;

namespace {

// A window of the real size with a backdrop that is not plain white, so any error
// in blending the cached text over it shows, and the label in its row: transparent,
// or, as in the program, opaque with the backdrop's pixels given to it.
class Backdrop final : public QWidget {
public:
    explicit Backdrop(bool label_has_backdrop)
        : label(new TickerLabel(this))
    {
        setFixedSize(320, 64);
        if (label_has_backdrop) {
            QPixmap pixmap = QPixmap::fromImage(pixels());
            pixmap.setDevicePixelRatio(devicePixelRatioF());
            label->set_backdrop(pixmap);
        }
    }

    TickerLabel* label;

protected:
    // Pixels of its own, copied one to one, so they are the same on screen and in a grab.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        qreal const ratio = devicePixelRatioF();
        QPainter painter(this);
        painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        painter.drawImage(QPoint(0, 0), pixels());
    }

private:
    QImage const& pixels()
    {
        QSize const size = (QSizeF(this->size()) * devicePixelRatioF()).toSize();
        if (m_pixels.size() != size) {
            m_pixels = QImage(size, QImage::Format_RGB32);
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    m_pixels.setPixel(x, y, qRgb(255 - x * 60 / size.width(), 230 + (x * 7 + y * 3) % 26, 255 - y));
        }
        return m_pixels;
    }

    QImage m_pixels;
};

QImage premultiplied(QImage const& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The row as the label drew it before it cached anything: the whole caption laid out
// and drawn straight onto the backdrop, its left edge on the nearest device pixel.
QImage drawn_directly(Backdrop& window, QString const& caption, qint64 left)
{
    TickerLabel* label = window.label;
    QString const kept = label->caption();
    label->set_caption(QString());
    QImage image = premultiplied(window.grab().toImage());
    label->set_caption(kept);

    qreal const ratio = image.devicePixelRatio();
    QPainter painter(&image);
    painter.setClipRect(label->geometry());
    painter.setFont(label->font());
    painter.setPen(label->text_colour());
    QStaticText text(caption);
    text.setTextFormat(Qt::PlainText);
    int const top = std::max(0, (label->height() - QFontMetrics(label->font()).height()) / 2);
    qreal const x = static_cast<qreal>(std::llround(static_cast<double>(left) * ratio)) / ratio;
    painter.drawStaticText(QPointF(label->x() + x, label->y() + top), text);
    return image;
}

// Pixels that differ by more than one step of 8 bits in a channel. Blending the cached
// text (premultiplied, then laid over the backdrop) rounds once more than drawing it
// straight onto the backdrop, which can make a rare edge pixel one step lighter.
int differing_pixels(QImage const& a, QImage const& b, QRect const& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            QRgb const p = a.pixel(x, y);
            QRgb const q = b.pixel(x, y);
            bool const near = std::abs(qRed(p) - qRed(q)) <= 1 && std::abs(qGreen(p) - qGreen(q)) <= 1
                && std::abs(qBlue(p) - qBlue(q)) <= 1 && qAlpha(p) == qAlpha(q);
            count += near ? 0 : 1;
        }
    return count;
}

QRect device_rect(QRect const& logical, qreal ratio)
{
    return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toAlignedRect();
}

int dark_pixels(QImage const& image, QRect const& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
    return dark;
}

// What is on screen now: the window's backing store as the last paints left it.
QImage on_screen(QWidget& window)
{
    QCoreApplication::processEvents();
    QPaintDevice* device = window.backingStore()->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image)
        return {};
    QImage shot = premultiplied(*static_cast<QImage*>(device));
    shot.setDevicePixelRatio(window.devicePixelRatioF());
    return shot;
}

}

class TickerLabelTest : public QObject {
    Q_OBJECT

private slots:
    // At every ratio (the test runs at 1, 1.25, 1.5 and 2): what the row shows is
    // the caption drawn directly, pixel for pixel, wherever it stands.
    void theRowShowsTheCaptionAsIfDrawnDirectly_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("backdrop");
        for (bool const backdrop : { false, true }) {
            char const* const mode = backdrop ? "opaque" : "transparent";
            QTest::addRow("kana and kanji, %s", mode)
                << QStringLiteral("【速報】ねこが商店街でお昼寝、町内会は静かに見守る") << backdrop;
            QTest::addRow("latin and digits, %s", mode)
                << QStringLiteral("Wow! 123 cats, gjpqy; ABC xyz 0.5 %") << backdrop;
            QTest::addRow("wider than a tile, %s", mode)
                << QString(60, QChar(0x9577)) + QStringLiteral("終わり") << backdrop;
        }
    }

    void theRowShowsTheCaptionAsIfDrawnDirectly()
    {
        QFETCH(QString, caption);
        QFETCH(bool, backdrop);
        Backdrop window(backdrop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.label->set_caption(caption);
        qint64 const width = window.label->text_width();
        // Under the end cap, every phase within a device pixel, and half off the left edge.
        for (qint64 const left : { qint64 { 304 }, qint64 { 301 }, qint64 { 298 }, qint64 { 295 }, qint64 { 200 },
                 qint64 { 64 }, qint64 { 10 }, 64 - width / 2, 2 - width }) {
            window.label->set_left(left);
            QImage const shown = premultiplied(window.grab().toImage());
            QImage const expected = drawn_directly(window, caption, left);
            int const wrong = differing_pixels(shown, expected, shown.rect());
            QVERIFY2(wrong == 0, qPrintable(QStringLiteral("left %1: %2 pixels differ").arg(left).arg(wrong)));
        }
    }

    // What the X server's copy of the row is composed from: the label's own tiles blended
    // over the balloon's white, equal to the label painting the row over white itself.
    void aStretchOverWhiteIsTheRowTheLabelPaints()
    {
        QWidget white;
        white.setFixedSize(320, 64);
        white.setAutoFillBackground(true);
        QPalette palette = white.palette();
        palette.setColor(QPalette::Window, Qt::white);
        white.setPalette(palette);
        auto* label = new TickerLabel(&white);
        white.show();
        QVERIFY(QTest::qWaitForWindowExposed(&white));
        label->set_caption(QString(60, QChar(0x9577)) + QStringLiteral("終わり gjpqy"));
        qreal const ratio = white.devicePixelRatioF();
        auto const device = [&](qint64 logical) { return static_cast<int>(geometry::device_edge(logical, ratio)); };
        QRect const row(device(64), device(16), device(304) - device(64), device(32) - device(16));
        for (qint64 const left : { qint64 { 304 }, qint64 { 250 }, qint64 { 64 }, qint64 { -300 }, qint64 { -700 } }) {
            label->set_left(left);
            QImage const shown = premultiplied(white.grab().toImage()).copy(row);
            // As wide as the server's pixmap, past the row's end.
            QImage stretch(
                row.width() + 2 * TickerLabel::tile_width, row.height(), QImage::Format_ARGB32_Premultiplied);
            stretch.fill(Qt::white);
            label->draw_text_into(stretch, row.left() - geometry::device_edge(left, ratio));
            QImage const composed = stretch.copy(0, 0, row.width(), row.height());
            // The same blend of the same tiles: not one step apart anywhere.
            QVERIFY2(composed == shown,
                qPrintable(QStringLiteral("left %1: %2 pixels differ by more than a step")
                               .arg(left)
                               .arg(differing_pixels(composed, shown, composed.rect()))));
        }
    }

    // Tick by tick, as the window is painted and flushed: where the row shows (between
    // the left panel and the end cap) each frame is the caption drawn directly there,
    // whole, so the text moves as one piece and never shifts within itself.
    void everyTickShowsTheCaptionAsIfDrawnDirectly_data()
    {
        QTest::addColumn<bool>("backdrop");
        QTest::newRow("transparent") << false;
        QTest::newRow("opaque") << true;
    }

    void everyTickShowsTheCaptionAsIfDrawnDirectly()
    {
        QFETCH(bool, backdrop);
        QString const caption = QStringLiteral("【中継】現場の布団の中から　朝が来ない模様です");
        Backdrop window(backdrop);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.label->set_caption(caption);
        window.label->set_left(304);
        QVERIFY(!on_screen(window).isNull());
        qreal const ratio = window.devicePixelRatioF();
        QRect const shown_part = device_rect(QRect(64, 16, 240, 16), ratio);
        for (qint64 left = 304; left > 100; left -= 3) {
            window.label->set_left(left);
            QImage const shown = on_screen(window);
            QImage const expected = drawn_directly(window, caption, left);
            int const wrong = differing_pixels(shown, expected, shown_part);
            QVERIFY2(wrong == 0, qPrintable(QStringLiteral("left %1: %2 pixels differ").arg(left).arg(wrong)));
        }
    }

    void aNewCaptionOrColourIsDrawnAfresh()
    {
        Backdrop window(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.label->set_caption(QStringLiteral("最初の見出しです"));
        window.label->set_left(100);
        window.grab();

        QString const next = QStringLiteral("次の見出しですよ");
        window.label->set_caption(next);
        QCOMPARE(premultiplied(window.grab().toImage()), drawn_directly(window, next, 100));

        QPalette palette = window.palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
        window.setPalette(palette);
        QImage const navy = premultiplied(window.grab().toImage());
        QCOMPARE(navy, drawn_directly(window, next, 100));
        QVERIFY(
            navy.pixelColor(device_rect(window.label->geometry(), window.devicePixelRatioF()).center()) != Qt::black);
    }

    // Ten megabytes of headline: wherever it stands, the label holds a few tiles, not its image.
    void aTenMegabyteCaptionHoldsAFewTiles()
    {
        Backdrop window(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QString const unit = QStringLiteral("漢字かなカナABC");
        QString huge;
        qsizetype const bytes = 10 * 1024 * 1024;
        while (huge.toUtf8().size() < bytes)
            huge += QString(unit).repeated(100000);
        window.label->set_caption(huge);
        qreal const ratio = window.devicePixelRatioF();
        qint64 const width = window.label->text_width();
        QVERIFY(width > 40'000'000);

        // The row's device width spans at most this many tiles, one more where it straddles two.
        int const row_width = static_cast<int>(std::ceil(320 * ratio));
        int const tiles = row_width / TickerLabel::tile_width + 2;
        qsizetype const bound
            = qsizetype { tiles } * TickerLabel::tile_width * static_cast<int>(std::ceil(16 * ratio)) * 4;
        QRect const shown_part = device_rect(QRect(64, 16, 240, 16), ratio);
        for (qint64 const left : { qint64 { 200 }, -width / 3, -width / 2, -width / 2 - 5000, 100 - width }) {
            window.label->set_left(left);
            QImage const shot = premultiplied(window.grab().toImage());
            QVERIFY2(window.label->cached_bytes() <= bound,
                qPrintable(QStringLiteral("left %1: %2 bytes cached").arg(left).arg(window.label->cached_bytes())));
            QVERIFY2(window.label->cached_bytes() > 0, "nothing cached");
            QVERIFY(dark_pixels(shot, shown_part) > 30);
        }
    }
};

QTEST_MAIN(TickerLabelTest)
#include "ticker_label_test.moc"
