// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#pragma once

#include <cstddef>
#include <optional>

namespace mofu::keyboard {

// Which of the running copies the global combination reaches. The desktop gives the combination to
// one program only: the first copy to take it holds it, brings itself forward with it, and while a
// copy has the keyboard hands the keyboard to the next copy in the order they started, so that the
// key reaches every copy. The others try to take it at every check, so that one of them holds it
// within a check of the holder's end. A copy tells its reader of the key only while it reaches it.
class Holder {
public:
    enum class Reach {
        unknown, // not tried yet
        holds, // this copy has the combination
        through_another_copy, // another copy holds it and hands the keyboard on to this one
        taken, // another program holds it: the combination does not reach this copy
    };

    // Milliseconds between two checks while this copy does not hold the combination.
    static constexpr int check_interval = 500;
    // Failed checks with no copy holding before a copy that was reached says it no longer is: the
    // copy that took the key over from an ended holder may not have said so yet at the first.
    static constexpr int checks_before_taken = 2;

    // Whether to try to take the combination now (the platform's check, every check_interval).
    [[nodiscard]] bool wants_key() const { return m_reach != Reach::holds; }
    // The platform's answer to a try: whether this copy now holds the combination, and whether
    // another running copy says it holds it.
    void tried(bool took, bool another_copy_holds);
    [[nodiscard]] Reach reach() const { return m_reach; }
    // Whether a reader may be told that the combination brings this copy the keyboard.
    [[nodiscard]] bool reaches() const { return m_reach == Reach::holds || m_reach == Reach::through_another_copy; }

    // The combination pressed at the holder: the copy, of `count` in the order they started, that
    // gets the keyboard. With none in keyboard mode, the holder itself (`self`); with one, the next
    // after it, round to the first.
    [[nodiscard]] static std::size_t next(
        std::size_t count, std::optional<std::size_t> in_keyboard_mode, std::size_t self);

private:
    Reach m_reach = Reach::unknown;
    int m_unheld_checks = 0;
};

}
