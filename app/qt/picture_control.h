// SPDX-License-Identifier: MIT
#pragma once

#include "app/toolkit.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace mofu {

// A picture control: draws its picture, nothing else; mouse input it does not use
// goes to the window, never to the control behind it.
class PictureControl final : public QWidget {
public:
    PictureControl(QWidget* parent, Picture picture);
    void set_pixmap(QPixmap const& pixmap);
    // Drawn blank instead of hidden: the control under the pointer stays where it is, so the
    // window system is asked nothing when the picture comes and goes.
    void set_drawn(bool drawn);
    [[nodiscard]] bool drawn() const { return m_drawn; }
    [[nodiscard]] Picture picture() const { return m_picture; }
    [[nodiscard]] QPixmap const& pixmap() const { return m_pixmap; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void mark_opaque();

    Picture m_picture;
    QPixmap m_pixmap;
    QImage m_device_pixels; // the picture copied one to one, never scaled while painting
    bool m_drawn = true;
};

}
