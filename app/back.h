#pragma once

#include "app/random_source.h"
#include "app/toolkit.h"
#include "data/news_data.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace mofu {

// The ticker window: all of the program's state and its event handlers.
// The toolkit adapter forwards the window's events here by the handlers' names.
// Each handler is defined in the folder of what it does: start-up and the
// dispatcher in app/, the headline and its scroll in ticker/, dragging and the
// buttons in actions/.
class Back {
public:
    static constexpr int ticker_mode = 1;
    static constexpr int dragging_mode = 2;
    static constexpr int launching_mode = 3;
    static constexpr int closing_mode = 4;

    static constexpr char const* companion_program = "mofu_ver1.0.exe";

    // `data_folder` empty means the working folder, where the data files belong.
    Back(Toolkit& toolkit, RandomSource& random, std::filesystem::path data_folder = {});

    // Runs Form_Load, then shows the window.
    void Show();

    void Form_Load();
    void Timer1_Timer();
    void Image2_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Image2_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Image2_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Image6_Click();
    void Image7_Click();

    std::int32_t state = 0;
    std::int32_t substate = 0;
    NewsData news;
    std::string msg;
    std::int32_t lbl_pos = 0;
    std::int16_t face = 0;
    float mx = 0;
    float my = 0;
    std::array<std::array<std::string, NewsData::slot_count>, NewsData::list_count> slot_word;
    std::array<std::int16_t, NewsData::list_count> slot_used {};

private:
    void news_tick();
    void drag_tick();
    void launch_tick();
    void close_tick();
    void compose_headline();

    Toolkit& m_toolkit;
    RandomSource& m_random;
    std::filesystem::path m_data_folder;
};

}
