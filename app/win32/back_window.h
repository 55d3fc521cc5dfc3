// SPDX-License-Identifier: MIT
#pragma once

#include "app/back.h"
#include "app/dispatcher.h"
#include "app/key_holder.h"
#include "app/keyboard_mode.h"
#include "app/label_edge.h"
#include "app/ticking.h"
#include "app/toolkit.h"
#include "app/win32/accessible.h"
#include "app/win32/artwork.h"
#include "app/win32/cached_layer.h"
#include "app/win32/cloak_watch.h"
#include "app/win32/session_watch.h"
#include "app/win32/ticker_font.h"
#include "app/win32/ticker_strip.h"

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace mofu::win32 {

// The window's class, by which the copies find each other.
inline constexpr wchar_t const* window_class = L"mofunews.back";

// The window `back` on Win32: one popup whose controls are painted back to front
// and hit-tested front to back, a precise timer, and the toolkit operations the
// logic calls. Events go to the logic's handlers by their names.
class BackWindow final : public Toolkit {
public:
    using FailureHandler = Dispatcher::FailureHandler;

    BackWindow(RandomSource& random, FailureHandler on_failure);
    ~BackWindow() override;
    BackWindow(BackWindow const&) = delete;
    BackWindow& operator=(BackWindow const&) = delete;

    [[nodiscard]] Back& back() { return *m_back; }

    // Runs `handler` as one event of the logic: a failure in it ends the run through the failure path.
    void dispatch(std::function<void()> const& handler) { m_dispatcher.dispatch(handler); }
    // The event loop, with the timer's ticks among the window's messages; the exit status.
    int run();

    void show_window() override;
    void set_timer_interval(int milliseconds) override;
    void set_visible(Picture picture, bool visible) override;
    void set_caption(std::string const& text) override;
    void announce_headline() override;
    void set_label_left(float twips) override;
    [[nodiscard]] float label_left() const override;
    [[nodiscard]] float label_width() const override;
    [[nodiscard]] float window_left() const override;
    [[nodiscard]] float window_top() const override;
    void set_window_left(float twips) override;
    void set_window_top(float twips) override;
    void start_program(std::string const& name, platform::ProgramStart const& start) override;
    void unload() override;
    void end() override;

private:
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);

    [[nodiscard]] double ratio() const { return m_dpi / 96.0; }
    [[nodiscard]] float to_twips(LONG device_pixels) const;
    [[nodiscard]] LONG to_device(float twips) const;
    // The window's place in twips and back at the scale the event at hand was measured in, so that
    // a move whose first half changes the scale (onto another monitor) ends in the same scale.
    [[nodiscard]] UINT move_dpi() const { return m_move_dpi != 0 ? m_move_dpi : m_dpi; }
    void set_dpi(UINT dpi);
    void change_dpi(UINT dpi, RECT const& suggested);
    void make_frame();
    void paint(HDC target, RECT const& dirty);
    void invalidate(geometry::Rect const& twips);
    // The text's left edge in device pixels; the part of the row it covers; that part
    // drawn again, with what it covered `before`.
    [[nodiscard]] std::int64_t text_x() const;
    [[nodiscard]] RECT text_span() const;
    void invalidate_text(RECT const& before);
    void invalidate_device(RECT const& rect);
    // `rect` drawn on the window now, from the frame composed for it.
    void draw_now(RECT const& rect);
    [[nodiscard]] Picture control_at(POINT device) const;

    // A screen reader's view of the window; true when it answered `message` with `answer`.
    void serve_accessibility();
    bool accessibility_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& answer);
    // The keyboard's way in (keyboard.cpp): the global combination, the keys, the focus drawn.
    void serve_keyboard();
    bool keyboard_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& answer);
    // The combination taken if it is free; the keyboard mode entered, or handed to the copy whose turn it is.
    void try_combination();
    void end_keyboard();
    void enter_keyboard();
    void hand_keyboard_on();
    void focus_drawn_again();
    void paint_focus(HDC frame) const;
    // The toy seen or unseen for `why`: the timer stops or runs on as Ticking says.
    void set_unseen(Unseen why, bool holds);
    void run_timer();

    // A press, move or release of `button` (0 for a move) at `at`, for the logic's capture and click.
    void mouse_event(UINT message, int button, WPARAM keys, POINT at);

    Dispatcher m_dispatcher;
    HWND m_window = nullptr;
    HANDLE m_timer = nullptr;
    bool m_coarse_timer = false; // a timer at the system's tick: 1 ms resolution asked for while it runs
    bool m_resolution_raised = false;
    Ticking m_ticking;
    std::unique_ptr<SessionWatch> m_session_watch;
    std::unique_ptr<CloakWatch> m_cloak_watch; // on another virtual desktop: covered
    UINT m_dpi = 96;
    UINT m_move_dpi = 0; // m_dpi when the mouse event being handled came; 0 between them
    std::unique_ptr<Artwork> m_artwork;
    MemoryPicture m_frame;
    TickerFont m_font;
    std::array<bool, picture_count> m_visible {};

    std::wstring m_caption;
    LONG m_caption_width = -1; // device pixels at m_dpi, measured when first asked
    TickerStrip m_strip;
    CachedLayer m_background;
    bool m_in_tick = false;
    RECT m_tick_changes {}; // device pixels drawn again after the tick
    LabelEdge m_label_edge;
    // Twips added to the pointer since a change of scale re-placed the window mid-drag.
    float m_drag_shift_x = 0;
    float m_drag_shift_y = 0;

    std::unique_ptr<Back> m_back;
    std::unique_ptr<Accessibility> m_accessibility;
    keyboard::Mode m_keyboard;
    keyboard::Holder m_key_holder;
    HWND m_keyboard_previous = nullptr; // the window that had the keyboard before the combination
};

}
