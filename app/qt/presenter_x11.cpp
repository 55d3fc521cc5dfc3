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

xcb_get_geometry_reply_t* geometry_of(xcb_connection_t* connection, xcb_window_t window)
{
    return xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
}

// Makes `widget` a native window; true when it has the depth the row is sent in.
bool usable_window(QWidget& widget, xcb_window_t& window)
{
    // A window of its own that Qt never paints: the server fills it from pixmaps.
    widget.setAttribute(Qt::WA_NativeWindow);
    widget.setAttribute(Qt::WA_PaintOnScreen);
    widget.setAttribute(Qt::WA_OpaquePaintEvent);
    widget.setAttribute(Qt::WA_NoSystemBackground);
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return false;
    window = static_cast<xcb_window_t>(widget.winId());
    // A part of the window, not a window of the program's for anyone to find by its process.
    xcb_delete_property(connection, window, intern_atom(connection, "_NET_WM_PID"));
    // A round trip: the server has made the window before any other connection names it.
    xcb_get_geometry_reply_t* const shape = geometry_of(connection, window);
    bool const usable = shape != nullptr && shape->depth == x_depth;
    std::free(shape);
    return usable;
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

ServerLink::ServerLink(xcb_window_t probe)
{
    xcb_connection_t* const qt = x_connection();
    xcb_connection_t* const own = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(own) == 0) {
        // The same server when it shows the same window at the same place: Qt may have been
        // told of another display than DISPLAY names.
        xcb_get_geometry_reply_t* const theirs = geometry_of(qt, probe);
        xcb_get_geometry_reply_t* const ours = geometry_of(own, probe);
        bool const same = theirs != nullptr && ours != nullptr && theirs->root == ours->root
            && theirs->depth == ours->depth && theirs->x == ours->x && theirs->y == ours->y
            && theirs->width == ours->width && theirs->height == ours->height;
        std::free(theirs);
        std::free(ours);
        if (same) {
            m_connection = own;
            return;
        }
    }
    xcb_disconnect(own);
}

ServerLink::~ServerLink()
{
    // Every pixmap and graphics context made on the connection goes with it.
    if (m_connection != nullptr)
        xcb_disconnect(m_connection);
}

void ServerLink::drop_events() const
{
    // Nothing is asked for on this connection; only an error can come back (a copy to a
    // window already gone), and it is left unread no longer than until the next stretch.
    while (xcb_generic_event_t* const event = xcb_poll_for_event(m_connection))
        std::free(event);
}

ServerRow::ServerRow(QWidget& window, TickerLabel& label)
    : QWidget(&window)
    , m_label(label)
{
    setGeometry(pixel_rect(geometry::shown_row));
    m_usable = usable_window(*this, m_window);
}

void ServerRow::use(std::shared_ptr<ServerLink> link)
{
    m_link = std::move(link);
    m_connection = m_link->connection();
}

void ServerRow::set_ratio(qreal ratio)
{
    if (ratio == m_ratio && m_pixmap != 0)
        return;
    m_ratio = ratio;
    if (m_connection == nullptr)
        return;
    make_pixmap();
    present();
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
    m_row_width = static_cast<int>(width() * m_ratio);
    m_row_height = static_cast<int>(height() * m_ratio);
    fit_to_ratio(m_connection, m_window, geometry(), m_ratio);
    // Two tiles' room past the row: a new stretch is composed every 1024 device pixels of travel.
    m_pixmap_width = m_row_width + 2 * TickerLabel::tile_width;
    m_pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, x_depth, m_pixmap, m_window, static_cast<std::uint16_t>(m_pixmap_width),
        static_cast<std::uint16_t>(m_row_height));
    m_gc = make_gc(m_connection, m_pixmap);
    // A new stretch goes out in one write, not in pieces the server must read before the next.
    make_room(m_connection, m_pixmap_width * m_row_height * 4);
}

void ServerRow::compose(qint64 from)
{
    // The row's backdrop between the left panel and the end cap is the balloon's white.
    QImage image(m_pixmap_width, m_row_height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    m_label.draw_text_into(image, from);
    m_link->drop_events();
    put_image(m_connection, m_pixmap, m_gc, image);
    m_stretch = from;
    m_stretch_valid = true;
}

void ServerRow::present()
{
    if (m_pixmap == 0)
        return;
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
    if (m_pixmap != 0)
        xcb_flush(m_connection);
}

ServerPicture::ServerPicture(QWidget& window, QRect rect, std::shared_ptr<ServerLink> link)
    : QWidget(&window)
    , m_link(std::move(link))
{
    setGeometry(rect);
    if (usable_window(*this, m_window))
        m_connection = m_link->connection();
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
    if (m_connection == nullptr || m_size.isEmpty())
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
{
    if (m_row->usable())
        m_link = std::make_shared<ServerLink>(m_row->window());
    if (m_link == nullptr || !m_link->ready()) {
        delete m_row;
        m_row = nullptr;
        m_link = nullptr;
        return;
    }
    m_row->use(m_link);
    label.set_repaints(false);
    m_row->show();
    m_face = new ServerPicture(window, picture_rect(Picture::face), m_link);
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

void ServerRowPresenter::set_ratio(qreal ratio) { m_row->set_ratio(ratio); }

void ServerRowPresenter::row_changed() { m_row->present(); }

// The row's and the face's copies of one event go out together, so no one sees one without the other.
void ServerRowPresenter::send() { xcb_flush(m_link->connection()); }

void ServerRowPresenter::caption_changed()
{
    m_row->forget();
    m_row->present();
}

}
