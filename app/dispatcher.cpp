// SPDX-License-Identifier: MIT
#include "app/dispatcher.h"

#include <exception>
#include <utility>

namespace mofu {

Dispatcher::Dispatcher(Toolkit& toolkit, FailureHandler on_failure)
    : m_toolkit(toolkit)
    , m_on_failure(std::move(on_failure))
{
}

void Dispatcher::dispatch(std::function<void()> const& handler)
{
    if (m_ended)
        return;
    try {
        handler();
    } catch (std::exception const& failure) {
        m_ended = true;
        // Stopping a timer does not fail; should it, the first failure is still the one reported.
        try {
            m_toolkit.set_timer_interval(0);
        } catch (std::exception const&) {
        }
        m_on_failure(failure.what());
    }
}

}
