// SPDX-License-Identifier: MIT
#pragma once

#include <xcb/xproto.h>

class QWidget;

namespace mofu {

// On a Wayland session a client cannot place its own window; through XWayland
// it can. Decided before the application object exists, and only when the user
// has not chosen a Qt platform.
void prefer_xwayland();
// The decision itself, from the values of QT_QPA_PLATFORM, WAYLAND_DISPLAY and DISPLAY.
bool should_prefer_xwayland(char const* qt_platform, char const* wayland_display, char const* x_display);
// On X, frames go to the server in the connection rather than in shared memory;
// also decided before the application object exists.
void send_frames_through_the_connection();
// Qt's own event dispatcher instead of GLib's, unless the user chose; before the application object exists.
void wait_in_qts_own_loop();

// Native Wayland: the compositor moves the window, the program cannot.
bool compositor_moves_windows();

// Qt's own connection to the X server; null on any other window system.
xcb_connection_t* x_connection();
// The atom of `name` on that connection, XCB_ATOM_NONE when the server gives none.
xcb_atom_t intern_atom(xcb_connection_t* connection, char const* name);

// Keeps the window off the taskbar and pager where the window system has such
// hints (X11); call before the window is first shown.
void keep_off_taskbar(QWidget& window);

// Lets `connection` take `bytes` in one write, as far as the system grants.
void make_room(xcb_connection_t* connection, int bytes);
// On X, lets the connection take a whole frame of the window at its ratio in one write.
void make_room_for_a_frame(QWidget const& window);

}
