// SPDX-License-Identifier: MIT
// What the window is made of and how it fails, the same at any device pixel ratio:
// run once, on Qt's offscreen platform at ratio 1. Pictures at other ratios are made here
// directly; the window at each ratio is back_window_test.

#include "app/qt/window_system.h"
#include "core/failure.h"
#include "tests/widget/widget_support.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMouseEvent>
#include <QRawFont>
#include <QTest>
#include <QWindow>

#include <fstream>
#include <system_error>

using namespace mofu;
using namespace mofu::testing;

// Checks how the window is built, drawn and dragged, and how it reports a failure. Each test that
// needs a window writes its own DataFolder and has WindowMaker build one, which empties `failures`
// first, so that list holds the messages of the latest window alone. Where ticks matter after a
// failure, the tests call Timer1_Timer by hand through dispatch(). A function ending in _data
// fills the rows for the test of the same name, which then runs once a row. The working folder
// belongs to the whole process, so it is recorded once at the start and checked after each test.
class WindowSetupTest : public QObject, private WindowMaker {
    Q_OBJECT

    std::filesystem::path m_working_folder;

private slots:
    void initTestCase() { m_working_folder = std::filesystem::current_path(); }

    // A test that moves into a data folder leaves it, whatever became of the test.
    void cleanup()
    {
        std::error_code ec;
        // The overload with an error code does not throw when the current folder has been deleted;
        // that case counts as not restored.
        auto const now = std::filesystem::current_path(ec);
        bool const restored = !ec && now == m_working_folder;
        // Put back before the verdict, as QVERIFY2 leaves the function when it fails: the next
        // test starts in the right folder either way.
        std::filesystem::current_path(m_working_folder, ec);
        QVERIFY2(restored, "the test left the working folder changed");
    }

    // Whether it keeps off the taskbar shows only on a real X display: the desktop start-up test reads it.
    void theWindowIsAFixedSizeFramelessNormalWindow()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        // The timer has to be live here, since ticking by hand sets its interval to 0 and the
        // checks of the running timer below would fail.
        auto window = shown_window(data.path, Ticks::live);
        QVERIFY(window);

        QCOMPARE(window->size(), QSize(320, 64));
        // Equal limits are what fixes the size: they leave a window manager nothing to resize.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        // A Tool window would not end the program when closed and misreports its position under some WMs.
        QCOMPARE(window->windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QCOMPARE(window->windowTitle(), QStringLiteral("もふ電波NEWS"));
        // Both forms of no icon pass: a null one, and one that exists but holds no picture.
        QVERIFY(window->windowIcon().isNull() || window->windowIcon().availableSizes().isEmpty());
        QVERIFY(window->timer().isActive());
        QCOMPARE(window->timer().interval(), 50);
        QCOMPARE(window->timer().timerType(), Qt::PreciseTimer);
    }

