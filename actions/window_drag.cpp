#include "app/back.h"
#include "app/failure.h"

namespace mofu {

// Every press, with any button, starts a drag and takes a new grab point, so a
// second button pressed mid-drag re-grabs where the pointer is and nothing jumps.
void Back::Image2_MouseDown(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float Y)
{
    state = dragging_mode;
    mx = X;
    my = Y;
}

// X and Y are measured from the strip, which moves with the window, so X - mx is
// how far the pointer has gone from the grab point since the window last followed.
void Back::Image2_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float Y)
{
    if (state != dragging_mode)
        return;
    double const left = m_toolkit.window_left();
    m_toolkit.set_window_left(checked_position((double { X } - mx) + left, message_key("the window's new left edge")));
    // Read after the sideways move, as the move may have changed it.
    double const top = m_toolkit.window_top();
    m_toolkit.set_window_top(checked_position((double { Y } - my) + top, message_key("the window's new top edge")));
}

// The release of any one button ends the drag.
void Back::Image2_MouseUp(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/, float /*Y*/)
{
    state = ticker_mode;
}

}
