/*
 * A click shows a picture, picks the mode and zeroes substate; that mode's tick then counts
 * substate up and acts once it equals countdown_end.
 */
#include "app/back.h"
#include "app/failure.h"

namespace mofu {

namespace {

// Ticks after the click on which the button acts: the click leaves 0, five ticks count to 5.
constexpr std::int32_t countdown_end = 5;

}

void Back::Image6_Click()
{
    m_toolkit.set_visible(Picture::Image8, true);
    state = launching_mode;
    // The tick tests for equality, so a count left above 5 from before the click would pass the
    // end unnoticed.
    substate = 0;
}

void Back::Image7_Click()
{
    m_toolkit.set_visible(Picture::Image9, true);
    state = closing_mode;
    substate = 0;
}

void Back::launch_tick()
{
    if (substate != countdown_end) {
        substate = checked_add(substate, 1, message_key("the launch countdown"));
        return;
    }
    m_toolkit.start_program(companion_program);
    m_toolkit.unload();
    m_toolkit.end();
}

void Back::close_tick()
{
    if (substate != countdown_end) {
        substate = checked_add(substate, 1, message_key("the close countdown"));
        return;
    }
    m_toolkit.unload();
    m_toolkit.end();
}

}
