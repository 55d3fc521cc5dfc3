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
    painter.drawPixmap(QPointF(0, 0), m_pixmap);
}

}
