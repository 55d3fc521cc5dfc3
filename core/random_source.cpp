// SPDX-License-Identifier: MIT
#include "core/random_source.h"

#include <chrono>
#include <utility>

namespace mofu {

ClockRandom::ClockRandom(Clock clock)
    : m_clock(std::move(clock))
{
}

std::uint64_t ClockRandom::system_clocks()
{
    auto const now = std::chrono::steady_clock::now().time_since_epoch().count()
        ^ std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(now);
}

void ClockRandom::seed_from_clock() { m_engine.seed(m_clock()); }

double ClockRandom::next()
{
    // The top 53 bits as a fraction: exactly uniform and never 1, which
    // std::generate_canonical does not promise in libstdc++.
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

}
