// SPDX-License-Identifier: MIT
#pragma once

#include "actions/button_countdown.h"
#include "actions/pointer_capture.h"
#include "actions/window_drag.h"
#include "app/toolkit.h"
#include "core/random_source.h"
#include "data/news_data.h"
#include "platform/system.h"
#include "ticker/headline_composer.h"
#include "ticker/talking_scroll.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace mofu {

// The ticker window: its mode, its parts and its event handlers. The toolkit
// adapter forwards the window's events here; each handler hands its work to a part.
class Back {
public:
    enum class Mode { ticker = 1, dragging = 2, launching = 3, closing = 4 };

    static constexpr char const* companion_program = "mofu_ver1.0.exe";

    using NewsLoader = std::function<void(NewsData&)>;
    using ProgramFinder = std::function<platform::ProgramStart(std::string const&)>;

    // The news from `data_folder` (the working folder when empty), the companion
    // from the working folder and the search path.
    Back(Toolkit& toolkit, RandomSource& random, platform::Path data_folder = {});
    // The news and the companion from elsewhere.
    Back(Toolkit& toolkit, RandomSource& random, NewsLoader load, ProgramFinder find_program);

    // Runs Form_Load, then shows the window.
    void Show();

    void Form_Load();
    void Timer1_Timer();
    void Image2_MouseDown(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Image2_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Image2_MouseUp(std::int16_t Button, std::int16_t Shift, float X, float Y);
    void Image6_Click();
    void Image7_Click();

    // The mouse as the window system reports it, for the capture and the click to
    // turn into the handlers' events. `over` is the frontmost visible picture under
    // the pointer, `down` the buttons (mouse::left...) the system says are down;
    // X and Y are twips from the window's corner, which is the title strip's.
    void mouse_down(Picture over, int button, int down, std::int16_t Shift, float X, float Y);
    void mouse_move(Picture over, int down, std::int16_t Shift, float X, float Y);
    void mouse_up(Picture over, int button, std::int16_t Shift, float X, float Y);
    void mouse_capture_lost();
    // While true, the window keeps the mouse wherever the pointer goes.
    [[nodiscard]] bool mouse_held() const { return m_pointer.held() != 0; }
    // Whether the logic has `picture` shown, for a press through the accessibility tree to find the frontmost.
    [[nodiscard]] bool shown(Picture picture) const { return m_shown.at(static_cast<std::size_t>(picture)); }

    [[nodiscard]] Mode state() const { return m_state; }
    [[nodiscard]] std::int32_t substate() const { return m_substate; }
    [[nodiscard]] NewsData const& news() const { return m_news; }
    [[nodiscard]] HeadlineComposer const& composer() const { return m_composer; }
    [[nodiscard]] std::string const& msg() const { return m_composer.msg(); }
    [[nodiscard]] std::int32_t lbl_pos() const { return m_scroll.lbl_pos(); }
    [[nodiscard]] std::int16_t face() const { return m_scroll.face(); }
    [[nodiscard]] float mx() const { return m_drag.mx(); }
    [[nodiscard]] float my() const { return m_drag.my(); }

private:
    void news_tick();
    void drag_tick();
    void launch_tick();
    void close_tick();
    void deliver(PointerEvents const& events, std::int16_t Shift, float X, float Y);
    void set_visible(Picture picture, bool visible);

    Toolkit& m_toolkit;
    RandomSource& m_random;
    NewsLoader m_load;
    ProgramFinder m_find_program;

    Mode m_state = Mode::ticker;
    std::int32_t m_substate = 0;
    NewsData m_news;
    HeadlineComposer m_composer;
    TalkingScroll m_scroll;
    WindowDrag m_drag;
    ButtonCountdown m_launch_countdown;
    ButtonCountdown m_close_countdown;
    PointerCapture m_pointer;
    std::array<bool, picture_count> m_shown {};
};

}
