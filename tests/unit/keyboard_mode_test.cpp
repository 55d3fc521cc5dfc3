// SPDX-License-Identifier: MIT
#include "app/accessible_model.h"
#include "app/key_holder.h"
#include "app/keyboard_mode.h"
#include "tests/unit/rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mofu::testing {
namespace {

using keyboard::Key;
using Outcome = keyboard::Mode::Outcome;

// One row of the key table. FollowsTheKeys plays the events in order and then checks the four
// expected values once, after the last event, so a state in the middle of a sequence needs a row
// of its own with a shorter string.
struct KeyCase {
    // Becomes part of the test's name, so GoogleTest needs it unique in the table and made of
    // letters, digits and underscores.
    char const* name;
    // t tick; M the global combination; T Tab, B Shift+Tab, < > ^ v the arrows,
    // E Enter, S Space, X Esc, o any other key
    char const* events;
    // No value means that the window does not have the keyboard, as before M or after Esc.
    std::optional<accessible::Item> focus;
    // Ticks and M do not write it. "tMTM" ends on M and still expects moved, from the Tab before
    // it.
    Outcome last; // what the last key did
    Back::Mode state;
    // Ticks spent in the state: "tMEtttE" expects 3, since three ticks follow the first Enter and
    // the second Enter does not start the launch again.
    std::int32_t substate;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing row instead
// of the bytes of the struct.
void PrintTo(KeyCase const& c, std::ostream* out) { *out << c.name; }

class KeyboardMode : public ::testing::TestWithParam<KeyCase> { };

TEST_P(KeyboardMode, FollowsTheKeys)
{
    auto const& c = GetParam();
    Rig rig;
    rig.set_news({ { text("news") } });
    // A fixed width for whatever text is measured keeps the run independent of the fonts
    // installed.
    rig.toolkit.width_of = [](std::string const&) { return 600.0F; };
    // The random values are queued before the ticker starts, and equal ones make it unimportant
    // which draw takes which.
    for (int n = 0; n < 20; ++n)
        rig.random.push({ 0.0 });
    rig.start_ticker();

    keyboard::Mode mode;
    Outcome last = Outcome::none;
    // The one place that writes last. It presses the key against the rig's Back, whose state is
    // checked at the end.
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
        // A mistyped event fails the row instead of being skipped and leaving a shorter sequence
        // to pass.
        default:
            throw std::invalid_argument(std::string("unknown event ") + event);
        }
    }

    EXPECT_EQ(mode.focus(), c.focus);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(rig.back->state(), c.state);
    EXPECT_EQ(rig.back->substate(), c.substate);
}

constexpr auto launch = accessible::Item::launch;
constexpr auto close = accessible::Item::close;
constexpr auto ticker = Back::Mode::ticker;
// Serves both optional types, the focus here and the copy in keyboard mode further down. It is not
// Outcome::none, which the rows spell out.
constexpr std::nullopt_t none = std::nullopt;

// Two items take the focus in a ring. "tM>v" goes from launch to close on the right arrow and back
// to launch on the down arrow. "tMEttTE" starts the launch, lets two ticks pass, tabs to close and
// presses it, so the state turns to closing with its substate at 0 again.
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
    // After leave() a key must be refused and must not reach Back, which the state below confirms.
    EXPECT_EQ(mode.key(Key::enter, false, *rig.back), Outcome::none);
    EXPECT_EQ(rig.back->state(), Back::Mode::ticker);
}

using Reach = keyboard::Holder::Reach;

struct HolderCase {
    char const* name;
    // One check each: k took the combination, c failed with another copy holding it, - failed with none
    char const* checks;
    Reach reach;
};

void PrintTo(HolderCase const& c, std::ostream* out) { *out << c.name; }

class KeyHolder : public ::testing::TestWithParam<HolderCase> { };

TEST_P(KeyHolder, FollowsTheChecks)
{
    auto const& c = GetParam();
    keyboard::Holder holder;
    for (char const check : std::string_view(c.checks)) {
        // Fatal, because a check is tried only while the combination is not held. So k can stand
        // only at the end of a row's checks.
        ASSERT_TRUE(holder.wants_key()) << "tried again while holding";
        if (check != 'k' && check != 'c' && check != '-')
            throw std::invalid_argument(std::string("unknown check ") + check);
        // The first flag is that this copy took the combination, the second that another copy
        // holds it. For '-' both are false.
        holder.tried(check == 'k', check == 'c');
    }
    EXPECT_EQ(holder.reach(), c.reach);
    EXPECT_EQ(holder.wants_key(), c.reach != Reach::holds);
    EXPECT_EQ(holder.reaches(), c.reach == Reach::holds || c.reach == Reach::through_another_copy);
}

