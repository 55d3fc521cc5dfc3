// SPDX-License-Identifier: MIT
#include "ticker/headline_composer.h"

#include "core/failure.h"

#include <cmath>

namespace mofu {

std::string const& HeadlineComposer::compose(NewsData const& news, RandomSource& random)
{
    m_msg.clear();
    m_slot_used.fill(0);

    auto const templates = checked_add<std::int16_t>(news.msg_num(), 1, message_key("the template count"));
    auto const i = static_cast<std::int16_t>(std::floor(random.next() * static_cast<double>(templates)));

    // Counted up rather than to count - 1, so a terminating count of -32768 cannot overflow.
    int const count = news.part_count(static_cast<std::size_t>(i));
    for (int j = 0; j < count; ++j) {
        auto const& p = news.part(static_cast<std::size_t>(i), static_cast<std::size_t>(j));
        m_msg += p.text;
        if (p.kind <= 0)
            continue;
        auto const k
            = static_cast<std::size_t>(checked_sub<std::int16_t>(p.kind, 1, message_key("the word list index")));
        auto const s = static_cast<std::size_t>(p.slot);
        auto& used = m_slot_used.at(k);
        // A slot draws while its number is ahead of the words drawn so far; else it repeats its word.
        if (p.slot > used) {
            // floor(r * max) + 1 rather than floor(r * max + 1): the same index, except that
            // adding 1 before the floor can round an r just below 1 up past the last word.
            auto const n
                = static_cast<std::int32_t>(std::floor(random.next() * static_cast<double>(news.word_max(k))) + 1.0);
            m_slot_word.at(k).at(s) = news.word(k, static_cast<std::size_t>(n));
            used = checked_add<std::int16_t>(used, 1, message_key("the words drawn for a list"));
        }
        m_msg += m_slot_word.at(k).at(s);
    }
    return m_msg;
}

std::string const& HeadlineComposer::slot_word(std::size_t list, std::size_t slot) const
{
    return m_slot_word.at(list).at(slot);
}

std::int16_t HeadlineComposer::slot_used(std::size_t list) const { return m_slot_used.at(list); }

}
