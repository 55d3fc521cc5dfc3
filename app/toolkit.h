// SPDX-License-Identifier: MIT
#pragma once

#include "platform/system.h"

#include <cstddef>
#include <string>

namespace mofu {

// The picture controls of the window, back to front; app/geometry.h places each
// and names the design's control (Image1 to Image9) beside its role.
enum class Picture {
    background,
    title_strip,
    left_panel,
    end_cap,
    face,
    launch_button,
    close_button,
    launch_pressed,
    close_pressed,
};
inline constexpr std::size_t picture_count = 9;

// What the logic needs of its window toolkit. Positions and sizes are twips
// (15 to a logical pixel): the window's in screen coordinates, a control's
// from the window's top-left corner. Any operation may throw mofu::Failure.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    virtual void show_window() = 0;
    // 0 stops the timer.
    virtual void set_timer_interval(int milliseconds) = 0;

    virtual void set_visible(Picture picture, bool visible) = 0;

    virtual void set_caption(std::string const& text) = 0;
    // The headline's accessible name has changed (once a headline, as it is composed): tell a screen reader.
    virtual void announce_headline() = 0;
    virtual void set_label_left(float twips) = 0;
    [[nodiscard]] virtual float label_left() const = 0;
    [[nodiscard]] virtual float label_width() const = 0;

    [[nodiscard]] virtual float window_left() const = 0;
    [[nodiscard]] virtual float window_top() const = 0;
    virtual void set_window_left(float twips) = 0;
    virtual void set_window_top(float twips) = 0;

    // Starts the program `name`, found already as `start`, without waiting for it;
    // throws when the system cannot start it.
    virtual void start_program(std::string const& name, platform::ProgramStart const& start) = 0;
    virtual void unload() = 0;
    virtual void end() = 0;
};

}
