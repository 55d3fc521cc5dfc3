// SPDX-License-Identifier: MIT
#include "app/qt/failure_report.h"

#include "app/title.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

namespace mofu {

void report_failure(std::string const& message)
{
    std::fprintf(stderr, "mofunews: %s\n", message.c_str());
    std::fflush(stderr);
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QMessageBox box(
            QMessageBox::Critical, QString::fromUtf8(window_title), QString::fromStdString(message), QMessageBox::Ok);
        box.exec();
    }
    // Leave at once: no handler of the window may run after a failure.
    std::_Exit(EXIT_FAILURE);
}

}
