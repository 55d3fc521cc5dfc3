#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace mofu {

// Every failure of the program travels as this exception to the one place that reports it.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Integer arithmetic that the program guards: an overflow is a failure, never a wrap.
template <typename Int>
Int checked_add(Int a, Int b, char const* what)
{
    Int result {};
    if (__builtin_add_overflow(a, b, &result))
        throw Failure(std::string("integer overflow in ") + what);
    return result;
}

template <typename Int>
Int checked_sub(Int a, Int b, char const* what)
{
    Int result {};
    if (__builtin_sub_overflow(a, b, &result))
        throw Failure(std::string("integer overflow in ") + what);
    return result;
}

// A floating-point result that is about to become a window or label position.
inline float checked_position(double value, char const* what)
{
    auto const f = static_cast<float>(value);
    if (!(f == f) || f > std::numeric_limits<float>::max() || f < -std::numeric_limits<float>::max())
        throw Failure(std::string("floating-point fault in ") + what);
    return f;
}

}