    void theControlsStackInTheirOrder()
    {
        DataFolder data("0\r\n");
        auto window = make_window(data.path);
        QList<QWidget*> const expected_back_to_front { window->control(Picture::background), window->label(),
            window->control(Picture::title_strip), window->control(Picture::left_panel),
            window->control(Picture::end_cap), window->control(Picture::face), window->control(Picture::launch_button),
            window->control(Picture::close_button), window->control(Picture::launch_pressed),
            window->control(Picture::close_pressed) };
        // Qt keeps child widgets in stacking order, the last one in front, so comparing the lists
        // compares what covers what. Children that are not widgets are left out.
        QList<QWidget*> children;
        for (auto* child : window->children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                children << widget;
        QCOMPARE(children, expected_back_to_front);

        QCOMPARE(window->label()->geometry(), QRect(0, 16, 320, 16));
        // The headline's starting place, before any tick has moved it.
        QCOMPARE(window->label()->left(), 304);
        QVERIFY(window->label()->caption().startsWith(QStringLiteral("動作試験中　　　　動作試験中")));
        QVERIFY(!window->control(Picture::face)->drawn());
        // Asked relative to the window, because the window itself is never shown here: isVisible()
        // would be false for every child and prove nothing.
        for (auto const picture : { Picture::launch_pressed, Picture::close_pressed })
            QVERIFY(!window->control(picture)->isVisibleTo(window.get()));
    }

    // Two dark text colours have to be kept as they are, and two light ones have to turn black.
    void textReadsOnTheBalloonInLightAndDarkThemes_data()
    {
        QTest::addColumn<QColor>("window_text");
        QTest::addColumn<QColor>("drawn");
        QTest::newRow("light theme black") << QColor(Qt::black) << QColor(Qt::black);
        QTest::newRow("light theme navy") << QColor(0, 0, 128) << QColor(0, 0, 128);
        QTest::newRow("dark theme near white") << QColor(252, 252, 252) << QColor(Qt::black);
        QTest::newRow("dark theme grey") << QColor(170, 170, 170) << QColor(Qt::black);
    }

    void textReadsOnTheBalloonInLightAndDarkThemes()
    {
        QFETCH(QColor, window_text);
        QFETCH(QColor, drawn);
        DataFolder data("0\r\n");
        auto window = make_window(data.path);
        QPalette palette = window->palette();
        palette.setColor(QPalette::WindowText, window_text);
        // Set after the window is made, as a theme change in a running program would be. Qt
        // delivers the palette change within this call, so the colour is read at once, without a
        // wait.
        window->setPalette(palette);
        QCOMPARE(window->label()->text_colour(), drawn);
    }

    // The window's own face where it is installed, else its metric-compatible stand-in.
    void theFontIsTheProportionalJapaneseFace()
    {
        // The first of the names below that is installed is the one expected. Once `expected` is
        // filled, a later name cannot replace it, so the order of the list is the order of
        // preference.
        QStringList const installed = QFontDatabase::families();
        QString expected;
        for (QString const& family :
            { QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic") })
            if (expected.isEmpty() && installed.contains(family, Qt::CaseInsensitive))
                expected = family;
        QVERIFY2(!expected.isEmpty(), "neither MS PGothic nor IPAPGothic is installed");
        QFont const font = ticker_font();
        // QFont only holds what was asked for; QFontInfo tells what the system matched, so a
        // silent substitution shows up here.
        QFontInfo const info(font);
        QCOMPARE(info.family().toCaseFolded(), expected.toCaseFolded());
        QCOMPARE(info.pointSize(), 12);
        QVERIFY(!info.fixedPitch());
        // The 16 px text row holds the line but for a pixel of descender; Noto CJK would need 24.
        QVERIFY(QFontMetrics(font).height() <= 17);
    }

    void aFailedLoadShowsNoWindow()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        // The file goes before the window is made and shown, so the load inside Show() has to fail
        // on it.
        std::filesystem::remove(data.path / "Do.sys");
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        // Exactly one message: a second would mean that the failure was reported again on its way
        // out.
        QCOMPARE(failures.size(), std::size_t { 1 });
        QVERIFY(QString::fromStdString(failures.front()).contains("Do.sys"));
        QVERIFY(!window->isVisible());
        QVERIFY(!window->timer().isActive());
        // A tick forced after the failed load must leave the headline at its starting place.
        window->dispatch([&] { window->back().Timer1_Timer(); });
        QCOMPARE(window->label()->left(), 304);
    }

    void aCompanionThatCannotStartFailsWithThePressedLookShowing()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        // Declared after `data`, so it is destroyed first: the folder is left before `data` goes.
        // cleanup() checks that it was left.
        WorkingFolder const working(data.path);
        // Found, as it is executable, but its interpreter is nowhere: the start itself fails.
        std::ofstream(data.path / Back::companion_program) << "#!/nonexistent/interpreter\n";
        // The stream above is a temporary, closed at the end of its statement. The program is
        // therefore complete and no longer open for writing when it is started; Linux refuses to
        // start a file still open for writing, with a different error from the one expected below.
        std::filesystem::permissions(data.path / Back::companion_program, std::filesystem::perms::owner_all);
        auto window = shown_window(data.path);
        QVERIFY(window);
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::launch_button));
        // The click alone is not enough, the start comes with the ticks after it. The loop does
        // not stop at the failure, so the single message checked next also shows that later ticks
        // add none.
        for (int tick = 0; tick < 6; ++tick)
            window->dispatch([&] { window->back().Timer1_Timer(); });

