#pragma once

#include "data/news_data.h"

#include <array>
#include <cstddef>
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

}
