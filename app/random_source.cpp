#include "app/random_source.h"

#include <chrono>

namespace mofu {

void ClockRandom::seed_from_clock()
{
    auto const now = std::chrono::steady_clock::now().time_since_epoch().count()
        ^ std::chrono::system_clock::now().time_since_epoch().count();
    m_engine.seed(static_cast<std::uint64_t>(now));
}

double ClockRandom::next()
{
    // The top 53 bits as a fraction: exactly uniform and never 1, which
    // std::generate_canonical does not promise in libstdc++.
    return static_cast<double>(m_engine() >> 11) * 0x1.0p-53;
}

}
