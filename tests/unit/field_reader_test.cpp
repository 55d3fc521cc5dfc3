// SPDX-License-Identifier: MIT
#include "core/failure.h"
#include "data/field_reader.h"
#include "data/hints.h"
#include "tests/unit/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace mofu::testing {
namespace {

using ::testing::HasSubstr;

// Checks the reader of comma-separated data files against real files in a temporary folder, from
// opening to splitting, decoding and number reading. The constructor opens the file and refuses a
// wrong kind or size; after that each read_text or read_int16 takes the next field, and
// last_position tells where it began. Fields are cut from raw code page 932 bytes and then
// decoded, so the tests write bytes and expect UTF-8. Failing cases compare the message, since it
// has to lead a user to the place in the file.
constexpr char const* file_name = "fields.sys";

struct Field {
    int line = 0;
    int field = 0;
    std::string text;
    bool operator==(Field const&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Field;
// without it a failed comparison would print raw bytes.
void PrintTo(Field const& f, std::ostream* os)
{
    *os << "{line " << f.line << ", field " << f.field << ", \"" << f.text << "\"}";
}

// Every field of `bytes` with the place it began, read the way the word lists are read.
std::vector<Field> read_fields(std::string const& bytes)
{
    TempFolder folder;
    folder.write(file_name, bytes);
    FieldReader reader(path_of(folder.path), file_name);
    std::vector<Field> fields;
    // at_end has to be asked first, for reading past the last field is a failure. Blank lines left
    // at the end of the file already count as the end.
    while (!reader.at_end()) {
        std::string text = reader.read_text("the field");
        // The text is read in its own statement because last_position speaks of the field read
        // last.
        fields.push_back({ reader.last_position().line, reader.last_position().field, std::move(text) });
    }
    return fields;
}

std::vector<std::string> texts_of(std::string const& bytes)
{
    std::vector<std::string> texts;
    for (auto const& f : read_fields(bytes))
        texts.push_back(f.text);
    return texts;
}

// Takes the first field and leaves the rest unread. The two phrases go into messages and set no
// limit: 0 and 32767 pass although they are not from 1 to 9.
std::int16_t read_one_number(std::string const& bytes)
{
    TempFolder folder;
    folder.write(file_name, bytes);
    FieldReader reader(path_of(folder.path), file_name);
    return reader.read_int16("the count", "a count from 1 to 9");
}

TEST(FieldReaderSyntax, SplitsFieldsAndCountsLinesAndFields)
{
    struct Case {
        char const* name;
        std::string bytes;
        std::vector<Field> fields;
    };
    std::vector<Case> const cases {
        { "comma, CR LF, lone CR, lone LF, LF then CR, no line end at the end", "a,b\r\nc\rd\n\re",
            { { 1, 1, "a" }, { 1, 2, "b" }, { 2, 1, "c" }, { 3, 1, "d" }, { 5, 1, "e" } } },
        { "blank lines, empty or of blanks, hold no field", "\n  \r\n\t\na\r\r\n \t \nb\n\n",
            { { 4, 1, "a" }, { 7, 1, "b" } } },
        { "only blank lines", "\r\n \n\t\r", {} },
        { "empty file", "", {} },
        { "blanks around unquoted fields are trimmed, inner ones kept", "  a b \t,\t c  \r\n",
            { { 1, 1, "a b" }, { 1, 2, "c" } } },
        { "empty fields between commas and before a line end or the end", ",a,,\nb, \t\n,",
            { { 1, 1, "" }, { 1, 2, "a" }, { 1, 3, "" }, { 1, 4, "" }, { 2, 1, "b" }, { 2, 2, "" }, { 3, 1, "" },
                { 3, 2, "" } } },
        { "a blank field between commas is empty", "a,  ,b", { { 1, 1, "a" }, { 1, 2, "" }, { 1, 3, "b" } } },
        { "quoted fields hold commas, doubled quotes and their own blanks",
            "\"a,b\",\"say \"\"hi\"\"\"\n  \" x \"  ,\"\"\t\n\"\"\"\"",
            { { 1, 1, "a,b" }, { 1, 2, "say \"hi\"" }, { 2, 1, " x " }, { 2, 2, "" }, { 3, 1, "\"" } } },
        { "a quote inside an unquoted field is ordinary", "a\"b,c\" d\"\n", { { 1, 1, "a\"b" }, { 1, 2, "c\" d\"" } } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_fields(c.bytes), c.fields);
    }
}

// A file is read in pieces: a CR LF or a field may be split between two of them, wherever
// the split falls. Lines of three bytes, shifted by 0, 1 and 2 blanks, put a CR before
// every possible split point in one of the three files.
TEST(FieldReaderSyntax, LongFilesKeepTheirLinesAcrossReads)
{
    constexpr int lines = 100000;
    std::string body;
    for (int n = 0; n < lines; ++n)
        body += "a\r\n";
    for (std::string const shift : { "", " ", "  " }) {
        SCOPED_TRACE("shifted by " + std::to_string(shift.size()));
        auto const fields = read_fields(shift + body + "z");
        // Asserted, since the indexes below need the full count. A CR LF counted as two line ends
        // at a split would show as a line number above 100,001 for z.
        ASSERT_EQ(fields.size(), static_cast<std::size_t>(lines) + 1);
        EXPECT_EQ(fields[lines - 1], (Field { lines, 1, "a" }));
        EXPECT_EQ(fields[lines], (Field { lines + 1, 1, "z" }));
    }
}

// Splitting before decoding cuts no valid character in two, because trail bytes start at 40, above
// the comma (2C) and the quote (22). A trail byte 5C needs no special care either, as the
// backslash escapes nothing here.
TEST(FieldReaderCodePage, DecodesCodePage932AfterSplitting)
{
    struct Case {
        char const* name;
        std::string bytes;
        std::vector<std::string> texts;
    };
    std::vector<Case> const cases {
        { "81 60 is the full-width tilde", "\x81\x60", { "\uFF5E" } },
        { "87 40 is a circled digit one", "\x87\x40", { "\u2460" } },
        { "B1 is a half-width katakana", "\xB1\xB2", { "\uFF71\uFF72" } },
        { "a 5C trail byte belongs to its character, quoted or not", "\"\x95\x5C\",\x95\x5C\x95\x5C\n",
            { "\u8868", "\u8868\u8868" } },
        { "5C alone is a backslash", "\x5C,a\x5C\"", { "\\", "a\\\"" } },
        { "blanks around double-byte text are trimmed", "  \x82\xA0 \x82\xA2\t,x", { "\u3042 \u3044", "x" } },
        { "80 is a good trail byte", "\x81\x80", { "\u00F7" } },
        { "ED and FA lead the extensions, F0 the private use area", "\xED\x40\xFA\x40\xF0\x40",
            { "\u7E8A\u2170\uE000" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts_of(c.bytes), c.texts);
    }
}

// A sign, leading zeros, blanks around the field and quotes are accepted, and both ends of the
// 16-bit range belong to it.
TEST(FieldReaderNumber, ReadsSixteenBitWholeNumbers)
{
    struct Case {
        std::string bytes;
        std::int16_t value;
    };
    std::vector<Case> const cases {
        { "0", 0 },
        { "+7", 7 },
        { "-0", 0 },
        { "007", 7 },
        { "32767", 32767 },
        { "-32768", -32768 },
        { " \t-5 \n", -5 },
        { "\"12\"", 12 },
        { "\"-32768\",x", -32768 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(read_one_number(c.bytes), c.value);
    }
}

std::string repeated(std::string const& text, int times)
{
    std::string out;
    for (int n = 0; n < times; ++n)
        out += text;
    return out;
}

// Values past the range are refused, not wrapped: 32768 and -32769 are each one too far. A field
// that is a lone control byte is shown in hex, not as text.
TEST(FieldReaderNumber, RefusesAnythingElseShowingWhatWasFound)
{
    struct Case {
        std::string bytes;
        std::string shown;
    };
    // The 40 bytes are counted as they stand in the file, where the kana takes two, not the three
    // of its UTF-8 form. Twenty kana are exactly 40 bytes and shown whole; 21 are 42 and cut after
    // 20; with an a in front the cut falls inside the twentieth kana, so 39 bytes remain: the a
    // and 19 kana.
    std::vector<Case> const cases {
        { "1.5", "\"1.5\"" },
        { "0x10", "\"0x10\"" },
        { "1e3", "\"1e3\"" },
        { "40000", "\"40000\"" },
        { "32768", "\"32768\"" },
        { "-32769", "\"-32769\"" },
        { "99999999999999999999", "\"99999999999999999999\"" },
        { "--5", "\"--5\"" },
        { "+-5", "\"+-5\"" },
        { "- 5", "\"- 5\"" },
        { "-", "\"-\"" },
        { "1 2", "\"1 2\"" },
        { "abc", "\"abc\"" },
        { "\x82\x50\x82\x60", "\"\uFF11\uFF21\"" }, // a full-width digit with a letter is no number written wide
        { "\x01", "bytes 01" },
        // A long field is shown by its first 40 bytes; a cut inside a double-byte character shows one byte less.
        { repeated("\x82\xA0", 20), "\"" + repeated("\u3042", 20) + "\"" },
        { repeated("\x82\xA0", 21), "\"" + repeated("\u3042", 20) + "...\"" },
        { "a" + repeated("\x82\xA0", 20), "\"a" + repeated("\u3042", 19) + "...\"" },
        { std::string(41, 'x'), "\"" + std::string(40, 'x') + "...\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(failure_of([&] { read_one_number(c.bytes); }),
            "fields.sys, line 1, field 1: the count must be a count from 1 to 9, but the field holds " + c.shown
                + ": write such a number there");
    }
}

// The three commonest slips of a hand typing numbers, each said as what it is.
TEST(FieldReaderNumber, ABlankFieldAFullWidthNumberAndACommaAtTheLineEndAreNamed)
{
    struct Case {
        char const* name;
        std::string bytes;
        int good_fields; // read as numbers before the one that fails
        std::string expected;
    };
    std::string const blank = "the count is blank: write a count from 1 to 9 there";
    // What was typed decides the message. A line that ends after a comma is told to drop the
    // comma, even with blanks behind it, while empty quotes at the line end are a blank field. In
    // the last case the wide space is dropped and the wide minus and digits are converted, which
    // gives -10.
    std::vector<Case> const cases {
        { "an empty field before a comma", ",5", 0, "fields.sys, line 1, field 1: " + blank },
        { "blanks before a comma", " \t,5", 0, "fields.sys, line 1, field 1: " + blank },
        { "empty quotes", "\"\"", 0, "fields.sys, line 1, field 1: " + blank },
        { "empty quotes at a line's end", "1,\"\"\r\n", 1, "fields.sys, line 1, field 2: " + blank },
        { "a comma at the end of a line", "1,2,\r\n3\r\n", 2,
            "fields.sys, line 1, field 3: line 1 ends with a comma, which leaves an empty field where the count "
            "belongs: remove the comma at the end of line 1" },
        { "a comma and blanks at the end of the file", "1\r\n2, \t", 2,
            "fields.sys, line 2, field 2: line 2 ends with a comma, which leaves an empty field where the count "
            "belongs: remove the comma at the end of line 2" },
        { "a full-width digit", "\x82\x52", 0,
            "fields.sys, line 1, field 1: the count is written in full-width digits, \"\uFF13\": write it in "
            "half-width digits, as \"3\"" },
        { "full-width digits with a full-width minus and spaces", "\x81\x40\x81\x7C\x82\x50\x82\x4F ", 0,
            "fields.sys, line 1, field 1: the count is written in full-width digits, \"\u3000\uFF0D\uFF11\uFF10\": "
            "write it in half-width digits, as \"-10\"" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write(file_name, c.bytes);
        FieldReader reader(path_of(folder.path), file_name);
        // These reads move on to the failing field and must succeed themselves, since an exception
        // here is outside failure_of and fails the test.
        for (int i = 0; i < c.good_fields; ++i)
            reader.read_int16("a good number", "any");
        EXPECT_EQ(failure_of([&] { reader.read_int16("the count", "a count from 1 to 9"); }), c.expected);
    }
}

// Line and field are where the field began, so an unclosed quote is reported at its opening. The
// byte number counts from 1 in the undecoded field: in x 85 40 the bad pair begins at byte 2, and
// after one double-byte kana the next byte is number 3.
TEST(FieldReaderErrors, NameTheFileLineFieldAndCause)
{
    struct Case {
        char const* name;
        std::string bytes;
        int good_fields; // read as text before the one that fails
        bool number; // whether the failing field is read as a number
        std::vector<std::string> fragments;
    };
    std::vector<Case> const cases {
        { "the file ends inside quotes", "a,b\n\"x,y", 2, false,
            { "fields.sys, line 2, field 1: ",
                "the double quote at the start of the field is not closed before the file ends: put a closing double "
                "quote (\") after the text" } },
        { "a line ends inside quotes", "a,\"x\ny\",b", 1, false,
            { "fields.sys, line 1, field 2: ",
                "the double quote at the start of the field is not closed before the line ends: put a closing double "
                "quote (\") after the text, on the same line" } },
        { "a lone CR inside quotes", "\"x\ry\"", 0, false,
            { "fields.sys, line 1, field 1: ", "is not closed before the line ends" } },
        { "text after the closing quote", "a\n\n b,\"x\" y", 2, false,
            { "fields.sys, line 3, field 2: ", "unexpected text after the closing double quote of the field" } },
        { "bytes that are not code page 932", "a\r\nb\r\nc,x\x85\x40", 3, false,
            { "fields.sys, line 3, field 2: ", "bytes 85 40 at byte 2 of the field are not valid Shift-JIS" } },
        { "80 alone, which Windows would take for U+0080: both systems refuse it", "\x82\xA0\x80z", 0, false,
            { "fields.sys, line 1, field 1: ", "bytes 80 7A at byte 3 of the field are not valid Shift-JIS" } },
        { "a lead byte with a bad trail byte", "ab\x82\x7F", 0, false,
            { "fields.sys, line 1, field 1: ", "bytes 82 7F at byte 3 of the field are not valid Shift-JIS" } },
        { "single bytes no character starts with", "\xA0,\xFD", 0, false,
            { "fields.sys, line 1, field 1: ", "bytes A0 at byte 1 of the field are not valid Shift-JIS" } },
        // Windows' own table maps these four to private-use characters; iconv and Wine refuse them.
        { "A0 after a character", "\x82\xA0\xA0z", 0, false,
            { "fields.sys, line 1, field 1: ", "bytes A0 7A at byte 3 of the field are not valid Shift-JIS" } },
        { "FD after a character", "a\xFD", 0, false,
            { "fields.sys, line 1, field 1: ", "bytes FD at byte 2 of the field are not valid Shift-JIS" } },
        { "FE between characters", "ab\xFE\x82\xA0", 0, false,
            { "fields.sys, line 1, field 1: ", "bytes FE 82 at byte 3 of the field are not valid Shift-JIS" } },
        { "FF in a second field", "a,\x82\xA0\xFF", 1, false,
            { "fields.sys, line 1, field 2: ", "bytes FF at byte 3 of the field are not valid Shift-JIS" } },
        { "a lead byte cut by the comma", "a,b,x\x82,\x40\n", 2, false,
            { "fields.sys, line 1, field 3: ", "the text ends inside a double-byte character (byte 82)" } },
        { "a lead byte cut by the end of the file", "\x82\xA0\x82", 0, false,
            { "fields.sys, line 1, field 1: ", "(byte 82)", "not valid Shift-JIS" } },
        { "a number that is not one", "1,2\n3,abc", 3, true,
            { "fields.sys, line 2, field 2: ", "the field must be a number, but the field holds \"abc\"" } },
        { "reading past the end", "a\n", 1, false,
            { "fields.sys, after line 1: ", "the file ends where the field was expected" } },
        { "reading past the end after blank lines", "a,b\r\n\r\n  \r\n", 2, true,
            { "fields.sys, after line 1: ", "the file ends where the field was expected" } },
        { "reading an empty file", "", 0, true,
            { "fields.sys: ", "the file holds no field, but the field was expected" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.write(file_name, c.bytes);
        FieldReader reader(path_of(folder.path), file_name);
        // Read as text, so the good fields need not be numbers, even where the failing one is read
        // as a number.
        for (int i = 0; i < c.good_fields; ++i)
            reader.read_text("a good field");
        std::string const message = failure_of([&] {
            if (c.number)
                reader.read_int16("the field", "a number");
            else
                reader.read_text("the field");
        });
        for (auto const& fragment : c.fragments)
            EXPECT_THAT(message, HasSubstr(fragment));
    }
}

// The program itself passes no folder: the files are then looked up in the current directory.
TEST(FieldReaderOpen, NoFolderMeansTheCurrentDirectory)
{
    TempFolder folder;
    folder.write("Here.sys", "here");
    // Declared after the temporary folder and so destroyed before it. It needs a name: a temporary
    // would be gone at the end of its own statement, before the reader opens the file.
    WorkingFolder const in_folder(folder.path);
    EXPECT_EQ(FieldReader({}, "Here.sys").read_text("the word"), "here");
    // With no folder passed, the message names the current directory with links resolved;
    // canonical() does the same to the expected path, which matters where the temporary folder is
    // reached through a link.
    EXPECT_EQ(failure_of([] { FieldReader({}, "None.sys"); }),
        with_missing_file_hint("cannot open \"None.sys\" in the working folder "
                + std::filesystem::canonical(folder.path).string() + ": No such file or directory",
            "None.sys", path_of(folder.path)));
}

// What stands in a data file's place when it is no file: each is refused at the open,
// with no wait (a pipe with no writer would block a plain open for good) and no read.
TEST(FieldReaderOpen, OnlyARegularFileIsRead)
{
    struct Case {
        char const* name;
        // Returns void, as the ASSERT macros need. A failed ASSERT leaves just this function, so
        // the loop below still goes on to the reader.
        std::function<void(std::filesystem::path const&)> make; // makes the file at this path
        std::string cause;
    };
    std::string const not_regular = "it is not a regular file but a device, a pipe or a socket";
    std::vector<Case> const cases {
#ifndef _WIN32
        { "a pipe with no writer", [](auto const& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, not_regular },
        { "a link to a device that never ends",
            [](auto const& path) { std::filesystem::create_symlink("/dev/zero", path); }, not_regular },
        { "a socket",
            [](auto const& path) {
                // Zeroed because copy() below adds no terminating null. The assertion keeps a byte
                // free for it, since sun_path is short and a deep temporary folder may not fit.
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                ASSERT_LT(path.native().size(), sizeof address.sun_path);
                path.native().copy(address.sun_path, path.native().size());
                int const fd = socket(AF_UNIX, SOCK_STREAM, 0);
                ASSERT_GE(fd, 0);
                EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr const*>(&address), sizeof address), 0);
                // Closing the descriptor does not remove the socket's entry from the folder, so
                // the reader still finds it there.
                close(fd);
            },
            not_regular },
        { "a loop of links",
            [](auto const& path) {
                // Two links that point at each other. The targets are bare names, which are looked
                // up in the folder that holds the link, so the loop closes wherever that folder
                // lies.
                std::filesystem::create_symlink(path.filename().string() + ".2", path);
                std::filesystem::create_symlink(path.filename(), path.string() + ".2");
            },
            "Too many levels of symbolic links" },
#endif
        // Sparse: the size is there, the gigabytes are not.
        { "a file of 5 GiB",
            [](auto const& path) {
                // The unnamed stream closes at the end of this statement, so the bytes are written
                // before the size is changed.
                std::ofstream(path, std::ios::binary) << "word\r\n";
                // 5 * 2^30 = 5,368,709,120 does not fit in a 32-bit int, so the shift is done in
                // uintmax_t.
                std::filesystem::resize_file(path, std::uintmax_t { 5 } << 30);
            },
            "it is 5,368,709,120 bytes long, but a data file may be at most 16,777,216 bytes (16 MiB)" },
        { "one byte over the bound",
            [](auto const& path) {
                std::ofstream(path, std::ios::binary) << "word\r\n";
                std::filesystem::resize_file(path, FieldReader::max_file_size + 1);
            },
            "it is 16,777,217 bytes long, but a data file may be at most 16,777,216 bytes (16 MiB)" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.make(folder.path / file_name);
        // The reader is built and nothing is read, so the refusal has to come from the
        // constructor. The folder is shown as it was passed, unlike the resolved path given for
        // the current directory.
        EXPECT_EQ(failure_of([&] { FieldReader(path_of(folder.path), file_name); }),
            std::string("cannot open \"") + file_name + "\" in the working folder " + folder.path.string() + ": "
                + c.cause);
    }
#ifdef _WIN32
    // A device name reaches the device in any folder; the folder "\\.\" names it unmistakably.
    EXPECT_THAT(
        failure_of([] { FieldReader(platform::path_from_utf8("\\\\.\\"), "NUL"); }), HasSubstr(": " + not_regular));
#endif
}

// A file of exactly the bound is read to its end; one byte more is refused, even when the file
// grew past the bound only after it was opened.
TEST(FieldReaderOpen, AFileAtTheBoundIsReadToItsEnd)
{
    TempFolder folder;
    std::string const last = "last";
    // Six bytes for the first word with its line end and four for the last word leave 16,777,206
    // blanks between them. They stand before the last field and are trimmed, so getting that field
    // shows that the reader went through to the final byte.
    folder.write(file_name, "word\r\n" + std::string(FieldReader::max_file_size - 6 - last.size(), ' ') + last);
    ASSERT_EQ(std::filesystem::file_size(folder.path / file_name), FieldReader::max_file_size);
    FieldReader reader(path_of(folder.path), file_name);
    EXPECT_EQ(reader.read_text("the word"), "word");
    EXPECT_EQ(reader.read_text("the word"), last);
    EXPECT_TRUE(reader.at_end());
}

// The size asked at the open bounds nothing when the file grows afterwards: the read counts too.
TEST(FieldReaderOpen, AFileThatGrowsPastTheBoundWhileReadIsRefused)
{
    TempFolder folder;
    folder.write(file_name, "word\r\n");
    // Opened while the file is 6 bytes long; growing it first would bring the refusal from the
    // constructor instead.
    FieldReader reader(path_of(folder.path), file_name);
    std::filesystem::resize_file(folder.path / file_name, FieldReader::max_file_size + 1);
    // The very first read fails, though its field lies in the first bytes: the reader meets the
    // bound before it hands out a field from such a file. The message says "cannot read", where a
    // refusal at the open says "cannot open".
    EXPECT_EQ(failure_of([&] { reader.read_text("the word"); }),
        std::string("cannot read \"") + file_name
            + "\": the file goes on past 16,777,216 bytes, the most a data file may hold (16 MiB)");
}

}
}
