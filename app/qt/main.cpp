#include "app/qt/back_window.h"
#include "app/qt/failure_report.h"
#include "app/qt/window_system.h"

#include <QApplication>

#include <clocale>

namespace mofu {

// Module1's start-up procedure: show the window; the program lives on in its handlers.
void Main(Back& back) { back.Show(); }

}

int main(int argc, char* argv[])
{
    (void)argc;
    mofu::prefer_xwayland();
    // A locale the environment names but the system lacks (ja_JP.UTF-8 not generated,
    // say) makes Qt warn and fall back on its own; the program needs only UTF-8 text
    // here, as its messages follow the environment's language without the locale.
    if (std::setlocale(LC_ALL, "") == nullptr)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    // The program has no command line: Qt is shown the program's name alone.
    int qt_argc = 1;
    QApplication application(qt_argc, argv);

    mofu::ClockRandom random;
    mofu::BackWindow window(random, mofu::report_failure);
    window.dispatch([&] { mofu::Main(window.back()); });
    return QApplication::exec();
}
