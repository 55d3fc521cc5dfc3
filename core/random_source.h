// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <random>

namespace mofu {

// The one uniform random sequence of the program; tests script it.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void seed_from_clock() = 0;
    // The next number r of the sequence, 0 <= r < 1.
    virtual double next() = 0;
};

class ClockRandom final : public RandomSource {
public:
    using Clock = std::function<std::uint64_t()>;

    // The clock is read once per seeding; tests give one that tells the same time.
    explicit ClockRandom(Clock clock = system_clocks);
    void seed_from_clock() override;
    double next() override;

    // The steady and the wall clock mixed: differs from run to run and from moment to moment.
    static std::uint64_t system_clocks();

private:
    Clock m_clock;
    std::mt19937_64 m_engine;
};

}
