// SPDX-License-Identifier: MIT
#include "actions/window_drag.h"

#include "core/failure.h"

namespace mofu {

void WindowDrag::grab(float X, float Y)
{
    m_mx = X;
    m_my = Y;
}

float WindowDrag::left_for(float X, float left) const
{
    // With a grab at 300, a pointer at 450 and a left edge of 1000, the new edge is 150 + 1000 =
    // 1150.
    return checked_position((double { X } - m_mx) + left, message_key("the window's new left edge"));
}

float WindowDrag::top_for(float Y, float top) const
{
    return checked_position((double { Y } - m_my) + top, message_key("the window's new top edge"));
}

}
