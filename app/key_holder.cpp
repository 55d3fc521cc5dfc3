// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#include "app/key_holder.h"

namespace mofu::keyboard {

void Holder::tried(bool took, bool another_copy_holds)
{
    if (took || another_copy_holds) {
        m_reach = took ? Reach::holds : Reach::through_another_copy;
        m_unheld_checks = 0;
        return;
    }
    // Known at once at the start; once reached, only after the copy taking over has had its check.
    ++m_unheld_checks;
    if (m_reach == Reach::unknown || m_unheld_checks >= checks_before_taken)
        m_reach = Reach::taken;
}

std::size_t Holder::next(std::size_t count, std::optional<std::size_t> in_keyboard_mode, std::size_t self)
{
    if (!in_keyboard_mode || count == 0 || *in_keyboard_mode >= count)
        return self;
    return (*in_keyboard_mode + 1) % count;
}

}
