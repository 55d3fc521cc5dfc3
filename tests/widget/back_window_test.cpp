#include "app/failure.h"
#include "app/qt/artwork.h"
#include "app/qt/back_window.h"
#include "app/qt/window_system.h"

#include <QFontInfo>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

using namespace mofu;

namespace {

class FixedRandom final : public RandomSource {
public:
    void seed_from_clock() override { }
    double next() override { return 0.0; }
};

// A working folder holding the given template file and four one-word lists.
class DataFolder {
public:
    explicit DataFolder(std::string const& templates)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mofunews-widget-XXXXXX").string();
        path = mkdtemp(pattern.data());
        for (auto const* name : NewsData::word_files)
            std::ofstream(path / name, std::ios::binary) << "heading\r\nword\r\n";
        std::ofstream(path / NewsData::template_file, std::ios::binary) << templates;
    }
    ~DataFolder() { std::filesystem::remove_all(path); }
    DataFolder(DataFolder const&) = delete;
    DataFolder& operator=(DataFolder const&) = delete;
    std::filesystem::path path;
};

QPoint centre(Picture picture) { return picture_rect(picture).center(); }

QImage image_of(QPixmap const& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

}

class BackWindowTest : public QObject {
    Q_OBJECT

    FixedRandom m_random;
    std::vector<std::string> m_failures;

    std::unique_ptr<BackWindow> make_window(std::filesystem::path const& folder)
    {
        m_failures.clear();
        return std::make_unique<BackWindow>(
            m_random, [this](std::string const& message) { m_failures.push_back(message); }, folder);
    }

private slots:
    void theWindowIsAFramelessStripOffTheTaskbar()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QCOMPARE(window->size(), QSize(320, 64));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
        // A Tool window would not end the program when closed and misreports its position under some WMs.
        QCOMPARE(window->windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QCOMPARE(window->windowTitle(), QStringLiteral("もふ電波NEWS"));
        QVERIFY(window->windowIcon().isNull() || window->windowIcon().availableSizes().isEmpty());
        QVERIFY(window->timer().isActive());
        QCOMPARE(window->timer().interval(), 50);
        QCOMPARE(window->timer().timerType(), Qt::PreciseTimer);
    }

