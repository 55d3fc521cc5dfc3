// SPDX-License-Identifier: MIT
#pragma once

namespace mofu {

// The grab point of a drag, in twips from the title strip's corner, and where
// the window goes when the pointer moves from it.
class WindowDrag {
public:
    void grab(float X, float Y);

    // The strip moves with the window, so X - mx is how far the pointer has gone
    // from the grab point since the window last followed: the new edge is that
    // much past `left` (or `top`), formed in double and rounded once.
    [[nodiscard]] float left_for(float X, float left) const;
    [[nodiscard]] float top_for(float Y, float top) const;

    [[nodiscard]] float mx() const { return m_mx; }
    [[nodiscard]] float my() const { return m_my; }

private:
    float m_mx = 0;
    float m_my = 0;
};

}
