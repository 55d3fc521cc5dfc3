// SPDX-License-Identifier: MIT
#pragma once

#include "app/toolkit.h"
#include "core/failure.h"
#include "core/messages.h"
#include "core/random_source.h"
#include "platform/system.h"
#include "tests/unit/temp_folder.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace mofu::platform {

// A path in a failed check, as the messages write it.
inline void PrintTo(Path const& path, std::ostream* out) { *out << '"' << utf8_of(path) << '"'; }

}

namespace mofu::testing {

// The message language for one scope.
class InLanguage {
public:
    explicit InLanguage(platform::Language language)
        : m_before(message_language())
    {
        set_message_language(language);
    }
    ~InLanguage() { set_message_language(m_before); }
    InLanguage(InLanguage const&) = delete;
    InLanguage& operator=(InLanguage const&) = delete;

private:
    platform::Language m_before;
};

// Draws given in advance; running out is a test failure, not a silent zero.
class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom() = default;
    ScriptedRandom(std::initializer_list<double> draws)
        : pending(draws)
    {
    }
    void seed_from_clock() override
    {
        ++seeds;
        if (on_seed)
            on_seed();
        if (log != nullptr)
            log->push_back("seed");
    }
    double next() override
    {
        if (pending.empty())
            throw std::logic_error("the test gave no more random draws");
        double const r = pending.front();
        pending.pop_front();
        ++drawn;
        return r;
    }
    void push(std::initializer_list<double> draws) { pending.insert(pending.end(), draws); }

    std::deque<double> pending;
    // Where the seed is noted beside the toolkit's calls (FakeToolkit::log), when set.
    std::vector<std::string>* log = nullptr;
    std::function<void()> on_seed;
    int seeds = 0;
    int drawn = 0;
};

// A toolkit that remembers what the logic asked of it and answers like a window
// whose label is `width_of(caption)` twips wide.
class FakeToolkit final : public Toolkit {
public:
    void show_window() override { log.push_back("show"); }
    void set_timer_interval(int milliseconds) override
    {
        timer_interval = milliseconds;
        log.push_back("timer " + std::to_string(milliseconds));
    }
    void set_visible(Picture picture, bool visible) override
    {
        visible_pictures[picture] = visible;
        ++visibility_sets[picture];
    }
    void set_caption(std::string const& text) override
    {
        caption = text;
        ++captions_set;
        log.push_back("caption");
    }
    void announce_headline() override { announced.push_back(caption); }
    void set_label_left(float twips) override
    {
        left = twips;
        log.push_back("left " + std::to_string(static_cast<int>(twips)));
    }
    [[nodiscard]] float label_left() const override { return left; }
    [[nodiscard]] float label_width() const override { return width_of ? width_of(caption) : 0.0F; }
    [[nodiscard]] float window_left() const override { return window_x; }
    [[nodiscard]] float window_top() const override { return window_y; }
    void set_window_left(float twips) override
    {
        window_x = twips;
        log.push_back("window left");
        if (after_window_left)
            after_window_left();
    }
    void set_window_top(float twips) override
    {
        window_y = twips;
        log.push_back("window top");
    }
    void start_program(std::string const& name, platform::ProgramStart const& start) override
    {
        log.push_back("start " + fs_path(start.program).generic_string());
        if (start_fails)
            throw std::runtime_error("cannot start " + name);
        started.push_back(name);
    }
    void unload() override { log.push_back("unload"); }
    void end() override
    {
        log.push_back("end");
        ended = true;
    }

    [[nodiscard]] bool shown(Picture picture) const
    {
        auto const found = visible_pictures.find(picture);
        return found != visible_pictures.end() && found->second;
    }

    std::function<float(std::string const&)> width_of;
    std::function<void()> after_window_left;
    std::vector<std::string> log;
    std::map<Picture, bool> visible_pictures;
    std::map<Picture, int> visibility_sets;
    std::vector<std::string> started;
    std::string caption;
    int captions_set = 0;
    std::vector<std::string> announced; // the caption at each announcement
    int timer_interval = 0;
    float left = 0;
    float window_x = 0;
    float window_y = 0;
    bool start_fails = false;
    bool ended = false;
};

// The message of the mofu::Failure that `run` throws; a test failure when it throws none.
inline std::string failure_of(std::function<void()> const& run)
{
    try {
        run();
    } catch (Failure const& failure) {
        return failure.what();
    }
    ADD_FAILURE() << "no mofu::Failure was thrown";
    return {};
}

// "w1\r\nw2\r\n...": one word a line, so word n lies on line n.
inline std::string numbered_words(int count)
{
    std::string bytes;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "w" + std::string.
    for (int n = 1; n <= count; ++n) {
        bytes += 'w';
        bytes += std::to_string(n);
        bytes += "\r\n";
    }
    return bytes;
}

// `count` templates of one plain part each, "t1" to "tN", two lines a template.
inline std::string one_part_templates(int count)
{
    std::string bytes;
    for (int n = 1; n <= count; ++n)
        bytes += "1\r\nt" + std::to_string(n) + ",0\r\n";
    return bytes;
}

}
