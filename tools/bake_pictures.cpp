// SPDX-License-Identifier: MIT
// bake_pictures OUT PERCENT
// Renders the window's pictures at one scale with the program's own code and stores them
// for its resources, so that at that scale the program shows them without rendering.
#include "app/qt/artwork.h"

#include "core/failure.h"

#include <QGuiApplication>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

int fail(QString const& message)
{
    std::fprintf(stderr, "bake_pictures: %s\n", qPrintable(message));
    return 1;
}

}

int main(int argc, char* argv[])
{
    // Offscreen: the build needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication const app(argc, argv);

    QStringList const args = QGuiApplication::arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: bake_pictures OUT PERCENT"));
    bool whole = false;
    int const percent = args.at(2).toInt(&whole);
    if (!whole || percent < 1 || percent > 6400)
        return fail(QStringLiteral("PERCENT must be a whole number in [1, 6400], got '%1'").arg(args.at(2)));

    try {
        QSaveFile out(args.at(1));
        if (!out.open(QIODevice::WriteOnly)
            || out.write(mofu::pack_pictures(mofu::render_pictures(percent / 100.0))) < 0 || !out.commit())
            return fail(QStringLiteral("cannot write '%1': %2").arg(args.at(1), out.errorString()));
    } catch (mofu::Failure const& failure) {
        return fail(QString::fromStdString(failure.what()));
    }
    return 0;
}
