// SPDX-License-Identifier: MIT
// Run with two offscreen screens of ratios 1 and 2 (two_screens.json).

#include "tests/widget/widget_support.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace mofu;
using namespace mofu::testing;

// Moves one shown window between two offscreen screens and checks after each move that its
// pictures have the new ratio and size. Going to the second screen, back to the first and to the
// second again covers both a rise and a fall of the ratio, whichever screen has the larger one.
class TwoScreensTest : public QObject, private WindowMaker {
    Q_OBJECT

private slots:
    // A window moved to a screen of another ratio gets pictures rendered for that ratio.
    void aScreenOfAnotherRatioGetsPicturesRenderedForIt()
    {
        QList<QScreen*> const screens = QGuiApplication::screens();
        QVERIFY2(screens.size() == 2 && screens[0]->devicePixelRatio() != screens[1]->devicePixelRatio(),
            "run with QT_QPA_PLATFORM=offscreen:configfile=two_screens.json");
        DataFolder data("0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        for (QScreen* screen : { screens[1], screens[0], screens[1] }) {
            window->windowHandle()->setScreen(screen);
            window->move(screen->geometry().topLeft() + QPoint(100, 100));
            qreal const ratio = screen->devicePixelRatio();
            // The new ratio may reach the window only with later events, so this waits for it
            // before the pictures are read.
            QTRY_COMPARE(window->devicePixelRatioF(), ratio);
            for (auto const picture : { Picture::background, Picture::face, Picture::launch_button }) {
                auto const& pixmap = window->control(picture)->pixmap();
                QCOMPARE(pixmap.devicePixelRatio(), ratio);
                // A pixmap counts device pixels: 320 by 64 logical pixels at ratio 2 must be 640
                // by 128.
                QCOMPARE(pixmap.size(), (QSizeF(picture_rect(picture).size()) * ratio).toSize());
            }
        }
    }
};

QTEST_MAIN(TwoScreensTest)
#include "two_screens_test.moc"
