// SPDX-License-Identifier: MIT
// Hints for the user: a data file saved in UTF-8 or UTF-16 where Shift-JIS belongs, recognised
// and answered with what the user's own system offers (iconv on Linux, Notepad's Save As on
// Windows); a system's error text never shown with an insert left unfilled.
#include "core/failure.h"
#include "core/messages.h"
#include "data/field_reader.h"
#include "data/hints.h"
#include "data/news_data.h"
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

using Form = WrongEncoding::Form;
using Order = WrongEncoding::Order;

// Text as UTF-16 bytes; the test texts are within the first plane.
std::string utf16(std::u16string const& text, bool little_endian)
{
    // Each unit gives two bytes, the low one first for little-endian: 猫, U+732B, becomes 2B 73,
    // and 73 2B in big-endian. No byte order mark is put in front, so a test that wants one adds
    // FF FE or FE FF itself. ASCII characters get 00 as their high byte, which is where the NULs
    // in the UTF-16 cases come from.
    std::string bytes;
    for (char16_t const unit : text) {
        char const low = static_cast<char>(unit & 0xFF);
        char const high = static_cast<char>(unit >> 8);
        bytes += little_endian ? low : high;
        bytes += little_endian ? high : low;
    }
    return bytes;
}

// Writes each code point as four bytes, picked out by a shift that runs 0, 8, 16, 24 for
// little-endian and 24, 16, 8, 0 for big-endian: U+732B becomes 2B 73 00 00 or 00 00 73 2B. As
// with utf16, a mark is the caller's to add.
std::string utf32(std::u32string const& text, bool little_endian)
{
    std::string bytes;
    for (char32_t const code : text) {
        for (int k = 0; k < 4; ++k) {
            int const shift = little_endian ? 8 * k : 8 * (3 - k);
            bytes += static_cast<char>((code >> shift) & 0xFF);
        }
    }
    return bytes;
}

// A u8 literal consists of char8_t, which does not convert to std::string, so the bytes are copied
// over one at a time through the iterators. Their values stay as they are, and the literal's
// closing NUL is not part of the view.
std::string as_bytes(std::u8string_view text) { return { text.begin(), text.end() }; }

// The expected result for a UTF-8 file. UTF-8 has no byte order, hence Order::none; `marked`
// stands for the three bytes EF BB BF at the start of the file.
WrongEncoding utf8_found(bool marked = false) { return { Form::utf8, Order::none, marked }; }

