// Ticking pauses while the window cannot be seen: hidden (unmapped, minimised) it gets no ticks,
// and shown again it goes on from where its headline stood. On Qt's offscreen platform.

#include "tests/widget/widget_support.h"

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
        auto window = shown_window(data.path);
        QVERIFY(window);
        QTRY_VERIFY(window->timer().isActive());
        int const interval = window->timer().interval();
        // Counted after the window's own tick handler: the headline has moved when it counts.
        int ticks = 0;
        float after_tick = 0;
        QObject::connect(&window->timer(), &QTimer::timeout, window.get(), [&] {
            ++ticks;
            after_tick = window->label_left();
        });
        QTRY_VERIFY(ticks >= 2);
        float const before = after_tick;
        int const ticks_before = ticks;
        QTRY_VERIFY(ticks > ticks_before);
        float const step = (before - after_tick) / static_cast<float>(ticks - ticks_before);
        QVERIFY2(step > 0, "the headline does not move");

        window->windowHandle()->hide();
        QTRY_VERIFY(!window->windowHandle()->isExposed());
        QVERIFY2(!window->timer().isActive(), "the timer runs while the window is hidden");
        float const stood = window->label_left();
        int const ticks_hidden = ticks;

        window->windowHandle()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window->windowHandle()));
        QVERIFY2(window->timer().isActive(), "the timer did not run again once shown");
        QCOMPARE(window->timer().interval(), interval);
        QTRY_VERIFY(ticks > ticks_hidden);
        // From where it stood, one step a tick since it was shown: no tick went by unseen.
        QCOMPARE(window->label_left(), stood - step * static_cast<float>(ticks - ticks_hidden));
    }
};

QTEST_MAIN(UnseenTest)
#include "unseen_test.moc"
