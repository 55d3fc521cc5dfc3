#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace mofu {

// A message for the user, in the user's language. `english` is the message as
// written in the code and its key in the catalog; {1}, {2}... in it stand for
// `args` in order, so that a translation may place them where its grammar wants.
std::string message(std::string_view english, std::initializer_list<std::string_view> args = {});

}
