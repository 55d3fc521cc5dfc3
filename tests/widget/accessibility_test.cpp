// SPDX-License-Identifier: MIT
#include "app/qt/back_window.h"
#include "app/qt/keyboard.h"
#include "core/messages.h"
#include "tests/widget/widget_support.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

using namespace mofu;
using mofu::testing::CyclingRandom;
using mofu::testing::DataFolder;

class AccessibilityTest : public QObject {
    Q_OBJECT

    DataFolder m_data { "1,first,0\r\n1,second,0\r\n0\r\n" };
    CyclingRandom m_random { { 0.0, 0.9 } };

    std::unique_ptr<BackWindow> shown_window(platform::Language language)
    {
        set_message_language(language);
        auto window = std::make_unique<BackWindow>(
            m_random, [](std::string const& failure) { QFAIL(failure.c_str()); }, mofu::testing::path_of(m_data.path));
        window->dispatch([&] { window->back().Show(); });
        window->set_timer_interval(0); // ticked by hand: a live tick would change the headline mid-test
        return window;
    }

    static void tick(BackWindow& window)
    {
        window.dispatch([&] { window.back().Timer1_Timer(); });
    }

private slots:
    void theTreeHoldsTheHeadlineAndTwoPushButtonsNamedInTheUsersLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("launch");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("launch_description");
        QTest::newRow("Japanese") << static_cast<int>(platform::Language::japanese) << QStringLiteral("起動")
                                  << QStringLiteral("閉じる")
                                  << QStringLiteral("mofu_ver1.0.exe を起動して、このウィンドウを閉じます");
        QTest::newRow("English") << static_cast<int>(platform::Language::english) << QStringLiteral("Launch")
                                 << QStringLiteral("Close")
                                 << QStringLiteral("starts mofu_ver1.0.exe and closes the ticker");
    }

    void theTreeHoldsTheHeadlineAndTwoPushButtonsNamedInTheUsersLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, launch);
        QFETCH(QString, close);
        QFETCH(QString, launch_description);
        auto window = shown_window(static_cast<platform::Language>(language));

        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window.get());
        QVERIFY(root != nullptr);
        QCOMPARE(root->role(), QAccessible::Window);
        QCOMPARE(root->text(QAccessible::Name), QStringLiteral("もふ電波NEWS"));
        // The pictures are decoration: only what a user reads or presses is in the tree.
        QCOMPARE(root->childCount(), 3);

        QAccessibleInterface* headline = root->child(0);
        QAccessibleInterface* launch_button = root->child(1);
        QAccessibleInterface* close_button = root->child(2);
        QVERIFY(headline && launch_button && close_button);
        QCOMPARE(headline->object(), window->label());
        QCOMPARE(headline->role(), QAccessible::StaticText);
        QCOMPARE(launch_button->object(), window->control(Picture::launch_button));
        QCOMPARE(launch_button->role(), QAccessible::Button);
        QCOMPARE(launch_button->text(QAccessible::Name), launch);
        QCOMPARE(launch_button->text(QAccessible::Description), launch_description);
        QCOMPARE(close_button->object(), window->control(Picture::close_button));
        QCOMPARE(close_button->role(), QAccessible::Button);
        QCOMPARE(close_button->text(QAccessible::Name), close);
        for (int n = 0; n < root->childCount(); ++n) {
            QCOMPARE(root->child(n)->parent(), root);
            QCOMPARE(root->indexOfChild(root->child(n)), n);
            QVERIFY(!root->child(n)->state().invisible);
        }
        // Where a screen reader's pointer lands: the button under it.
        QPoint const on_close = window->control(Picture::close_button)->mapToGlobal(QPoint(5, 5));
        QCOMPARE(root->childAt(on_close.x(), on_close.y()), close_button);
        QVERIFY(launch_button->actionInterface() != nullptr);
        QCOMPARE(
            launch_button->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
    }

    // What a reader reads when told the name changed. (The change events themselves reach
    // only an active bridge to assistive technology, which Qt's offscreen platform has not.)
    void theHeadlineIsReadAsEachOneIsComposed()
    {
        auto window = shown_window(platform::Language::japanese);
        QAccessibleInterface* headline = QAccessible::queryAccessibleInterface(window->label());
        QVERIFY(headline != nullptr);
        // Shown but not yet ticked: the label holds its placeholder out of sight, and a reader reads nothing.
        QVERIFY(!window->label()->caption().isEmpty());
        QCOMPARE(headline->text(QAccessible::Name), QString());
        tick(*window); // the first tick composes
        QCOMPARE(window->label()->caption(), QStringLiteral("first"));
        QCOMPARE(headline->text(QAccessible::Name), QStringLiteral("first"));
        // Scrolling changes nothing a reader reads; the next compose does.
        for (int n = 0; n < 2000 && window->label()->caption() == QStringLiteral("first"); ++n)
            tick(*window);
        QCOMPARE(window->label()->caption(), QStringLiteral("second"));
        QCOMPARE(headline->text(QAccessible::Name), QStringLiteral("second"));
    }

    void pressingAButtonThroughTheTreeActsAsAClick_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("mode");
        QTest::newRow("launch") << static_cast<int>(Picture::launch_button) << int(Back::Mode::launching);
        QTest::newRow("close") << static_cast<int>(Picture::close_button) << int(Back::Mode::closing);
    }

    void pressingAButtonThroughTheTreeActsAsAClick()
    {
        QFETCH(int, button);
        QFETCH(int, mode);
        auto window = shown_window(platform::Language::english);
        QCOMPARE(window->back().state(), Back::Mode::ticker);
        QAccessibleInterface* pressed
            = QAccessible::queryAccessibleInterface(window->control(static_cast<Picture>(button)));
        pressed->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(int(window->back().state()), mode);
        QCOMPARE(window->back().substate(), 0);
        // The pressed look shows, as it does for a click.
        Picture const pressed_look
            = button == static_cast<int>(Picture::launch_button) ? Picture::launch_pressed : Picture::close_pressed;
        QVERIFY(window->control(pressed_look)->isVisibleTo(window.get()));
        QVERIFY(pressed->state().pressed);
    }

    // The pressed look covers the button: a second press lands on it, as a second click does,
    // and neither starts the countdown over nor revives a button whose countdown was abandoned.
    void aSecondPressThroughTheTreeChangesNothing()
    {
        auto window = shown_window(platform::Language::english);
        QAccessibleInterface* launch = QAccessible::queryAccessibleInterface(window->control(Picture::launch_button));
        auto const press = [&] { launch->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); };
        tick(*window);
        press();
        for (int n = 0; n < 3; ++n)
            tick(*window);
        press();
        QCOMPARE(window->back().state(), Back::Mode::launching);
        QCOMPARE(window->back().substate(), 3);

        // A press on the title strip abandons the countdown.
        QWidget* strip = window->control(Picture::title_strip);
        QTest::mousePress(strip, Qt::LeftButton, {}, QPoint(10, 4));
        QTest::mouseRelease(strip, Qt::LeftButton, {}, QPoint(10, 4));
        QCOMPARE(window->back().state(), Back::Mode::ticker);
        press();
        QCOMPARE(window->back().state(), Back::Mode::ticker);
    }

    // The keys reach the buttons once the global combination has brought the window forward.
    void theKeyboardsFocusIsReadAndItsPressesFollowTheStacking()
    {
        auto window = shown_window(platform::Language::english);
        KeyboardAccess* access = nullptr;
        for (QObject* child : window->children())
            if (auto* found = dynamic_cast<KeyboardAccess*>(child))
                access = found;
        QVERIFY(access != nullptr);
        QAccessibleInterface* launch = QAccessible::queryAccessibleInterface(window->control(Picture::launch_button));
        QAccessibleInterface* close = QAccessible::queryAccessibleInterface(window->control(Picture::close_button));
        tick(*window);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(window->back().state(), Back::Mode::ticker); // not the window's key before the combination
        QVERIFY(!launch->state().focused && launch->state().focusable);

        window->dispatch([&] { access->enter(); });
        QVERIFY(launch->state().focused);
        QTest::keyClick(window.get(), Qt::Key_Tab);
        QVERIFY(close->state().focused && !launch->state().focused);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(window->back().state(), Back::Mode::closing);
        tick(*window);
        tick(*window);
        QTest::keyClick(window.get(), Qt::Key_Space); // lands on the pressed look
        QCOMPARE(window->back().substate(), 2);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!close->state().focused);
    }

    // Another window took the keyboard: the frame and the focused state go, keys no longer press.
    void keyboardModeEndsWhenTheKeyboardGoesElsewhere()
    {
        auto window = shown_window(platform::Language::english);
        KeyboardAccess* access = nullptr;
        for (QObject* child : window->children())
            if (auto* found = dynamic_cast<KeyboardAccess*>(child))
                access = found;
        QVERIFY(access != nullptr);
        QAccessibleInterface* launch = QAccessible::queryAccessibleInterface(window->control(Picture::launch_button));
        // The focus frame: the one widget of the window that the mouse goes through.
        auto const frame_shown = [&] {
            for (QWidget* child : window->findChildren<QWidget*>())
                if (child->testAttribute(Qt::WA_TransparentForMouseEvents) && child->isVisible())
                    return true;
            return false;
        };
        tick(*window);
        for (int round = 0; round < 2; ++round) {
            window->dispatch([&] { access->enter(); });
            QVERIFY(launch->state().focused);
            QVERIFY(frame_shown());
            QEvent deactivated(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(window.get(), &deactivated);
            QVERIFY(!launch->state().focused);
            QVERIFY(!frame_shown());
            QTest::keyClick(window.get(), Qt::Key_Return);
            QCOMPARE(window->back().state(), Back::Mode::ticker);
        }
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
