// SPDX-License-Identifier: MIT
#pragma once

#include "core/messages.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace mofu {

// Every failure of the program travels as this exception to the one place that reports it.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `what` names the value for the message, in English, marked with message_key().

// Integer arithmetic that the program guards: an overflow is a failure, never a wrap.
// Worked out in 64 bits, where the sum or difference of two 32-bit values cannot
// overflow, then range-checked: portable to every compiler, no builtins.
template <typename Int>
Int checked_range(std::int64_t value, char const* what)
{
    if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
        // TRANSLATORS: {1} is a value named with message_key(), such as "the tick count".
        throw Failure(message("integer overflow in {1}", { message(what) }));
    return static_cast<Int>(value);
}

template <typename Int>
Int checked_add(Int a, Int b, char const* what)
{
    static_assert(std::is_signed_v<Int> && sizeof(Int) <= sizeof(std::int32_t), "16- and 32-bit integers only");
    return checked_range<Int>(std::int64_t { a } + std::int64_t { b }, what);
}

template <typename Int>
Int checked_sub(Int a, Int b, char const* what)
{
    static_assert(std::is_signed_v<Int> && sizeof(Int) <= sizeof(std::int32_t), "16- and 32-bit integers only");
    return checked_range<Int>(std::int64_t { a } - std::int64_t { b }, what);
}

// A floating-point result that is about to become a window or label position.
inline float checked_position(double value, char const* what)
{
    auto const f = static_cast<float>(value);
    if (!(f == f) || f > std::numeric_limits<float>::max() || f < -std::numeric_limits<float>::max())
        // TRANSLATORS: {1} is a value named with message_key(), such as "the window's new left edge".
        throw Failure(message("floating-point fault in {1}", { message(what) }));
    return f;
}

}
