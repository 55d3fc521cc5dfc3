#pragma once

#include "platform/path.h"

#include <array>
#include <cstdint>
#include <string>

namespace mofu {

struct news_part {
    std::string text;
    std::int16_t kind = 0; // 0 or less: plain text; 1..4: a word of list kind - 1 follows
    std::int16_t slot = 0;
};

// The word lists and headline templates, filled once at start and only read afterwards.
struct NewsData {
    static constexpr int list_count = 4;
    static constexpr int words_per_list = 1025;
    static constexpr int template_capacity = 255;
    static constexpr int parts_per_template = 21;
    static constexpr int slot_count = 21;

    static constexpr std::array<char const*, list_count> word_files { "Hinmei.sys", "Jinmei.sys", "Syozai.sys",
        "Do.sys" };
    static constexpr char const* template_file = "mofunews.sys";

    // The last entry of part_count holds the terminating count, hence one more than templates.
    std::array<std::int16_t, template_capacity + 1> part_count {};
    std::array<std::int16_t, list_count> word_max {};
    std::array<std::array<std::string, words_per_list>, list_count> words;
    std::array<std::array<news_part, parts_per_template>, template_capacity + 1> parts;
    std::int16_t msg_num = 0;
};

// Reads the five data files from `folder` (the working folder when empty) into `data`.
// Throws mofu::Failure naming the file, the line and field, and the cause.
void load_news(NewsData& data, platform::Path const& folder = {});

}
