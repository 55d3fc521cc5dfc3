// SPDX-License-Identifier: MIT
#include "app/qt/picture_control.h"

#include "app/qt/artwork.h"

#include <QPainter>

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
    update();
}

void PictureControl::set_drawn(bool drawn)
{
    if (drawn == m_drawn)
        return;
    m_drawn = drawn;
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
    painter.drawImage(QPoint(0, 0), m_device_pixels);
}

}
