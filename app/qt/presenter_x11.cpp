// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#include "app/qt/presenter_x11.h"

#include "app/geometry.h"
#include "app/qt/artwork.h"
#include "app/qt/ticker_label.h"
#include "app/qt/window_system.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

namespace mofu {

namespace {

constexpr std::uint8_t x_depth = 24; // the only depth the row is sent in: 32 bits a pixel, the top byte unused

// A native window of depth 24 on Qt's connection, else none.
xcb_connection_t* usable_connection(QWidget& widget, xcb_window_t& window)
{
    // A window of its own that Qt never paints: the server fills it from pixmaps.
    widget.setAttribute(Qt::WA_NativeWindow);
    widget.setAttribute(Qt::WA_PaintOnScreen);
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
    widget.setAttribute(Qt::WA_NoSystemBackground);
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return nullptr;
    window = static_cast<xcb_window_t>(widget.winId());
    // A part of the window, not a window of the program's for anyone to find by its process.
    xcb_delete_property(connection, window, intern_atom(connection, "_NET_WM_PID"));
    xcb_get_geometry_reply_t* const shape
        = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    bool const usable = shape != nullptr && shape->depth == x_depth;
    std::free(shape);
    return usable ? connection : nullptr;
}

// Sends an opaque image into a pixmap at (0, 0), in pieces of whole rows that fit the server's largest request.
void put_image(xcb_connection_t* connection, xcb_pixmap_t pixmap, xcb_gcontext_t gc, QImage const& image)
{
    auto const stride = static_cast<std::size_t>(image.bytesPerLine());
    std::size_t const largest
        = std::size_t { xcb_get_maximum_request_length(connection) } * 4 - sizeof(xcb_put_image_request_t);
    int const rows_a_piece = std::max(1, static_cast<int>(largest / stride));
    for (int top = 0; top < image.height(); top += rows_a_piece) {
        int const rows = std::min(rows_a_piece, image.height() - top);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(image.width()),
            static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0, x_depth,
            static_cast<std::uint32_t>(static_cast<std::size_t>(rows) * stride), image.constScanLine(top));
    }
}

// Qt leaves a native child window at the device size it had on the screen it was made on: on a
// screen of another ratio it is given the device rectangle of its logical one at that ratio.
void fit_to_ratio(xcb_connection_t* connection, xcb_window_t window, QRect const& logical, qreal ratio)
{
    auto const edge = [ratio](int pixels) { return static_cast<std::int32_t>(geometry::device_edge(pixels, ratio)); };
    std::int32_t const left = edge(logical.x());
    std::int32_t const top = edge(logical.y());
    std::array<std::uint32_t, 4> const values { static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
        static_cast<std::uint32_t>(edge(logical.x() + logical.width()) - left),
        static_cast<std::uint32_t>(edge(logical.y() + logical.height()) - top) };
    xcb_configure_window(connection, window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values.data());
}

xcb_gcontext_t make_gc(xcb_connection_t* connection, xcb_drawable_t drawable)
{
    xcb_gcontext_t const gc = xcb_generate_id(connection);
    // No exposure events for the copies: each would wake the program.
    std::uint32_t const no_exposures = 0;
    xcb_create_gc(connection, gc, drawable, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures);
    return gc;
}

}

ServerRow::ServerRow(QWidget& window, TickerLabel& label)
    : QWidget(&window)
    , m_label(label)
{
    setGeometry(pixel_rect(geometry::shown_row));
    m_connection = usable_connection(*this, m_window);
}

ServerRow::~ServerRow() { release(); }

void ServerRow::release()
{
    if (m_connection == nullptr)
        return;
    if (m_gc != 0)
        xcb_free_gc(m_connection, m_gc);
    if (m_pixmap != 0)
        xcb_free_pixmap(m_connection, m_pixmap);
    if (m_gc != 0 || m_pixmap != 0)
        xcb_flush(m_connection);
    m_gc = 0;
    m_pixmap = 0;
    m_stretch_valid = false;
}

void ServerRow::make_pixmap()
{
    release();
    m_ratio = devicePixelRatioF();
    m_row_width = static_cast<int>(width() * m_ratio);
    m_row_height = static_cast<int>(height() * m_ratio);
    fit_to_ratio(m_connection, m_window, geometry(), m_ratio);
    // Two tiles' room past the row: a new stretch is composed every 1024 device pixels of travel.
    m_pixmap_width = m_row_width + 2 * TickerLabel::tile_width;
    m_pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, x_depth, m_pixmap, m_window, static_cast<std::uint16_t>(m_pixmap_width),
        static_cast<std::uint16_t>(m_row_height));
    m_gc = make_gc(m_connection, m_pixmap);
}

