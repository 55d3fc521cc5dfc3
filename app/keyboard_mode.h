// SPDX-License-Identifier: MIT
#pragma once

#include "app/accessible_model.h"

#include <array>
#include <optional>

namespace mofu {

class Back;

// The keyboard's way to the window, which never takes the focus by itself: a global key
// combination brings it forward with the focus on launch; Tab and the arrow keys move
// between the two buttons, Enter and Space press the focused one through the tree's press
// (so the stacking decides, as for the mouse), and Esc gives the keyboard back.
namespace keyboard {

// The combination: Ctrl+Alt+Shift and M, which neither Windows nor the common desktops take.
struct Combination {
    bool control;
    bool alt;
    bool shift;
    char key; // an upper-case letter
    char const* text; // as a user reads it
};
inline constexpr Combination global_combination { true, true, true, 'M', "Ctrl+Alt+Shift+M" };

// The buttons in the order the focus visits them.
inline constexpr std::array<accessible::Item, 2> focus_order { accessible::Item::launch, accessible::Item::close };

enum class Key { tab, left, right, up, down, enter, space, escape, other };

class Mode {
public:
    enum class Outcome {
        none, // the key is not the window's
        moved, // the focus is on another button
        pressed,
        left, // give the keyboard back to the window that had it
    };

    // The global combination was pressed: the window has the keyboard, the focus on launch.
    void enter();
    // A key while the window has the keyboard; `shift` reverses Tab.
    Outcome key(Key key, bool shift, Back& back);
    // Another window took the keyboard.
    void leave();

    // What an adapter does after a key, the same on every platform.
    struct Response {
        bool taken; // the key was the window's: no other handler gets it
        bool focus_shown_again; // the frame (or its absence) drawn, a reader told of the focus
        bool keyboard_given_back; // the window that had the keyboard before gets it back
    };
    [[nodiscard]] static constexpr Response response(Outcome outcome)
    {
        switch (outcome) {
        case Outcome::moved:
            return { true, true, false };
        case Outcome::left:
            return { true, true, true };
        case Outcome::pressed:
            return { true, false, false };
        case Outcome::none:
            break;
        }
        return { false, false, false };
    }

    // The button with the focus, none outside the keyboard mode.
    [[nodiscard]] std::optional<accessible::Item> focus() const { return m_focus; }

private:
    void move(int step);

    std::optional<accessible::Item> m_focus;
};

}

}
