/*
 * Turns short strings of letters into clock ticks and key presses, feeds them to a
 * `keyboard::Mode` and the rig's `Back`, and checks where the focus and the state end up. One
 * parameterised body plays each row of a table, so a new case needs a row and no new code. A
 * separate test covers losing the keyboard without any key being pressed.
 */
#include "app/keyboard_mode.h"
#include "tests/unit/rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string_view>

namespace mofu::testing {
namespace {

using keyboard::Key;
using Outcome = keyboard::Mode::Outcome;

// The events run from left to right, and the last four fields are what must hold after them. For
// "tMTS", the tick gives `ticker` at substate 1, M focuses launch, Tab moves to close, and Space
// presses it, which gives `closing` at substate 0.
struct KeyCase {
    char const* name;
    // t tick; M the global combination; T Tab, B Shift+Tab, < > ^ v the arrows,
    // E Enter, S Space, X Esc, o any other key
    char const* events;
    std::optional<accessible::Item> focus;
    Outcome last; // what the last key did
    Back::Mode state;
    std::int32_t substate;
};

class KeyboardMode : public ::testing::TestWithParam<KeyCase> { };

TEST_P(KeyboardMode, FollowsTheKeys)
{
    auto const& c = GetParam();
    Rig rig;
    rig.set_news({ { text("news") } });
    rig.toolkit.width_of = [](std::string const&) { return 600.0F; };
    // The random draws are fixed at 0 and queued before `start_ticker`, so a row runs the same way
    // each time.
    for (int n = 0; n < 20; ++n)
        rig.random.push({ 0.0 });
    rig.start_ticker();

    keyboard::Mode mode;
    // Ticks and M leave this alone: in "tMTM" it is still `moved` from the Tab, though the second
    // M has put the focus back on launch.
    Outcome last = Outcome::none;
    auto const press = [&](Key key, bool shift = false) { last = mode.key(key, shift, *rig.back); };
    for (char const event : std::string_view(c.events)) {
        switch (event) {
        case 't':
            rig.tick();
            break;
        case 'M':
            mode.enter();
            break;
        case 'T':
            press(Key::tab);
            break;
        case 'B':
            press(Key::tab, true);
            break;
        case '<':
            press(Key::left);
            break;
        case '>':
            press(Key::right);
            break;
        case '^':
            press(Key::up);
            break;
        case 'v':
            press(Key::down);
            break;
        case 'E':
            press(Key::enter);
            break;
        case 'S':
            press(Key::space);
            break;
        case 'X':
            press(Key::escape);
            break;
        case 'o':
            press(Key::other);
            break;
        default:
            // A mistyped letter fails the test here; skipped, it would leave a row that checks
            // less than it says.
            throw std::invalid_argument(std::string("unknown event ") + event);
        }
    }

    EXPECT_EQ(mode.focus(), c.focus);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(rig.back->state(), c.state);
    // Tells a fresh press from a repeated one: in "tMEtttE" three ticks bring `launching` to 3 and
    // the second Enter leaves it there, while in "tMEttTE" pressing close starts `closing` at 0.
    EXPECT_EQ(rig.back->substate(), c.substate);
}

constexpr auto launch = accessible::Item::launch;
constexpr auto close = accessible::Item::close;
constexpr auto ticker = Back::Mode::ticker;
constexpr std::nullopt_t none = std::nullopt;

// The lambda at the end makes `name` part of the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, KeyboardMode,
    ::testing::Values(KeyCase { "the_combination_puts_the_focus_on_launch", "tM", launch, Outcome::none, ticker, 1 },
        KeyCase { "tab_moves_to_close", "tMT", close, Outcome::moved, ticker, 1 },
        KeyCase { "tab_wraps_round", "tMTT", launch, Outcome::moved, ticker, 1 },
        KeyCase { "shift_tab_goes_back_round", "tMB", close, Outcome::moved, ticker, 1 },
        KeyCase { "right_and_down_go_on", "tM>v", launch, Outcome::moved, ticker, 1 },
        KeyCase { "left_goes_back", "tM<", close, Outcome::moved, ticker, 1 },
        KeyCase { "up_goes_back", "tMT^", launch, Outcome::moved, ticker, 1 },
        KeyCase { "the_combination_again_returns_to_launch", "tMTM", launch, Outcome::moved, ticker, 1 },
        KeyCase { "enter_presses_launch", "tME", launch, Outcome::pressed, Back::Mode::launching, 0 },
        KeyCase { "space_presses_close", "tMTS", close, Outcome::pressed, Back::Mode::closing, 0 },
        KeyCase {
            "a_second_enter_lands_on_the_pressed_look", "tMEtttE", launch, Outcome::pressed, Back::Mode::launching, 3 },
        KeyCase { "close_after_launch_closes", "tMEttTE", close, Outcome::pressed, Back::Mode::closing, 0 },
        KeyCase { "escape_gives_the_keyboard_back", "tMTX", none, Outcome::left, ticker, 1 },
        KeyCase { "keys_after_escape_are_not_the_windows", "tMXE", none, Outcome::none, ticker, 1 },
        KeyCase { "keys_before_the_combination_are_not_the_windows", "tTE", none, Outcome::none, ticker, 1 },
        KeyCase { "other_keys_change_nothing", "tMo", launch, Outcome::none, ticker, 1 }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(KeyboardFocus, IsLostWhenAnotherWindowTakesTheKeyboard)
{
    Rig rig;
    keyboard::Mode mode;
    mode.enter();
    mode.leave();
    EXPECT_EQ(mode.focus(), std::nullopt);
    EXPECT_EQ(mode.key(Key::enter, false, *rig.back), Outcome::none);
    EXPECT_EQ(rig.back->state(), Back::Mode::ticker);
}

}
}
