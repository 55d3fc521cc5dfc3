// SPDX-License-Identifier: MIT
#include "app/qt/picture_control.h"

#include "app/qt/artwork.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

namespace mofu {

PictureControl::PictureControl(QWidget* parent, Picture picture)
    : QWidget(parent)
    , m_picture(picture)
{
    setGeometry(picture_rect(picture));
}

void PictureControl::set_pixmap(QPixmap const& pixmap)
{
    m_pixmap = pixmap;
    m_device_pixels = pixmap.toImage();
    m_device_pixels.setDevicePixelRatio(1);
    mark_opaque();
    update();
}

void PictureControl::mark_opaque()
{
    // An opaque picture hides what lies behind it: Qt then leaves it out of the part of each
    // control behind to paint, which stays one rectangle instead of several around it.
    setAttribute(Qt::WA_OpaquePaintEvent, m_drawn && !m_pixmap.isNull() && !m_pixmap.hasAlphaChannel());
}

void PictureControl::set_drawn(bool drawn)
{
    if (drawn == m_drawn)
        return;
    m_drawn = drawn;
    mark_opaque();
    update();
}

void PictureControl::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_drawn)
        return;
    QPainter painter(this);
    qreal const ratio = devicePixelRatioF();
    if (m_pixmap.devicePixelRatio() != ratio) {
        // Only between a change of screen and the pictures rendered for it.
        painter.drawPixmap(QPointF(0, 0), m_pixmap);
        return;
    }
    // In device pixels: a plain copy, with no scaling for Qt to spread over its threads.
    painter.setTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    // One rectangle of the part to paint at a time: under a clip of several (the controls in
    // front cut holes in it) Qt blends span by span, over its threads from 96 spans on.
    QRegion const shown = painter.paintEngine()->systemClip();
    if (shown.rectCount() <= 1) {
        painter.drawImage(QPoint(0, 0), m_device_pixels);
        return;
    }
    QTransform const to_picture = painter.deviceTransform().inverted();
    for (QRect const& part : shown) {
        painter.setClipRect(to_picture.mapRect(QRectF(part)), Qt::ReplaceClip);
        painter.drawImage(QPoint(0, 0), m_device_pixels);
    }
}

}
