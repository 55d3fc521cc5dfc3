// SPDX-License-Identifier: MIT
#include "app/qt/window_system.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <sys/socket.h>

#include <cstdlib>
#include <cstring>

namespace mofu {

bool should_prefer_xwayland(char const* qt_platform, char const* wayland_display, char const* x_display)
{
    auto const set = [](char const* value) { return value != nullptr && *value != '\0'; };
    return !set(qt_platform) && set(wayland_display) && set(x_display);
}

void prefer_xwayland()
{
    if (should_prefer_xwayland(std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

void send_frames_through_the_connection()
{
    // A tick changes a 240 x 16 strip. Through shared memory each such frame waits for
    // the X server to report it done, a round trip that costs both processes more than
    // sending the few kilobytes themselves (bench/RESULTS.md).
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

void wait_in_qts_own_loop()
{
    // The program needs nothing of GLib's main loop; Qt's own waits for the same timer and
    // the same connection with less work a tick (bench/RESULTS.md).
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

bool compositor_moves_windows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

xcb_connection_t* x_connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_atom_t intern_atom(xcb_connection_t* connection, char const* name)
{
    auto const cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    xcb_atom_t const atom = reply != nullptr ? reply->atom : xcb_atom_t { XCB_ATOM_NONE };
    std::free(reply);
    return atom;
}

void keep_off_taskbar(QWidget& window)
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return;
    // Qt keeps the states it finds on the unmapped window when it maps it.
    xcb_atom_t const states[] = { intern_atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
        intern_atom(connection, "_NET_WM_STATE_SKIP_PAGER") };
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window.winId()),
        intern_atom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

void make_room(xcb_connection_t* connection, int bytes)
{
    int const socket = xcb_get_file_descriptor(connection);
    int now = 0;
    socklen_t length = sizeof now;
    if (getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &now, &length) == 0 && now < bytes)
        setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

void make_room_for_a_frame(QWidget const& window)
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return;
    // A tick's strip at scale 3 (138 KB) fills the socket's default buffer: the write then
    // waits for the server to read, a second wake-up a tick. Room for two whole frames
    // lets every paint go out in one write; the system caps what it grants.
    qreal const ratio = window.devicePixelRatioF();
    auto const frame = static_cast<int>(window.width() * ratio) * static_cast<int>(window.height() * ratio) * 4;
    make_room(connection, 2 * frame);
}

}
