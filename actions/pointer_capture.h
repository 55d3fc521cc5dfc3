// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace mofu {

// Mouse buttons as bits; the handlers' `Button` mask is the first three.
namespace mouse {
inline constexpr int left = 1;
inline constexpr int right = 2;
inline constexpr int middle = 4;
inline constexpr int x1 = 8;
inline constexpr int x2 = 16;
inline constexpr int handler_buttons = left | right | middle;
inline constexpr std::size_t button_count = 5;

// A toolkit's own flag for each button, in the order left, right, middle, first
// extra (back), second extra (forward): every toolkit names these five.
using ToolkitButtons = std::array<std::uint32_t, button_count>;

// The buttons whose flags are set in a toolkit's mask, as the bits above.
constexpr int buttons_of(std::uint32_t flags, ToolkitButtons const& toolkit)
{
    int mask = 0;
    for (std::size_t n = 0; n < button_count; ++n)
        if ((flags & toolkit[n]) != 0)
            mask |= 1 << n;
    return mask;
}

// The one button a toolkit names by its flag; 0 for none or one it has no place for.
constexpr int button_of(std::uint32_t flag, ToolkitButtons const& toolkit)
{
    for (std::size_t n = 0; n < button_count; ++n)
        if (flag == toolkit[n])
            return 1 << n;
    return 0;
}

// The handlers' `Shift` mask: 1, 2, 4 for Shift, Ctrl, Alt.
constexpr std::int16_t shift_mask(bool shift, bool control, bool alt)
{
    return static_cast<std::int16_t>((shift ? 1 : 0) | (control ? 2 : 0) | (alt ? 4 : 0));
}

// What a toolkit reports of a button. A second press soon after a first is a double
// click to the toolkit; to the window, every press is a press.
enum class ButtonReport { press, double_click, release };
constexpr bool is_press(ButtonReport report) { return report != ButtonReport::release; }
}

// What a press may fall on, as far as the toy's handlers care.
enum class Control { other, strip, launch, close };

// What the toy's handlers get of the mouse.
struct PointerEvent {
    enum class Kind { strip_down, strip_move, strip_up, launch_click, close_click };
    Kind kind;
    int buttons; // the button pressed or released; for a move, the buttons down
};

// At most one event per button, and one for the press or move itself.
class PointerEvents {
public:
    static constexpr std::size_t capacity = mouse::button_count + 1;

    // Throws a Failure when full: a report can make no more events than this holds.
    void add(PointerEvent event);
    [[nodiscard]] PointerEvent const* begin() const { return m_events.data(); }
    [[nodiscard]] PointerEvent const* end() const { return m_events.data() + m_size; }
    [[nodiscard]] std::size_t size() const { return m_size; }

private:
    std::array<PointerEvent, capacity> m_events {};
    std::size_t m_size = 0;
};

// The capture and the click. From the first press until every button is up, all
// mouse input goes to the control that press fell on, wherever the pointer is.
// A click is a press and a release of the left button over the same button.
// The window system may lose a release (another window took the mouse, or it
// went up outside a window that is not in front): a lost capture lets go of
// every button, and a button that a press or a move reports up although it was
// held lets go of that one, as a release away from every control would.
class PointerCapture {
public:
    // `over` is the frontmost visible control under the pointer; `down` the
    // buttons the system says are down, this press's own included.
    [[nodiscard]] PointerEvents press(int button, Control over, int down);
    [[nodiscard]] PointerEvents move(Control over, int down);
    [[nodiscard]] PointerEvents release(int button, Control over);
    [[nodiscard]] PointerEvents capture_lost();

    // The buttons held since the first press, and the control that has the mouse.
    [[nodiscard]] int held() const { return m_held; }
    [[nodiscard]] Control grabbed() const { return m_grabbed; }

private:
    void let_go(int buttons, PointerEvents& events);
    // Lets go of one held button; returns the control that had the mouse.
    Control drop(int button);

    int m_held = 0;
    Control m_grabbed = Control::other;
};

}