    void theControlsStackInTheirOrder()
    {
        DataFolder data("0\r\n");
        auto window = make_window(data.path);
        QList<QWidget*> const expected_back_to_front { window->control(Picture::Image1), window->label(),
            window->control(Picture::Image2), window->control(Picture::Image3), window->control(Picture::Image4),
            window->control(Picture::Image5), window->control(Picture::Image6), window->control(Picture::Image7),
            window->control(Picture::Image8), window->control(Picture::Image9) };
        QList<QWidget*> children;
        for (auto* child : window->children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                children << widget;
        QCOMPARE(children, expected_back_to_front);

        QCOMPARE(window->label()->geometry(), QRect(0, 16, 320, 16));
        QCOMPARE(window->label()->left(), 304);
        QVERIFY(window->label()->caption().startsWith(QStringLiteral("動作試験中　　　　動作試験中")));
        for (auto const picture : { Picture::Image5, Picture::Image8, Picture::Image9 })
            QVERIFY(!window->control(picture)->isVisibleTo(window.get()));
    }

    // Clicks go to the frontmost visible control: the button while its pressed picture
    // is hidden, the pressed picture (which ignores them) once it shows.
    void clicksReachTheFrontmostVisibleControl()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto& back = window->back();

        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::Image6));
        QVERIFY(window->control(Picture::Image8)->isVisible());
        QCOMPARE(back.state, Back::launching_mode);
        back.substate = 3;
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::Image6));
        QCOMPARE(back.substate, 3);

        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::Image7));
        QVERIFY(window->control(Picture::Image9)->isVisible());
        QCOMPARE(back.state, Back::closing_mode);
        QCOMPARE(back.substate, 0);

        // The right button makes no click; a press that ends off the button neither.
        back.state = Back::ticker_mode;
        window->control(Picture::Image9)->hide();
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, centre(Picture::Image7));
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::Image7));
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, {}, QPoint(100, 50));
        QCOMPARE(back.state, Back::ticker_mode);
    }

    void theTitleStripDragsTheWindow()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->move(200, 300);
        auto* strip = window->windowHandle();

        QTest::mousePress(strip, Qt::RightButton, {}, QPoint(40, 4));
        QCOMPARE(window->back().state, Back::dragging_mode);
        QCOMPARE(window->back().mx, 600.0F);
        QCOMPARE(window->back().my, 60.0F);
        QTest::mouseMove(strip, QPoint(41, 6));
        QCOMPARE(window->pos(), QPoint(201, 302));
        QTest::mouseRelease(strip, Qt::RightButton, {}, QPoint(40, 4));
        QCOMPARE(window->back().state, Back::ticker_mode);
        QTest::mouseMove(strip, QPoint(60, 30));
        QCOMPARE(window->pos(), QPoint(201, 302));
    }

    void theFirstFrameShowsThePicturesOnly()
    {
        DataFolder data("1,WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW,0\r\n0\r\n");
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        Artwork const art(window->devicePixelRatioF());
        QImage expected = image_of(art.picture(Picture::Image1));
        {
            QPainter painter(&expected);
            painter.drawPixmap(picture_rect(Picture::Image6).topLeft(), art.picture(Picture::Image6));
            painter.drawPixmap(picture_rect(Picture::Image7).topLeft(), art.picture(Picture::Image7));
        }
        QCOMPARE(image_of(window->grab()), expected);

        // One tick later the headline is in, still under the end cap; the next one shows it.
        window->back().Timer1_Timer();
        QCOMPARE(window->label()->left(), 304);
        QCOMPARE(image_of(window->grab()), expected);
        window->back().Timer1_Timer();
        QVERIFY(image_of(window->grab()) != expected);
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
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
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
        window->setPalette(palette);
        QCOMPARE(window->label()->text_colour(), drawn);
    }

    void theFontIsTheProportionalJapaneseFace()
    {
        QFont const font = ticker_font();
        QFontInfo const info(font);
        QCOMPARE(info.family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(info.pointSize(), 12);
        QVERIFY(!info.fixedPitch());
        // The 16 px text row holds the line but for a pixel of descender; Noto CJK would need 24.
        QVERIFY(QFontMetrics(font).height() <= 17);
    }

    void aFailedLoadShowsNoWindow()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        std::filesystem::remove(data.path / "Do.sys");
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        QCOMPARE(m_failures.size(), std::size_t { 1 });
        QVERIFY(QString::fromStdString(m_failures.front()).contains("Do.sys"));
        QVERIFY(!window->isVisible());
        QVERIFY(!window->timer().isActive());
        window->dispatch([&] { window->back().Timer1_Timer(); });
        QCOMPARE(window->label()->left(), 304);
    }

    void aCompanionThatCannotStartFailsWithThePressedLookShowing()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto const old_folder = std::filesystem::current_path();
        std::filesystem::current_path(data.path);
        // Present but not executable.
        std::ofstream(data.path / Back::companion_program) << "not a program\n";
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, centre(Picture::Image6));
        for (int tick = 0; tick < 6; ++tick)
            window->dispatch([&] { window->back().Timer1_Timer(); });
        std::filesystem::current_path(old_folder);

        QCOMPARE(m_failures.size(), std::size_t { 1 });
        QString const message = QString::fromStdString(m_failures.front());
        QVERIFY2(
            message.contains(Back::companion_program) && message.contains("ermission denied"), qPrintable(message));
        QVERIFY(window->isVisible());
        QVERIFY(window->control(Picture::Image8)->isVisible());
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
        QImage const background = image_of(art.picture(Picture::Image1));
        QCOMPARE(background.size(), (QSizeF(320, 64) * ratio).toSize());
        auto const cut = [&](Picture picture) {
            QRectF const r = picture_rect(picture);
            return background.copy(QRectF(r.topLeft() * ratio, r.size() * ratio).toRect());
        };
        for (auto const picture : { Picture::Image2, Picture::Image3, Picture::Image4 })
            QCOMPARE(image_of(art.picture(picture)), cut(picture));

        // The face differs only around its mouth, and there it does differ.
        QImage const face = image_of(art.picture(Picture::Image5));
        QImage const under = cut(Picture::Image5);
        QRect changed;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (face.pixel(x, y) != under.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        QVERIFY(!changed.isEmpty());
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
        for (int p = 0; p <= static_cast<int>(Picture::Image9); ++p) {
            auto const picture = static_cast<Picture>(p);
            QCOMPARE(art.picture(picture).size(), picture_rect(picture).size());
            QVERIFY(!image_of(art.picture(picture)).isNull());
        }
        // The background is opaque everywhere: nothing of the window's fill shows through.
        QImage const background = image_of(art.picture(Picture::Image1));
        for (int y = 0; y < background.height(); ++y)
            for (int x = 0; x < background.width(); ++x)
                QCOMPARE(qAlpha(background.pixel(x, y)), 255);
    }

    void thePicturesAreRenderedForTheScreensRatio()
    {
        DataFolder data("0\r\n");
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        qreal const ratio = window->devicePixelRatioF();
        auto const& pixmap = window->control(Picture::Image1)->pixmap();
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        QCOMPARE(pixmap.size(), (QSizeF(320, 64) * ratio).toSize());
        QCOMPARE(window->grab().size(), (QSizeF(320, 64) * ratio).toSize());
    }

    void xwaylandIsPreferredOnlyWhenThereAndNotOverridden()
    {
        struct Case {
            char const* qt_platform;
            char const* wayland;
            char const* display;
            bool prefer;
        };
        for (auto const c : { Case { nullptr, "wayland-0", ":0", true }, Case { "", "wayland-0", ":1", true },
                 Case { nullptr, "wayland-0", nullptr, false }, Case { nullptr, "wayland-0", "", false },
                 Case { nullptr, nullptr, ":0", false }, Case { "wayland", "wayland-0", ":0", false },
                 Case { "offscreen", "wayland-0", ":0", false } })
            QCOMPARE(should_prefer_xwayland(c.qt_platform, c.wayland, c.display), c.prefer);
    }

    // Run with two screens of ratio 1 and 2 (two_screens.json); skipped elsewhere.
    void aScreenOfAnotherRatioGetsPicturesRenderedForIt()
    {
        QList<QScreen*> const screens = QGuiApplication::screens();
        if (screens.size() < 2 || screens[0]->devicePixelRatio() == screens[1]->devicePixelRatio())
            QSKIP("needs two screens of different pixel ratios");
        DataFolder data("0\r\n");
        auto window = make_window(data.path);
        window->dispatch([&] { window->back().Show(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (QScreen* screen : { screens[1], screens[0], screens[1] }) {
            window->windowHandle()->setScreen(screen);
            window->move(screen->geometry().topLeft() + QPoint(100, 100));
            qreal const ratio = screen->devicePixelRatio();
            QTRY_COMPARE(window->devicePixelRatioF(), ratio);
            for (auto const picture : { Picture::Image1, Picture::Image5, Picture::Image6 }) {
                auto const& pixmap = window->control(picture)->pixmap();
                QCOMPARE(pixmap.devicePixelRatio(), ratio);
                QCOMPARE(pixmap.size(), (QSizeF(picture_rect(picture).size()) * ratio).toSize());
            }
        }
    }

    void everyCharacterOfTheSampleDataHasAGlyph()
    {
        NewsData news;
        load_news(news, MOFUNEWS_SAMPLE_DIR);
        QRawFont const raw = QRawFont::fromFont(ticker_font());
        QStringList missing;
        auto const check = [&](std::string const& text) {
            for (char32_t const c : QString::fromStdString(text).toUcs4())
                if (!raw.supportsCharacter(c))
                    missing << QString::fromUcs4(&c, 1) + QString(" U+%1").arg(static_cast<uint>(c), 4, 16, QChar('0'));
        };
        for (int k = 0; k < NewsData::list_count; ++k)
            for (int n = 0; n <= news.word_max[static_cast<std::size_t>(k)]; ++n)
                check(news.words[static_cast<std::size_t>(k)][static_cast<std::size_t>(n)]);
        for (int t = 0; t <= news.msg_num; ++t)
            for (int p = 0; p < news.part_count[static_cast<std::size_t>(t)]; ++p)
                check(news.parts[static_cast<std::size_t>(t)][static_cast<std::size_t>(p)].text);
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    }
};

QTEST_MAIN(BackWindowTest)
#include "back_window_test.moc"
