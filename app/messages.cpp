/*
 * Fills the places {1} to {9} of a pattern with the arguments in one pass, so braces inside an
 * argument are not expanded again.
 */
#include "app/messages.h"

namespace mofu {

namespace {

std::string substitute(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t n = 0; n < pattern.size(); ++n) {
        char const c = pattern[n];
        if (c == '{' && n + 2 < pattern.size() && pattern[n + 1] >= '1' && pattern[n + 1] <= '9'
            && pattern[n + 2] == '}') {
            auto const index = static_cast<std::size_t>(pattern[n + 1] - '1');
            // A number with no argument stays as written: {3} with two arguments comes out as {3}.
            if (index < args.size()) {
                out += *(args.begin() + index);
                n += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}

std::string message(std::string_view english, std::initializer_list<std::string_view> args)
{
    return substitute(english, args);
}

}
