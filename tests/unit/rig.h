#pragma once

#include "app/back.h"
#include "tests/unit/test_support.h"

#include <memory>
#include <vector>

namespace mofu::testing {

// The window's logic wired to a fake toolkit and scripted draws. `back` holds
// references to the other two members, so a Rig stays where it was made.
struct Rig {
    Rig() = default;
    Rig(Rig const&) = delete;
    Rig& operator=(Rig const&) = delete;

    FakeToolkit toolkit;
    ScriptedRandom random;
    std::unique_ptr<Back> back = std::make_unique<Back>(toolkit, random);

    // Puts templates and words into the tables as the loader would leave them.
    void set_news(std::vector<std::vector<news_part>> const& templates,
        std::vector<std::vector<std::string>> const& lists = {}, std::int16_t terminating_count = 0)
    {
        auto& news = back->news;
        for (std::size_t i = 0; i < templates.size(); ++i) {
            news.part_count[i] = static_cast<std::int16_t>(templates[i].size());
            for (std::size_t j = 0; j < templates[i].size(); ++j)
                news.parts[i][j] = templates[i][j];
        }
        news.part_count[templates.size()] = terminating_count;
        news.msg_num = static_cast<std::int16_t>(static_cast<int>(templates.size()) - 1);
        for (std::size_t k = 0; k < NewsData::list_count; ++k) {
            auto const& words = k < lists.size() ? lists[k] : std::vector<std::string> {};
            for (std::size_t n = 0; n < words.size(); ++n)
                news.words[k][n] = words[n];
            news.word_max[k] = static_cast<std::int16_t>(static_cast<int>(words.size()) - 1);
        }
    }

    // The ticker running, as after start-up.
    void start_ticker()
    {
        back->state = Back::ticker_mode;
        back->substate = 0;
    }

    void tick(int times = 1)
    {
        for (int n = 0; n < times; ++n)
            back->Timer1_Timer();
    }
};

inline news_part text(std::string t) { return { std::move(t), 0, 0 }; }
inline news_part word(std::string t, std::int16_t kind, std::int16_t slot) { return { std::move(t), kind, slot }; }

}
