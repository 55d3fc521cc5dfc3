// SPDX-License-Identifier: MIT
#pragma once

namespace mofu {

// Why no one can see the toy just now; several can hold at once.
enum class Unseen : unsigned {
    hidden = 1, // unmapped, minimised, not exposed
    covered = 2, // wholly behind other windows
    locked = 4, // the session locked, or its screen saver running
    display_off = 8, // the display switched off
};

// Ticking pauses while no one can see the toy and resumes where it stood: while any reason holds,
// the timer the logic asked for does not run, so no tick advances the headline or the face; once
// seen again it runs at the logic's interval from the state it stopped in. Each adapter runs its
// platform timer at `interval()` and tells this when the toy is seen or unseen.
class Ticking {
public:
    // The interval the logic sets; 0 stops the timer.
    void ask(int milliseconds) { m_asked = milliseconds; }
    void set(Unseen why, bool holds)
    {
        auto const bit = static_cast<unsigned>(why);
        m_unseen = holds ? (m_unseen | bit) : (m_unseen & ~bit);
    }
    [[nodiscard]] bool unseen() const { return m_unseen != 0; }
    // The platform timer's interval now, in milliseconds; 0: stopped.
    [[nodiscard]] int interval() const { return m_unseen != 0 ? 0 : m_asked; }

private:
    int m_asked = 0;
    unsigned m_unseen = 0;
};

}
