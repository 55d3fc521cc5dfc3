// SPDX-License-Identifier: MIT
#pragma once

#include "app/toolkit.h"

#include <functional>
#include <string>

namespace mofu {

// Runs each event of the logic, one at a time. A failure in one stops the timer,
// ends the run (no handler runs after it) and goes to the one failure report.
class Dispatcher {
public:
    using FailureHandler = std::function<void(std::string const&)>;

    Dispatcher(Toolkit& toolkit, FailureHandler on_failure);

    void dispatch(std::function<void()> const& handler);
    // The program has ended: every later event is dropped.
    void end() { m_ended = true; }
    [[nodiscard]] bool ended() const { return m_ended; }

private:
    Toolkit& m_toolkit;
    FailureHandler m_on_failure;
    bool m_ended = false;
};

}
