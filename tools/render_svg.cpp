// SPDX-License-Identifier: MIT
// render_svg IN.svg OUT.png SCALE [OVERLAY.svg]
// Renders an asset the way the program will (QSvgRenderer) so artwork can be
// checked at 1x and at high-DPI scales without starting the whole program.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cmath>
#include <cstdio>

namespace {

int fail(QString const& message)
{
    std::fprintf(stderr, "render_svg: %s\n", qPrintable(message));
    return 1;
}

// Loads an SVG, reporting why it could not be used.
bool load(QSvgRenderer& renderer, QString const& path, QString& error)
{
    if (!renderer.load(path) || !renderer.isValid()) {
        error = QStringLiteral("cannot load SVG '%1'").arg(path);
        return false;
    }
    if (renderer.defaultSize().isEmpty()) {
        error = QStringLiteral("SVG '%1' has no size").arg(path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    // Offscreen so the tool also runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5)
        return fail(QStringLiteral("usage: render_svg IN.svg OUT.png SCALE [OVERLAY.svg]"));

    bool scaleOk = false;
    double const scale = args.at(3).toDouble(&scaleOk);
    if (!scaleOk || !(scale > 0.0) || scale > 64.0)
        return fail(QStringLiteral("SCALE must be a number in (0, 64], got '%1'").arg(args.at(3)));

    QString error;
    QSvgRenderer base;
    if (!load(base, args.at(1), error))
        return fail(error);

    QSvgRenderer overlay;
    bool const hasOverlay = args.size() == 5;
    if (hasOverlay && !load(overlay, args.at(4), error))
        return fail(error);

    const QSize size = base.defaultSize();
    const QSize out(
        static_cast<int>(std::lround(size.width() * scale)), static_cast<int>(std::lround(size.height() * scale)));
    if (out.isEmpty())
        return fail(QStringLiteral("scaled size %1x%2 is empty").arg(out.width()).arg(out.height()));

    QImage image(out, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return fail(QStringLiteral("cannot allocate a %1x%2 image").arg(out.width()).arg(out.height()));
    image.fill(Qt::transparent);

    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        base.render(&painter, QRectF(QPointF(0, 0), QSizeF(out)));
        // The overlay sits at the origin at its own size, so a same-sized
        // overlay (a face over the background) lines up pixel for pixel.
        if (hasOverlay)
            overlay.render(&painter, QRectF(QPointF(0, 0), QSizeF(overlay.defaultSize()) * scale));
    }

    if (!image.save(args.at(2), "PNG"))
        return fail(QStringLiteral("cannot write PNG '%1'").arg(args.at(2)));
    return 0;
}
