// SPDX-License-Identifier: MIT
// The window on Qt's offscreen platform where the device pixel ratio matters: input
// mapped to twips, the pictures rendered, the label's text measured. Run at each common ratio.

#include "app/qt/back_window.h"
#include "tests/widget/widget_support.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <cstdlib>

using namespace mofu;
using namespace mofu::testing;

// Counts the show and hide events of the object it watches.
class ShowsAndHides : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

class BackWindowTest : public QObject, private WindowMaker {
    Q_OBJECT

private slots:
    // Clicks go to the frontmost visible control: the button while its pressed picture
    // is hidden, the pressed picture (which ignores them) once it shows.
    void clicksReachTheFrontmostVisibleControl()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        auto& back = window->back();

        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::launch_button));
        QVERIFY(window->control(Picture::launch_pressed)->isVisible());
        QCOMPARE(back.state(), Back::Mode::launching);
        for (int n = 0; n < 3; ++n)
            window->dispatch([&] { back.Timer1_Timer(); });
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::launch_button));
        QCOMPARE(back.substate(), 3);

        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::close_button));
        QVERIFY(window->control(Picture::close_pressed)->isVisible());
        QCOMPARE(back.state(), Back::Mode::closing);
        QCOMPARE(back.substate(), 0);

        // The right button makes no click; a press that ends off the button neither.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, QPoint(40, 4));
        QCOMPARE(back.state(), Back::Mode::ticker);
        window->control(Picture::close_pressed)->hide();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, centre(Picture::close_button));
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::close_button));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(100, 50));
        QCOMPARE(back.state(), Back::Mode::ticker);
    }

    void theTitleStripDragsTheWindow()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        window->move(200, 300);
        auto* strip = window->windowHandle();

        QTest::mousePress(strip, Qt::RightButton, {}, QPoint(40, 4));
        QCOMPARE(window->back().state(), Back::Mode::dragging);
        QCOMPARE(window->back().mx(), 600.0F);
        QCOMPARE(window->back().my(), 60.0F);
        QTest::mouseMove(strip, QPoint(41, 6));
        QCOMPARE(window->pos(), QPoint(201, 302));
        QTest::mouseRelease(strip, Qt::RightButton, {}, QPoint(40, 4));
        QCOMPARE(window->back().state(), Back::Mode::ticker);
        QTest::mouseMove(strip, QPoint(60, 30));
        QCOMPARE(window->pos(), QPoint(201, 302));
    }

    // Moves that pile up in one turn of the event loop were all measured before the
    // window followed the first: each must be taken against where the window is when
    // it is handled, or the window runs ahead of the pointer.
    void aBurstOfMovesInOneTurnKeepsTheGrabPointUnderThePointer()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        window->move(200, 300);
        auto* strip = window->control(Picture::title_strip);
        QPoint const grab(40, 4);
        QTest::mousePress(strip, Qt::LeftButton, {}, grab);
        QCOMPARE(window->back().state(), Back::Mode::dragging);

        // The pointer goes 1 right and 2 down three times; the system stamped each move
        // with its place on the strip and the screen as the window stood before them all.
        // (Qt keeps one point per device, so each event is made as it is sent.)
        QPointF const screen_origin = window->pos();
        for (int n = 1; n <= 3; ++n) {
            QPointF const on_strip = grab + QPointF(n, 2 * n);
            QMouseEvent move(QEvent::MouseMove, on_strip, on_strip, screen_origin + on_strip, Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(strip, &move);
        }

        QCOMPARE(window->pos(), QPoint(203, 306));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, grab);
    }

    // The window system may lose a release; the next move says which buttons are down.
    void aMoveThatReportsNoButtonEndsTheDrag()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        window->move(200, 300);
        auto* strip = window->control(Picture::title_strip);
        QTest::mousePress(strip, Qt::RightButton, {}, QPoint(40, 4));
        QCOMPARE(window->back().state(), Back::Mode::dragging);

        QPointF const on_strip(60, 6);
        QMouseEvent move(QEvent::MouseMove, on_strip, on_strip, QPointF(window->pos()) + on_strip, Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(strip, &move);

        QCOMPARE(window->back().state(), Back::Mode::ticker);
        QCOMPARE(window->pos(), QPoint(200, 300));
        QVERIFY(!window->back().mouse_held());
        // QTest still counts the button as down: let it go for the tests after this one.
        QTest::mouseRelease(strip, Qt::RightButton, {}, QPoint(60, 6));
    }

    // Qt turns a press soon after another into a double-click event with no press
    // before it: the strip sees press, release, double-click, release. The second
    // press grabs the window all the same, and the ticker stands still while it is held.
    void aSecondPressSoonAfterAFirstStillDragsTheWindow()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        window->move(200, 300);
        auto& back = window->back();
        auto const tick = [&](int times) {
            for (int n = 0; n < times; ++n)
                window->dispatch([&] { back.Timer1_Timer(); });
        };
        tick(3);
        auto* strip = window->control(Picture::title_strip);

        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(40, 4));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(40, 4));
        QCOMPARE(back.state(), Back::Mode::ticker);
        QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(40, 4));
        QCOMPARE(back.state(), Back::Mode::dragging);
        QCOMPARE(back.mx(), 600.0F);
        QCOMPARE(back.my(), 60.0F);

        auto const substate = back.substate();
        auto const label_left = window->label()->left();
        tick(5);
        QCOMPARE(back.substate(), substate);
        QCOMPARE(window->label()->left(), label_left);

        QTest::mouseMove(strip, QPoint(45, 7));
        QCOMPARE(window->pos(), QPoint(205, 303));
        QCOMPARE(back.state(), Back::Mode::dragging);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(40, 4));
        QCOMPARE(back.state(), Back::Mode::ticker);
        tick(1);
        QCOMPARE(back.substate(), substate + 1);
    }

    // The same on a button: a press abandoned off the button, then a second press
    // soon after (a double-click to Qt) released over it, is a click.
    void aDoubleClickOnAButtonIsStillAPress_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("pressed_look");
        QTest::addColumn<int>("mode");
        QTest::newRow("launch") << int(Picture::launch_button) << int(Picture::launch_pressed)
                                << int(Back::Mode::launching);
        QTest::newRow("close") << int(Picture::close_button) << int(Picture::close_pressed) << int(Back::Mode::closing);
    }

    void aDoubleClickOnAButtonIsStillAPress()
    {
        QFETCH(int, button);
        QFETCH(int, pressed_look);
        QFETCH(int, mode);
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        auto* control = window->control(static_cast<Picture>(button));
        QPoint const inside = control->rect().center();

        QTest::mousePress(control, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(control, Qt::LeftButton, {}, inside - QPoint(0, 40));
        QCOMPARE(window->back().state(), Back::Mode::ticker);
        QTest::mouseDClick(control, Qt::LeftButton, {}, inside);
        QTest::mouseRelease(control, Qt::LeftButton, {}, inside);
        QCOMPARE(int(window->back().state()), mode);
        QCOMPARE(window->back().substate(), 0);
        QVERIFY(window->control(static_cast<Picture>(pressed_look))->isVisible());
    }

    void theFirstFrameShowsThePicturesOnly()
    {
        DataFolder data("1,WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW,0\r\n0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);

        Artwork const art(window->devicePixelRatioF());
        QImage expected = image_of(art.picture(Picture::background));
        {
            QPainter painter(&expected);
            painter.drawPixmap(picture_rect(Picture::launch_button).topLeft(), art.picture(Picture::launch_button));
            painter.drawPixmap(picture_rect(Picture::close_button).topLeft(), art.picture(Picture::close_button));
        }
        QCOMPARE(image_of(window->grab()), expected);

        // One tick later the headline is in, still under the end cap; the next one shows it.
        window->back().Timer1_Timer();
        QCOMPARE(window->label()->left(), 304);
        QCOMPARE(image_of(window->grab()), expected);
        window->back().Timer1_Timer();
        QVERIFY(image_of(window->grab()) != expected);
    }

    // The face comes and goes while the ticker runs without its control ever shown or hidden, so
    // no enter or leave is made up for it; drawn blank, the window shows the background there.
    void theFaceIsDrawnBlankInsteadOfHidden()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        PictureControl* face = window->control(Picture::face);
        ShowsAndHides shows_and_hides;
        face->installEventFilter(&shows_and_hides);

        Artwork const art(window->devicePixelRatioF());
        qreal const ratio = window->devicePixelRatioF();
        QRect const area = QRectF(
            QPointF(picture_rect(Picture::face).topLeft()) * ratio, QSizeF(picture_rect(Picture::face).size()) * ratio)
                               .toRect();
        QImage const blank = image_of(art.picture(Picture::background)).copy(area);
        QImage const talking = image_of(art.picture(Picture::face));
        int drawn = 0;
        int blanked = 0;
        for (int tick = 0; tick < 60; ++tick) {
            window->dispatch([&] { window->back().Timer1_Timer(); });
            QVERIFY(face->isVisible());
            QImage const shown = image_of(window->grab()).copy(area);
            QCOMPARE(shown, face->drawn() ? talking : blank);
            ++(face->drawn() ? drawn : blanked);
        }
        QVERIFY2(drawn > 0 && blanked > 0, "the face did not come and go");
        QCOMPARE(shows_and_hides.count, 0);
    }

    void theLabelTakesTheWidthOfItsText()
    {
        DataFolder data("0\r\n");
        auto window = make_window(data.path);
        for (std::string const text : { "", "A", "【速報】ねこ、ついに", "ｶﾀｶﾅ and 漢字" }) {
            window->set_caption(text);
            int const advance = QFontMetrics(window->label()->font()).horizontalAdvance(QString::fromStdString(text));
            QCOMPARE(window->label()->text_width(), advance);
            QCOMPARE(window->label_width(), 15.0F * static_cast<float>(advance));
        }
        window->set_label_left(915);
        QCOMPARE(window->label()->left(), 61);
        QCOMPARE(window->label_left(), 915.0F);
    }

    // Far wider than any widget may be: it keeps its true width and paints only what shows.
    void aHugeCaptionKeepsItsWidthAndPaintsItsVisiblePart()
    {
        DataFolder data("0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        std::string const unit = "漢字かなカナABC";
        std::string huge;
        for (int n = 0; n < 200000; ++n)
            huge += unit;
        window->set_caption(huge);
        double const unit_width
            = QFontMetricsF(window->label()->font()).horizontalAdvance(QString::fromStdString(unit));
        double const width = static_cast<double>(window->label()->text_width());
        QVERIFY2(std::abs(width - unit_width * 200000) < unit_width * 200, qPrintable(QString::number(width)));
        QVERIFY(window->label()->text_width() > QWIDGETSIZE_MAX);

        // Its middle, at the balloon's left edge: text shows in the row.
        window->set_label_left(-15.0F * static_cast<float>(unit_width * 100000 - 64));
        QVERIFY(window->label()->left() < -10000000);
        QImage const shot = image_of(window->grab());
        int dark = 0;
        for (int x = 64; x < 304; ++x)
            for (int y = 16; y < 32; ++y)
                dark += qGray(shot.pixel(x * shot.width() / 320, y * shot.height() / 64)) < 96 ? 1 : 0;
        QVERIFY(dark > 100);
    }

    void thePicturesAreRenderedForTheScreensRatio()
    {
        DataFolder data("0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        qreal const ratio = window->devicePixelRatioF();
        auto const& pixmap = window->control(Picture::background)->pixmap();
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        QCOMPARE(pixmap.size(), (QSizeF(320, 64) * ratio).toSize());
        QCOMPARE(window->grab().size(), (QSizeF(320, 64) * ratio).toSize());
    }
};

QTEST_MAIN(BackWindowTest)
#include "back_window_test.moc"
