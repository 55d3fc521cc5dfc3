// SPDX-License-Identifier: MIT
#include "actions/pointer_capture.h"

#include "core/failure.h"
#include "core/messages.h"

namespace mofu {

namespace {

constexpr int all_buttons = (1 << mouse::button_count) - 1;

constexpr bool is_one_button(int button)
{
    return (button & all_buttons) == button && (button & (button - 1)) == 0 && button != 0;
}

}

void PointerEvents::add(PointerEvent event)
{
    // No report makes more than one event per button and one of its own: this would be a fault of the capture.
    if (m_size == m_events.size())
        throw Failure(message("the program stopped on an error it did not expect"));
    m_events[m_size++] = event;
}

Control PointerCapture::drop(int button)
{
    m_held &= ~button;
    Control const grabbed = m_grabbed;
    if (m_held == 0)
        m_grabbed = Control::other;
    return grabbed;
}

void PointerCapture::let_go(int buttons, PointerEvents& events)
{
    for (int bit = 1; bit <= all_buttons; bit <<= 1) {
        if ((buttons & bit & m_held) == 0)
            continue;
        // Released who knows where: the strip hears it, a button makes no click of it.
        if (drop(bit) == Control::strip)
            events.add({ PointerEvent::Kind::strip_up, bit });
    }
}

PointerEvents PointerCapture::press(int button, Control over, int down)
{
    PointerEvents events;
    if (!is_one_button(button))
        return events;
    // Held buttons no longer down, and this one if it was held: their releases went astray.
    let_go((m_held & ~down) | (m_held & button), events);
    if (m_held == 0)
        m_grabbed = over;
    m_held |= button;
    if (m_grabbed == Control::strip)
        events.add({ PointerEvent::Kind::strip_down, button });
    return events;
}

PointerEvents PointerCapture::move(Control over, int down)
{
    PointerEvents events;
    let_go(m_held & ~down, events);
    Control const target = m_held != 0 ? m_grabbed : over;
    if (target == Control::strip)
        events.add({ PointerEvent::Kind::strip_move, down });
    return events;
}

PointerEvents PointerCapture::release(int button, Control over)
{
    PointerEvents events;
    if (!is_one_button(button) || (m_held & button) == 0)
        return events;
    Control const grabbed = drop(button);
    if (grabbed == Control::strip)
        events.add({ PointerEvent::Kind::strip_up, button });
    else if (button == mouse::left && over == grabbed && grabbed == Control::launch)
        events.add({ PointerEvent::Kind::launch_click, button });
    else if (button == mouse::left && over == grabbed && grabbed == Control::close)
        events.add({ PointerEvent::Kind::close_click, button });
    return events;
}

PointerEvents PointerCapture::capture_lost()
{
    PointerEvents events;
    if (m_held == 0)
        return events;
    m_held = 0;
    Control const grabbed = m_grabbed;
    m_grabbed = Control::other;
    // Another window has the mouse: every button is up, as one release with none named.
    if (grabbed == Control::strip)
        events.add({ PointerEvent::Kind::strip_up, 0 });
    return events;
}

}
