// SPDX-License-Identifier: MIT
#include "actions/button_countdown.h"

#include "core/failure.h"

namespace mofu {

ButtonCountdown::ButtonCountdown(char const* what)
    : m_what(what)
{
}

bool ButtonCountdown::tick(std::int32_t& substate) const
{
    // Tested before counting, so a count that has reached 5 stays there and a further tick answers
    // true again.
    if (substate == last_count)
        return true;
    substate = checked_add(substate, 1, m_what);
    return false;
}

}
