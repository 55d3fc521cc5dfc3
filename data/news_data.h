// SPDX-License-Identifier: MIT
#pragma once

#include "platform/path.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mofu {

struct news_part {
    std::string text;
    std::int16_t kind = 0; // 0 or less: plain text; 1..4: a word of list kind - 1 follows
    std::int16_t slot = 0;
    bool operator==(news_part const&) const = default;
};

// The word lists and headline templates, filled once at start and only read afterwards:
// load_news() fills them from the files, from_tables() from values, and nothing else writes them.
// Every index is checked: one outside its table throws std::out_of_range.
class NewsData {
public:
    static constexpr int list_count = 4;
    static constexpr int words_per_list = 1025;
    static constexpr int template_capacity = 255;
    static constexpr int parts_per_template = 21;
    static constexpr int slot_count = 21;

    static constexpr std::array<char const*, list_count> word_files { "Hinmei.sys", "Jinmei.sys", "Syozai.sys",
        "Do.sys" };
    static constexpr char const* template_file = "mofunews.sys";

    // The index of the last template: -1 when none was read.
    [[nodiscard]] std::int16_t msg_num() const { return m_msg_num; }
    // The parts of template `t`; at msg_num() + 1 the terminating count as read.
    [[nodiscard]] std::int16_t part_count(std::size_t t) const { return m_part_count.at(t); }
    [[nodiscard]] news_part const& part(std::size_t t, std::size_t p) const { return m_parts.at(t).at(p); }
    // The index of the last word of list `k`: -1 for an empty list.
    [[nodiscard]] std::int16_t word_max(std::size_t k) const { return m_word_max.at(k); }
    // Word `n` of list `k`; an empty text past the last word.
    [[nodiscard]] std::string const& word(std::size_t k, std::size_t n) const { return m_words.at(k).at(n); }

    // The tables as the loader leaves them for these templates and lists (at most four, and
    // the tables' sizes); what the composer then does with them is its own affair.
    static std::unique_ptr<NewsData> from_tables(std::vector<std::vector<news_part>> const& templates,
        std::vector<std::vector<std::string>> const& lists = {}, std::int16_t terminating_count = 0);

private:
    friend class NewsLoader;
    friend class TemplateReader;

    // The last entry of part_count holds the terminating count, hence one more than templates.
    std::array<std::int16_t, template_capacity + 1> m_part_count {};
    std::array<std::int16_t, list_count> m_word_max {};
    std::array<std::array<std::string, words_per_list>, list_count> m_words;
    std::array<std::array<news_part, parts_per_template>, template_capacity + 1> m_parts;
    std::int16_t m_msg_num = 0;
};

// Reads the five data files from `folder` (the working folder when empty) into `data`.
// Throws mofu::Failure naming the file, the line and field, and the cause.
void load_news(NewsData& data, platform::Path const& folder = {});

}