// Hands the bytes straight to wrong_encoding, with no file or reader between. std::nullopt means
// that the bytes are left to be read as Shift-JIS, damaged or not, so the rows set each foreign
// encoding against Shift-JIS that resembles it. A change to the rule that mends one row can easily
// tip its neighbour.
TEST(FileEncoding, IsToldFromTheWholeFile)
{
    struct Case {
        char const* name;
        std::string file;
        std::optional<WrongEncoding> expected;
    };
    // The line ends matter here: kanji and kana have no 00 byte in UTF-16, while CR LF becomes 0D
    // 00 0A 00 in little-endian and 00 0D 00 0A in big-endian. The NULs therefore stand on
    // opposite sides in the two orders.
    std::u16string const words = u"見出し\r\n猫\r\n犬\r\n";
    std::u16string const templates = u"3,【速報】,2,1,が,3,1,で,4,1\r\n0\r\n";
    // Eight Japanese characters hold no NUL: only what follows tells UTF-16.
    std::u16string const japanese_first = u"東京都新宿区西新宿\r\n大阪\r\n";
    // Its first byte, 8C, can only continue a character in UTF-8, never begin one, so this text
    // cannot be read as UTF-8 even from its start. Rows that need undoubted Shift-JIS in front of
    // something else build on it.
    std::string const sjis = "\x8C\xA9\x8F\x6F\x82\xB5\r\n\x94\x4C\r\n"; // 見出し, 猫
    // The nine words of a new Notepad user's Jinmei.sys: each one also valid code page 932.
    std::string const nine_words
        = as_bytes(u8"人物\r\n課長\r\n社長\r\n部長\r\n先生\r\n田中\r\n山田\r\n佐藤\r\n鈴木\r\n");
    // ﾃｽ ﾄ: C3 BD is also UTF-8 for ý; as a whole file of half-width katakana it is Shift-JIS.
    std::string const katakana_pairs = "\xC3\xBD\r\n\xC5\xB6\r\n\xD4\xB3\r\n";
    // Rows with a NUL inside pass the length to std::string, because a bare literal would end at
    // the first NUL: "heading\r\nwo\0rd\r\n" is 16 bytes, of which 11 would be left. The literal
    // "\0\x10" "ab" is in two pieces because a \x escape takes in all hex digits that follow, and
    // a and b are hex digits.
    std::vector<Case> const cases {
        { "Shift-JIS", sjis, std::nullopt },
        { "ASCII alone", "heading\r\nword\r\n", std::nullopt },
        { "an empty file", "", std::nullopt },
        { "UTF-8, nine two-kanji names each valid as code page 932", nine_words, utf8_found() },
        { "UTF-8 with its mark", "\xEF\xBB\xBFheading\r\n", utf8_found(true) },
        { "UTF-8 past a Shift-JIS start is no UTF-8", sjis + as_bytes(u8"猫\r\n"), std::nullopt },
        { "UTF-8 before a Ctrl-Z and garbage after it", as_bytes(u8"猫\r\n") + "\x1A\x85\x40", utf8_found() },
        { "half-width katakana, no UTF-8 at all", "\xB1\xB2\xB3\r\n\xC3\r\n", std::nullopt },
        { "half-width katakana that is also UTF-8", katakana_pairs, std::nullopt },
        { "a UTF-8 letter whose second byte no katakana has", as_bytes(u8"à\r\n"), utf8_found() },
        // Read whole, the katakana make it Shift-JIS; the reader refuses the line of 猫 (below).
        { "UTF-8 beyond two bytes beside katakana pairs", katakana_pairs + as_bytes(u8"猫\r\n"), std::nullopt },
        // 苺大福 in code page 932 is valid UTF-8 too, for two characters code page 932 lacks.
        { "苺大福 in Shift-JIS", "#\r\n\xE4\x95\x91\xE5\x95\x9F\r\n", std::nullopt },
        { "苺大福 in Shift-JIS, LF line ends", "#\n\xE4\x95\x91\xE5\x95\x9F\n", std::nullopt },
        { "「ﾝ！」 in Shift-JIS: DD 81 is also UTF-8", "#\r\n\x81\x75\xDD\x81\x49\x81\x76\r\n", std::nullopt },
        { "ﾝ！ in Shift-JIS: DD 81 49 is also UTF-8", "\xDD\x81\x49\r\n", std::nullopt },
        // Three of the dictionary's words whose Shift-JIS is valid UTF-8: a kanji, then an ASCII letter.
        { "莉子 in Shift-JIS", "\xE4\xBB\x8E\x71\r\n", std::nullopt },
        { "諷刺 in Shift-JIS", "\xE6\x85\x8E\x68\r\n", std::nullopt },
        { "扈従 in Shift-JIS", "\xE7\xBB\x8F\x5D\r\n", std::nullopt },
        { "珈琲 in UTF-8: two level-2 kanji", as_bytes(u8"珈琲\r\n"), utf8_found() },
        { "薔薇 in UTF-8", as_bytes(u8"薔薇\r\n"), utf8_found() },
        // Alone, its two readings weigh the same, and a tie stays Shift-JIS; any other word tells.
        { "驕傲 alone in UTF-8, a tie", as_bytes(u8"驕傲\r\n"), std::nullopt },
        { "驕傲 and 猫 in UTF-8", as_bytes(u8"驕傲\r\n猫\r\n"), utf8_found() },
        { "会長 in UTF-8", as_bytes(u8"会長\r\n"), utf8_found() },
        { "田中 in UTF-8", as_bytes(u8"田中\r\n"), utf8_found() },
        { "苺大福 in UTF-8", as_bytes(u8"#\r\n苺大福\r\n"), utf8_found() },
        { "an encoded surrogate is not UTF-8", "a\r\n\xED\xA0\x80\r\n", std::nullopt },
        { "an overlong form is not UTF-8", "a\r\n\xC0\xAF\r\n", std::nullopt },
        { "UTF-8 cut inside its last character", as_bytes(u8"猫").substr(0, 2), std::nullopt },
        { "Notepad's UTF-16 LE: FF FE", "\xFF\xFE" + utf16(words, true),
            WrongEncoding { Form::utf16, Order::little_endian, true } },
        { "UTF-16 BE with its mark", "\xFE\xFF" + utf16(words, false),
            WrongEncoding { Form::utf16, Order::big_endian, true } },
        { "a mark alone", "\xFF\xFE", WrongEncoding { Form::utf16, Order::little_endian, true } },
        { "UTF-16 LE without a mark", utf16(words, true), WrongEncoding { Form::utf16, Order::little_endian } },
        { "UTF-16 BE without a mark", utf16(words, false), WrongEncoding { Form::utf16, Order::big_endian } },
        { "UTF-16 LE templates", utf16(templates, true), WrongEncoding { Form::utf16, Order::little_endian } },
        { "UTF-16 BE templates", utf16(templates, false), WrongEncoding { Form::utf16, Order::big_endian } },
        { "UTF-16 LE, eight Japanese characters first", utf16(japanese_first, true),
            WrongEncoding { Form::utf16, Order::little_endian } },
        { "UTF-16 BE, eight Japanese characters first", utf16(japanese_first, false),
            WrongEncoding { Form::utf16, Order::big_endian } },
        { "UTF-16 with 一 and an ideographic space, NULs on both sides", utf16(u"一\u3000二\r\n", true),
            WrongEncoding { Form::utf16, Order::little_endian } },
        { "UTF-16 LE, lines of 30 kanji",
            utf16(u"見出し\n" + std::u16string(30, u'猫') + u"\n" + std::u16string(30, u'犬') + u"\n", true),
            WrongEncoding { Form::utf16, Order::little_endian } },
        { "UTF-16 BE, lines of 30 kanji",
            utf16(u"見出し\n" + std::u16string(30, u'猫') + u"\n" + std::u16string(30, u'犬') + u"\n", false),
            WrongEncoding { Form::utf16, Order::big_endian } },
        // Each four bytes of it, 犬 and LF, are a valid UTF-32 character too.
        { "犬 猫 鳥 in UTF-16 LE, LF line ends", utf16(u"犬\n猫\n鳥\n", true),
            WrongEncoding { Form::utf16, Order::little_endian } },
        { "犬 猫 鳥 in UTF-16 BE, LF line ends", utf16(u"犬\n猫\n鳥\n", false),
            WrongEncoding { Form::utf16, Order::big_endian } },
        // Too short to tell: one NUL is damage, whatever encoding would hold it.
        { "one ASCII character in UTF-16", utf16(u"0", true), std::nullopt },
        { "a stray NUL in four bytes", std::string("ab\0c", 4), std::nullopt },
        { "a stray NUL first in four bytes",
            std::string("\0\x10"
                        "ab",
                4),
            std::nullopt },
        { "Shift-JIS, a Ctrl-Z, then UTF-16", sjis + "\x1A" + utf16(u"heading\r\nword\r\n", false), std::nullopt },
        { "Shift-JIS, a Ctrl-Z, then UTF-8", sjis + "\x1A" + as_bytes(u8"猫\r\n"), std::nullopt },
        { "one NUL in a small ASCII file", std::string("heading\r\nwo\0rd\r\n", 16), std::nullopt },
        { "one NUL in Shift-JIS", sjis + std::string("\x94\x4C\0\r\n", 5), std::nullopt },
        { "NULs on both sides", std::string("a\0\0b\r\n\0c", 8), std::nullopt },
        { "UTF-32 LE with its mark", "\xFF\xFE" + std::string(2, '\0') + utf32(U"見出し\r\n", true),
            WrongEncoding { Form::utf32, Order::little_endian, true } },
        { "UTF-32 BE with its mark", std::string(2, '\0') + "\xFE\xFF" + utf32(U"見出し\r\n", false),
            WrongEncoding { Form::utf32, Order::big_endian, true } },
        { "UTF-32 LE without a mark", utf32(U"見出し\r\n猫\r\n", true),
            WrongEncoding { Form::utf32, Order::little_endian } },
        { "UTF-32 BE without a mark", utf32(U"heading\r\nword\r\n", false),
            WrongEncoding { Form::utf32, Order::big_endian } },
        { "four NULs are no UTF-32", std::string(4, '\0'), std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole optional: a right form with the wrong byte order, or with the wrong
        // answer on the mark, fails as well as a file wrongly accepted or refused.
        EXPECT_EQ(wrong_encoding(c.file), c.expected);
    }
}

// Each file put among four valid ones and loaded: the decision is made on what the loader reads,
// up to the Ctrl-Z and, in the template file, up to its terminating count.
TEST(FileEncoding, IsToldFromWhatTheLoaderReads)
{
    struct Case {
        char const* name;
        char const* file;
        std::string bytes;
        std::string failure; // empty: the file loads
    };
    // Two different refusals. This one is for a file that is UTF-8 as a whole and names no line;
    // utf8_line is for a single UTF-8 field in a file that otherwise reads as Shift-JIS, and gives
    // its place.
    std::string const utf8_hint = "is saved in UTF-8";
    std::string const utf8_line = "line 4, field 1: the field is in UTF-8, but the rest of the file is in Shift-JIS";
    // Six bytes with two valid readings: three characters of two bytes in code page 932 (E4 95, 91
    // E5, 95 9F), or two characters of three bytes in UTF-8 (E4 95 91 is U+4551, E5 95 9F is
    // U+555F).
    std::string const strawberry = "\xE4\x95\x91\xE5\x95\x9F"; // 苺大福
    std::string const cat_dog = "#\r\n\x94\x4C\r\n\x8C\xA2\r\n"; // 猫, 犬
    // Grows to 2,000 lines of 38 bytes, 76,000 bytes of UTF-8. Put after a few ASCII templates, it
    // makes the file as a whole valid UTF-8, so that row loads only if the decision stops at the
    // terminating count.
    std::string utf8_notes;
    for (int n = 0; n < 2000; ++n)
        utf8_notes += as_bytes(u8"メモ：この行は読まれない\r\n");
    std::vector<Case> const cases {
        { "苺大福 as a word", "Hinmei.sys", "#\r\n" + strawberry + "\r\n", "" },
        { "苺大福 as a template's text", "mofunews.sys", "1\r\n" + strawberry + ",0\r\n0\r\n", "" },
        { "「ﾝ！」 as a word", "Hinmei.sys", "#\n\x81\x75\xDD\x81\x49\x81\x76\n", "" },
        { "ﾝ！ as a word", "Hinmei.sys", "#\r\n\xDD\x81\x49\r\n", "" },
        { "UTF-8 notes after the terminating count", "mofunews.sys", "1,\"A\",0\r\n0\r\n" + utf8_notes, "" },
        { "UTF-16 line ends after the terminating count", "mofunews.sys", std::string("1,\"A\",0\r\n0\r\n\n\0\n\0", 16),
            "" },
        { "UTF-16 after a Ctrl-Z", "Hinmei.sys", cat_dog + "\x1A" + utf16(u"猫\r\n犬\r\n", false), "" },
        { "UTF-8 after a Ctrl-Z", "Hinmei.sys", cat_dog + "\x1A" + utf8_notes, "" },
        { "a template file in UTF-8 up to its terminating count", "mofunews.sys", as_bytes(u8"1,\"猫\",0\r\n0\r\n"),
            "mofunews.sys " + utf8_hint },
        { "会長 alone", "Jinmei.sys", as_bytes(u8"会長\r\n"), "Jinmei.sys " + utf8_hint },
        { "田中 alone", "Jinmei.sys", as_bytes(u8"田中\r\n"), "Jinmei.sys " + utf8_hint },
        { "Shift-JIS with one line in UTF-8, valid code page 932", "Hinmei.sys",
            cat_dog + as_bytes(u8"会長\r\n") + "\x92\xB9\r\n", "Hinmei.sys, " + utf8_line },
        { "Shift-JIS with one line in UTF-8, not code page 932", "Hinmei.sys",
            cat_dog + as_bytes(u8"あ\r\n") + "\x92\xB9\r\n", "Hinmei.sys, " + utf8_line },
        { "half-width katakana, then a line in UTF-8", "Hinmei.sys",
            "\xC3\xBD\r\n\xC5\xB6\r\n\xD4\xB3\r\n" + as_bytes(u8"猫\r\n"), "Hinmei.sys, " + utf8_line },
        { "a UTF-8 line before a later mistake", "mofunews.sys",
            "1\r\n\x94\x4C,0\r\n1\r\n\x8C\xA2,0\r\n" + as_bytes(u8"1\r\n会長,9\r\n0\r\n"),
            "mofunews.sys, line 6, field 1: the field is in UTF-8" },
        { "UTF-16 LE, long lines", "Hinmei.sys",
            utf16(u"#\n" + std::u16string(40, u'猫') + u"\n" + std::u16string(40, u'犬') + u"\n", true),
            "Hinmei.sys is saved in UTF-16" },
        { "a 1A byte in UTF-16's first character", "Hinmei.sys", utf16(u"〚猫〛\r\n犬\r\n", true),
            "Hinmei.sys is saved in UTF-16" },
        { "UTF-16 in a template file", "mofunews.sys", utf16(u"1,猫,0\r\n0\r\n", true),
            "mofunews.sys is saved in UTF-16" },
        { "a stray NUL in four bytes", "Hinmei.sys", std::string("ab\0c", 4), "holds a NUL byte (00)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // load_news reads five files, so the four that are not under test must be there and valid.
        // A word list of one line and a template file that holds just the terminating 0 are enough
        // for that.
        for (auto const* name : NewsData::word_files)
            folder.write(name, "word\r\n");
        folder.write(NewsData::template_file, "0\r\n");
        // Must come after the valid files: it takes the place of the one with the same name.
        // Written earlier, it would be replaced by valid content, and the rows that expect a
        // failure would see the load succeed.
        folder.write(c.file, c.bytes);
        auto news = std::make_unique<NewsData>();
        // The empty text needs a branch of its own, since HasSubstr("") matches any message. The
        // other rows give just a part of the message, enough to tell the refusal of a whole file
        // from that of one field.
        if (c.failure.empty()) {
            EXPECT_NO_THROW(load_news(*news, path_of(folder.path)));
        } else {
            EXPECT_THAT(failure_of([&] { load_news(*news, path_of(folder.path)); }), HasSubstr(c.failure));
        }
    }
}

// Each character of JIS X 0208 alone in a word list, from the standard's own row and cell: in
// Shift-JIS it is never taken for UTF-8; in UTF-8 it always is, but for a Greek or Cyrillic letter
// whose two bytes are also two half-width katakana (Ω is CE A9, ﾎｩ): a doubt the rule leaves to
// Shift-JIS. The same on both systems, whose own decoders give the rule its tables.
TEST(FileEncoding, EachCharacterOfJisX0208AloneIsToldRight)
{
    // Counts the characters really tested, because the loop passes over cells that do not decode.
    // Without the check of the total at the end, a decoder that refused everything would let the
    // test pass with nothing tested.
    int characters = 0;
    for (int row = 1; row <= 84; ++row) {
        if (row >= 9 && row <= 15)
            continue; // unassigned in JIS X 0208
        for (int cell = 1; cell <= 94; ++cell) {
            // Two rows share a lead byte: rows 1 and 2 have 81, and rows 61 and 62 have 9F. From
            // row 63 the base is C0 instead of 80, so that the lead goes on at E0 and leaves out
            // A0 to DF, where code page 932 has its one-byte half-width katakana.
            int const lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
            // An odd row takes the lower half of the trail bytes, 40 to 9E, with a step over 7F:
            // cell 63 gives 7E and cell 64 gives 80. An even row takes 9F to FC. For 亜, row 16,
            // cell 1, the two lines give 88 and 9F.
            int const trail = row % 2 == 1 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
            // The braces make a text of these two bytes; in parentheses the same pair would mean a
            // count and a character to repeat.
            std::string const sjis { static_cast<char>(lead), static_cast<char>(trail) };
            auto const decoded = platform::decode_cp932(sjis);
            if (decoded.fault != platform::Cp932Text::Fault::none)
                continue;
            ++characters;
            SCOPED_TRACE(decoded.text);
            // The same character is tried both ways: within a small word list, where the whole
            // file is judged, and then alone, as one field is judged. The two answers must agree,
            // or a word accepted with its file could still be refused when its field is read.
            EXPECT_EQ(wrong_encoding("#\r\n" + sjis + "\r\n"), std::nullopt);
            EXPECT_FALSE(reads_better_as_utf8(sjis));
            // The cast to unsigned char is needed because char may be signed: A9 would then be
            // negative and never reach 0xA1. Characters of another length than two bytes get 0,
            // which falls outside the range tested next.
            auto const second = decoded.text.size() == 2 ? static_cast<unsigned char>(decoded.text[1]) : 0;
            // The range is where the second bytes of UTF-8, 80 to BF, meet the half-width
            // katakana, A1 to DF. Ω (CE A9) falls in it, Α (CE 91) does not. The test on the row
            // is needed too: ± in row 1 is C2 B1, with its second byte in the range, and yet is
            // expected to be told as UTF-8.
            bool const katakana_pair = (row == 6 || row == 7) && second >= 0xA1 && second <= 0xBF;
            EXPECT_EQ(reads_better_as_utf8(decoded.text), !katakana_pair);
        }
    }
    EXPECT_EQ(characters, 6879) << "JIS X 0208 holds 6,879 characters";
}

// The system family is an argument of encoding_hint, so the wording for Linux and for Windows is
// tested on either one. The rows give parts of the hint that must be there and parts that must
// not; the checks after them hold for a whole family or language.
TEST(EncodingHints, NameTheFileAndTheToolsOfTheUsersOwnSystemInEitherLanguage)
{
    struct Case {
        WrongEncoding found;
        Family family;
        Language language;
        std::vector<std::string> has;
        // Has a default so that rows with nothing to forbid can leave it out.
        std::vector<std::string> lacks = {};
    };
    WrongEncoding const utf8 = utf8_found();
    // With a mark, the iconv command must say plain UTF-16, which takes the byte order from the
    // mark; UTF-16LE would treat the mark as a character of the text. Without a mark the command
    // has to name the order itself. That is why marked and unmarked values are separate cases
    // here.
    WrongEncoding const utf16_le_marked { Form::utf16, Order::little_endian, true };
    WrongEncoding const utf16_be_marked { Form::utf16, Order::big_endian, true };
    WrongEncoding const utf16_le { Form::utf16, Order::little_endian };
    WrongEncoding const utf16_be { Form::utf16, Order::big_endian };
    WrongEncoding const utf32_le_marked { Form::utf32, Order::little_endian, true };
    WrongEncoding const utf32_be { Form::utf32, Order::big_endian };
    // The iconv rows write to Do.sys.sjis and not to Do.sys, since the shell empties the target of
    // > before iconv reads its input. In the Windows rows, `lacks` keeps the name of the other
    // byte order out, and for UTF-32 also the Save As advice, which is no use when Notepad cannot
    // open the file.
    std::vector<Case> const cases {
        { utf8, Family::posix, Language::english,
            { "Do.sys is saved in UTF-8", "\"iconv -f UTF-8 -t CP932 Do.sys > Do.sys.sjis\"" } },
        { utf16_le_marked, Family::posix, Language::english,
            { "Do.sys is saved in UTF-16", "\"iconv -f UTF-16 -t CP932 Do.sys > Do.sys.sjis\"" } },
        { utf16_le, Family::posix, Language::english,
            { "Do.sys is saved in UTF-16", "\"iconv -f UTF-16LE -t CP932 Do.sys > Do.sys.sjis\"" } },
        { utf16_be, Family::posix, Language::japanese,
            { "Do.sys の文字コードが UTF-16に", "「iconv -f UTF-16BE -t CP932 Do.sys > Do.sys.sjis」" } },
        { utf32_le_marked, Family::posix, Language::english,
            { "Do.sys is saved in UTF-32", "\"iconv -f UTF-32 -t CP932 Do.sys > Do.sys.sjis\"" } },
        { utf32_be, Family::posix, Language::japanese,
            { "Do.sys の文字コードが UTF-32に", "「iconv -f UTF-32BE -t CP932 Do.sys > Do.sys.sjis」" } },
        { utf8, Family::posix, Language::japanese,
            { "Do.sys の文字コードが UTF-8に", "「iconv -f UTF-8 -t CP932 Do.sys > Do.sys.sjis」" } },
        { utf8, Family::windows, Language::english,
            { "Do.sys is saved in UTF-8", "Notepad", "File > Save As", "Encoding to ANSI", "save it as Do.sys",
                "Japanese Windows" } },
        { utf16_le_marked, Family::windows, Language::english,
            { "Do.sys is saved in UTF-16", "\"UTF-16 LE\"", "Notepad", "Encoding to ANSI", "save it as Do.sys" },
            { "BE", "big endian" } },
        { utf16_be_marked, Family::windows, Language::english,
            { "Do.sys is saved in UTF-16", "\"UTF-16 BE\"", "\"Unicode big endian\"", "Encoding to ANSI" }, { "LE" } },
        { utf16_le, Family::windows, Language::english, { "UTF-16", "\"UTF-16 LE\"", "Encoding to ANSI" }, { "BE" } },
        { utf32_le_marked, Family::windows, Language::english,
            { "Do.sys is saved in UTF-32", "Notepad cannot open UTF-32", "save it as Shift-JIS" },
            { "UTF-16", "Encoding to ANSI" } },
        { utf8, Family::windows, Language::japanese,
            { "Do.sys の文字コードが UTF-8に", "メモ帳", "[名前を付けて保存]", "[文字コード] を「ANSI」",
                "日本語版 Windows" } },
        { utf16_be, Family::windows, Language::japanese,
            { "UTF-16", "「UTF-16 BE」", "メモ帳", "[名前を付けて保存]", "[文字コード] を「ANSI」" }, { "LE" } },
        { utf16_le, Family::windows, Language::japanese, { "「UTF-16 LE」" }, { "BE" } },
    };
    for (auto const& c : cases) {
        // The rows have no name, so one is put together from their values, such as "Windows,
        // UTF-16 LE with its mark, Japanese".
        SCOPED_TRACE(std::string(c.family == Family::windows ? "Windows" : "POSIX") + ", "
            + (c.found.form == Form::utf8         ? "UTF-8"
                    : c.found.form == Form::utf16 ? "UTF-16"
                                                  : "UTF-32")
            + (c.found.order == Order::big_endian           ? " BE"
                    : c.found.order == Order::little_endian ? " LE"
                                                            : "")
            + (c.found.marked ? " with its mark" : "") + (c.language == Language::japanese ? ", Japanese" : ""));
        // encoding_hint is not told the language by an argument, so this object has to be made
        // before the hint is.
        InLanguage const in(c.language);
        std::string const hint = encoding_hint(c.found, "Do.sys", c.family);
        for (auto const& part : c.has)
            EXPECT_THAT(hint, HasSubstr(part));
        for (auto const& part : c.lacks)
            EXPECT_THAT(hint, Not(HasSubstr(part)));
        if (c.family == Family::windows) {
            // No Unix command, no shell redirection: a Windows user has neither.
            EXPECT_THAT(hint, Not(HasSubstr("iconv")));
            // Looks for the output name of the iconv command, so that half a command, left in a
            // Windows hint without the word iconv, is noticed too.
            EXPECT_THAT(hint, Not(HasSubstr(".sjis")));
        } else {
            EXPECT_THAT(hint, Not(HasSubstr("Notepad")));
            EXPECT_THAT(hint, Not(HasSubstr("メモ帳")));
        }
        // The whole file is what is wrong: no line or field is named.
        EXPECT_THAT(hint, Not(HasSubstr("line")));
        EXPECT_THAT(hint, Not(HasSubstr("行目")));
        // The Japanese hint must be a finished sentence, closed by its own full stop.
        if (c.language == Language::japanese) {
            EXPECT_TRUE(hint.ends_with("。")) << hint;
        }
    }
}

TEST(EncodingHints, AFileInAnotherEncodingIsRefusedOnceReadWithThisSystemsHint)
{
    struct Case {
        char const* name;
        std::string bytes;
        WrongEncoding found;
    };
    // U+301A 〚 is 1A 30 in little-endian UTF-16: a Ctrl-Z byte that must not cut the text first.
    std::vector<Case> const cases {
        { "FF FE", "\xFF\xFE" + utf16(u"見出し\r\n猫\r\n", true), { Form::utf16, Order::little_endian, true } },
        { "FE FF", "\xFE\xFF" + utf16(u"見出し\r\n猫\r\n", false), { Form::utf16, Order::big_endian, true } },
        { "no mark", utf16(u"heading\r\nword\r\n", true), { Form::utf16, Order::little_endian } },
        { "a 1A byte first", utf16(u"〚見出し〛\r\n猫\r\n", true), { Form::utf16, Order::little_endian } },
        { "big-endian, no mark", utf16(u"heading\r\nword\r\n", false), { Form::utf16, Order::big_endian } },
        { "UTF-32, no mark", utf32(U"見出し\r\n猫\r\n", true), { Form::utf32, Order::little_endian } },
        // Valid Shift-JIS up to the last line, and UTF-8 all through.
        { "UTF-8", as_bytes(u8"人物\r\n課長\r\n社長\r\n部長\r\n先生\r\n田中\r\n山田\r\n佐藤\r\n鈴木\r\n"),
            utf8_found() },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write("Hinmei.sys", c.bytes);
        // Stands outside failure_of on purpose for this test: opening the file must succeed. A
        // refusal thrown here would escape and fail the test, because the encoding is to be
        // reported when the fields are read.
        FieldReader reader(path_of(folder.path), "Hinmei.sys");
        // Reads to the end and closes, as a load would, and stops at the first refusal. The text
        // is compared whole: the hint must come alone, with no line or field put before it, and in
        // the wording of the system that runs the test.
        EXPECT_EQ(failure_of([&] {
            while (!reader.at_end())
                reader.read_text("a word");
            reader.close();
        }),
            encoding_hint(c.found, "Hinmei.sys", platform::system_family()));
    }
}

// A NUL byte is no UTF-16 on its own: the field that holds it is refused, by its place.
TEST(EncodingHints, ANulInAFieldIsRefusedWithItsLineAndField)
{
    TempFolder folder;
    folder.write("Hinmei.sys", std::string("heading\r\nwo\0rd\r\n", 16));
    FieldReader reader(path_of(folder.path), "Hinmei.sys");
    // This first field must still be readable: one NUL does not condemn the file, and the refusal
    // waits for the field that holds it.
    EXPECT_EQ(reader.read_text("the heading"), "heading");
    // Bytes are counted from 1 within the field: w, o, then the NUL as byte 3. The description
    // "word 2" does not appear in the message, which gives the place instead.
    EXPECT_EQ(failure_of([&] { reader.read_text("word 2"); }),
        "Hinmei.sys, line 2, field 1: the field holds a NUL byte (00) at its byte 3, which no Shift-JIS text holds: "
        "the file is damaged, or is no text file; remove the byte, or save the file again as Shift-JIS text");
}

// Covers with_insert_filled, which puts a name in place of %1 in a system's message and returns
// nothing when a gap would remain, so that the caller can do without the text.
TEST(SystemErrorText, ItsInsertIsFilledOrTheTextIsNotUsed)
{
    struct Case {
        char const* text;
        char const* insert;
        std::optional<std::string> expected;
    };
    // A percent sign with no digit after it is plain text, as in "100% sure, 50 %". %10 is the
    // tenth insert, not %1 and a 0; filled carelessly it would read "x0 is another insert". %1!s!
    // carries a format between exclamation marks that must go with it, and one left unclosed gives
    // no text. An empty insert counts as none, since the sentence would have a hole in it.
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
        // A refused text has nothing to search. The search itself works because no insert in the
        // rows contains %1.
        if (filled) {
            EXPECT_EQ(filled->find("%1"), std::string::npos);
        }
    }
}

TEST(SampleFolderHint, AMissingFileSaysWhereTheFilesBelongAndWhereAFreshCopyIs)
{
    std::string const failure = "cannot open \"Hinmei.sys\" in the working folder /home/u: No such file or directory";
    // Ends in its own full stop, so the Japanese hint follows it directly, while the English
    // sentence has none and is continued with a semicolon.
    std::string const failure_ja = "作業フォルダー /home/u の「Hinmei.sys」を開けません：ファイルが見つかりません。";
    std::filesystem::path const sample = "/usr/share/mofunews/sample";
    // The Windows hint names the program's folder, C:/Program Files/mofunews, though the call
    // passes just this path: it is the parent of the sample folder.
    std::filesystem::path const beside = "C:/Program Files/mofunews/sample";
    struct Case {
        char const* name;
        std::filesystem::path folder;
        std::filesystem::path sample;
        Family family;
        Language language;
        std::string expected;
    };
    // The last three rows must give the sentence back unchanged. Someone already working in the
    // sample folder gains nothing from being sent there, even when the path is spelled with a "."
    // in it, and an empty path means that there is no folder to name.
    std::vector<Case> const cases {
        { "Linux, the home folder", "/home/u", sample, Family::posix, Language::english,
            failure
                + "; the sample data that comes with the program is in /usr/share/mofunews/sample, and its menu "
                  "entry starts it there: start the program from the menu, or copy the five data files from there "
                  "into the working folder" },
        { "Linux, in Japanese", "/home/u", sample, Family::posix, Language::japanese,
            failure_ja
                + "付属のサンプルは /usr/share/mofunews/sample にあります。メニューから起動すると、そこを作業フォルダ"
                  "ーにして動きます。メニューから起動するか、そこにある 5 つのデータファイルを作業フォルダーにコピーし"
                  "てください。" },
        { "Windows, started elsewhere", "C:/Users/u/Documents", beside, Family::windows, Language::english,
            failure
                + "; the five data files (Hinmei.sys, Jinmei.sys, Syozai.sys, Do.sys and mofunews.sys) belong in the "
                  "same folder as mofunews.exe, C:/Program Files/mofunews, and the program must be started there (its "
                  "shortcut does so): put them there, or start the program from its shortcut; unedited copies of them "
                  "are "
                  "in the sample folder C:/Program Files/mofunews/sample" },
        { "Windows, in Japanese", "C:/Users/u/Documents", beside, Family::windows, Language::japanese,
            failure_ja
                + "5 つのデータファイル（Hinmei.sys、Jinmei.sys、Syozai.sys、Do.sys、mofunews.sys）は、mofunews.exe と"
                  "同じフォルダー C:/Program Files/mofunews に置き、そのフォルダーでプログラムを起動します（ショートカ"
                  "ットはそうします）。ファイルをそこに置くか、ショートカットから起動してください。書き換える前のファ"
                  "イルが、サンプルフォルダー C:/Program Files/mofunews/sample にあります。" },
        { "the sample folder itself", sample, sample, Family::posix, Language::english, failure },
        { "the sample folder, written another way", "/usr/share/mofunews/./sample", sample, Family::posix,
            Language::english, failure },
        { "no sample known", "/home/u", "", Family::windows, Language::english, failure },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        InLanguage const in(c.language);
        // The sentence has to be in the language the hint will be in, because the hint is added to
        // its end.
        std::string const shown = c.language == Language::japanese ? failure_ja : failure;
        EXPECT_EQ(with_sample_folder(shown, path_of(c.folder), path_of(c.sample), c.family), c.expected);
    }
}

// Unlike the test above, this one takes the real folder of the machine it runs on and a real
// failure to open a file, so what it expects depends on the system and on whether the sample is
// installed. The phrases it looks for are English, and it sets no language itself.
TEST(SampleFolderHint, IsTheInstalledFolderOnLinuxAndTheOneBesideTheProgramOnWindows)
{
    auto const installed = fs_path(installed_sample_folder());
    // The hint is read by someone in another working folder, where a relative path would lead to
    // the wrong place.
    EXPECT_TRUE(installed.is_absolute()) << platform::utf8_of(path_of(installed));
    EXPECT_EQ(installed.filename(), "sample");
    TempFolder folder;
    // The folder is empty, so the constructor itself fails: a missing file is reported on opening,
    // before any field is read.
    std::string const failure = failure_of([&] { FieldReader reader(path_of(folder.path), "Hinmei.sys"); });
    if (platform::system_family() == Family::windows) {
        // The unit tests' own folder stands where mofunews.exe would.
        EXPECT_TRUE(std::filesystem::exists(installed.parent_path() / "unit_tests.exe"))
            << platform::utf8_of(path_of(installed));
        EXPECT_THAT(failure, HasSubstr("belong in the same folder as mofunews.exe"));
        // The sample folder is named only where it is.
        EXPECT_EQ(failure.find("in the sample folder " + platform::utf8_of(path_of(installed))) != std::string::npos,
            std::filesystem::is_directory(installed));
        return;
    }
    EXPECT_EQ(installed.parent_path().filename(), "mofunews");
    // An equality, not a plain search, so it checks both ways: the sample must be named when its
    // folder exists, and must not be when it does not. The test thus holds on a machine where the
    // program was built but never installed.
    EXPECT_EQ(failure.find(
                  "No such file or directory; the sample data that comes with the program is in " + installed.string())
            != std::string::npos,
        std::filesystem::is_directory(installed));
}

}
}
