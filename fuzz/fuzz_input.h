#pragma once

#include "data/news_data.h"

#include <array>
#include <cstddef>
#include <regex>
#include <string>
#include <string_view>

namespace mofu::fuzzing {

// The five data files in the order a fuzzer input holds them.
inline constexpr std::array<char const*, 5> input_files { NewsData::word_files[0], NewsData::word_files[1],
    NewsData::word_files[2], NewsData::word_files[3], NewsData::template_file };

// Splits a fuzzer input into the bytes of the five files at the separator FF FF. A file
// missing at the end is empty; FF FF after the fourth separator belongs to the last file.
// Shared by the fuzzer and the regression test, so a finding replays exactly.
inline std::array<std::string_view, input_files.size()> split_input(std::string_view input)
{
    constexpr std::string_view separator = "\xFF\xFF";
    std::array<std::string_view, input_files.size()> files {};
    for (std::size_t n = 0; n < files.size(); ++n) {
        std::size_t const end = n + 1 < files.size() ? input.find(separator) : std::string_view::npos;
        files[n] = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view {} : input.substr(end + separator.size());
    }
    return files;
}

// How a loader message shows the field it found: not at all, whole, or broken (cut
// short, as what() is a C string and ends at a NUL, or not in any form a field is shown).
enum class Shown { none, whole, broken };

// Takes a message apart by its fixed text: "<file>[, line L, field F | , after line L]: <cause>",
// where two causes quote the field found, "expected <what>, a whole number ..., but found
// <field>" and "found <field> where the file must begin ...". <what> is one of the loader's
// own phrases, so the field is found by what surrounds it, never by searching for words
// that the field may hold too. A field is "text" (cut to 40 characters with ...) or
// "bytes" and at most 8 of them in hex (with " ..." when there are more).
// std::regex: GoogleTest's own regex on Windows knows neither groups nor alternatives.
inline Shown field_shown_in(std::string const& message)
{
    static std::regex const place(
        R"(^(Hinmei|Jinmei|Syozai|Do|mofunews)\.sys(, line [1-9][0-9]*, field [1-9][0-9]*|, after line [1-9][0-9]*)?: ([\s\S]*)$)");
    static std::regex const expected_number(
        R"(^expected (the count of template [1-9][0-9]*( \(or 0 to end the templates\))?|the (kind|slot) of part [1-9][0-9]* of template [1-9][0-9]*), a whole number from -32768 to 32767, but found ([\s\S]*)$)");
    static std::regex const heading_found(
        R"(^found ([\s\S]*) where the file must begin with a count of parts \(the count of template 1\): a template file has no heading line, unlike a word list$)");
    static std::regex const field(R"(^(bytes [0-9A-F]{2}( [0-9A-F]{2}){0,7}( \.\.\.)?|"[^\x00-\x1F\x7F]*")$)");
    std::smatch parts;
    if (!std::regex_match(message, parts, place))
        return Shown::none;
    std::string const cause = parts[3].str();
    std::smatch shown;
    if (std::regex_match(cause, shown, expected_number))
        return std::regex_match(shown[4].str(), field) ? Shown::whole : Shown::broken;
    if (std::regex_match(cause, shown, heading_found))
        return std::regex_match(shown[1].str(), field) ? Shown::whole : Shown::broken;
    // The fixed text before a field is there, but what should follow it is not.
    if (cause.starts_with("expected ") || cause.starts_with("found "))
        return Shown::broken;
    return Shown::none;
}

}
