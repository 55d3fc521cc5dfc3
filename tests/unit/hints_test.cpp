// Hints for the user: a data file saved in UTF-8 or UTF-16 where Shift-JIS belongs, recognised
// and answered with what the user's own system offers (iconv on Linux, Notepad's Save As on
// Windows); a system's error text never shown with an insert left unfilled.
#include "core/failure.h"
#include "core/messages.h"
#include "data/field_reader.h"
#include "data/hints.h"
#include "tests/unit/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace mofu::testing {
namespace {

using platform::Family;
using platform::Language;
using ::testing::HasSubstr;
using ::testing::Not;

// Text as UTF-16 bytes; the test texts are ASCII or given as code units.
std::string utf16(std::u16string const& text, bool little_endian)
{
    std::string bytes;
    for (char16_t const unit : text) {
        char const low = static_cast<char>(unit & 0xFF);
        char const high = static_cast<char>(unit >> 8);
        bytes += little_endian ? low : high;
        bytes += little_endian ? high : low;
    }
    return bytes;
}

TEST(EncodingAtStart, UTF16IsToldByItsMarkOrItsNulBytesAndNothingElseIs)
{
    struct Case {
        char const* name;
        std::string head;
        std::optional<WrongEncoding> expected;
    };
    std::u16string const words = u"見出し\r\n猫\r\n犬\r\n";
    std::u16string const templates = u"3,【速報】,2,1,が,3,1,で,4,1\r\n0\r\n";
    std::string sjis_with_a_nul = "\x8C\xA9\x8F\x6F\x82\xB5\r\n"; // 見出し in Shift-JIS
    for (int n = 0; n < 20; ++n)
        sjis_with_a_nul += "\x94\x4C\r\n";
    sjis_with_a_nul[31] = '\0';
    std::vector<Case> const cases {
        { "Notepad's \"Unicode\": FF FE", "\xFF\xFE" + utf16(words, true), WrongEncoding::utf16_with_mark },
        { "big-endian with its mark: FE FF", "\xFE\xFF" + utf16(words, false), WrongEncoding::utf16_with_mark },
        { "a mark alone", "\xFF\xFE", WrongEncoding::utf16_with_mark },
        { "little-endian, no mark, Japanese words", utf16(words, true), WrongEncoding::utf16_little_endian },
        { "big-endian, no mark, Japanese words", utf16(words, false), WrongEncoding::utf16_big_endian },
        { "little-endian templates", utf16(templates, true), WrongEncoding::utf16_little_endian },
        { "big-endian templates", utf16(templates, false), WrongEncoding::utf16_big_endian },
        { "one ASCII character", utf16(u"0", true), WrongEncoding::utf16_little_endian },
        { "Shift-JIS", "\x8C\xA9\x8F\x6F\x82\xB5\r\n\x94\x4C\r\n", std::nullopt },
        { "a stray NUL in Shift-JIS", sjis_with_a_nul, std::nullopt },
        { "NULs on both sides", std::string("a\0\0b\r\n\0c", 8), std::nullopt },
        { "UTF-8 with its mark", "\xEF\xBB\xBFheading\r\n", std::nullopt },
        { "an empty file", "", std::nullopt },
        { "one byte", "\xFF", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf16_at_start(c.head), c.expected);
    }
}

TEST(EncodingHints, NameTheToolsOfTheUsersOwnSystemInEitherLanguage)
{
    struct Case {
        WrongEncoding found;
        Family family;
        Language language;
        std::vector<std::string> has;
    };
    std::vector<Case> const cases {
        { WrongEncoding::utf8, Family::posix, Language::english,
            { "looks like UTF-8", "\"iconv -f UTF-8 -t CP932 Do.sys > Do.sys.sjis\"" } },
        { WrongEncoding::utf16_with_mark, Family::posix, Language::english,
            { "looks like UTF-16", "\"iconv -f UTF-16 -t CP932 Do.sys > Do.sys.sjis\"" } },
        { WrongEncoding::utf16_little_endian, Family::posix, Language::english,
            { "looks like UTF-16", "\"iconv -f UTF-16LE -t CP932 Do.sys > Do.sys.sjis\"" } },
        { WrongEncoding::utf16_big_endian, Family::posix, Language::japanese,
            { "UTF-16 で保存", "「iconv -f UTF-16BE -t CP932 Do.sys > Do.sys.sjis」" } },
        { WrongEncoding::utf8, Family::posix, Language::japanese,
            { "UTF-8 で保存", "「iconv -f UTF-8 -t CP932 Do.sys > Do.sys.sjis」" } },
        { WrongEncoding::utf8, Family::windows, Language::english,
            { "looks like UTF-8", "Notepad", "File > Save As", "Encoding to ANSI", "save it as Do.sys",
                "Japanese Windows" } },
        { WrongEncoding::utf16_with_mark, Family::windows, Language::english,
            { "looks like UTF-16", "\"Unicode\"", "Notepad", "Encoding to ANSI", "save it as Do.sys" } },
        { WrongEncoding::utf16_little_endian, Family::windows, Language::english,
            { "looks like UTF-16", "Notepad", "Encoding to ANSI" } },
        { WrongEncoding::utf8, Family::windows, Language::japanese,
            { "UTF-8 で保存", "メモ帳", "［名前を付けて保存］", "［文字コード］を「ANSI」", "Do.sys",
                "日本語版 Windows" } },
        { WrongEncoding::utf16_big_endian, Family::windows, Language::japanese,
            { "UTF-16", "「Unicode」", "メモ帳", "［名前を付けて保存］", "［文字コード］を「ANSI」" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.family == Family::windows ? "Windows" : "POSIX") + ", hint "
            + std::to_string(static_cast<int>(c.found)) + (c.language == Language::japanese ? ", Japanese" : ""));
        InLanguage const in(c.language);
        std::string const hint = encoding_hint(c.found, "Do.sys", c.family);
        for (auto const& part : c.has)
            EXPECT_THAT(hint, HasSubstr(part));
        if (c.family == Family::windows) {
            // No Unix command, no shell redirection: a Windows user has neither.
            EXPECT_THAT(hint, Not(HasSubstr("iconv")));
            EXPECT_THAT(hint, Not(HasSubstr(".sjis")));
        } else {
            EXPECT_THAT(hint, Not(HasSubstr("Notepad")));
            EXPECT_THAT(hint, Not(HasSubstr("メモ帳")));
        }
        // UTF-16 is never called UTF-8, nor the reverse.
        EXPECT_THAT(hint, Not(HasSubstr(c.found == WrongEncoding::utf8 ? "UTF-16" : "UTF-8")));
    }
}

TEST(EncodingHints, AFileSavedAsUTF16IsRefusedAtItsFirstFieldWithThisSystemsHint)
{
    struct Case {
        char const* name;
        std::string bytes;
        WrongEncoding found;
    };
    // U+301A 〚 is 1A 30 in little-endian UTF-16: a Ctrl-Z byte that must not cut the text first.
    std::vector<Case> const cases {
        { "FF FE", "\xFF\xFE" + utf16(u"見出し\r\n猫\r\n", true), WrongEncoding::utf16_with_mark },
        { "FE FF", "\xFE\xFF" + utf16(u"見出し\r\n猫\r\n", false), WrongEncoding::utf16_with_mark },
        { "no mark", utf16(u"heading\r\nword\r\n", true), WrongEncoding::utf16_little_endian },
        { "a 1A byte first", utf16(u"〚見出し〛\r\n猫\r\n", true), WrongEncoding::utf16_little_endian },
        { "big-endian, no mark", utf16(u"heading\r\nword\r\n", false), WrongEncoding::utf16_big_endian },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("Hinmei.sys", c.bytes);
        std::string const failure = failure_of([&] {
            FieldReader reader(path_of(folder.path), "Hinmei.sys");
            reader.read_text("the heading");
        });
        EXPECT_EQ(
            failure, "Hinmei.sys, line 1, field 1: " + encoding_hint(c.found, "Hinmei.sys", platform::system_family()));
    }
}

TEST(SystemErrorText, ItsInsertIsFilledOrTheTextIsNotUsed)
{
    struct Case {
        char const* text;
        char const* insert;
        std::optional<std::string> expected;
    };
    std::vector<Case> const cases {
        { "%1 is not a valid Win32 application.", "C:\\a b\\mofu_ver1.0.exe",
            "C:\\a b\\mofu_ver1.0.exe is not a valid Win32 application." },
        { "Bad EXE format for %1.", "C:\\x.exe", "Bad EXE format for C:\\x.exe." },
        { "The image %1!s! cannot run.", "x.exe", "The image x.exe cannot run." },
        { "%1 and %1 again", "x", "x and x again" },
        { "Access is denied.", "x.exe", "Access is denied." },
        { "100% sure, 50 %", "x", "100% sure, 50 %" },
        { "Bad EXE format for %1.", "", std::nullopt },
        { "The version of %1 is not compatible with %2.", "x.exe", std::nullopt },
        { "%10 is another insert", "x", std::nullopt },
        { "an unclosed format %1!s", "x", std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        auto const filled = with_insert_filled(c.text, c.insert);
        EXPECT_EQ(filled, c.expected);
        if (filled) {
            EXPECT_EQ(filled->find("%1"), std::string::npos);
        }
    }
}

TEST(SampleFolderHint, AMissingFileSaysWhereTheSampleIsUnlessThatIsWhereItWasLookedFor)
{
    std::string const failure = "cannot open \"Hinmei.sys\" in the working folder /home/u: No such file or directory";
    std::filesystem::path const sample = "/usr/share/mofunews/sample";
    struct Case {
        char const* name;
        std::filesystem::path folder;
        std::filesystem::path sample;
        Language language;
        std::string expected;
    };
    std::vector<Case> const cases {
        { "the home folder", "/home/u", sample, Language::english,
            failure
                + "; the sample data that comes with the program is in /usr/share/mofunews/sample, and its menu "
                  "entry starts it there" },
        { "in Japanese", "/home/u", sample, Language::japanese,
            failure
                + "。付属のサンプルデータは /usr/share/mofunews/sample にあります（メニューから起動すると、そこを作業"
                  "フォルダーにして動きます）" },
        { "the sample folder itself", sample, sample, Language::english, failure },
        { "the sample folder, written another way", "/usr/share/mofunews/./sample", sample, Language::english,
            failure },
        { "no installed sample known", "/home/u", "", Language::english, failure },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        InLanguage const in(c.language);
        EXPECT_EQ(with_sample_folder(failure, path_of(c.folder), path_of(c.sample)), c.expected);
    }
}

TEST(SampleFolderHint, IsTheInstalledFolderOnLinuxAndNoneOnWindows)
{
    auto const installed = fs_path(installed_sample_folder());
    if (platform::system_family() == Family::windows) {
        EXPECT_TRUE(installed.empty()) << installed;
        return;
    }
    EXPECT_TRUE(installed.is_absolute()) << installed;
    EXPECT_EQ(installed.filename(), "sample");
    EXPECT_EQ(installed.parent_path().filename(), "mofunews");
    TempFolder folder;
    std::string const failure = failure_of([&] { FieldReader reader(path_of(folder.path), "Hinmei.sys"); });
    EXPECT_THAT(failure,
        HasSubstr(
            "No such file or directory; the sample data that comes with the program is in " + installed.string()));
}

}
}
