// SPDX-License-Identifier: MIT
#include "platform/system.h"

#include <optional>

namespace mofu::platform {

namespace {

// The language of a locale name such as ja_JP.UTF-8 or en@quot; none for one without a catalog here.
std::optional<Language> language_of(std::string_view name)
{
    auto const code = name.substr(0, name.find_first_of("_.@"));
    if (code == "ja")
        return Language::japanese;
    if (code == "en" || code == "C" || code == "POSIX")
        return Language::english;
    return std::nullopt;
}

bool is_c_locale(std::string_view locale)
{
    auto const code = locale.substr(0, locale.find_first_of(".@"));
    return code.empty() || code == "C" || code == "POSIX";
}

}

Language language_from_variables(std::string_view language_list, std::string_view locale)
{
    if (is_c_locale(locale))
        return Language::english;
    if (language_list.empty())
        return language_of(locale).value_or(Language::english);
    // The first entry with messages in its language wins; English is every list's last resort.
    for (;;) {
        auto const colon = language_list.find(':');
        if (auto const language = language_of(language_list.substr(0, colon)))
            return *language;
        if (colon == std::string_view::npos)
            return Language::english;
        language_list.remove_prefix(colon + 1);
    }
}

}
