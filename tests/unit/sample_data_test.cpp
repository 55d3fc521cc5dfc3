#include "tests/unit/test_support.h"
#include "ticker/headline_composer.h"

#include <gtest/gtest.h>

namespace mofu::testing {
namespace {

TEST(SampleData, LoadsWithItsCounts)
{
    NewsData news;
    load_news(news, MOFUNEWS_SAMPLE_DIR);
    // Each list: a heading line, then the words.
    EXPECT_EQ((std::array { news.word_max(0), news.word_max(1), news.word_max(2), news.word_max(3) }),
        (std::array<std::int16_t, 4> { 183, 177, 178, 180 }));
    EXPECT_EQ(news.msg_num(), 128);
    EXPECT_EQ(news.part_count(129), 0);
    for (int k = 0; k < NewsData::list_count; ++k)
        EXPECT_EQ(news.word(static_cast<std::size_t>(k), 0).front(), '#')
            << "list " << k << " starts with its heading";
}

TEST(SampleData, EveryTemplateComposesWithAWordInEverySlot)
{
    NewsData news;
    load_news(news, MOFUNEWS_SAMPLE_DIR);
    ScriptedRandom random;
    HeadlineComposer composer;
    int const templates = news.msg_num() + 1;
    for (int t = 0; t < templates; ++t) {
        SCOPED_TRACE("template " + std::to_string(t + 1));
        random.pending.clear();
        random.push({ (t + 0.5) / templates });
        for (int n = 0; n < 21; ++n)
            random.push({ 0.37 });

        composer.compose(news, random);

        std::string expected;
        for (int j = 0; j < news.part_count(static_cast<std::size_t>(t)); ++j) {
            auto const& part = news.part(static_cast<std::size_t>(t), static_cast<std::size_t>(j));
            expected += part.text;
            if (part.kind > 0) {
                ASSERT_GT(part.slot, 0) << "slot 0 would add nothing";
                auto const& word
                    = composer.slot_word(static_cast<std::size_t>(part.kind - 1), static_cast<std::size_t>(part.slot));
                ASSERT_FALSE(word.empty()) << "part " << j + 1 << " names a slot that never drew";
                expected += word;
            }
        }
        EXPECT_EQ(composer.msg(), expected);
    }
}

}
}
