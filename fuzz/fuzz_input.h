// SPDX-License-Identifier: MIT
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
// where the causes that quote the field found are the loader's own sentences around it:
// "<what> must be <allowed>, but the field holds <field>: ...", "<what> is written in full-width
// digits, <field>: ...", "the file must begin with ..., but it begins with <field>: ...", a list
// number that "must be a number, but the field holds <field>: ...", a part count that does
// not match its parts, where "line L, field F holds <field> where ...", "<field> stands where the
// part count ... belongs", and the slips of the input method that quote the field or the text before it. <what> and
// <allowed> are the loader's own phrases, so the field is found by what surrounds it, never by searching for words that
// the field may hold too. A field is "text" (cut to 40 characters with ...) or "bytes" and at most 8 of them in hex
// (with " ..." when there are more). std::regex: GoogleTest's own regex on Windows knows neither groups nor
// alternatives.
inline Shown field_shown_in(std::string const& message)
{
    static std::regex const place(
        R"(^(Hinmei|Jinmei|Syozai|Do|mofunews)\.sys(, line [1-9][0-9]*, field [1-9][0-9]*|, after line [1-9][0-9]*)?: ([\s\S]*)$)");
    std::string const what
        = R"((the part count of template [1-9][0-9]*|the (list|slot) number of part [1-9][0-9]* of template [1-9][0-9]*))";
    std::string const allowed
        = R"((a number from 1 to 21 \(0 ends the templates\)|0 for a plain part or 1 to 4 for a part followed by a word of a word list|a number from 0 to 20))";
    std::string const part = R"(part [1-9][0-9]* of template [1-9][0-9]*)";
    static std::array<std::regex, 11> const quoting {
        std::regex(
            "^" + what + " must be " + allowed + R"(, but the field holds ([\s\S]*): write such a number there$)"),
        std::regex("^" + what
            + R"( is written in full-width digits, ([\s\S]*): write it in half-width digits, as "[-+0-9 ]*"$)"),
        std::regex(
            R"(^the file must begin with the part count of template 1, but it begins with ([\s\S]*): a template file has no heading line, unlike a word list; remove that line$)"),
        std::regex("^the list number of " + part
            + R"( must be a number, but the field holds ([\s\S]*): (after each part's text comes its list number: 0 for a plain part or 1 to 4 for a part followed by a word of a word list|)"
            + part
            + R"( is a plain part \(list number 0\), which has no slot number, so the [0-9]+ after it was read as the text of )"
            + part + R"(; remove that [0-9]+)$)"),
        std::regex(
            R"(^the part count of template [1-9][0-9]* is -?[0-9]+, but the template has [0-9]+ parts: line [1-9][0-9]*, field [1-9][0-9]* holds ([\s\S]*) where the part count of template [1-9][0-9]* belongs; change the part count of template [1-9][0-9]* to [0-9]+, or remove the extra parts$)"),
        std::regex("^line [1-9][0-9]* ends with a comma, which leaves an empty field that was read as the text of "
            + part
            + R"(, and so ([\s\S]*) stands where its list number belongs: remove the comma at the end of line [1-9][0-9]*$)"),
        std::regex(
            R"(^([\s\S]*) stands where the part count of template [1-9][0-9]* belongs, and the fields from there do not read as more parts of template [1-9][0-9]* either \(a part is its text, its list number and, for a list number of 1 to 4, its slot number\): write the part count of template [1-9][0-9]* there; or, if these fields belong to template [1-9][0-9]*, write them as parts and add 1 to its part count, now -?[0-9]+, for each part they make$)"),
        std::regex(
            "^" + what + R"re( holds ([\s\S]*), in which a full-width comma "(，|、)" ends a field: [\s\S]*$)re"),
        std::regex("^" + what
            + R"( is ([\s\S]*), with a full-width space "　" in it, which a number cannot hold: remove that space, and type numbers with the Japanese input off$)"),
        std::regex("^the text of " + part
            + R"re( is ([\s\S]*), in which a full-width comma "(，|、)" stands where a field ends, before a number: [\s\S]*$)re"),
        std::regex("^the list number of " + part
            + R"( is missing: its text is ([\s\S]*), whose last digit [1-4] is the list number with the comma before it left out, so each field after it moved one place; write "[\s\S]*" in place of [\s\S]*$)"),
    };
    // Where each sentence's field is among its groups.
    static std::array<std::size_t, 11> const field_group { 4, 3, 1, 1, 1, 1, 1, 3, 3, 1, 1 };
    static std::regex const heads("^(" + what
        + R"( must be | is written in full-width digits|the file must begin with|the part count of template [1-9][0-9]* is -?[0-9]+, but the template has [0-9]+ parts: line )[\s\S]*$)");
    static std::regex const field(R"(^(bytes [0-9A-F]{2}( [0-9A-F]{2}){0,7}( \.\.\.)?|"[^\x00-\x1F\x7F]*")$)");
    std::smatch parts;
    if (!std::regex_match(message, parts, place))
        return Shown::none;
    std::string const cause = parts[3].str();
    std::smatch shown;
    for (std::size_t n = 0; n < quoting.size(); ++n)
        if (std::regex_match(cause, shown, quoting[n]))
            return std::regex_match(shown[field_group[n]].str(), field) ? Shown::whole : Shown::broken;
    // The fixed text before a field is there, but what should follow it is not.
    if (std::regex_match(cause, heads))
        return Shown::broken;
    return Shown::none;
}

}
