// SPDX-License-Identifier: MIT
#include "app/main.h"
#include "app/qt/back_window.h"
#include "app/qt/failure_report.h"
#include "app/qt/window_system.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    (void)argc;
    mofu::prefer_xwayland();
    mofu::send_frames_through_the_connection();
    mofu::wait_in_qts_own_loop();
    // The program has no command line: Qt is shown the program's name alone.
    int qt_argc = 1;
    QApplication application(qt_argc, argv);

    mofu::ClockRandom random;
    mofu::BackWindow window(random, mofu::report_failure);
    window.dispatch([&] { mofu::Main(window.back()); });
    return QApplication::exec();
}