        QCOMPARE(failures.size(), std::size_t { 1 });
        QString const message = QString::fromStdString(failures.front());
        // The message has to name the program and carry the system's own reason, not just say that
        // something failed.
        QVERIFY2(message.contains(Back::companion_program) && message.contains("No such file or directory"),
            qPrintable(message));
        // Unlike a failed load, this failure leaves the window on screen, with the pressed button
        // showing, though the program counts as ended.
        QVERIFY(window->isVisible());
        QVERIFY(window->control(Picture::launch_pressed)->isVisible());
        QVERIFY(window->ended());
    }

    // The cut pictures are the background's own pixels at any ratio.
    void thePicturesMatchTheBackground_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1x") << qreal(1);
        QTest::newRow("1.25x") << qreal(1.25);
        QTest::newRow("1.5x") << qreal(1.5);
        QTest::newRow("2x") << qreal(2);
    }

    void thePicturesMatchTheBackground()
    {
        QFETCH(qreal, ratio);
        Artwork const art(ratio);
        QImage const background = image_of(art.picture(Picture::background));
        // At ratio 1.25 the background is 400 by 80 device pixels.
        QCOMPARE(background.size(), (QSizeF(320, 64) * ratio).toSize());
        auto const cut = [&](Picture picture) {
            QRectF const r = picture_rect(picture);
            // Scaled as floating point and rounded once at the end, so that fractional ratios lose
            // nothing on the way.
            return background.copy(QRectF(r.topLeft() * ratio, r.size() * ratio).toRect());
        };
        for (auto const picture : { Picture::title_strip, Picture::left_panel, Picture::end_cap })
            QCOMPARE(image_of(art.picture(picture)), cut(picture));

        // The face differs only around its mouth, and there it does differ.
        QImage const face = image_of(art.picture(Picture::face));
        // The same cut as the face's own place, so equal coordinates in both images mean the same
        // spot.
        QImage const under = cut(Picture::face);
        // Grows into the box around every differing pixel; a null rectangle united with another
        // gives the other, so it needs no first value.
        QRect changed;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (face.pixel(x, y) != under.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        // Checked on its own, so that a face with no change at all is told apart from one changed
        // in the wrong place.
        QVERIFY(!changed.isEmpty());
        // Measured from the face's own corner. At ratio 1.5 it starts at 12,27 and is 24 by 21
        // device pixels.
        QRectF const mouth_area(QPointF(8, 18) * ratio, QSizeF(16, 14) * ratio);
        QVERIFY2(mouth_area.contains(QRectF(changed)),
            qPrintable(QString("changed %1,%2 %3x%4")
                           .arg(changed.x())
                           .arg(changed.y())
                           .arg(changed.width())
                           .arg(changed.height())));
    }

    void everyPictureHasTheSizeOfItsControl()
    {
        Artwork const art(1);
        // Relies on the values of Picture running from 0 without gaps and close_pressed being the
        // last; a picture added after it would go unchecked.
        for (int p = 0; p <= static_cast<int>(Picture::close_pressed); ++p) {
            auto const picture = static_cast<Picture>(p);
            QCOMPARE(art.picture(picture).size(), picture_rect(picture).size());
            QVERIFY(!image_of(art.picture(picture)).isNull());
        }
        // The background is opaque everywhere: nothing of the window's fill shows through.
        QImage const background = image_of(art.picture(Picture::background));
        // image_of() has converted the picture to a format with an alpha channel, so the alpha
        // read here is the picture's own.
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                QCOMPARE(qAlpha(background.pixel(x, y)), 255);
    }

    void xwaylandIsPreferredOnlyWhenThereAndNotOverridden()
    {
        // A null pointer stands for a variable that is not set, "" for one that is set but empty.
        struct Case {
            char const* qt_platform;
            char const* wayland;
            char const* display;
            bool prefer;
        };
        // An empty platform counts as not chosen, and an empty display as none. A platform named
        // by the user wins, even when both displays are there.
        for (auto const c : { Case { nullptr, "wayland-0", ":0", true }, Case { "", "wayland-0", ":1", true },
                 Case { nullptr, "wayland-0", nullptr, false }, Case { nullptr, "wayland-0", "", false },
                 Case { nullptr, nullptr, ":0", false }, Case { "wayland", "wayland-0", ":0", false },
                 Case { "offscreen", "wayland-0", ":0", false } })
            QCOMPARE(should_prefer_xwayland(c.qt_platform, c.wayland, c.display), c.prefer);
    }

    void everyCharacterOfTheSampleDataHasAGlyph()
    {
        NewsData news;
        load_news(news, MOFUNEWS_SAMPLE_DIR);
        // A raw font answers for this one face alone. Drawing through QFont could borrow a missing
        // glyph from another font and hide the gap.
        QRawFont const raw = QRawFont::fromFont(ticker_font());
        QStringList missing;
        auto const check = [&](std::string const& text) {
            // Whole code points, so a character outside the basic plane is looked up once and not
            // as two surrogate halves. A missing あ is listed as "あ U+3042".
            for (char32_t const c : QString::fromStdString(text).toUcs4())
                if (!raw.supportsCharacter(c))
                    missing << QString::fromUcs4(&c, 1) + QString(" U+%1").arg(static_cast<uint>(c), 4, 16, QChar('0'));
        };
        // word_max() is the last index, so the loop includes it; part_count() below is a count, so
        // that loop stops before it.
        for (int k = 0; k < NewsData::list_count; ++k)
            for (int n = 0; n <= news.word_max(static_cast<std::size_t>(k)); ++n)
                check(news.word(static_cast<std::size_t>(k), static_cast<std::size_t>(n)));
        for (int t = 0; t <= news.msg_num(); ++t)
            for (int p = 0; p < news.part_count(static_cast<std::size_t>(t)); ++p)
                check(news.part(static_cast<std::size_t>(t), static_cast<std::size_t>(p)).text);
        // A character missing from several texts is named once.
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }
    // At a 1.25 scale one device pixel is 0.8 logical pixels: the pointer stands between
    // logical pixels, and the window goes to the pixel nearest to where the drag puts it.
    void aDragBetweenPixelsPutsTheWindowOnTheNearestPixel_data()
    {
        QTest::addColumn<QPointF>("by");
        QTest::addColumn<QPoint>("moved");
        // 0.8 is nearer to 1 than to 0, so a window at 200,300 goes to 201,301.
        QTest::newRow("a device pixel right and down") << QPointF(0.8, 0.8) << QPoint(1, 1);
        QTest::newRow("two device pixels right, one up") << QPointF(1.6, -0.8) << QPoint(2, -1);
        // Negative distances go to the nearest pixel too: -2.4 gives -2, not -3.
        QTest::newRow("three device pixels left and up") << QPointF(-2.4, -2.4) << QPoint(-2, -2);
        QTest::newRow("less than half a pixel") << QPointF(0.4, -0.4) << QPoint(0, 0);
    }

    void aDragBetweenPixelsPutsTheWindowOnTheNearestPixel()
    {
        QFETCH(QPointF, by);
        QFETCH(QPoint, moved);
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path);
        QVERIFY(window);
        window->move(200, 300);
        // Through the window system's way in, as the platform hands it positions between pixels;
        // an event made by hand has its screen position rounded by Qt.
        QPointF const origin = window->pos();
        int time = 1000;
        // `origin` stays where the window stood at the press, even after the window has moved, so
        // the screen position follows the pointer alone. The grab is at 240,304 on the screen, and
        // a move by 0.8,0.8 puts it at 240.8,304.8. Each event gets a later time than the one
        // before.
        auto const send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons down) {
            qt_handleMouseEvent(window->windowHandle(), at, origin + at, down, button, type, Qt::NoModifier, ++time);
        };
        QPointF const grab(40, 4);
        send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(window->back().state(), Back::Mode::dragging);
        send(QEvent::MouseMove, grab + by, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(window->pos(), QPoint(200, 300) + moved);
        // Released where the last move ended, so the release brings no further distance; it only
        // has to end the drag.
        send(QEvent::MouseButtonRelease, grab + by, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(window->back().state(), Back::Mode::ticker);
    }
};

QTEST_MAIN(WindowSetupTest)
#include "window_setup_test.moc"
