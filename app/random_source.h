#pragma once

#include <cstdint>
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
    void seed_from_clock() override;
    double next() override;

private:
    std::mt19937_64 m_engine;
};

}