void ServerRow::compose(qint64 from)
{
    // The row's backdrop between the left panel and the end cap is the balloon's white.
    QImage image(m_pixmap_width, m_row_height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    m_label.draw_text_into(image, from);
    put_image(m_connection, m_pixmap, m_gc, image);
    m_stretch = from;
    m_stretch_valid = true;
}

void ServerRow::present()
{
    if (m_connection == nullptr)
        return;
    // Made again at another ratio (a move to another screen).
    if (devicePixelRatioF() != m_ratio)
        make_pixmap();
    // The text's device x at the row's left edge; the label starts at the window's left.
    qint64 const origin = geometry::device_edge(m_label.left(), m_ratio);
    qint64 const shown_from = geometry::device_edge(geometry::to_pixels(geometry::shown_row.left), m_ratio) - origin;
    if (!m_stretch_valid || shown_from < m_stretch || shown_from + m_row_width > m_stretch + m_pixmap_width)
        compose(shown_from);
    xcb_copy_area(m_connection, m_pixmap, m_window, m_gc, static_cast<std::int16_t>(shown_from - m_stretch), 0, 0, 0,
        static_cast<std::uint16_t>(m_row_width), static_cast<std::uint16_t>(m_row_height));
}

void ServerRow::paintEvent(QPaintEvent* /*event*/)
{
    present();
    if (m_connection != nullptr)
        xcb_flush(m_connection);
}

ServerPicture::ServerPicture(QWidget& window, QRect rect)
    : QWidget(&window)
{
    setGeometry(rect);
    m_connection = usable_connection(*this, m_window);
}

ServerPicture::~ServerPicture() { release(); }

void ServerPicture::release()
{
    if (m_connection == nullptr)
        return;
    for (xcb_pixmap_t& pixmap : m_pixmaps) {
        if (pixmap != 0)
            xcb_free_pixmap(m_connection, pixmap);
        pixmap = 0;
    }
    if (m_gc != 0)
        xcb_free_gc(m_connection, m_gc);
    m_gc = 0;
    xcb_flush(m_connection);
}

void ServerPicture::set_looks(QImage const& shown, QImage const& blank)
{
    release();
    m_looks = { blank.convertToFormat(QImage::Format_ARGB32_Premultiplied),
        shown.convertToFormat(QImage::Format_ARGB32_Premultiplied) };
    m_size = shown.size();
    if (m_connection != nullptr)
        fit_to_ratio(m_connection, m_window, geometry(), devicePixelRatioF());
    present();
}

void ServerPicture::show_look(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    present();
}

void ServerPicture::present()
{
    if (m_connection == nullptr || m_looks[0].isNull())
        return;
    if (m_gc == 0) {
        m_gc = make_gc(m_connection, m_window);
        for (std::size_t n = 0; n < m_pixmaps.size(); ++n) {
            m_pixmaps[n] = xcb_generate_id(m_connection);
            xcb_create_pixmap(m_connection, x_depth, m_pixmaps[n], m_window, static_cast<std::uint16_t>(m_size.width()),
                static_cast<std::uint16_t>(m_size.height()));
            put_image(m_connection, m_pixmaps[n], m_gc, m_looks[n]);
        }
    }
    xcb_copy_area(m_connection, m_pixmaps[m_shown ? 1 : 0], m_window, m_gc, 0, 0, 0, 0,
        static_cast<std::uint16_t>(m_size.width()), static_cast<std::uint16_t>(m_size.height()));
}

void ServerPicture::paintEvent(QPaintEvent* /*event*/)
{
    present();
    if (m_connection != nullptr)
        xcb_flush(m_connection);
}

ServerRowPresenter::ServerRowPresenter(QWidget& window, TickerLabel& label)
    : m_row(new ServerRow(window, label))
    , m_connection(x_connection())
{
    if (!m_row->ready()) {
        delete m_row;
        m_row = nullptr;
        return;
    }
    label.set_repaints(false);
    m_row->show();
    m_face = new ServerPicture(window, picture_rect(Picture::face));
    if (m_face->ready()) {
        m_face->show();
    } else {
        delete m_face;
        m_face = nullptr;
    }
}

bool ServerRowPresenter::set_face_looks(QImage const& talking, QImage const& blank)
{
    if (m_face == nullptr)
        return false;
    m_face->set_looks(talking, blank);
    return true;
}

void ServerRowPresenter::show_face(bool talking)
{
    if (m_face != nullptr)
        m_face->show_look(talking);
}

void ServerRowPresenter::row_changed() { m_row->present(); }

// The row's and the face's copies of one event go out together, so no one sees one without the other.
void ServerRowPresenter::send() { xcb_flush(m_connection); }

void ServerRowPresenter::caption_changed()
{
    m_row->forget();
    m_row->present();
}

}
