// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace mofu {

// The wait between a click on a button and its action, counted in the mode's
// tick count: the click sets it to 0, the next five ticks raise it to 5, and the
// sixth finds 5 and acts.
class ButtonCountdown {
public:
    // `what` names the count in an overflow message (marked with message_key()).
    explicit ButtonCountdown(char const* what);

    // One tick: true when the button acts now, else `substate` counts on.
    [[nodiscard]] bool tick(std::int32_t& substate) const;

    static constexpr std::int32_t last_count = 5;

private:
    char const* m_what;
};

}
