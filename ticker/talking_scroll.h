// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace mofu {

// A headline's way from its start to past its end edge, a step a tick, with the
// face's mouth opening and closing two ticks at a time while it goes. Positions
// are twips.
class TalkingScroll {
public:
    TalkingScroll(std::int32_t start_left, std::int32_t end_edge, std::int32_t step);

    // Back to the start, for a new headline.
    void restart();
    // The mouth on scroll tick `substate` (1, 2, ... since the headline was composed).
    void move_mouth(std::int32_t substate);
    // One step to the left, unless the label, as the window measures it, has gone
    // wholly past the end edge: then it stays and the headline is over (true).
    [[nodiscard]] bool advance(float label_left, float label_width);

    [[nodiscard]] std::int32_t lbl_pos() const { return m_lbl_pos; }
    [[nodiscard]] std::int16_t face() const { return m_face; }
    [[nodiscard]] bool talking() const { return m_face == 1; }

private:
    std::int32_t m_start;
    std::int32_t m_end;
    std::int32_t m_step;
    std::int32_t m_lbl_pos = 0;
    std::int16_t m_face = 0;
};

}
