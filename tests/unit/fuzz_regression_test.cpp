// SPDX-License-Identifier: MIT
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
std::string const begins_with = "mofunews.sys, line 1, field 1: the file must begin with the part count of template 1, "
                                "but it begins with ";
std::string const heading_line = ": a template file has no heading line, unlike a word list; remove that line";
std::string const count_must_be = " must be a number from 1 to 21 (0 ends the templates), but the field holds ";
std::string const write_a_number = ": write such a number there";
// After the field that stands where the part count of template 2 belongs, when template 1 has one part.
std::string const fields_of_no_template
    = " stands where the part count of template 2 belongs, and the fields from there do not read as more parts of "
      "template 1 either (a part is its text, its list number and, for a list number of 1 to 4, its slot number): "
      "write the part count of template 2 there; or, if these fields belong to template 1, write them as parts and "
      "add 1 to its part count, now 1, for each part they make";

struct FailureCase {
    char const* name;
    std::string input;
    std::string message; // the whole message, or its start when `whole` is false
    bool whole = true;
    fuzzing::Shown shown = fuzzing::Shown::whole;
};

// What a failing load must say. The message travels on as what(), a C string: the field it
// shows must arrive whole, a quoted text with its closing quote or bytes in hex.
TEST(FuzzRegression, FailuresNameTheFileAndShowTheFieldWhole)
{
    std::vector<FailureCase> const cases {
        // Finding: a NUL byte in a number field ended what() inside the quotes; now no field shows it.
        { "a NUL as the first count (fuzz/findings/nul-in-count)", empty_lists + std::string(1, '\0'),
            "mofunews.sys, line 1, field 1: the field holds a NUL byte (00) at its byte 1, which no Shift-JIS text "
            "holds: the file is damaged, or is no text file; remove the byte, or save the file again as Shift-JIS "
            "text",
            true, fuzzing::Shown::none },
        { "a count longer than 40 bytes is shown cut", empty_lists + std::string(50, '7') + "\r\n",
            "mofunews.sys, line 1, field 1: the part count of template 1" + count_must_be + "\"" + std::string(40, '7')
                + "...\"" + write_a_number },
        // From the corpus: 45 half-width katakana, one byte each, cut at 40 characters.
        // (Not as the first field, where text reads as a heading line; after a template, as a part too many.)
        { "a count of single-byte katakana is cut at 40 of them",
            empty_lists + "1\r\nA,0\r\n" + std::string(45, '\xAF'),
            "mofunews.sys, line 3, field 1: \"" +
                [] {
                    std::string t;
                    for (int n = 0; n < 40; ++n)
                        t += "\uFF6F";
                    return t;
                }()
                + "...\"" + fields_of_no_template },
        { "a count that does not decode is shown in hex", "w" + empty_lists + "1\r\nA,0\r\n\x85\x40\r\n",
            "mofunews.sys, line 3, field 1: the part count of template 2" + count_must_be + "bytes 85 40"
                + write_a_number },
        { "a slot that does not decode is shown in hex", empty_lists + "1,A,1,\x82",
            "mofunews.sys, line 1, field 4: the slot number of part 1 of template 1 must be a number from 0 to 20, "
            "but the field holds bytes 82"
                + write_a_number },
        // Findings of a fuzzer that looked for the words "but found " instead of the message's
        // structure: a field holding them too was taken for one cut short.
        { "the words in an unquoted first field (fuzz/findings/but-found-unquoted)", empty_lists + "but found 1\r\n",
            begins_with + "\"but found 1\"" + heading_line },
        { "the words in quotes, ending in a blank (fuzz/findings/but-found-quoted)",
            empty_lists + "\"but found \",0\r\n0\r\n", begins_with + "\"but found \"" + heading_line },
        { "the words in a first field cut at 40 bytes (fuzz/findings/but-found-cut)",
            empty_lists + "a headline but found nothing of what was said in it\r\n",
            begins_with + "\"a headline but found nothing of what was...\"" + heading_line },
        { "the words in a count after the first, shown whole", empty_lists + "1,A,0\r\nbut found \"bytes 00\"\r\n",
            "mofunews.sys, line 2, field 1: \"but found \"bytes 00\"\"" + fields_of_no_template },
        { "the sentence's own words in a slot, shown whole", empty_lists + "1,A,1,7: write such a number there\r\n",
            "mofunews.sys, line 1, field 4: the slot number of part 1 of template 1 must be a number from 0 to 20, "
            "but the field holds \"7: write such a number there\""
                + write_a_number },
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
            EXPECT_EQ(fuzzing::field_shown_in(message), c.shown) << message;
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
        EXPECT_EQ(news.msg_num(), c.msg_num);
        for (std::size_t k = 0; k < c.word_max.size(); ++k)
            EXPECT_EQ(news.word_max(k), c.word_max[k]) << "list " << k;
        ScriptedRandom random;
        for (double const r : c.draws)
            random.push({ r });
        EXPECT_EQ(HeadlineComposer().compose(news, random), c.headline);
        EXPECT_TRUE(random.pending.empty()) << "the headline took fewer draws than given";
    }
}

}
}
