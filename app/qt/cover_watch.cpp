// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#include "app/qt/cover_watch.h"

#include "app/qt/window_system.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace mofu {

// Turns the X server's visibility events for one window into calls of m_on_change, made only when
// the covered state flips. The constructor adds those events to Qt's selection and installs the
// object as a native event filter; nativeEventFilter compares what arrives with m_covered. Without
// an X connection no filter is installed and the callback never runs.
CoverWatch::CoverWatch(QWidget& window, std::function<void(bool covered)> on_change)
    : QObject(&window)
    , m_window(static_cast<std::uint32_t>(window.winId()))
    , m_on_change(std::move(on_change))
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return;
    // Qt does not ask for visibility changes: added to the events it selects, never in their place.
    xcb_get_window_attributes_reply_t* const attributes
        = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, m_window), nullptr);
    if (attributes == nullptr)
        return;
    // The request below replaces this client's whole mask for the window, so Qt's bits have to be
    // carried over.
    std::uint32_t const mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, m_window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// Qt ignores the removal of a filter that was not installed, as after an early return above.
CoverWatch::~CoverWatch() { QCoreApplication::instance()->removeNativeEventFilter(this); }

bool CoverWatch::nativeEventFilter(QByteArray const& type, void* message, qintptr* /*result*/)
{
    if (type != "xcb_generic_event_t")
        return false;
    auto const* event = static_cast<xcb_generic_event_t const*>(message);
    // The top bit marks an event sent by another client; the rest is the type.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    auto const* visibility = reinterpret_cast<xcb_visibility_notify_event_t const*>(event);
    if (visibility->window != m_window)
        return false;
    // Partly covered counts as showing.
    bool const covered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered != m_covered) {
        m_covered = covered;
        m_on_change(covered);
    }
    // Qt may hear it too.
    return false;
}

}
