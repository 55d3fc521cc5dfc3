// SPDX-License-Identifier: MIT
#include "app/back.h"

#include "actions/companion.h"
#include "app/geometry.h"
#include "core/failure.h"

#include <utility>

namespace mofu {

namespace {

// The pressed looks fall under the default, so a press on one grabs Control::other and its release
// makes no click: a countdown is not started over through that picture.
Control control_of(Picture picture)
{
    switch (picture) {
    case Picture::title_strip:
        return Control::strip;
    case Picture::launch_button:
        return Control::launch;
    case Picture::close_button:
        return Control::close;
    default:
        return Control::other;
    }
}

// The two extra buttons have no bit here: the first extra alone (8) gives 0, and left together
// with it (9) gives 1.
std::int16_t handler_mask(int buttons) { return static_cast<std::int16_t>(buttons & mouse::handler_buttons); }

}

Back::Back(Toolkit& toolkit, RandomSource& random, platform::Path data_folder)
    : Back(
        toolkit, random, [folder = std::move(data_folder)](NewsData& news) { load_news(news, folder); },
        [](std::string const& name) { return resolve_program(name); })
{
}

Back::Back(Toolkit& toolkit, RandomSource& random, NewsLoader load, ProgramFinder find_program)
    : m_toolkit(toolkit)
    , m_random(random)
    , m_load(std::move(load))
    , m_find_program(std::move(find_program))
    // Each headline starts under the end cap and ends when it has passed the left panel, 3 pixels a tick.
    , m_scroll(geometry::label_start, geometry::label_end, 3 * geometry::twips_per_pixel)
    , m_launch_countdown(message_key("the launch countdown"))
    , m_close_countdown(message_key("the close countdown"))
{
    // Indexed by the picture itself, so the order of the table does not matter here.
    for (auto const& place : geometry::pictures)
        m_shown.at(static_cast<std::size_t>(place.picture)) = place.visible_at_start;
}

void Back::Show()
{
    Form_Load();
    m_toolkit.show_window();
}

void Back::Form_Load()
{
    m_state = Mode::ticker;
    // A count of 0 makes the first tick compose a headline instead of moving one.
    m_substate = 0;
    // A throw here leaves the timer interval unset and, as Show() loads first, the window unshown.
    m_load(m_news);
    m_random.seed_from_clock();
    // Started last, so no tick runs before the data is in.
    m_toolkit.set_timer_interval(50);
}

void Back::Timer1_Timer()
{
    switch (m_state) {
    case Mode::ticker:
        news_tick();
        break;
    case Mode::dragging:
        drag_tick();
        break;
    case Mode::launching:
        launch_tick();
        break;
    case Mode::closing:
        close_tick();
        break;
    }
}

void Back::news_tick()
{
    if (m_substate == 0) {
        m_scroll.restart();
        m_toolkit.set_label_left(static_cast<float>(m_scroll.lbl_pos()));
        m_toolkit.set_caption(m_composer.compose(m_news, m_random));
        m_toolkit.announce_headline();
    } else {
        m_scroll.move_mouth(m_substate);
        set_visible(Picture::face, m_scroll.talking());
        float const width = m_toolkit.label_width();
        float const left = m_toolkit.label_left();
        if (m_scroll.advance(left, width))
            m_substate = -1; // gone behind the left panel: the next tick composes
    }
    // Counts for both branches: composing takes 0 to 1, so the next tick scrolls, and the -1 of a
    // finished headline becomes 0, so the next tick composes.
    m_substate = checked_add(m_substate, 1, message_key("the tick count"));
    m_toolkit.set_label_left(static_cast<float>(m_scroll.lbl_pos()));
}

// The headline stands still during a drag; as m_substate is left alone too, it scrolls on from the
// same place after the release.
void Back::drag_tick() { }

void Back::launch_tick()
{
    if (!m_launch_countdown.tick(m_substate))
        return;
    // The finder runs before start_program() is entered, so when it throws, nothing has been
    // started and the window is not unloaded.
    m_toolkit.start_program(companion_program, m_find_program(companion_program));
    m_toolkit.unload();
    m_toolkit.end();
}

void Back::close_tick()
{
    if (!m_close_countdown.tick(m_substate))
        return;
    m_toolkit.unload();
    m_toolkit.end();
}

// Every press, with any button, starts a drag and takes a new grab point, so a
// second button pressed mid-drag re-grabs where the pointer is and nothing jumps.
void Back::Image2_MouseDown(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float Y)
{
    m_state = Mode::dragging;
    m_drag.grab(X, Y);
}

void Back::Image2_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float Y)
{
    // PointerCapture also reports moves over the strip with no button held, and moves with a
    // second button still down after the first release has ended the drag; neither may move the
    // window.
    if (m_state != Mode::dragging)
        return;
    m_toolkit.set_window_left(m_drag.left_for(X, m_toolkit.window_left()));
    // Read after the sideways move, as the move may have changed it.
    m_toolkit.set_window_top(m_drag.top_for(Y, m_toolkit.window_top()));
}

// The release of any one button ends the drag.
void Back::Image2_MouseUp(std::int16_t /*Button*/, std::int16_t /*Shift*/, float /*X*/, float /*Y*/)
{
    m_state = Mode::ticker;
}

void Back::Image6_Click()
{
    set_visible(Picture::launch_pressed, true);
    m_state = Mode::launching;
    // The headline and the countdowns share this count. A headline at tick 80 would leave it past
    // 5, which the countdown tests for exactly, so the action would not come on the sixth tick.
    m_substate = 0;
}

void Back::Image7_Click()
{
    set_visible(Picture::close_pressed, true);
    m_state = Mode::closing;
    m_substate = 0;
}

void Back::set_visible(Picture picture, bool visible)
{
    m_shown.at(static_cast<std::size_t>(picture)) = visible;
    m_toolkit.set_visible(picture, visible);
}

void Back::mouse_down(Picture over, int button, int down, std::int16_t Shift, float X, float Y)
{
    deliver(m_pointer.press(button, control_of(over), down), Shift, X, Y);
}

void Back::mouse_move(Picture over, int down, std::int16_t Shift, float X, float Y)
{
    deliver(m_pointer.move(control_of(over), down), Shift, X, Y);
}

void Back::mouse_up(Picture over, int button, std::int16_t Shift, float X, float Y)
{
    deliver(m_pointer.release(button, control_of(over)), Shift, X, Y);
}

// Only a strip release can come of this, and Image2_MouseUp() ignores the shift mask and the
// position, so zeros do.
void Back::mouse_capture_lost() { deliver(m_pointer.capture_lost(), 0, 0, 0); }

void Back::deliver(PointerEvents const& events, std::int16_t Shift, float X, float Y)
{
    // The order matters: when a press shows that an earlier button's release was lost, strip_up
    // comes before strip_down. The other way round, the release would end the drag the press has
    // just begun.
    for (auto const& event : events) {
        switch (event.kind) {
        case PointerEvent::Kind::strip_down:
            Image2_MouseDown(handler_mask(event.buttons), Shift, X, Y);
            break;
        case PointerEvent::Kind::strip_move:
            Image2_MouseMove(handler_mask(event.buttons), Shift, X, Y);
            break;
        case PointerEvent::Kind::strip_up:
            Image2_MouseUp(handler_mask(event.buttons), Shift, X, Y);
            break;
        case PointerEvent::Kind::launch_click:
            Image6_Click();
            break;
        case PointerEvent::Kind::close_click:
            Image7_Click();
            break;
        }
    }
}

}
