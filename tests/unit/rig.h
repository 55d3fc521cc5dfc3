// SPDX-License-Identifier: MIT
#pragma once

#include "app/back.h"
#include "app/geometry.h"
#include "tests/unit/test_support.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mofu::testing {

// The window's logic wired to a fake toolkit and scripted draws; its start-up
// loads `news` and finds the companion program in "found/". `back` holds
// references to the other members, so a Rig stays where it was made.
struct Rig {
    Rig() = default;
    Rig(Rig const&) = delete;
    Rig& operator=(Rig const&) = delete;

    FakeToolkit toolkit;
    ScriptedRandom random;
    NewsData news;
    bool companion_missing = false;
    std::unique_ptr<Back> back = std::make_unique<Back>(
        toolkit, random, [this](NewsData& loaded) { loaded = news; },
        [this](std::string const& name) {
            if (companion_missing)
                throw Failure("no " + name + " here");
            return platform::ProgramStart { platform::path_from_utf8("found/" + name), {} };
        });

    // Puts templates and words into the tables as the loader would leave them.
    void set_news(std::vector<std::vector<news_part>> const& templates,
        std::vector<std::vector<std::string>> const& lists = {}, std::int16_t terminating_count = 0)
    {
        fill_news(news, templates, lists, terminating_count);
    }

    static void fill_news(NewsData& news, std::vector<std::vector<news_part>> const& templates,
        std::vector<std::vector<std::string>> const& lists = {}, std::int16_t terminating_count = 0)
    {
        news = *NewsData::from_tables(templates, lists, terminating_count);
    }

    // The ticker running, as after start-up, with the start-up's own calls forgotten.
    void start_ticker()
    {
        back->Form_Load();
        toolkit.log.clear();
    }

    void tick(int times = 1)
    {
        for (int n = 0; n < times; ++n)
            back->Timer1_Timer();
    }

    // Shown as the logic last set it, or as the window starts.
    [[nodiscard]] bool shown(Picture picture) const
    {
        auto const found = toolkit.visible_pictures.find(picture);
        return found != toolkit.visible_pictures.end() ? found->second : geometry::visible_at_start(picture);
    }

    // A left click at the middle of a picture's place, on whatever the program's stacking puts
    // there: a button whose pressed picture shows is covered by it.
    void click_middle_of(Picture picture)
    {
        auto const& place = geometry::picture_rect(picture);
        float const x = static_cast<float>(place.left) + static_cast<float>(place.width) / 2;
        float const y = static_cast<float>(place.top) + static_cast<float>(place.height) / 2;
        Picture const over = geometry::picture_at([this](Picture p) { return shown(p); },
            [&](geometry::Rect const& r) {
                return x >= static_cast<float>(r.left) && x < static_cast<float>(r.right())
                    && y >= static_cast<float>(r.top) && y < static_cast<float>(r.top + r.height);
            });
        back->mouse_down(over, mouse::left, mouse::left, 0, x, y);
        back->mouse_up(over, mouse::left, 0, x, y);
    }

    // A user's session, one event a letter: t tick, p press on the title strip, r its
    // release, L a click on the launch button, C on the close button.
    void play(std::string_view events)
    {
        for (char const event : events) {
            switch (event) {
            case 't':
                tick();
                break;
            case 'p':
                back->Image2_MouseDown(1, 0, 150, 60);
                break;
            case 'r':
                back->Image2_MouseUp(1, 0, 150, 60);
                break;
            case 'L':
                click_middle_of(Picture::launch_button);
                break;
            case 'C':
                click_middle_of(Picture::close_button);
                break;
            default:
                throw std::invalid_argument(std::string("unknown event ") + event);
            }
        }
    }

    // Ticks until the headline in view has gone by; the number of ticks, or -1 past `limit`.
    int tick_to_next_headline(int limit = 10000)
    {
        int ticks = 0;
        do {
            tick();
            ++ticks;
        } while (back->substate() != 0 && ticks <= limit);
        return ticks <= limit ? ticks : -1;
    }
};

inline news_part text(std::string t) { return { std::move(t), 0, 0 }; }
inline news_part word(std::string t, std::int16_t kind, std::int16_t slot) { return { std::move(t), kind, slot }; }

}
