// SPDX-License-Identifier: MIT
#include "ticker/talking_scroll.h"

#include "core/failure.h"

namespace mofu {

// lbl_pos() is 0, not start_left, until restart() runs.
TalkingScroll::TalkingScroll(std::int32_t start_left, std::int32_t end_edge, std::int32_t step)
    : m_start(start_left)
    , m_end(end_edge)
    , m_step(step)
{
}

void TalkingScroll::restart() { m_lbl_pos = m_start; }

// Halving holds each value for two ticks: 1 to 5 give 0, 1, 1, 0, 0.
void TalkingScroll::move_mouth(std::int32_t substate) { m_face = static_cast<std::int16_t>((substate / 2) % 2); }

bool TalkingScroll::advance(float label_left, float label_width)
{
    float const limit
        = checked_position(m_end - static_cast<double>(label_width), message_key("the end test of the headline"));
    // Holds once the right edge is left of the end; exactly on it, the label still steps.
    if (limit > label_left)
        return true;
    m_lbl_pos = checked_sub(m_lbl_pos, m_step, message_key("the headline position"));
    return false;
}

}
