// SPDX-License-Identifier: MIT
#include "app/accessible_model.h"
#include "tests/unit/rig.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string_view>

namespace mofu::testing {
namespace {

// A session, one event a letter: t tick; L, C and H a press through the tree on the
// launch button, the close button and the headline; p and r a press and release of
// the mouse's left button on the title strip.
void play(Rig& rig, std::string_view events)
{
    // One letter is one call on the rig, in the order written, so "tLt" ticks, presses the launch
    // button and ticks again.
    for (char const event : events) {
        switch (event) {
        case 't':
            rig.tick();
            break;
        case 'L':
            accessible::press(accessible::Item::launch, *rig.back);
            break;
        case 'C':
            accessible::press(accessible::Item::close, *rig.back);
            break;
        case 'H':
            accessible::press(accessible::Item::headline, *rig.back);
            break;
        case 'p':
            // The point (150, 60) is one that item_at answers with the window, so the mouse takes
            // hold of the strip and of no button.
            rig.back->mouse_down(Picture::title_strip, mouse::left, mouse::left, 0, 150, 60);
            break;
        case 'r':
            rig.back->mouse_up(Picture::title_strip, mouse::left, 0, 150, 60);
            break;
        default:
            // An unknown letter throws, so a mistyped session fails its case instead of being
            // played with a step left out. The std::string is needed: a bare literal plus a char
            // would move the pointer, not append the letter.
            throw std::invalid_argument(std::string("unknown event ") + event);
        }
    }
}

// One row of the table: the session to play, then what must hold once its last letter has been
// played. An empty actions list is a claim too, namely that nothing was started, unloaded or
// ended.
struct PressCase {
    char const* name;
    char const* events;
    Back::Mode state;
    std::int32_t substate;
    bool launch_pressed;
    bool close_pressed;
    std::vector<std::string> actions; // starts, unloads and ends
};

// A failing case prints as its name and its session, not as raw bytes.
void PrintTo(PressCase const& c, std::ostream* out) { *out << c.name << " (events \"" << c.events << "\")"; }

// The fixture holds no state. Each case builds its own Rig in the test body, so no countdown
// carries over into the next row.
class PressThroughTheTree : public ::testing::TestWithParam<PressCase> { };

// Plays one session and compares the mode, its count, both pressed looks and the logged actions,
// so a press that should change nothing is checked on all of them.
TEST_P(PressThroughTheTree, ClicksTheFrontmostPicture)
{
    auto const& c = GetParam();
    Rig rig;
    rig.set_news({ { text("news") } });
    // A fixed width for any text keeps the session independent of real fonts.
    rig.toolkit.width_of = [](std::string const&) { return 600.0F; };
    // Random values are queued before the ticker starts, so whatever the session draws is the same
    // on each run.
    for (int n = 0; n < 20; ++n)
        rig.random.push({ 0.0 });
    rig.start_ticker();

    play(rig, c.events);

    EXPECT_EQ(rig.back->state(), c.state);
    EXPECT_EQ(rig.back->substate(), c.substate);
    EXPECT_EQ(rig.toolkit.shown(Picture::launch_pressed), c.launch_pressed);
    EXPECT_EQ(rig.toolkit.shown(Picture::close_pressed), c.close_pressed);
    // The tree's answer is held to the same expected value as the picture shown above, so the two
    // cannot drift apart unnoticed.
    EXPECT_EQ(accessible::covered(accessible::Item::launch, *rig.back), c.launch_pressed);
    EXPECT_EQ(accessible::covered(accessible::Item::close, *rig.back), c.close_pressed);
    std::vector<std::string> actions;
    // The log holds other entries as well, so only these three kinds are kept, in their order.
    // rfind with position 0 is a prefix test: "start found/mofu_ver1.0.exe" passes whatever
    // program follows the word, while "unload" and "end" must match whole.
    for (auto const& entry : rig.toolkit.log)
        if (entry.rfind("start", 0) == 0 || entry == "unload" || entry == "end")
            actions.push_back(entry);
    EXPECT_EQ(actions, c.actions);
}

// The order is part of the expectation: the program is started first, then the unload, then the
// end.
std::vector<std::string> const launched { "start found/mofu_ver1.0.exe", "unload", "end" };
std::vector<std::string> const closed { "unload", "end" };

// The count starts at 0 on the press: three ticks after it the substate is 3, five make 5, and the
// sixth acts and leaves it at 5. Hence "tLtttLttt", with 3 + 3 ticks around a second press, ends
// just as "tLtttttt" does. A close during a launch starts again from 0 but leaves the launch
// button's pressed look up. The names become test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PressThroughTheTree,
    ::testing::Values(PressCase { "launch_starts_its_countdown", "tL", Back::Mode::launching, 0, true, false, {} },
        PressCase { "launch_acts_on_the_sixth_tick", "tLtttttt", Back::Mode::launching, 5, true, false, launched },
        PressCase { "a_second_press_lands_on_the_pressed_picture_and_changes_nothing", "tLtttL", Back::Mode::launching,
            3, true, false, {} },
        PressCase { "the_countdown_is_not_lengthened_by_a_second_press", "tLtttLttt", Back::Mode::launching, 5, true,
            false, launched },
        PressCase { "a_second_close_changes_nothing", "tCttC", Back::Mode::closing, 2, false, true, {} },
        PressCase { "close_during_launch_restarts_the_count", "tLtttC", Back::Mode::closing, 0, true, true, {} },
        PressCase { "the_abandoned_button_stays_dead", "tLtprtLtttttttt", Back::Mode::ticker, 10, true, false, {} },
        PressCase { "the_other_button_still_works_after_abandoning", "tLprCtttttt", Back::Mode::closing, 5, true, true,
            closed },
        PressCase { "a_press_while_the_mouse_holds_the_strip_changes_nothing", "tpLr", Back::Mode::ticker, 1, false,
            false, {} },
        PressCase { "the_headline_has_no_action", "tH", Back::Mode::ticker, 1, false, false, {} }),
    [](auto const& info) { return std::string(info.param.name); });

// A reader hears the headline's name change once a headline, with the name it then reads.
TEST(AccessibleHeadline, IsRenamedOnceAHeadlineNeverPerScrollStep)
{
    Rig rig;
    rig.set_news({ { text("first") }, { text("second") } });
    rig.toolkit.width_of = [](std::string const&) { return 600.0F; };
    // Low and high values alternate, which with two news items must come out as first, second,
    // first.
    for (int n = 0; n < 20; ++n)
        rig.random.push({ 0.0, 0.9 });
    rig.start_ticker();
    // Until a headline has come up the name is empty; the title handed in is not used in its
    // place.
    EXPECT_EQ(accessible::name(accessible::Item::headline, *rig.back, "title"), "");

    std::vector<std::string> names_at_announcement;
    // The loop ends at the third caption. The limit of 2000 ticks keeps a ticker that never gets
    // there from hanging the test.
    for (int n = 0; n < 2000 && rig.toolkit.captions_set < 3; ++n) {
        // Comparing the count before and after a tick finds the tick that announced, so the name
        // is read at once, as a reader would on hearing the change.
        auto const before = rig.toolkit.announced.size();
        rig.tick();
        if (rig.toolkit.announced.size() != before)
            names_at_announcement.push_back(accessible::name(accessible::Item::headline, *rig.back, "title"));
    }
    // This shows that the loop ended on its captions and not on the tick limit.
    EXPECT_EQ(rig.toolkit.captions_set, 3);
    // The extra parentheses keep the macro from splitting the list at its commas. Three entries
    // over the whole run mean that the scrolling ticks in between announced nothing.
    EXPECT_EQ(rig.toolkit.announced, (std::vector<std::string> { "first", "second", "first" }));
    EXPECT_EQ(names_at_announcement, rig.toolkit.announced);
}

// Both the name and the action are compared exactly, so "" means that the item must have none.
struct ItemCase {
    char const* label;
    accessible::Item item;
    platform::Language language;
    char const* name;
    char const* action;
};

// GoogleTest finds this through the type's own namespace, so it has to stay beside ItemCase.
void PrintTo(ItemCase const& c, std::ostream* out)
{
    *out << c.label << " (item " << static_cast<int>(c.item) << ", "
         << (c.language == platform::Language::japanese ? "japanese" : "english") << ")";
}

class AccessibleItems : public ::testing::TestWithParam<ItemCase> { };

// Named in the user's language, and found by a reader's pointer at the middle of its place.
TEST_P(AccessibleItems, AreNamedAndFoundWhereTheyLie)
{
    auto const& c = GetParam();
    // The language must be set before a name is read, and the object needs its own variable: an
    // unnamed one would be gone at the end of the line.
    InLanguage const language(c.language);
    Rig rig;
    // The title is passed for every item, but only the window's row expects it back.
    EXPECT_EQ(accessible::name(c.item, *rig.back, "もふ電波NEWS"), c.name);
    EXPECT_EQ(accessible::default_action(c.item), c.action);
    auto const& place = accessible::entry(c.item).place;
    // For the window's row this also requires that the middle of the window lies in no child,
    // since a child there would be found instead.
    auto const found = accessible::item_at(
        static_cast<float>(place.left + place.width / 2), static_cast<float>(place.top + place.height / 2));
    EXPECT_EQ(found, c.item);
}

INSTANTIATE_TEST_SUITE_P(Table, AccessibleItems,
    ::testing::Values(ItemCase { "window", accessible::Item::window, platform::Language::japanese, "もふ電波NEWS", "" },
        ItemCase { "launch_ja", accessible::Item::launch, platform::Language::japanese, "起動", "押す" },
        ItemCase { "close_ja", accessible::Item::close, platform::Language::japanese, "閉じる", "押す" },
        ItemCase { "launch_en", accessible::Item::launch, platform::Language::english, "Launch", "Press" },
        ItemCase { "close_en", accessible::Item::close, platform::Language::english, "Close", "Press" },
        ItemCase { "headline_before_the_first", accessible::Item::headline, platform::Language::english, "", "" }),
    [](auto const& info) { return std::string(info.param.label); });

TEST(AccessibleItems, TheWindowAnswersWhereNoChildLies)
{
    // The title strip and the face's panel hold nothing a reader reads or presses.
    EXPECT_EQ(accessible::item_at(150, 60), accessible::Item::window);
    EXPECT_EQ(accessible::item_at(300, 300), accessible::Item::window);
    // A point far to the right gets the window as well, not an empty answer.
    EXPECT_EQ(accessible::item_at(4600, 300), accessible::Item::window);
}

// The one table the model and both adapters read for a button's picture; an item that is no
// picture is refused, never mapped to some button.
TEST(AccessibleItems, EachButtonIsShownByItsOwnPictureAndNothingElseIsAPicture)
{
    EXPECT_EQ(accessible::picture(accessible::Item::launch), Picture::launch_button);
    EXPECT_EQ(accessible::picture(accessible::Item::close), Picture::close_button);
    // The exception is the one std::optional throws from value() when it is empty. The cast to
    // void only discards the result.
    EXPECT_THROW(static_cast<void>(accessible::picture(accessible::Item::window)), std::bad_optional_access);
    EXPECT_THROW(static_cast<void>(accessible::picture(accessible::Item::headline)), std::bad_optional_access);
}

TEST(AccessibleItems, APressedLookIsReadAsPressedInTheUsersLanguage)
{
    Rig rig;
    rig.set_news({ { text("news") } });
    rig.start_ticker();
    // The close button is read before and after the press, so the later answer is known to come
    // from the press.
    EXPECT_FALSE(accessible::covered(accessible::Item::close, *rig.back));
    accessible::press(accessible::Item::close, *rig.back);
    // Through the countdown the close button shows its pressed look; the launch button does not.
    EXPECT_TRUE(accessible::covered(accessible::Item::close, *rig.back));
    EXPECT_FALSE(accessible::covered(accessible::Item::launch, *rig.back));
    // The headline has no picture and picture() throws for it, yet covered() must answer false
    // without throwing.
    EXPECT_FALSE(accessible::covered(accessible::Item::headline, *rig.back));
    // pressed_status() takes no argument, so the language has to be in force before the call.
    InLanguage const japanese(platform::Language::japanese);
    EXPECT_EQ(accessible::pressed_status(), "押されています");
}

}
}
