// SPDX-License-Identifier: MIT
#include "core/failure.h"
#include "data/hints.h"
#include "data/news_data.h"
#include "tests/unit/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace mofu::testing {
namespace {

using ::testing::HasSubstr;

// Five valid files; each test overwrites the ones it is about.
class DataFolder : public TempFolder {
public:
    // Every file a load needs is written here in a form that loads, so a failure in a test comes
    // from the file that the test itself overwrote.
    DataFolder()
    {
        for (auto const* name : NewsData::word_files)
            write(name, "word\r\n");
        // A first count of 0 closes the templates at once, so this file is valid and holds no
        // template: msg_num() is then -1.
        write(NewsData::template_file, "0\r\n");
    }
};

// NewsData is some hundred kilobytes: kept off the stack.
std::unique_ptr<NewsData> load(TempFolder const& folder)
{
    auto data = std::make_unique<NewsData>();
    // Fills the object in place. If the load throws, the unique_ptr frees the data on the way out
    // and the caller gets no half-filled object.
    load_news(*data, path_of(folder.path));
    return data;
}

std::string load_failure(TempFolder const& folder)
{
    // What load returns is dropped inside the lambda; only the message of the failure is wanted.
    return failure_of([&] { load(folder); });
}

// For tests that touch the template file alone. The message is returned as a string of its own, so
// it may outlive the folder, which is local to this call.
std::string templates_failure(std::string const& bytes)
{
    DataFolder folder;
    folder.write(NewsData::template_file, bytes);
    return load_failure(folder);
}

// The three fields of a template part, copied out so that a test can compare them in one
// EXPECT_EQ. The zeros fit a plain part: "A,0" is expected as { "A", 0, 0 }.
struct Part {
    std::string text;
    int kind = 0;
    int slot = 0;
    bool operator==(Part const&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Part. A
// part is printed the way the tests write it, as in {"A", 1, 3}.
void PrintTo(Part const& p, std::ostream* os) { *os << "{\"" << p.text << "\", " << p.kind << ", " << p.slot << "}"; }

// Takes plain ints so that the tests can pass literals. Both must be 0 or more: a negative one
// would become a huge index in the casts.
Part part_of(NewsData const& data, int t, int p)
{
    auto const& part = data.part(static_cast<std::size_t>(t), static_cast<std::size_t>(p));
    return { part.text, part.kind, part.slot };
}

// `count` parts "p1" to "pN", one a line, cycling through the kinds with the slots at their edges.
std::string numbered_parts(int count)
{
    // For a count of 3 the result is "p1,1,0", "p2,4,20" and "p3,0", each ended by \r\n.
    std::string bytes;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "p" + std::string.
    for (int n = 1; n <= count; ++n) {
        bytes += 'p';
        bytes += std::to_string(n);
        // A plain part is written without a slot, because a slot there would be read as the text
        // of the next part. Since 21 % 3 is 0, part 21 is a plain one, which the capacity test
        // relies on.
        bytes += n % 3 == 0 ? ",0\r\n" : n % 3 == 1 ? ",1,0\r\n" : ",4,20\r\n";
    }
    return bytes;
}

TEST(NewsDataWordLists, EachListIsReadFromItsOwnFile)
{
    // The four cases differ in what ends or fills a word: a blank line gives no word, a quoted
    // comma stays in its word, an empty file gives an empty list, Shift-JIS bytes come out as
    // UTF-8, and the comma ending "run," opens a second, empty word.
    struct Case {
        std::string bytes;
        std::vector<std::string> words;
    };
    // In the order of the lists: Hinmei.sys, Jinmei.sys, Syozai.sys, Do.sys.
    std::array<Case, NewsData::list_count> const cases { {
        { "apple\r\n\r\npear,\"fig, dried\"\r\n", { "apple", "pear", "fig, dried" } },
        { "", {} },
        { "\r\n \t\r\n\x93\x8C\x8B\x9E\n\n", { "\u6771\u4EAC" } },
        { "run,", { "run", "" } },
    } };
    DataFolder folder;
    // All four files are written before the one load, each with its own words, so a list filled
    // from the wrong file would show.
    for (std::size_t i = 0; i < cases.size(); ++i)
        folder.write(NewsData::word_files.at(i), cases.at(i).bytes);
    auto const data = load(folder);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(NewsData::word_files.at(i));
        auto const& expected = cases.at(i).words;
        // word_max is the index of the last word, not the number of words: three words give 2 and
        // an empty list gives -1. The size is cast before the subtraction, as an unsigned 0 - 1
        // would wrap around.
        EXPECT_EQ(data->word_max(i), static_cast<int>(expected.size()) - 1);
        std::vector<std::string> read;
        for (std::size_t n = 0; n < expected.size(); ++n)
            read.push_back(data->word(i, n));
        EXPECT_EQ(read, expected);
        // One past the end must read as an empty string. For the empty list that is word 0.
        EXPECT_EQ(data->word(i, expected.size()), "") << "nothing is stored beyond the last word";
    }
}

TEST(NewsDataWordLists, AnErrorNamesTheWordFile)
{
    DataFolder folder;
    folder.write("Syozai.sys", "ok\r\n\"fine\",\x85\x40\r\n");
    EXPECT_THAT(load_failure(folder), HasSubstr("Syozai.sys, line 2, field 2: bytes 85 40"));
}

TEST(NewsDataCapacity, AWordListHolds1025Words)
{
    DataFolder folder;
    // The most that still loads; one word more is refused in TooManyNamesWhereTheOneTooManyBegins.
    folder.write("Syozai.sys", numbered_words(1025));
    auto const data = load(folder);
    // List 2 is Syozai.sys by the order of word_files. The last index is 1024 because the first is
    // 0.
    EXPECT_EQ(data->word_max(2), 1024);
    EXPECT_EQ(data->word(2, 0), "w1");
    EXPECT_EQ(data->word(2, 1024), "w1025");
}

TEST(NewsDataTemplates, EverySpellingOfTheSameTemplatesLoadsAlike)
{
    // A comma and a line end both just close a field, so each spelling gives the same run: 2, A,
    // 1, 3, "B, b", 0, 1, C, -1, 7, 0. The last one adds blanks around fields, a lone \r as line
    // end, a blank line and numbers in quotes.
    std::vector<std::string> const spellings {
        "2\r\nA,1,3\r\n\"B, b\",0\r\n1\r\nC,-1,7\r\n0\r\n",
        "2,A,1,3,\"B, b\",0,1,C,-1,7,0",
        "2\nA\n1\n3\n\"B, b\"\n0\n\n1\nC\n-1\n7\n0",
        " 2 ,\tA , 1 , 3\r\"B, b\" ,0\r\n\r\n1,\"C\",\"-1\",\"7\"\n\"0\"",
    };
    for (auto const& bytes : spellings) {
        SCOPED_TRACE(bytes);
        DataFolder folder;
        folder.write(NewsData::template_file, bytes);
        auto const data = load(folder);
        // msg_num is the index of the last template, so two templates give 1.
        EXPECT_EQ(data->msg_num(), 1);
        EXPECT_EQ(data->part_count(0), 2);
        EXPECT_EQ(data->part_count(1), 1);
        // The entry after the last template holds the count that closed the file, here 0.
        EXPECT_EQ(data->part_count(2), 0);
        EXPECT_EQ(part_of(*data, 0, 0), (Part { "A", 1, 3 }));
        // Kind 0 has no slot field in the file, so the slot is expected to be 0.
        EXPECT_EQ(part_of(*data, 0, 1), (Part { "B, b", 0, 0 }));
        // A negative kind does take a slot field: without that, the 7 would be read as the next
        // part count.
        EXPECT_EQ(part_of(*data, 1, 0), (Part { "C", -1, 7 }));
    }
}

TEST(NewsDataTemplates, TheTerminatingCountIsKeptAndNothingAfterItIsRead)
{
    // msg_num is the index of the last template, -1 for none; terminator is the closing count
    // exactly as the file gives it.
    struct Case {
        char const* name;
        std::string bytes;
        int msg_num;
        int terminator;
    };
    // What follows the count would fail if it were read: bad bytes and an open quote.
    std::string const unreadable = "\r\n\x85\x40,\"open";
    // A count of 0 or less closes the templates, and a negative one is stored as it stands, not
    // turned into 0.
    std::vector<Case> const cases {
        { "zero after one template", "1\r\nA,0\r\n0" + unreadable, 0, 0 },
        { "negative after one template", "1\r\nA,0\r\n-5" + unreadable, 0, -5 },
        { "the lowest count after two templates", "1\r\nA,0\r\n1\r\nB,0\r\n-32768" + unreadable, 1, -32768 },
        { "no template at all", "0" + unreadable, -1, 0 },
        { "no template, negative count", "-3" + unreadable, -1, -3 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        folder.write(NewsData::template_file, c.bytes);
        auto const data = load(folder);
        EXPECT_EQ(data->msg_num(), c.msg_num);
        // msg_num + 1 is the number of templates and so the index of the closing count. The sum is
        // made before the cast: with no template it is -1 + 1 = 0, a valid index.
        EXPECT_EQ(data->part_count(static_cast<std::size_t>(c.msg_num + 1)), c.terminator);
    }
}

TEST(NewsDataTemplates, AFileEndingEarlySaysWhatWasExpected)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> fragments;
    };
    // Where the file ends there is no field to point at, so the message says "after line N", or
    // gives no line when the file is empty. The cases stop before a first count, a closing count,
    // a list number and a slot number. In the last, kind 1 is what makes a slot necessary.
    std::vector<Case> const cases {
        { "", { "mofunews.sys: ", "the file holds no field, but the part count of template 1 was expected" } },
        { "1\r\nA,0\r\n",
            { "mofunews.sys, after line 2: ", "the file ends after template 1, without the 0 that closes the templates",
                "add a last line holding 0" } },
        { "2\r\nA,0\r\nB",
            { "mofunews.sys, after line 3: ",
                "the file ends where the list number of part 2 of template 1 was expected" } },
        { "1\r\nA,1",
            { "mofunews.sys, after line 2: ",
                "the file ends where the slot number of part 1 of template 1 was expected" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Loaded once for each case; the fragments are all looked for in the same message.
        std::string const message = templates_failure(c.bytes);
        for (auto const& fragment : c.fragments)
            EXPECT_THAT(message, HasSubstr(fragment));
    }
}

// The slot field is read only for a part that names a word list; a plain part written
// with one is read on, field by field, as the file stands.
TEST(NewsDataTemplates, APlainPartWithASlotShiftsTheStream)
{
    {
        SCOPED_TRACE("the slot becomes the text of the next part");
        DataFolder folder;
        // Read as 2, then A with kind 0, then 7 with kind 0 as the second part, then the closing
        // 0. The shifted fields still make a valid file, so the load succeeds.
        folder.write(NewsData::template_file, "2\r\nA,0,7\r\n0\r\n0\r\n");
        auto const data = load(folder);
        EXPECT_EQ(data->msg_num(), 0);
        EXPECT_EQ(part_of(*data, 0, 0), (Part { "A", 0, 0 }));
        EXPECT_EQ(part_of(*data, 0, 1), (Part { "7", 0, 0 }));
        EXPECT_EQ(data->part_count(1), 0);
    }
    {
        SCOPED_TRACE("the slot becomes the next count");
        DataFolder folder;
        // After A and its kind 0, the second 0 stands where a part count is due and closes the
        // templates. The template with B is never read.
        folder.write(NewsData::template_file, "1\r\nA,0,0\r\n1\r\nB,0\r\n");
        auto const data = load(folder);
        EXPECT_EQ(data->msg_num(), 0);
        EXPECT_EQ(data->part_count(1), 0);
    }
    EXPECT_THAT(templates_failure("2\r\nA,0,7\r\nB,0\r\n0\r\n"),
        HasSubstr("mofunews.sys, line 3, field 1: the list number of part 2 of template 1 must be a number, but the "
                  "field holds \"B\": part 1 of template 1 is a plain part (list number 0), which has no slot "
                  "number, so the 7 after it was read as the text of part 2 of template 1; remove that 7"));
}

TEST(NewsDataTemplates, RefusesKindsAndSlotsOutsideTheirRange)
{
    struct Case {
        std::string bytes;
        std::string message;
    };
    std::vector<Case> const cases {
        { "1\r\nA,5,0\r\n0",
            "mofunews.sys, line 2, field 2: the list number of part 1 of template 1 is 5, but it must be 0 for a plain "
            "part or 1 to 4" },
        { "1\r\nA,0\r\n3\r\nB,0\r\nC,1,0\r\nD,32767,1\r\n0",
            "mofunews.sys, line 6, field 2: the list number of part 3 of template 2 is 32767, but it must be 0 for a "
            "plain part or 1 to 4" },
        { "1\r\nA,1,21\r\n0",
            "mofunews.sys, line 2, field 3: the slot number of part 1 of template 1 is 21, but it must be 0 to 20" },
        { "1\r\nA,0\r\n1\r\nB,0\r\n2\r\nC,0\r\nD,4,-1\r\n0",
            "mofunews.sys, line 7, field 3: the slot number of part 2 of template 3 is -1, but it must be 0 to 20" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_THAT(templates_failure(c.bytes), HasSubstr(c.message));
    }
}

TEST(NewsDataTemplates, AcceptsKindsAndSlotsAtTheirEdges)
{
    struct Case {
        std::string bytes;
        Part part;
    };
    // 4 with 20 and 1 with 0 are the ends of the checked ranges. The slot range holds for kinds 1
    // to 4 only: behind a negative kind 99 and -32768 are accepted, and kept as written.
    std::vector<Case> const cases {
        { "1\r\nA,4,20\r\n0", { "A", 4, 20 } },
        { "1\r\nA,1,0\r\n0", { "A", 1, 0 } },
        { "1\r\nA,0\r\n0", { "A", 0, 0 } },
        { "1\r\nA,-1,99\r\n0", { "A", -1, 99 } }, // a negative kind is plain text and reads a slot it never uses
        { "1\r\nA,-32768,-32768\r\n0", { "A", -32768, -32768 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes);
        DataFolder folder;
        folder.write(NewsData::template_file, c.bytes);
        auto const data = load(folder);
        EXPECT_EQ(part_of(*data, 0, 0), c.part);
        // Shows that the slot behind a negative kind was consumed. Left unread, the 99 would be
        // taken for the part count of a second template.
        EXPECT_EQ(data->msg_num(), 0);
    }
}

TEST(NewsDataCapacity, ATemplateHolds21Parts)
{
    DataFolder folder;
    // The largest part count allowed; 22 is refused in the "too many" cases.
    folder.write(NewsData::template_file, "21\r\n" + numbered_parts(21) + "0\r\n");
    auto const data = load(folder);
    EXPECT_EQ(data->msg_num(), 0);
    EXPECT_EQ(data->part_count(0), 21);
    EXPECT_EQ(part_of(*data, 0, 0), (Part { "p1", 1, 0 }));
    EXPECT_EQ(part_of(*data, 0, 20), (Part { "p21", 0, 0 }));
    EXPECT_EQ(data->part_count(1), 0);
}

TEST(NewsDataCapacity, TheFileHolds255Templates)
{
    DataFolder folder;
    // The template limit, reached exactly, with the closing count still to come.
    folder.write(NewsData::template_file, one_part_templates(255) + "0\r\n");
    auto const data = load(folder);
    EXPECT_EQ(data->msg_num(), 254);
    EXPECT_EQ(part_of(*data, 0, 0), (Part { "t1", 0, 0 }));
    EXPECT_EQ(part_of(*data, 254, 0), (Part { "t255", 0, 0 }));
    EXPECT_EQ(data->part_count(254), 1);
    // The counts need one entry more than there are templates: after 255 of them the closing 0 is
    // stored at index 255.
    EXPECT_EQ(data->part_count(255), 0);
}

// Each "too many" names where the one too many begins: the 1026th word, or the count of the
// template that is too long or one too many; never the field after it. Bytes that could not be
// decoded, where a read would reach them, show that the check comes before that read.
TEST(NewsDataCapacity, TooManyNamesWhereTheOneTooManyBegins)
{
    // bytes replace one file of a valid folder, and message is the whole text expected, from the
    // file name on.
    struct Case {
        char const* name;
        char const* file;
        std::string bytes;
        std::string message;
    };
    std::string const words = numbered_words(1025);
    std::string const too_many_words
        = "a 1026th word; a word list holds at most 1025 words: remove words, or move some to another word list";
    std::string const too_many_parts
        = "the part count of template 2 is 22, but a template holds at most 21 parts: split "
          "it into two templates, each with its own part count";
    std::string const too_many_templates
        = "a 256th template; the file holds at most 255 templates: remove templates until 255 are left";
    std::string one_line_templates;
    for (int n = 0; n < 256; ++n)
        one_line_templates += "1,t,0,";
    std::vector<Case> const cases {
        { "a 1026th word on a line of its own", "Jinmei.sys", words + "\x85\x40\r\n",
            "Jinmei.sys, line 1026, field 1: " + too_many_words },
        { "a 1026th word after blank lines", "Jinmei.sys", words + "\r\n\r\n  \x85\x40\r\n",
            "Jinmei.sys, line 1028, field 1: " + too_many_words },
        { "a 1026th word, empty, after a comma", "Jinmei.sys", words.substr(0, words.size() - 2) + ",\r\n",
            "Jinmei.sys, line 1025, field 2: " + too_many_words },
        // Template 2 begins on line 3.
        { "a 22nd part", "mofunews.sys", "1\r\nA,0\r\n22\r\n" + numbered_parts(21) + "\x85\x40,0\r\n0\r\n",
            "mofunews.sys, line 3, field 1: " + too_many_parts },
        { "a count of 22 over 21 parts and the terminating count", "mofunews.sys",
            "1\r\nA,0\r\n22\r\n" + numbered_parts(21) + "0\r\n", "mofunews.sys, line 3, field 1: " + too_many_parts },
        { "a count of 22 after a part on its line", "mofunews.sys", "1,A,0,22\r\n" + numbered_parts(21) + "0\r\n",
            "mofunews.sys, line 1, field 4: " + too_many_parts },
        // 256 templates fill lines 1 to 512: the 256th begins on line 511.
        { "a 256th template before a count that could not be decoded", "mofunews.sys",
            one_part_templates(256) + "\x85\x40\r\n", "mofunews.sys, line 511, field 1: " + too_many_templates },
        { "a 256th template before the terminating count", "mofunews.sys", one_part_templates(256) + "0\r\n",
            "mofunews.sys, line 511, field 1: " + too_many_templates },
        { "a 256th template after blank lines", "mofunews.sys",
            one_part_templates(255) + "\r\n\r\n1\r\nt256,0\r\n0\r\n",
            "mofunews.sys, line 513, field 1: " + too_many_templates },
        { "256 templates on one line", "mofunews.sys", one_line_templates + "0\r\n",
            "mofunews.sys, line 1, field 766: " + too_many_templates },
        // The 256th template is read whole before it is refused.
        { "a 256th template with a text that could not be decoded", "mofunews.sys",
            one_part_templates(255) + "1\r\n\x85\x40,0\r\n0\r\n",
            "mofunews.sys, line 512, field 1: bytes 85 40 at byte 1 of the field are not valid Shift-JIS (code page "
            "932): correct them, or save the file again as Shift-JIS" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolder folder;
        folder.write(c.file, c.bytes);
        // The whole message is compared, so a wrong line, a wrong field or any extra text fails
        // the case.
        EXPECT_EQ(load_failure(folder), c.message);
    }
}

TEST(NewsDataFiles, AMissingFileOrAFolderInItsPlaceNamesTheWorkingFolder)
{
    // The four word files and the template file, since each must be reported in the same way.
    std::vector<std::string> names(NewsData::word_files.begin(), NewsData::word_files.end());
    names.emplace_back(NewsData::template_file);
    for (auto const& name : names) {
        SCOPED_TRACE(name);
        DataFolder folder;
        std::string const in = "cannot open \"" + name + "\" in the working folder " + folder.path.string() + ": ";
        // Removed first for the missing-file case, which also frees the name for the folder
        // created below.
        std::filesystem::remove(folder.path / name);
        EXPECT_EQ(
            load_failure(folder), with_missing_file_hint(in + "No such file or directory", name, path_of(folder.path)));
        // A folder under the file's name gets a message of its own, without the hint that a
        // missing file brings.
        std::filesystem::create_directory(folder.path / name);
        EXPECT_EQ(load_failure(folder), in + "it is a folder, not a file");
    }
}

}
}
