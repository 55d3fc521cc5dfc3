// SPDX-License-Identifier: MIT
#include "app/keyboard_mode.h"

#include <algorithm>
#include <cstddef>

namespace mofu::keyboard {

// An empty focus means the window is outside keyboard mode; enter sets it, key moves it or acts on
// it, and leave clears it.
void Mode::enter() { m_focus = focus_order.front(); }

void Mode::leave() { m_focus.reset(); }

void Mode::move(int step)
{
    auto const at = std::find(focus_order.begin(), focus_order.end(), *m_focus) - focus_order.begin();
    auto const count = static_cast<std::ptrdiff_t>(focus_order.size());
    // Adding count before the second remainder keeps a step back in range: from launch, (0 - 1) %
    // 2 is -1, and -1 + 2 gives 1, close.
    m_focus = focus_order[static_cast<std::size_t>(((at + step) % count + count) % count)];
}

Mode::Outcome Mode::key(Key key, bool shift, Back& back)
{
    // The cases below dereference the focus unchecked, so they rely on this return.
    if (!m_focus)
        return Outcome::none;
    switch (key) {
    case Key::tab:
        move(shift ? -1 : 1);
        return Outcome::moved;
    case Key::right:
    case Key::down:
        move(1);
        return Outcome::moved;
    case Key::left:
    case Key::up:
        move(-1);
        return Outcome::moved;
    case Key::enter:
    case Key::space:
        accessible::press(*m_focus, back);
        return Outcome::pressed;
    case Key::escape:
        leave();
        return Outcome::left;
    case Key::other:
        break;
    }
    return Outcome::none;
}

}