// One '-' with no copy seen before it means taken, but after a c it takes two in a row: "cc-"
// keeps the reach and "cc--" loses it. In "c-c-" the second c clears the count, so the last '-' is
// again the first.
INSTANTIATE_TEST_SUITE_P(Table, KeyHolder,
    ::testing::Values(HolderCase { "untried_it_claims_nothing", "", Reach::unknown },
        HolderCase { "the_first_copy_holds_it", "k", Reach::holds },
        HolderCase { "a_later_copy_is_reached_through_the_holder", "c", Reach::through_another_copy },
        HolderCase { "another_program_holding_it_is_known_at_the_first_check", "-", Reach::taken },
        HolderCase { "a_copy_takes_over_when_the_holder_ends", "cck", Reach::holds },
        // The check that saw no holder came while another copy was taking it over.
        HolderCase { "one_check_between_holders_keeps_the_reach", "cc-", Reach::through_another_copy },
        HolderCase { "two_checks_with_no_holder_say_it_is_taken", "cc--", Reach::taken },
        HolderCase { "a_holder_seen_again_starts_the_count_afresh", "c-c-", Reach::through_another_copy },
        HolderCase { "the_program_that_held_it_let_it_go", "--k", Reach::holds },
        HolderCase { "a_copy_started_after_another_program_let_it_go", "-c", Reach::through_another_copy }),
    [](auto const& info) { return std::string(info.param.name); });

struct NextCase {
    char const* name;
    std::size_t count;
    // Index of the copy in keyboard mode, if there is one; self below is the index of the copy
    // that holds the combination.
    std::optional<std::size_t> in_mode;
    std::size_t self;
    std::size_t next;
};

void PrintTo(NextCase const& c, std::ostream* out) { *out << c.name; }

class KeyHandedOn : public ::testing::TestWithParam<NextCase> { };

TEST_P(KeyHandedOn, ToTheNextCopyInStartOrder)
{
    auto const& c = GetParam();
    EXPECT_EQ(keyboard::Holder::next(c.count, c.in_mode, c.self), c.next);
}

// With a copy in keyboard mode the rows expect (in_mode + 1) % count: for 3 copies and index 2
// that is 0. With none, or with an index past the end such as 5 of 2, the holder itself comes
// forward.
INSTANTIATE_TEST_SUITE_P(Table, KeyHandedOn,
    ::testing::Values(NextCase { "alone_it_comes_forward", 1, none, 0, 0 },
        NextCase { "alone_in_keyboard_mode_it_stays", 1, 0, 0, 0 },
        NextCase { "with_none_in_keyboard_mode_the_holder_comes", 3, none, 1, 1 },
        NextCase { "from_the_first_to_the_second", 3, 0, 1, 1 },
        NextCase { "from_the_second_to_the_third", 3, 1, 1, 2 },
        NextCase { "from_the_last_round_to_the_first", 3, 2, 1, 0 },
        NextCase { "a_copy_gone_from_the_list_counts_as_none", 2, 5, 1, 1 }),
    [](auto const& info) { return std::string(info.param.name); });

TEST(KeyHolderDescription, SaysTheCombinationIsTakenAndOnlyThen)
{
    std::string const reached = accessible::description(accessible::Item::window);
    // The setting outlives this test, so it is put back below before the checks. The checks do not
    // end the test early either.
    accessible::set_combination_reaches(false);
    std::string const taken = accessible::description(accessible::Item::window);
    std::string const button = accessible::description(accessible::Item::close);
    accessible::set_combination_reaches(true);
    EXPECT_EQ(accessible::description(accessible::Item::window), reached);
    // The longer description must contain the usual one: the notice is added to it and does not
    // replace it.
    EXPECT_NE(taken.find(reached), std::string::npos) << taken;
    EXPECT_NE(taken.find(keyboard::global_combination.text), std::string::npos) << taken;
    EXPECT_EQ(reached.find(keyboard::global_combination.text), std::string::npos) << reached;
    // The button's text was read while the combination was taken and must equal the one read now,
    // so the notice belongs to the window alone.
    EXPECT_EQ(button, accessible::description(accessible::Item::close));
}

}
}
