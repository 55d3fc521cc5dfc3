// SPDX-License-Identifier: MIT
#include "app/qt/button_positions.h"

#include "app/qt/window_system.h"

#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cmath>

namespace mofu {

ButtonPositions::ButtonPositions()
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return;
    xcb_query_extension_reply_t const* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (extension == nullptr || extension->present == 0)
        return;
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
        || (generic->event_type != XCB_INPUT_BUTTON_PRESS && generic->event_type != XCB_INPUT_BUTTON_RELEASE))
        return false;
    auto const* button = static_cast<xcb_input_button_press_event_t const*>(message);
    auto const fixed = [](xcb_input_fp1616_t value) { return static_cast<qreal>(value) / 65536.0; };
    m_seen[m_next] = { button->time, button->event_type, button->detail, button->deviceid, button->sourceid,
        QPointF(fixed(button->root_x), fixed(button->root_y)) };
    m_next = (m_next + 1) % m_seen.size();
    return false; // Qt goes on to handle it
}

QPointF ButtonPositions::correction(std::uint32_t time, QPointF native) const
{
    for (auto const& master : m_seen) {
        // The master pointer's event names the device it came from.
        if (master.time != time || master.kind == 0 || master.device == master.source
            || std::abs(master.root.x() - native.x()) > 1 || std::abs(master.root.y() - native.y()) > 1)
            continue;
        for (auto const& device : m_seen)
            if (device.time == time && device.kind == master.kind && device.button == master.button
                && device.device == master.source && device.source == master.source)
                return device.root - master.root;
    }
    return {};
}

}
