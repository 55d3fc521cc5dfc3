// SPDX-License-Identifier: MIT
// The least a ticker of this kind can cost: a frameless 320x64 window and a label
// moved 3 px left on a precise 50 ms timer. No pictures, no data, no settings,
// so process_bench.py can measure it exactly as it measures the real program.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setFixedSize(320, 64);
    auto* label = new QLabel(QStringLiteral("床の速報　何も起きていません"), &window);
    label->adjustSize();
    label->move(304, 16);

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, label, [label] {
        // Back to the right edge once it has passed the left one, as the real ticker does.
        int const x = label->x() + label->width() < 64 ? 304 : label->x() - 3;
        label->move(x, label->y());
    });
    window.show();
    timer.start(50);
    return QApplication::exec();
}
