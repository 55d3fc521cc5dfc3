// SPDX-License-Identifier: MIT
#include "core/failure.h"
#include "tests/unit/rig.h"
#include "ticker/headline_composer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace mofu::testing {
namespace {

// Checks how headlines are put together by replacing chance with scripted numbers: the first draw
// of a headline picks the template, and further draws pick words for its slots. The table of cases
// runs through the full ticker, where draws are queued, the ticker is started and one tick must
// bring the text to both the label and the caption. Other tests call the composer directly and
// keep it between calls, because slot words outlive a headline while the count of used slots does
// not.
constexpr double just_below_one = 0x1.fffffffffffffp-1;

// List 0 ("things") and list 1 ("people"), each with its heading at index 0.
std::vector<std::vector<std::string>> const lists {
    { "#things", "apple", "bell", "cup", "drum" },
    { "#people", "Ann", "Bob", "Cho" },
};

// Each inner vector is one template. In word(text, list, slot) the list counts from 1, so list 1
// is lists[0], the things; slot 0 leaves the text alone.
struct ComposeCase {
    char const* name;
    std::vector<std::vector<news_part>> templates;
    std::vector<double> draws;
    std::string expected;
};

class Composer : public ::testing::TestWithParam<ComposeCase> { };

// The composer alone, over tables as the loader would leave them.
struct ComposerRig {
    explicit ComposerRig(std::vector<std::vector<news_part>> const& templates,
        std::vector<std::vector<std::string>> const& word_lists = lists, std::int16_t terminating_count = 0)
    {
        Rig::fill_news(news, templates, word_lists, terminating_count);
    }

    // The same composer serves each call, so what one headline leaves in the slots is there for
    // the next.
    std::string compose(std::initializer_list<double> draws)
    {
        random.push(draws);
        return composer.compose(news, random);
    }

