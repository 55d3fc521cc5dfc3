// SPDX-License-Identifier: MIT
// The pictures the build ships for each of its scales: the very pixels the program would
// render there, and taken at those scales without starting a thread.

#include "app/qt/artwork.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <array>
#include <cstring>
#include <optional>

using namespace mofu;

namespace {

// Whole percents, so 150 would stand for a ratio of 1.5. The element type and the length are
// deduced from the macro's list, which must therefore hold at least one value, all of one type.
constexpr std::array shipped_percents { MOFUNEWS_ART_SCALES };

qsizetype threads_now()
{
    // Linux keeps one directory per thread of the process here, so the number of entries is the
    // number of threads.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

}

class ShippedPicturesTest : public QObject {
    Q_OBJECT

private slots:
    // First, before anything here renders an SVG: the raster engine's pool, once started, stays a while.
    void takingThemStartsNoThread()
    {
        // Threads the application object has already started are in this baseline, so they cancel
        // out below.
        qsizetype const before = threads_now();
        for (int const percent : shipped_percents) {
            Artwork const art(percent / 100.0);
            QCOMPARE(art.picture(Picture::background).devicePixelRatio(), percent / 100.0);
        }
        QCOMPARE(threads_now(), before);
    }

    void theyAreTheRenderedPixels_data()
    {
        QTest::addColumn<int>("percent");
        for (int const percent : shipped_percents)
            QTest::addRow("%d%%", percent) << percent;
    }

    void theyAreTheRenderedPixels()
    {
        QFETCH(int, percent);
        qreal const ratio = percent / 100.0;
        // Empty when the build holds no set for the ratio, so it is checked before the loop
        // dereferences it.
        std::optional<Pictures> const shipped = shipped_pictures(ratio);
        QVERIFY2(shipped.has_value(), "the build shipped no pictures for this scale");
        Pictures const rendered = render_pictures(ratio);
        Artwork const art(ratio);
        // The index doubles as the enumerator: Picture must count up from 0 in the order of the
        // Pictures array.
        for (std::size_t n = 0; n < picture_count; ++n) {
            QImage const want = rendered.at(n).toImage();
            // Both routes are held to one render: the shipped set itself and what Artwork hands
            // out.
            for (QPixmap const& pixmap : { shipped->at(n), art.picture(static_cast<Picture>(n)) }) {
                QCOMPARE(pixmap.devicePixelRatio(), ratio);
                QImage const got = pixmap.toImage();
                // Format and size come first because the row length is taken from the rendered
                // image and read from both.
                QCOMPARE(got.format(), want.format());
                QCOMPARE(got.size(), want.size());
                for (int y = 0; y < want.height(); ++y) {
                    auto const* const a = got.constScanLine(y);
                    auto const* const b = want.constScanLine(y);
                    auto const row = static_cast<std::size_t>(want.bytesPerLine());
                    QVERIFY2(std::memcmp(a, b, row) == 0,
                        qPrintable(QStringLiteral("picture %1 differs in row %2").arg(n).arg(y)));
                }
            }
        }
    }

    // Between the shipped scales the pictures are rendered for the ratio itself.
    void otherRatiosAreRendered_data()
    {
        // A ratio listed here must stay out of MOFUNEWS_ART_SCALES: shipping 110 would fail the
        // 1.1 row.
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1.1") << qreal(1.1);
        QTest::newRow("2.4") << qreal(2.4);
        // Rounding to whole percents would turn 200.01 into 200; the lookup has to tell them
        // apart.
        QTest::newRow("just off 2") << qreal(2.0001);
    }

    void otherRatiosAreRendered()
    {
        QFETCH(qreal, ratio);
        QVERIFY(!shipped_pictures(ratio).has_value());
        Artwork const art(ratio);
        Pictures const rendered = render_pictures(ratio);
        for (std::size_t n = 0; n < picture_count; ++n) {
            // QCOMPARE allows doubles a relative error of about 1e-12, so 2 in place of 2.0001
            // still fails.
            QCOMPARE(art.picture(static_cast<Picture>(n)).devicePixelRatio(), ratio);
            QCOMPARE(art.picture(static_cast<Picture>(n)).toImage(), rendered.at(n).toImage());
        }
    }
};

QTEST_MAIN(ShippedPicturesTest)
#include "shipped_pictures_test.moc"
