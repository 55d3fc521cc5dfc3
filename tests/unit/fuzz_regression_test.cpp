// Inputs found or reached by fuzz/loader_fuzzer, replayed with the outcome they must have.
// Each input is written as the fuzzer reads it: the five files joined by FF FF, in the order
// Hinmei.sys, Jinmei.sys, Syozai.sys, Do.sys, mofunews.sys (see fuzz/README.md). To add a
// finding, paste its bytes as a row and state what the load must do.

#include "core/failure.h"
#include "data/news_data.h"
#include "fuzz/fuzz_input.h"
#include "tests/unit/test_support.h"
#include "ticker/headline_composer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mofu::testing {
namespace {

using ::testing::StartsWith;

constexpr double just_below_one = 0x1.fffffffffffffp-1;

// Writes the five files of a fuzzer input, split as the fuzzer splits it.
void write_input(TempFolder const& folder, std::string_view input)
{
    auto const files = fuzzing::split_input(input);
    for (std::size_t n = 0; n < files.size(); ++n)
        folder.write(fuzzing::input_files[n], std::string(files[n]));
}

std::string const empty_lists = "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF";
std::string const heading_line = "where the file must begin with a count of parts (the count of template 1): a "
                                 "template file has no heading line, unlike a word list";

struct FailureCase {
    char const* name;
    std::string input;
    std::string message; // the whole message, or its start when `whole` is false
    bool whole = true;
};

// What a failing load must say. The message travels on as what(), a C string: the field it
// shows must arrive whole, a quoted text with its closing quote or bytes in hex.
TEST(FuzzRegression, FailuresNameTheFileAndShowTheFieldWhole)
{
    std::vector<FailureCase> const cases {
        // Finding: a NUL byte in a number field ends what() inside the quotes, at `found "`.
        { "a NUL as the first count (fuzz/findings/nul-in-count)", empty_lists + std::string(1, '\0'),
            "mofunews.sys, line 1, field 1: expected the count of template 1, a whole number from -32768 to 32767, "
            "but found ",
            false },
        { "a count longer than 40 bytes is shown cut", empty_lists + std::string(50, '7') + "\r\n",
            "mofunews.sys, line 1, field 1: expected the count of template 1, a whole number from -32768 to 32767, "
            "but found \""
                + std::string(40, '7') + "...\"" },
        // From the corpus: 45 half-width katakana, one byte each, cut at 40 characters.
        // (Not as the first field, where text reads as a heading line.)
        { "a count of single-byte katakana is cut at 40 of them",
            empty_lists + "1\r\nA,0\r\n" + std::string(45, '\xAF'),
            "mofunews.sys, line 3, field 1: expected the count of template 2 (or 0 to end the templates), a whole "
            "number from -32768 to 32767, but found \""
                +
                [] {
                    std::string t;
                    for (int n = 0; n < 40; ++n)
                        t += "\uFF6F";
                    return t;
                }()
                + "...\"" },
        { "a count that does not decode is shown in hex", "w" + empty_lists + "1\r\nA,0\r\n\x85\x40\r\n",
            "mofunews.sys, line 3, field 1: expected the count of template 2 (or 0 to end the templates), a whole "
            "number from -32768 to 32767, but found bytes 85 40" },
        { "a slot that does not decode is shown in hex", empty_lists + "1,A,1,\x82",
            "mofunews.sys, line 1, field 4: expected the slot of part 1 of template 1, a whole number from -32768 to "
            "32767, but found bytes 82" },
        // Findings of a fuzzer that looked for the words "but found " instead of the message's
        // structure: a field holding them too was taken for one cut short.
        { "the words in an unquoted first field (fuzz/findings/but-found-unquoted)", empty_lists + "but found 1\r\n",
            "mofunews.sys, line 1, field 1: found \"but found 1\" " + heading_line },
        { "the words in quotes, ending in a blank (fuzz/findings/but-found-quoted)",
            empty_lists + "\"but found \",0\r\n0\r\n",
            "mofunews.sys, line 1, field 1: found \"but found \" " + heading_line },
        { "the words in a first field cut at 40 bytes (fuzz/findings/but-found-cut)",
            empty_lists + "a headline but found nothing of what was said in it\r\n",
            "mofunews.sys, line 1, field 1: found \"a headline but found nothing of what was...\" " + heading_line },
        { "the words in a count after the first, shown whole", empty_lists + "1,A,0\r\nbut found \"bytes 00\"\r\n",
            "mofunews.sys, line 2, field 1: expected the count of template 2 (or 0 to end the templates), a whole "
            "number from -32768 to 32767, but found \"but found \"bytes 00\"\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        write_input(folder, c.input);
        auto const news = std::make_unique<NewsData>();
        try {
            load_news(*news, path_of(folder.path));
            ADD_FAILURE() << "the load succeeded";
            continue;
        } catch (Failure const& failure) {
            std::string const message = failure.what();
            if (c.whole)
                EXPECT_EQ(message, c.message);
            else
                EXPECT_THAT(message, StartsWith(c.message));
            EXPECT_EQ(fuzzing::field_shown_in(message), fuzzing::Shown::whole) << message;
        }
    }
}

struct LoadCase {
    char const* name;
    std::string input;
    int msg_num;
    std::array<int, NewsData::list_count> word_max;
    std::vector<double> draws;
    std::string headline;
};

// Inputs that load, then compose one headline through the ticker from the given draws.
TEST(FuzzRegression, LoadsAtTheEdgesComposeTheExpectedHeadline)
{
    std::vector<LoadCase> const cases {
        // Index floor(r * 1024) + 1: r just below 1 reaches the 1025th line, r = 0 the second.
        { "a full list read from its file, drawn at both ends",
            numbered_words(1025) + "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + "3,<,1,1,|,1,2,>,0\r\n0\r\n", 0,
            { 1024, -1, -1, -1 }, { 0.0, just_below_one, 0.0 }, "<w1025|w2>" },
        { "the last of 255 templates read from the file, drawn by r just below one",
            empty_lists + one_part_templates(255) + "-32768", 254, { -1, -1, -1, -1 }, { just_below_one }, "t255" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        write_input(folder, c.input);
        NewsData news;
        ASSERT_NO_THROW(load_news(news, path_of(folder.path)));
        EXPECT_EQ(news.msg_num, c.msg_num);
        for (std::size_t k = 0; k < c.word_max.size(); ++k)
            EXPECT_EQ(news.word_max[k], c.word_max[k]) << "list " << k;
        ScriptedRandom random;
        for (double const r : c.draws)
            random.push({ r });
        EXPECT_EQ(HeadlineComposer().compose(news, random), c.headline);
        EXPECT_TRUE(random.pending.empty()) << "the headline took fewer draws than given";
    }
}

}
}
