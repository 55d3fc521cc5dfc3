// SPDX-License-Identifier: MIT
#pragma once

#include "core/random_source.h"
#include "data/news_data.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mofu {

// Puts each headline together from a random template and random words. The
// words drawn into the slots outlive their headline: a slot named again before
// it draws in a later headline repeats the word it held then.
class HeadlineComposer {
public:
    // A new headline from `news`, taking its draws from `random`; also kept as msg().
    std::string const& compose(NewsData const& news, RandomSource& random);

    [[nodiscard]] std::string const& msg() const { return m_msg; }
    // The word in slot `slot` of word list `list` (0 to 3) and the words drawn for
    // that list in the current headline.
    [[nodiscard]] std::string const& slot_word(std::size_t list, std::size_t slot) const;
    [[nodiscard]] std::int16_t slot_used(std::size_t list) const;

private:
    std::string m_msg;
    std::array<std::array<std::string, NewsData::slot_count>, NewsData::list_count> m_slot_word;
    std::array<std::int16_t, NewsData::list_count> m_slot_used {};
};

}
