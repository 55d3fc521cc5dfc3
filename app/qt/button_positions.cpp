// SPDX-License-Identifier: MIT
#include "app/qt/button_positions.h"

#include "app/qt/window_system.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cmath>

namespace mofu {

namespace {

qreal fixed(xcb_input_fp1616_t value) { return static_cast<qreal>(value) / 65536.0; }

Qt::MouseButton qt_button_of(std::uint32_t button)
{
    switch (button) {
    case 1:
        return Qt::LeftButton;
    case 2:
        return Qt::MiddleButton;
    case 3:
        return Qt::RightButton;
    case 8:
        return Qt::BackButton;
    case 9:
        return Qt::ForwardButton;
    default:
        return Qt::NoButton;
    }
}

// Hands `window` a button event that the device made at `seen`.
void send(QWindow& window, QEvent::Type type, auto const& seen, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QPointF const global = seen.root / window.devicePixelRatio();
    QPointF const local = window.mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, buttons, QGuiApplication::keyboardModifiers());
    event.setTimestamp(seen.time);
    QCoreApplication::sendEvent(&window, &event);
}

}

ButtonPositions::ButtonPositions()
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return;
    xcb_query_extension_reply_t const* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (extension == nullptr || extension->present == 0)
        return;
    // The server assigns this number at run time, and extensions share one generic event type, so
    // the filter needs it to tell them apart.
    m_opcode = extension->major_opcode;
    qGuiApp->installNativeEventFilter(this);
    m_installed = true;
}

ButtonPositions::~ButtonPositions()
{
    if (m_installed && qGuiApp != nullptr)
        qGuiApp->removeNativeEventFilter(this);
}

bool ButtonPositions::nativeEventFilter(QByteArray const& type, void* message, qintptr* /*result*/)
{
    if (type != "xcb_generic_event_t")
        return false;
    auto const* event = static_cast<xcb_generic_event_t const*>(message);
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC)
        return false;
    auto const* generic = static_cast<xcb_ge_generic_event_t const*>(message);
    if (generic->extension != m_opcode
        || (generic->event_type != XCB_INPUT_BUTTON_PRESS && generic->event_type != XCB_INPUT_BUTTON_RELEASE
            && generic->event_type != XCB_INPUT_MOTION))
        return false;
    // A motion event has the layout of a button event.
    auto const* button = static_cast<xcb_input_button_press_event_t const*>(message);
    bool const from_device = button->deviceid == button->sourceid;
    if (!from_device)
        find_folded_clicks(*button);
    if (generic->event_type == XCB_INPUT_MOTION)
        return false;
    Seen const seen { button->time, button->event_type, button->detail, button->deviceid, button->sourceid,
        QPointF(fixed(button->root_x), fixed(button->root_y)) };
    m_seen[m_next] = seen;
    m_next = (m_next + 1) % m_seen.size();
    if (from_device) {
        if (m_unreported.size() == m_seen.size())
            m_unreported.erase(m_unreported.begin());
        m_unreported.push_back(seen);
    }
    return false; // Qt goes on to handle it
}

void ButtonPositions::find_folded_clicks(xcb_input_button_press_event_t const& event)
{
    QPointF const root(fixed(event.root_x), fixed(event.root_y));
    // The master's buttons just before this event.
    auto const held = [&](std::uint32_t button) {
        std::uint32_t const* mask = xcb_input_button_press_button_mask(&event);
        return button / 32 < event.buttons_len && (mask[button / 32] & (1U << (button % 32))) != 0;
    };
    auto const of_source = [&](Seen const& seen) { return seen.device == event.sourceid; };
    auto entry = std::find_if(m_unreported.begin(), m_unreported.end(), of_source);
    while (entry != m_unreported.end()) {
        // The master reports what the device did: this one is accounted for.
        if (event.event_type != XCB_INPUT_MOTION && entry->kind == event.event_type && entry->button == event.detail
            && entry->time == event.time) {
            m_unreported.erase(entry);
            return;
        }
        auto const next = std::find_if(entry + 1, m_unreported.end(), of_source);
        // A release and a press that the master, still holding the button, never reported,
        // though this later event of it, or one where the press was, comes after them.
        bool const folded = entry->kind == XCB_INPUT_BUTTON_RELEASE && next != m_unreported.end()
            && next->kind == XCB_INPUT_BUTTON_PRESS && next->button == entry->button && next->time <= event.time
            && (next->time < event.time || next->root == root) && held(entry->button)
            && qt_button_of(entry->button) != Qt::NoButton;
        if (folded) {
            if (m_folded.size() == m_seen.size())
                m_folded.erase(m_folded.begin());
            m_folded.push_back({ *entry, *next });
            m_unreported.erase(next);
            m_unreported.erase(entry);
        } else if (entry->time < event.time) {
            m_unreported.erase(entry); // reported in a way not matched here, or to another client
        } else {
            return;
        }
        entry = std::find_if(m_unreported.begin(), m_unreported.end(), of_source);
    }
}

void ButtonPositions::replay_folded_clicks(QWindow& window, QEvent const& any)
{
    if (m_folded.empty())
        return;
    auto const type = any.type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
        && type != QEvent::MouseButtonRelease)
        return;
    auto const& event = static_cast<QMouseEvent const&>(any);
    // The buttons Qt holds just before `event`.
    Qt::MouseButtons held = event.buttons();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held &= ~event.button();
    else if (type == QEvent::MouseButtonRelease)
        held |= event.button();
    while (!m_folded.empty()) {
        auto const [release, press] = m_folded.front();
        Qt::MouseButton const button = qt_button_of(release.button);
        if (event.timestamp() < press.time)
            return;
        if (!held.testFlag(button)) {
            // Not before Qt has had the press that the release ends, which comes no later
            // than the folded press; after that, Qt has let the button go and nothing is left to put back.
            if (event.timestamp() == press.time)
                return;
            m_folded.erase(m_folded.begin());
            continue;
        }
        m_folded.erase(m_folded.begin());
        send(window, QEvent::MouseButtonRelease, release, button, held & ~button);
        send(window, QEvent::MouseButtonPress, press, button, held);
    }
}

QPointF ButtonPositions::correction(std::uint32_t time, QPointF native) const
{
    for (auto const& master : m_seen) {
        // The master pointer's event names the device it came from.
        if (master.time != time || master.kind == 0 || master.device == master.source
            || std::abs(master.root.x() - native.x()) > 1 || std::abs(master.root.y() - native.y()) > 1)
            continue;
        // A master at (300, 200) and its device at (290, 200) give (-10, 0), to be added to the
        // master's position.
        for (auto const& device : m_seen)
            if (device.time == time && device.kind == master.kind && device.button == master.button
                && device.device == master.source && device.source == master.source)
                return device.root - master.root;
    }
    return {};
}

}
