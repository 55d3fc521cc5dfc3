#include "app/back.h"
#include "app/failure.h"
#include "app/geometry.h"

#include <cmath>

namespace mofu {

namespace {

constexpr std::int32_t start_left = geometry::label_start;
constexpr std::int32_t end_edge = geometry::label_end;
constexpr std::int32_t step = 3 * geometry::twips_per_pixel; // 3 pixels a tick

}

void Back::compose_headline()
{
    lbl_pos = start_left;
    m_toolkit.set_label_left(static_cast<float>(lbl_pos));
    msg.clear();
    slot_used.fill(0);

    auto const templates = checked_add<std::int16_t>(news.msg_num, 1, message_key("the template count"));
    auto const i = static_cast<std::int16_t>(std::floor(m_random.next() * static_cast<double>(templates)));

    // Counted up rather than to count - 1, so a terminating count of -32768 cannot overflow.
    int const count = news.part_count.at(static_cast<std::size_t>(i));
    for (int j = 0; j < count; ++j) {
        auto const& p = news.parts.at(static_cast<std::size_t>(i)).at(static_cast<std::size_t>(j));
        msg += p.text;
        if (p.kind <= 0)
            continue;
        auto const k
            = static_cast<std::size_t>(checked_sub<std::int16_t>(p.kind, 1, message_key("the word list index")));
        auto const s = static_cast<std::size_t>(p.slot);
        auto& used = slot_used.at(k);
        // A slot draws while its number is ahead of the words drawn so far; else it repeats its word.
        if (p.slot > used) {
            // floor(r * max) + 1 rather than floor(r * max + 1): the same index, except that
            // adding 1 before the floor can round an r just below 1 up past the last word.
            auto const n = static_cast<std::int32_t>(
                std::floor(m_random.next() * static_cast<double>(news.word_max.at(k))) + 1.0);
            slot_word.at(k).at(s) = news.words.at(k).at(static_cast<std::size_t>(n));
            used = checked_add<std::int16_t>(used, 1, message_key("the words drawn for a list"));
        }
        msg += slot_word.at(k).at(s);
    }
    m_toolkit.set_caption(msg);
}

void Back::news_tick()
{
    if (substate == 0) {
        compose_headline();
    } else {
        face = static_cast<std::int16_t>((substate / 2) % 2);
        m_toolkit.set_visible(Picture::Image5, face == 1);

        float const width = m_toolkit.label_width();
        float const left = m_toolkit.label_left();
        float const limit
            = checked_position(end_edge - static_cast<double>(width), message_key("the end test of the headline"));
        if (limit > left)
            substate = -1; // gone behind the left panel: the next tick composes
        else
            lbl_pos = checked_sub(lbl_pos, step, message_key("the headline position"));
    }
    substate = checked_add(substate, 1, message_key("the tick count"));
    m_toolkit.set_label_left(static_cast<float>(lbl_pos));
}

void Back::drag_tick() { }

}
