// SPDX-License-Identifier: MIT
#include "core/messages.h"

#include "core/catalog.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace mofu {

namespace {

// Turns an English key into the text shown: while the message language is Japanese the key is
// looked up in a sorted catalog, and the numbered places in the result are then filled from the
// arguments. The language sits in one shared optional, filled from the system when first needed
// unless it was set before. Error numbers are matched to keys in a table and then take the same
// path. Texts with percent inserts are filled by a separate scan that uses neither the catalog nor
// the language.
std::string substitute(std::string_view pattern, std::initializer_list<std::string_view> args)
{
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t n = 0; n < pattern.size(); ++n) {
        char const c = pattern[n];
        // A place is three characters with one digit from 1 to 9, so {0} and {10} stay as written.
        // The size test must come before the reads at n + 1 and n + 2.
        if (c == '{' && n + 2 < pattern.size() && pattern[n + 1] >= '1' && pattern[n + 1] <= '9'
            && pattern[n + 2] == '}') {
            auto const index = static_cast<std::size_t>(pattern[n + 1] - '1');
            // With two arguments, {3} gives index 2 and fails here, so its braces are copied as
            // plain text.
            if (index < args.size()) {
                // The argument goes straight to the output and is not scanned again: a {1} inside
                // it stays literal.
                out += *(args.begin() + index);
                n += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::optional<platform::Language>& chosen_language()
{
    static std::optional<platform::Language> language;
    return language;
}

std::string_view translated(std::string_view english)
{
    if (message_language() != platform::Language::japanese)
        return english;
    auto const entries = catalog::japanese();
    // The search relies on the catalog's byte order. It gives the first entry not less than the
    // key, which may be another text or the end, hence both tests below.
    auto const found = std::lower_bound(entries.begin(), entries.end(), english,
        [](catalog::Entry const& entry, std::string_view key) { return entry.english < key; });
    // A text the catalog lacks shows in English rather than not at all.
    return found != entries.end() && found->english == english ? found->translation : english;
}

// The texts are the GNU C library's, so English messages read as the system's own.
struct NamedError {
    std::errc code;
    char const* english;
};
constexpr NamedError named_errors[] = {
    { std::errc::no_such_file_or_directory, message_key("No such file or directory") },
    { std::errc::permission_denied, message_key("Permission denied") },
    { std::errc::operation_not_permitted, message_key("Operation not permitted") },
    { std::errc::is_a_directory, message_key("Is a directory") },
    { std::errc::not_a_directory, message_key("Not a directory") },
    { std::errc::too_many_symbolic_link_levels, message_key("Too many levels of symbolic links") },
    { std::errc::filename_too_long, message_key("File name too long") },
    { std::errc::io_error, message_key("Input/output error") },
    { std::errc::too_many_files_open, message_key("Too many open files") },
    { std::errc::too_many_files_open_in_system, message_key("Too many open files in system") },
    { std::errc::not_enough_memory, message_key("Cannot allocate memory") },
    { std::errc::no_such_device_or_address, message_key("No such device or address") },
    { std::errc::no_such_device, message_key("No such device") },
    { std::errc::file_too_large, message_key("File too large") },
    { std::errc::value_too_large, message_key("Value too large for defined data type") },
    { std::errc::invalid_argument, message_key("Invalid argument") },
    { std::errc::executable_format_error, message_key("Exec format error") },
    { std::errc::text_file_busy, message_key("Text file busy") },
    { std::errc::resource_unavailable_try_again, message_key("Resource temporarily unavailable") },
    { std::errc::interrupted, message_key("Interrupted system call") },
};

}

platform::Language message_language()
{
    auto& language = chosen_language();
    // A language set before the first call is kept, and the system is then not asked.
    if (!language)
        language = platform::user_language();
    return *language;
}

void set_message_language(platform::Language language) { chosen_language() = language; }

std::string message(std::string_view english, std::initializer_list<std::string_view> args)
{
    return substitute(translated(english), args);
}

std::string system_error_text(int error_number)
{
    for (auto const& named : named_errors)
        if (static_cast<int>(named.code) == error_number)
            return message(named.english);
    // TRANSLATORS: {1} is the system's number for an error that has no text of its own here.
    return message("system error {1}", { std::to_string(error_number) });
}

std::vector<NamedSystemError> named_system_errors()
{
    std::vector<NamedSystemError> known;
    for (auto const& named : named_errors)
        known.push_back({ static_cast<int>(named.code), named.english });
    return known;
}

std::optional<std::string> with_insert_filled(std::string_view text, std::string_view insert)
{
    auto const digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string out;
    for (std::size_t n = 0; n < text.size(); ++n) {
        // A percent sign at the very end or before a non-digit is ordinary text, so %% stays as
        // two characters.
        if (text[n] != '%' || n + 1 == text.size() || !digit(text[n + 1])) {
            out += text[n];
            continue;
        }
        std::size_t end = n + 1;
        while (end < text.size() && digit(text[end]))
            ++end;
        // The whole run of digits is compared, so %10 is refused and not read as %1 followed by a
        // 0.
        if (text.substr(n + 1, end - n - 1) != "1" || insert.empty())
            return std::nullopt;
        // A printf-style format between exclamation marks says how; the text is the same.
        if (end < text.size() && text[end] == '!') {
            auto const close = text.find('!', end + 1);
            // An opening exclamation mark without a closing one gives no result.
            if (close == std::string_view::npos)
                return std::nullopt;
            end = close + 1;
        }
        out += insert;
        // The loop's own increment lands on end: for "%1!s!" at 0, end is 5, n becomes 4 and the
        // scan goes on at 5.
        n = end - 1;
    }
    return out;
}

}
