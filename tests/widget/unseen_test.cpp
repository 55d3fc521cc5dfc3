// SPDX-License-Identifier: MIT
// Ticking pauses while the window cannot be seen: hidden (unmapped, minimised) it gets no ticks,
// and shown again it goes on from where its headline stood; while the session's screen saver or
// lock is on, as the desktop reports it on the session bus, neither. On Qt's offscreen platform,
// with a session bus of the test's own (dbus-run-session).

#include "tests/widget/widget_support.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>
#include <QWindow>

using namespace mofu;
using namespace mofu::testing;

class UnseenTest : public QObject, private WindowMaker {
    Q_OBJECT

private slots:
    void noTicksWhileHiddenAndTheHeadlineGoesOnWhereItStood()
    {
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path, WindowMaker::Ticks::live);
        QVERIFY(window);
        Ticks ticks(*window);
        QVERIFY(ticks.measure_step());

        window->windowHandle()->hide();
        QTRY_VERIFY(!window->windowHandle()->isExposed());
        QVERIFY2(!window->timer().isActive(), "the timer runs while the window is hidden");
        ticks.stood();

        window->windowHandle()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window->windowHandle()));
        QVERIFY2(window->timer().isActive(), "the timer did not run again once shown");
        QCOMPARE(window->timer().interval(), ticks.interval);
        QVERIFY(ticks.went_on_where_it_stood());
    }

    void noTicksWhileTheScreenSaverOrLockIsOn()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no session bus: run the test in dbus-run-session");
        DataFolder data("1,hello,0\r\n0\r\n");
        auto window = shown_window(data.path, WindowMaker::Ticks::live);
        QVERIFY(window);
        Ticks ticks(*window);
        QVERIFY(ticks.measure_step());
        auto const screen_saver = [&](char const* path, bool active) {
            QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(path),
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"));
            signal << active;
            QVERIFY(bus.send(signal));
        };
        // GNOME's and KDE's path, then the older one some lockers use.
        for (char const* path : { "/org/freedesktop/ScreenSaver", "/ScreenSaver" }) {
            screen_saver(path, true);
            QTRY_VERIFY2(!window->timer().isActive(), path);
            ticks.stood();
            screen_saver(path, false);
            QTRY_VERIFY2(window->timer().isActive(), path);
            QVERIFY2(ticks.went_on_where_it_stood(), path);
        }
    }

private:
    // The window's ticks, counted after its own tick handler: the headline has moved when one counts.
    struct Ticks {
        explicit Ticks(BackWindow& window)
            : window(window)
        {
            QObject::connect(&window.timer(), &QTimer::timeout, &window, [this] { ++count; });
        }
        // How far the headline moves a tick, once it runs.
        bool measure_step()
        {
            if (!QTest::qWaitFor([&] { return window.timer().isActive() && count >= 1; }))
                return false;
            interval = window.timer().interval();
            int const first = count;
            float const left = window.label_left();
            if (!QTest::qWaitFor([&] { return count > first; }))
                return false;
            step = (left - window.label_left()) / static_cast<float>(count - first);
            return step > 0;
        }
        void stood()
        {
            at = window.label_left();
            count_then = count;
        }
        // From where it stood, one step a tick since: no tick went by unseen.
        bool went_on_where_it_stood()
        {
            if (!QTest::qWaitFor([&] { return count > count_then; }))
                return false;
            float const expected = at - step * static_cast<float>(count - count_then);
            if (window.label_left() == expected)
                return true;
            qWarning() << "the headline is at" << window.label_left() << "instead of" << expected;
            return false;
        }

        BackWindow& window;
        int count = 0;
        int interval = 0;
        float step = 0;
        float at = 0;
        int count_then = 0;
    };
};

QTEST_MAIN(UnseenTest)
#include "unseen_test.moc"
