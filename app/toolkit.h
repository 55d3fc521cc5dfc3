#pragma once

#include <cstddef>
#include <string>

namespace mofu {

// The picture controls of the window, back to front: the background, the title
// strip, the left panel, the end cap, the talking face, the launch and close
// buttons, and their pressed pictures.
enum class Picture { Image1, Image2, Image3, Image4, Image5, Image6, Image7, Image8, Image9 };
inline constexpr std::size_t picture_count = 9;

// What the logic needs of its window toolkit. Positions and sizes are twips
// (15 to a logical pixel): the window's in screen coordinates, a control's
// from the window's top-left corner. Any operation may throw mofu::Failure.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    virtual void show_window() = 0;
    virtual void set_timer_interval(int milliseconds) = 0;

    virtual void set_visible(Picture picture, bool visible) = 0;

    virtual void set_caption(std::string const& text) = 0;
    virtual void set_label_left(float twips) = 0;
    [[nodiscard]] virtual float label_left() const = 0;
    [[nodiscard]] virtual float label_width() const = 0;

    [[nodiscard]] virtual float window_left() const = 0;
    [[nodiscard]] virtual float window_top() const = 0;
    virtual void set_window_left(float twips) = 0;
    virtual void set_window_top(float twips) = 0;

    // Starts the named program without waiting for it; throws when it cannot be started.
    virtual void start_program(std::string const& name) = 0;
    virtual void unload() = 0;
    virtual void end() = 0;
};

}
