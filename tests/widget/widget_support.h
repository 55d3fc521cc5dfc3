// SPDX-License-Identifier: MIT
#pragma once

#include "app/qt/artwork.h"
#include "app/qt/back_window.h"
#include "data/news_data.h"
#include "tests/unit/temp_folder.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace mofu::testing {

class FixedRandom final : public RandomSource {
public:
    void seed_from_clock() override { }
    double next() override { return 0.0; }
};

// Draws taken in turn, again from the first when they run out.
class CyclingRandom final : public RandomSource {
public:
    explicit CyclingRandom(std::deque<double> draws)
        : m_draws(std::move(draws))
    {
    }
    void seed_from_clock() override { }
    double next() override
    {
        double const r = m_draws.front();
        m_draws.push_back(r);
        m_draws.pop_front();
        return r;
    }

private:
    std::deque<double> m_draws;
};

// A folder holding the given template file and four one-word lists.
class DataFolder : public TempFolder {
public:
    explicit DataFolder(std::string const& templates)
    {
        for (auto const* name : NewsData::word_files)
            write(name, "heading\r\nword\r\n");
        write(NewsData::template_file, templates);
    }
};

// Windows whose failures are collected instead of shown.
class WindowMaker {
public:
    std::unique_ptr<BackWindow> make_window(std::filesystem::path const& folder)
    {
        failures.clear();
        return std::make_unique<BackWindow>(
            m_random, [this](std::string const& message) { failures.push_back(message); }, path_of(folder));
    }

    // Made, loaded and shown; none when it never came on screen. Its timer is stopped before
    // anything can fire it, so a test ticks by hand: a live tick on a busy machine would land
    // between two steps of the test. `Ticks::live` keeps the timer as the window set it.
    enum class Ticks { by_hand, live };
    std::unique_ptr<BackWindow> shown_window(std::filesystem::path const& folder, Ticks ticks = Ticks::by_hand)
    {
        auto window = make_window(folder);
        window->dispatch([&] { window->back().Show(); });
        if (ticks == Ticks::by_hand)
            window->set_timer_interval(0);
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

    std::vector<std::string> failures;

private:
    FixedRandom m_random;
};

inline QPoint centre(Picture picture) { return picture_rect(picture).center(); }

inline QImage image_of(QPixmap const& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

}
