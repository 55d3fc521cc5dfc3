// SPDX-License-Identifier: MIT
#pragma once

#include "platform/system.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mofu {

// A message for the user, in the user's language. `english` is the message as
// written in the code and its key in the catalog (po/, turned into a table at
// build time); {1}, {2}... in it stand for `args` in order, so that a translation
// may place them where its grammar wants.
std::string message(std::string_view english, std::initializer_list<std::string_view> args = {});

// Marks a text that is translated later, where it is shown, through message():
// the catalog's extractor finds it by this name.
constexpr char const* message_key(char const* english) { return english; }

// The language of messages: the user's, asked of the system once, at first use.
platform::Language message_language();
// Sets it for the rest of the run, for tests that check both languages.
void set_message_language(platform::Language language);

// A system error number (errno) as text, in the message language: the system's
// own texts follow the locale, which need not match the message language.
std::string system_error_text(int error_number);

// A system's error text with its insert %1 (or %1!...!) replaced by `insert`; none when
// the text asks for any other insert, or for %1 with nothing to put there.
std::optional<std::string> with_insert_filled(std::string_view text, std::string_view insert);

// The error numbers system_error_text() names by their own text, with that text in English.
struct NamedSystemError {
    int number;
    char const* english;
};
std::vector<NamedSystemError> named_system_errors();

}