    NewsData news;
    ScriptedRandom random;
    HeadlineComposer composer;
};

TEST_P(Composer, BuildsTheHeadlineFromItsDraws)
{
    auto const& c = GetParam();
    Rig rig;
    rig.set_news(c.templates, lists);
    for (double const r : c.draws)
        rig.random.push({ r });
    rig.start_ticker();

    rig.tick();

    EXPECT_EQ(rig.back->msg(), c.expected);
    EXPECT_EQ(rig.toolkit.caption, c.expected);
    EXPECT_TRUE(rig.random.pending.empty()) << "draws left over: the headline took fewer than scripted";
}

// With 4 words in list 0, r picks index floor(r * 4 + 1): 0 -> 1, 0.25 -> 2, 0.5 -> 3, 0.75 -> 4.
INSTANTIATE_TEST_SUITE_P(Slots, Composer,
    ::testing::Values(
        ComposeCase { "plain_parts_take_one_draw", { { text("Big "), text("news") } }, { 0.0 }, "Big news" },
        ComposeCase { "text_comes_before_its_word", { { word("T:", 1, 1) } }, { 0.0, 0.25 }, "T:bell" },
        ComposeCase { "same_slot_twice_repeats_the_word", { { word("", 2, 1), word(" and ", 2, 1) } }, { 0.0, 0.5 },
            "Bob and Bob" },
        ComposeCase { "slot_two_three_times_draws_twice", { { word("", 1, 2), word(",", 1, 2), word(",", 1, 2) } },
            { 0.0, 0.0, 0.75 }, "apple,drum,drum" },
        ComposeCase {
            "slot_zero_adds_nothing_and_never_draws", { { word("a", 1, 0), word("b", 2, 0) } }, { 0.0 }, "ab" },
        ComposeCase { "index_zero_is_never_drawn", { { word("", 1, 1) } }, { 0.0, 0.0 }, "apple" },
        ComposeCase { "the_last_word_is_drawn", { { word("", 1, 1) } }, { 0.0, just_below_one }, "drum" },
        ComposeCase { "lists_are_counted_apart", { { word("", 1, 1), word("/", 2, 1), word("/", 1, 2) } },
            { 0.0, 0.0, 0.0, 0.25 }, "apple/Ann/bell" },
        ComposeCase { "empty_lists_give_empty_text", { { word("[", 3, 1), word("][", 4, 1), text("]") } },
            { 0.0, 0.9, 0.5 }, "[][]" },
        ComposeCase {
            "first_template_at_zero", { { text("first") }, { text("mid") }, { text("last") } }, { 0.0 }, "first" },
        ComposeCase { "last_template_just_below_one", { { text("first") }, { text("mid") }, { text("last") } },
            { just_below_one }, "last" }),
    [](auto const& info) { return std::string(info.param.name); });

// A slot draws when its number is above the count of words already drawn from its list in this
// headline; otherwise it repeats what it holds. For "Bob+", 0.99 picks template 1, slot 2 draws
// since 2 > 0, floor(0.5 * 3 + 1) = 2 gives Bob, and the count becomes 1, so slot 1 draws nothing.
TEST(ComposerSlots, AnOutOfOrderSlotRepeatsTheWordOfAnEarlierHeadline)
{
    ComposerRig rig({ { word("", 2, 1) }, { word("", 2, 2), word("+", 2, 1) } });

    // Slot 1 of "people" has never drawn: empty text.
    EXPECT_EQ(rig.compose({ 0.99, 0.5 }), "Bob+");
    // Template 0 draws Cho into slot 1.
    EXPECT_EQ(rig.compose({ 0.0, just_below_one }), "Cho");
    // slot_word and slot_used count lists from 0, unlike word(): list 1 here is the people that
    // the template calls list 2.
    EXPECT_EQ(rig.composer.slot_word(1, 1), "Cho");
    // Slot 2 draws first, so slot 1 (1 > 1 is false) repeats the earlier headline's Cho.
    EXPECT_EQ(rig.compose({ 0.99, 0.0 }), "Ann+Cho");
    // One, not three: the count starts again with each headline, or slot 1 could not have drawn
    // Cho in the second one.
    EXPECT_EQ(rig.composer.slot_used(1), 1);
    EXPECT_TRUE(rig.random.pending.empty());
}

TEST(ComposerSlots, OneWordAndEmptyListsNeverReachAWord)
{
    // A one-word list holds only its heading; r exactly 0 on an empty list gives index 1.
    for (double const r : { 0.0, 0.5, just_below_one }) {
        SCOPED_TRACE(r);
        Rig rig;
        rig.set_news({ { word("<", 1, 1), word(">", 2, 1) } }, { { "#heading only" }, {} });
        // One draw for the template and one for each slot, as a slot spends its draw even when its
        // list has no word to give.
        rig.random.push({ 0.0, r, r });
        rig.start_ticker();
        rig.tick();
        EXPECT_EQ(rig.back->msg(), "<>");
    }
}

TEST(ComposerSlots, RJustBelowOneDrawsTheLastWordOfAFullList)
{
    // r * 1024 + 1 rounds up to 1025 here, one past the last word of a full list.
    std::vector<std::string> full(NewsData::words_per_list);
    // Entry 0 is the heading, so the last word is w1024. With r = 1 - 2^-53 the sum 1025 - 2^-43
    // lies midway between two doubles and rounds to the even one, 1025.
    for (std::size_t n = 0; n < full.size(); ++n)
        full[n] = "w" + std::to_string(n);
    Rig rig;
    rig.set_news({ { word("", 1, 1) } }, { full });
    rig.random.push({ 0.0, just_below_one });
    rig.start_ticker();
    rig.tick();
    EXPECT_EQ(rig.back->msg(), "w1024");
}

TEST(ComposerTemplates, NoTemplatesGiveEmptyHeadlines)
{
    // -32768 as the terminating count: counting up to it cannot overflow.
    for (std::int16_t const terminating : { std::int16_t { 0 }, std::int16_t { -1 }, std::int16_t { -32768 } }) {
        SCOPED_TRACE(terminating);
        ComposerRig rig({ { text("old") } });
        ASSERT_EQ(rig.compose({ 0.0 }), "old");
        NewsData none;
        Rig::fill_news(none, {}, lists, terminating);
        rig.random.push({ 0.7 });
        EXPECT_EQ(rig.composer.compose(none, rig.random), "");
        EXPECT_EQ(rig.composer.msg(), "");
    }
}

TEST(ComposerTemplates, AnEmptyHeadlineIsStillShown)
{
    Rig rig;
    rig.set_news({}, lists, -1);
    // An old caption tells a caption set to empty text from one that was not set at all.
    rig.toolkit.caption = "old";
    rig.random.push({ 0.7 });
    rig.start_ticker();
    rig.tick();
    EXPECT_EQ(rig.toolkit.caption, "");
    EXPECT_EQ(rig.toolkit.captions_set, 1);
}

TEST(ComposerTemplates, EveryTemplateIsEquallyReachable)
{
    std::vector<std::vector<news_part>> templates;
    for (int t = 0; t < 5; ++t)
        templates.push_back({ text(std::to_string(t)) });
    ComposerRig rig(templates);
    // The draw falls in the middle of each template's share, away from rounding at the edges: t =
    // 3 gives 0.7, and 0.7 * 5 = 3.5 picks index 3.
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(rig.compose({ (t + 0.5) / 5.0 }), std::to_string(t));
}

TEST(ComposerOrder, PlacesTheLabelAtTheStartBeforeTheCaptionChanges)
{
    Rig rig;
    rig.set_news({ { text("x") } });
    rig.toolkit.width_of = [](std::string const&) { return 0.0F; };
    rig.random.push({ 0.0, 0.0 });
    rig.start_ticker();
    ASSERT_GT(rig.tick_to_next_headline(), 0);
    ASSERT_EQ(rig.back->lbl_pos(), 915);
    rig.toolkit.log.clear();

    rig.tick();

    // The label moves from 915 to 4560 before the caption changes; the other way round, the new
    // text would stand for a moment at the old place.
    EXPECT_EQ(rig.toolkit.log, (std::vector<std::string> { "left 4560", "caption", "left 4560" }));
    EXPECT_EQ(rig.back->lbl_pos(), 4560);
    EXPECT_EQ(rig.back->substate(), 1);
}

}
}
