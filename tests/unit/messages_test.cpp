// SPDX-License-Identifier: MIT
#include "actions/companion.h"
#include "core/catalog.h"
#include "core/failure.h"
#include "core/messages.h"
#include "data/field_reader.h"
#include "data/hints.h"
#include "data/news_data.h"
#include "tests/unit/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace mofu::testing {
namespace {

using platform::Language;

// Unit tests read English, whatever the language of the shell that runs them.
struct EnglishByDefault {
    // Runs during static initialisation, before main. Objects in one source file are initialised
    // in the order they are defined, so the language is set before sample_en further down asks for
    // its English text. Keep this object above such strings.
    EnglishByDefault() { set_message_language(Language::english); }
} const english_by_default;

// Replaces every occurrence of one text with another and returns the result. The text to find must
// not be empty: an empty one is found at each position, and the loop would not end.
std::string replaced(std::string text, std::string const& from, std::string const& to)
{
    // The search goes on after the inserted text, so a replacement that contains the searched text
    // is not replaced again: "a" to "aa" turns "a" into "aa" and stops.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(MessageLanguage, IsChosenAsGettextChoosesFromTheVariables)
{
    // The list is what LANGUAGE would hold, the locale is the name of the locale in effect; both
    // are passed in, so this test does not touch the environment.
    struct Case {
        char const* language_list;
        char const* locale;
        Language expected;
    };
    // Traced by hand, "fr:ja_JP:en" passes over fr, takes ja_JP by the part before the underscore
    // and does not get to en. "fr:de" runs out without a match and gives English although the
    // locale is Japanese: a list that is in force is not followed by the locale. "jam_JM" shows
    // that the whole language code is compared and not its first two letters.
    Case const cases[] = {
        { "", "ja_JP.UTF-8", Language::japanese },
        { "", "ja", Language::japanese },
        { "", "ja_JP.eucJP", Language::japanese },
        { "", "en_US.UTF-8", Language::english },
        { "", "de_DE.UTF-8", Language::english },
        { "", "jam_JM", Language::english }, // another language whose code begins with "ja"
        { "", "", Language::english },
        { "", "C", Language::english },
        { "", "C.UTF-8", Language::english },
        { "", "POSIX", Language::english },
        // The list comes first, in its order; entries without messages here are passed over.
        { "ja", "en_US.UTF-8", Language::japanese },
        { "en:ja", "ja_JP.UTF-8", Language::english },
        { "fr:ja_JP:en", "en_GB.UTF-8", Language::japanese },
        { "fr:de", "ja_JP.UTF-8", Language::english },
        { ":ja:", "de_DE", Language::japanese },
        // A modifier after @ names a variant of the language: en@quot is English with curly quotes.
        { "en@quot:ja", "ja_JP.UTF-8", Language::english },
        { "ja@cjknarrow:en", "en_US.UTF-8", Language::japanese },
        { "", "ja@cjknarrow", Language::japanese },
        // With the C locale the list is ignored, as gettext ignores it.
        { "ja", "C", Language::english },
        { "ja", "", Language::english },
        { "ja", "C.UTF-8", Language::english },
    };
    for (auto const& c : cases) {
        // Names the row in the failure report, since the loop runs the same check for the whole
        // table.
        SCOPED_TRACE(std::string("LANGUAGE=") + c.language_list + " locale=" + c.locale);
        EXPECT_EQ(platform::language_from_variables(c.language_list, c.locale), c.expected);
    }
}

#ifndef _WIN32
// On Windows the language is the user's display language, which a test cannot set.
TEST(MessageLanguage, TheUserLanguageIsReadFromTheEnvironment)
{
    // What the four variables held before the test, so that it can put them back for the tests
    // that run after it in the same process. A variable that was not set gets no entry.
    std::map<std::string, std::string> saved;
    // The four variables are cleared first, so the language comes from what the test sets and not
    // from the shell that started it.
    for (char const* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
        // The value is copied into the map before unsetenv runs, because the pointer from getenv
        // need not stay valid after that.
        if (char const* value = std::getenv(name))
            saved[name] = value;
        unsetenv(name);
    }
    setenv("LANG", "en_US.UTF-8", 1);
    // LANG asks for English and LC_MESSAGES for Japanese, so Japanese as the answer shows which of
    // them is read first.
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1); // before LANG
    EXPECT_EQ(platform::user_language(), Language::japanese);
    // Two rules are checked in one step. LC_ALL must win over the Japanese LC_MESSAGES, and its C
    // locale must turn off LANGUAGE, which asks for Japanese; if either rule failed, the answer
    // would be Japanese.
    setenv("LC_ALL", "C", 1); // before both, and it silences LANGUAGE
    setenv("LANGUAGE", "ja", 1);
    EXPECT_EQ(platform::user_language(), Language::english);
    // With LC_ALL gone the locale is Japanese again through LC_MESSAGES, so English can now come
    // only from the LANGUAGE list, which has to go before the locale.
    unsetenv("LC_ALL");
    setenv("LANGUAGE", "en", 1);
    EXPECT_EQ(platform::user_language(), Language::english);
    // Puts the variables back. The checks above are EXPECT and not ASSERT, because a fatal one
    // would return before this loop and leave the changed environment to later tests.
    for (char const* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
        unsetenv(name);
        // contains() comes first because saved[name] would add an empty entry for a variable that
        // was not set, and it would then end up set to nothing instead of unset.
        if (saved.contains(name))
            setenv(name, saved[name].c_str(), 1);
    }
}
#endif

TEST(MessageCatalog, IsSortedForItsLookupAndTranslatesWithTheSamePlaceholders)
{
    auto const entries = catalog::japanese();
    // Fatal, because an empty catalog would pass the order check and the loop below without
    // testing a single entry.
    ASSERT_FALSE(entries.empty());
    // The lookup relies on the entries standing in order of their English text, so an entry added
    // at the wrong place could go unfound and show in English. New entries have to go in at their
    // sorted position.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
        [](catalog::Entry const& a, catalog::Entry const& b) { return a.english < b.english; }));
    // Holds the message language at Japanese until the end of its scope and then puts the earlier
    // one back.
    InLanguage const japanese(Language::japanese);
    for (auto const& entry : entries) {
        SCOPED_TRACE(std::string(entry.english));
        // A translation equal to its English text would mean an entry that was copied and not
        // translated.
        EXPECT_NE(entry.translation, entry.english);
        // Four values are passed whatever the text uses, so message() has to leave out those
        // without a placeholder. The expected text is built apart from message(), by plain
        // replacement. The markers hold no braces, so a later replacement cannot hit a value put
        // in by an earlier one.
        EXPECT_EQ(message(entry.english, { "<1>", "<2>", "<3>", "<4>" }),
            replaced(
                replaced(replaced(replaced(std::string(entry.translation), "{1}", "<1>"), "{2}", "<2>"), "{3}", "<3>"),
                "{4}", "<4>"));
    }
}

TEST(MessageCatalog, PlaceholdersGoWhereTheTranslationPutsThem)
{
    {
        // The inner braces end the English guard before the Japanese one below begins.
        InLanguage const english(Language::english);
        EXPECT_EQ(message("part {1} of template {2}", { "3", "7" }), "part 3 of template 7");
        // The text itself is the key, so one that the catalog lacks still gets its placeholders
        // filled.
        EXPECT_EQ(message("a text the catalog lacks {1}", { "x" }), "a text the catalog lacks x");
    }
    InLanguage const japanese(Language::japanese);
    // The Japanese text puts the template before the part, so 7, the second value, comes out
    // first. Values go by their number and not by the order in which the placeholders appear.
    EXPECT_EQ(message("part {1} of template {2}", { "3", "7" }), "テンプレート 7 の 3 番目の部品");
    // A text the catalog lacks still shows, in English.
    EXPECT_EQ(message("a text the catalog lacks {1}", { "x" }), "a text the catalog lacks x");
}

TEST(SystemErrorText, NamesTheCommonErrorsInTheMessageLanguageOnly)
{
    // An errno value and the Japanese text it must get; the English text is checked against the C
    // library where that is glibc.
    struct Case {
        int number;
        char const* japanese;
    };
    Case const cases[] = {
        { ENOENT, "ファイルが見つかりません" },
        { EACCES, "アクセスが許可されていません" },
        { EPERM, "操作が許可されていません" },
        { EISDIR, "フォルダーです" },
        { ENOTDIR, "パスの途中にフォルダーでないものがあります" },
        { ELOOP, "シンボリックリンクの入れ子が深すぎます" },
        { ENAMETOOLONG, "ファイル名が長すぎます" },
        { EIO, "入出力エラーが起きました" },
        { EMFILE, "開いているファイルが多すぎます" },
        { ENFILE, "システム全体で開いているファイルが多すぎます" },
        { ENOMEM, "メモリーが足りません" },
        { ENOEXEC, "実行できる形式ではありません" },
        { ETXTBSY, "ファイルが使用中です" },
    };
    // English is checked before the guard below switches the language, and the guard ends with
    // each turn of the loop, so the next row starts in English again.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.number);
#ifdef __GLIBC__
        // The English texts are the C library's own, as the program showed them before.
        EXPECT_EQ(system_error_text(c.number), std::strerror(c.number));
#endif
        // From here to the end of this turn the same number must give the Japanese text.
        InLanguage const japanese(Language::japanese);
        EXPECT_EQ(system_error_text(c.number), c.japanese);
    }
    // Goes through the program's own table as well, so an entry that is missing from the cases
    // above still has its English text checked.
    for (auto const& known : named_system_errors()) {
        SCOPED_TRACE(known.english);
        EXPECT_EQ(system_error_text(known.number), known.english);
#ifdef __GLIBC__
        // The std::string makes this a comparison of characters, where two char pointers would be
        // compared by address.
        EXPECT_EQ(known.english, std::string(std::strerror(known.number)));
#endif
    }
    // Any other number is named by its number, not by a text in the locale's language.
    EXPECT_EQ(system_error_text(EDOM), "system error " + std::to_string(EDOM));
    // Stays in force to the end of the test, so the English check of the unnamed number has to
    // stand above it.
    InLanguage const japanese(Language::japanese);
    EXPECT_EQ(system_error_text(EDOM), "システムエラー " + std::to_string(EDOM));
}

// Five valid files, then the case's own.
struct FailureCase {
    char const* name;
    // Contents by file name. "<missing>", "<folder>", "<20 MiB>" and, outside Windows, "<pipe>"
    // are not contents but orders that load_failure_in carries out on the file. A name that is not
    // one of the five data files is simply written beside them.
    std::map<std::string, std::string> files;
    // The whole message and not a part of it, with the path of the temporary folder written as
    // "<folder>".
    std::string english;
    std::string japanese;
    // The files as the message says to make them, put over the case's own: then they load.
    std::map<std::string, std::string> fixed = {};
};

using Files = std::map<std::string, std::string>;

// The load's failure, or empty when the files load.
std::string load_failure_in(Language language, FailureCase const& c, Files const& fixed = {})
{
    // A new folder for each call, so what one case removes or creates cannot reach the next, and
    // the load in English and the one in Japanese start alike.
    TempFolder folder;
    // Valid contents first: a case then needs to give only the files it spoils, and the failure it
    // gets comes from those.
    for (auto const* name : NewsData::word_files)
        folder.write(name, "heading\r\nword\r\n");
    folder.write(NewsData::template_file, "1\r\nA,0\r\n0\r\n");
    // The corrections are laid over a copy of the case's files. A corrected name replaces the
    // spoiled entry, even one that said "<missing>", while the other entries stay, such as a
    // Hinmei.sys.txt beside the file.
    Files files = c.files;
    for (auto const& [name, bytes] : fixed)
        files[name] = bytes;
    // The map holds each name once, so a file is handled once, after its valid version was
    // written. The pipe has no writer, and opening one to read would wait for a writer, so the
    // loader has to look at the kind of file before it opens it.
    for (auto const& [name, bytes] : files) {
        // The orders act on the valid file written above: it is removed, replaced by a folder or a
        // pipe, or stretched. 20 shifted left by 20 bits is 20,971,520, the size that the expected
        // message names. The comma operator joins two steps in one branch, so the removal comes
        // before the new folder or pipe takes the name.
        if (bytes == "<missing>")
            std::filesystem::remove(folder.path / name);
        else if (bytes == "<folder>")
            std::filesystem::remove(folder.path / name), std::filesystem::create_directory(folder.path / name);
        else if (bytes == "<20 MiB>") // sparse
            std::filesystem::resize_file(folder.path / name, std::uintmax_t { 20 } << 20);
#ifndef _WIN32
        else if (bytes == "<pipe>")
            std::filesystem::remove(folder.path / name), mkfifo((folder.path / name).c_str(), 0644);
#endif
        else
            folder.write(name, bytes);
    }
    // Set before the load, because the message is put together in the language in force when the
    // load fails.
    InLanguage const in(language);
    auto data = std::make_unique<NewsData>();
    try {
        load_news(*data, path_of(folder.path));
    } catch (Failure const& failure) {
        // The folder has another path in each run, so it is replaced by a fixed word before the
        // message is compared.
        return replaced(failure.what(), folder.path.string(), "<folder>");
    }
    // Reached when nothing was thrown; the caller takes this as a load that went well.
    return {};
}

// The hint names the tools of the system the tests run on.
bool const on_windows = platform::system_family() == platform::Family::windows;
// Names Jinmei.sys, so the cases that expect it have to spoil that file. It is shared by the case
// without a byte-order mark and the one with it, which must get the same advice.
std::string const utf8_hint_en = on_windows
    ? "Jinmei.sys is saved in UTF-8, but the data files must be in Shift-JIS (code page 932): open Jinmei.sys in "
      "Notepad, choose File > Save As, set Encoding to ANSI and save it as Jinmei.sys (ANSI is Shift-JIS on a "
      "Japanese Windows); in another editor, save it as Shift-JIS (also called SJIS, CP932 or Windows-31J)"
    : "Jinmei.sys is saved in UTF-8, but the data files must be in Shift-JIS (code page 932): convert it, for "
      "example with \"iconv -f UTF-8 -t CP932 Jinmei.sys > Jinmei.sys.sjis\", and put the result in place of "
      "Jinmei.sys";
// The same advice in Japanese, also chosen by the system the tests run on and not by the message
// language.
std::string const utf8_hint_ja = on_windows
    ? "Jinmei.sys の文字コードが UTF-8になっていますが、データファイルの文字コードは Shift-JIS（コードページ 932）"
      "でなければなりません。メモ帳で Jinmei.sys を開き、[ファイル] の [名前を付けて保存] で [文字コード] を「ANSI"
      "」にして、Jinmei.sys という名前で保存してください（日本語版 Windows では ANSI が Shift-JIS です）。ほかのエ"
      "ディターでは Shift-JIS（SJIS、CP932、Windows-31J とも呼ばれます）で保存してください。"
    : "Jinmei.sys の文字コードが UTF-8になっていますが、データファイルの文字コードは Shift-JIS（コードページ 932）"
      "でなければなりません。たとえば「iconv -f UTF-8 -t CP932 Jinmei.sys > Jinmei.sys.sjis」で変換し、できたファイ"
      "ルを Jinmei.sys と置き換えてください。";
// Written for Do.sys. Apart from the encoding it names, the command differs from the UTF-8 one in
// the -f option given to iconv.
std::string const utf16_hint_en = on_windows
    ? "Do.sys is saved in UTF-16 (Notepad's \"UTF-16 LE\" or \"Unicode\"), but the data files must be in Shift-JIS "
      "(code page 932): open Do.sys in Notepad, choose File > Save As, set Encoding to ANSI and save it as Do.sys "
      "(ANSI is Shift-JIS on a Japanese Windows); in another editor, save it as Shift-JIS (also called SJIS, CP932 "
      "or Windows-31J)"
    : "Do.sys is saved in UTF-16, but the data files must be in Shift-JIS (code page 932): convert it, for example "
      "with \"iconv -f UTF-16 -t CP932 Do.sys > Do.sys.sjis\", and put the result in place of Do.sys";
// The Japanese counterpart for Do.sys; the Windows wording also gives the names under which
// Notepad lists UTF-16.
std::string const utf16_hint_ja = on_windows
    ? "Do.sys の文字コードが UTF-16（メモ帳の「UTF-16 LE」または「Unicode」）になっていますが、データファイルの文字"
      "コードは Shift-JIS（コードページ 932）でなければなりません。メモ帳で Do.sys を開き、[ファイル] の [名前を付"
      "けて保存] で [文字コード] を「ANSI」にして、Do.sys という名前で保存してください（日本語版 Windows では ANSI "
      "が Shift-JIS です）。ほかのエディターでは Shift-JIS（SJIS、CP932、Windows-31J とも呼ばれます）で保存してくだ"
      "さい。"
    : "Do.sys の文字コードが UTF-16になっていますが、データファイルの文字コードは Shift-JIS（コードページ 932）でな"
      "ければなりません。たとえば「iconv -f UTF-16 -t CP932 Do.sys > Do.sys.sjis」で変換し、できたファイルを Do.sys "
      "と置き換えてください。";
// Where the five files belong and where unedited copies are (where that folder is), after a missing file's message.
std::string const sample_en = with_missing_file_hint("", "Hinmei.sys", path_of("/nowhere"));
// A lambda, called at once, gives the guard a scope of its own: the language is Japanese for this
// one call and English again for whatever is initialised next. The text is taken from the function
// itself, so the missing-file case checks that the hint is joined on, while MissingFileHint checks
// its wording.
std::string const sample_ja = [] {
    InLanguage const japanese(Language::japanese);
    return with_missing_file_hint("", "Hinmei.sys", path_of("/nowhere"));
}();

// How Windows users are told to see the .txt that Explorer hides.
std::string const explorer_en
    = " (Notepad added the .txt, and Explorer hides it: to see it, choose View > Show > File "
      "name extensions in Explorer, or on Windows 10 tick File name extensions on the View tab)";
// Ends with its own full stop, unlike the English text, so the cases add nothing after it.
std::string const explorer_ja
    = "（.txt はメモ帳が付けたもので、エクスプローラーでは隠れています。見えるようにするには、エ"
      "クスプローラーで [表示] > [表示] > [ファイル名拡張子] を選びます。Windows 10 では [表"
      "示] タブの [ファイル名拡張子] にチェックを付けます）。";

// Shift-JIS pieces of the templates that the Japanese input method gets wrong.
std::string const sokuho = "\x81y\x91\xAC\x95\xF1\x81z"; // 【速報】
// The letters y, O and z are second bytes of two-byte characters. They can follow a \x escape
// directly because they are not hexadecimal digits; a letter from A to F there would be taken into
// the escape and change the byte.
std::string const gogai = "\x81y\x8D\x86\x8AO\x81z"; // 【号外】
std::string const ga = "\x82\xAA"; // が
std::string const de = "\x82\xC5"; // で
// Neither of its two bytes is 2C, the ASCII comma, so the reader does not end a field here and
// takes it as part of the text.
std::string const full_width_comma = "\x81\x43"; // ，
std::string const ideographic_comma = "\x81\x41"; // 、
// Looks like a blank but is two bytes of text, so a list number with it behind the digit is no
// longer a number.
std::string const full_width_space = "\x81\x40"; // U+3000

// A template of three parts on one line, its fields joined by `comma`: the head, then が and で, with
// words of lists 2, 3 and 4 after them.
std::string headline_line(std::string const& comma, std::string const& head = sokuho)
{
    // The part count comes first, without a comma before it; each of the nine fields after it
    // brings its own. With "," the line reads 3,【速報】,2,1,が,3,1,で,4,1.
    std::string line = "3";
    // Three fields for each part: its text, its list number and its slot number. With a full-width
    // comma as the separator the line has no field end at all, so the whole of it is the first
    // field, as the expected messages quote it.
    for (std::string const& field : { head, std::string("2"), std::string("1"), ga, std::string("3"), std::string("1"),
             de, std::string("4"), std::string("1") })
        line += comma + field;
    return line + "\r\n";
}

// The templates as a user writes them, by the line: a template's part count on a line of its
// own, then one part a line.
std::string lines(std::initializer_list<std::string_view> each)
{
    // Each line gets CR LF, the last one too. A string literal turned into a string_view stops at
    // its first NUL, so the cases with NUL bytes build a std::string with an explicit length
    // instead of coming through here.
    std::string bytes;
    for (auto const line : each) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

// Each mistake a user makes in the files, with the whole message it gets in either language:
// what is wrong, where, and what to do.
TEST(LoadFailures, EachMistakeIsNamedWithWhatToDoInEitherLanguage)
{
    // 21 plain parts on one line; the 22nd is due on the next, and the count of 22 is named.
    std::string twenty_one_parts;
    // Gives "A,0,A,0" and so on, 21 times. The first part has no comma before it because it
    // follows a line end; a comma there would make an empty field.
    for (int n = 0; n < 21; ++n)
        twenty_one_parts += n == 0 ? "A,0" : ",A,0";
    // A new Notepad user's Jinmei.sys: UTF-8 without a mark, CR LF, each name also valid code page 932.
    std::string const nine_names = lines({ "\xE4\xBA\xBA\xE7\x89\xA9", "\xE8\xAA\xB2\xE9\x95\xB7",
        "\xE7\xA4\xBE\xE9\x95\xB7", "\xE9\x83\xA8\xE9\x95\xB7", "\xE5\x85\x88\xE7\x94\x9F", "\xE7\x94\xB0\xE4\xB8\xAD",
        "\xE5\xB1\xB1\xE7\x94\xB0", "\xE4\xBD\x90\xE8\x97\xA4", "\xE9\x88\xB4\xE6\x9C\xA8" });
    std::vector<FailureCase> const cases {
        { "a missing file", { { "Hinmei.sys", "<missing>" } },
            "cannot open \"Hinmei.sys\" in the working folder <folder>: No such file or directory" + sample_en,
            "作業フォルダー <folder> の「Hinmei.sys」を開けません：ファイルが見つかりません。" + sample_ja,
            { { "Hinmei.sys", "heading\r\nword\r\n" } } },
        { "a folder in place of a file", { { "mofunews.sys", "<folder>" } },
            "cannot open \"mofunews.sys\" in the working folder <folder>: it is a folder, not a file",
            "作業フォルダー <folder> の「mofunews.sys」を開けません：ファイルではなくフォルダーです。" },
        { "a file over the bound", { { "Do.sys", "<20 MiB>" } },
            "cannot open \"Do.sys\" in the working folder <folder>: it is 20,971,520 bytes long, but a data file may "
            "be at most 16,777,216 bytes (16 MiB)",
            "作業フォルダー <folder> の「Do.sys」を開けません：サイズが 20,971,520 バイトあります。データファイルは "
            "16,777,216 バイト（16 MiB）までです。" },
#ifndef _WIN32
        { "a pipe in place of a file", { { "Syozai.sys", "<pipe>" } },
            "cannot open \"Syozai.sys\" in the working folder <folder>: it is not a regular file but a device, a pipe "
            "or a socket",
            "作業フォルダー <folder> の「Syozai.sys」を開けません：通常のファイルではなく、デバイス、パイプまたはソケ"
            "ットです。" },
#endif
        { "a word list saved as UTF-8 by Notepad", { { "Jinmei.sys", nine_names } }, utf8_hint_en, utf8_hint_ja },
        { "a word list saved as UTF-8 with a byte-order mark", { { "Jinmei.sys", "\xEF\xBB\xBFheading\r\nword\r\n" } },
            utf8_hint_en, utf8_hint_ja },
        { "a word list saved as UTF-16 with its mark",
            { { "Do.sys", "\xFF\xFE" + std::string("h\0e\0a\0d\0\r\0\n\0w\0\r\0\n\0", 18) } }, utf16_hint_en,
            utf16_hint_ja },
        { "a NUL byte in a word", { { "Hinmei.sys", std::string("heading\r\nwo\0rd\r\n", 16) } },
            "Hinmei.sys, line 2, field 1: the field holds a NUL byte (00) at its byte 3, which no Shift-JIS text "
            "holds: the file is damaged, or is no text file; remove the byte, or save the file again as Shift-JIS text",
            "Hinmei.sys の 2 行目、1 番目の項目：項目の 3 バイト目に NUL バイト（00）があります。Shift-JIS のテキスト"
            "にはないバイトなので、ファイルが壊れているか、テキストファイルではありません。そのバイトを消すか、ファイ"
            "ルを Shift-JIS のテキストとして保存し直してください。" },
        { "a template with one part more than its part count",
            { { "mofunews.sys",
                lines({ "1", "[news],0", "3", "[scoop],0", "the cat,0", "sees,0", "a dog,0", "1", "B,0", "0" }) } },
            "mofunews.sys, line 3, field 1: the part count of template 2 is 3, but the template has 4 parts: line 7, "
            "field 1 holds \"a dog\" where the part count of template 3 belongs; change the part count of template 2 "
            "to "
            "4, or remove the extra parts",
            "mofunews.sys の 3 行目、1 番目の項目：テンプレート 2 の部品の数は 3 ですが、部品が 4 個あります（7 "
            "行目、1 "
            "番目の項目の「a dog」は、テンプレート 3 の部品の数があるはずの所です）。テンプレート 2 の部品の数を 4 にす"
            "るか、余分な部品を消してください。" },
        { "a template whose extra parts do not read as parts",
            { { "mofunews.sys", lines({ "1", "A,0", "found,it", "0" }) } },
            "mofunews.sys, line 3, field 1: \"found\" stands where the part count of template 2 belongs, and the "
            "fields from there do not read as more parts of template 1 either (a part is its text, its list number "
            "and, for a list number of 1 to 4, its slot number): write the part count of template 2 there; or, if "
            "these fields belong to template 1, write them as parts and add 1 to its part count, now 1, for each part "
            "they make",
            "mofunews.sys の 3 行目、1 番目の項目：「found」は、テンプレート 2 "
            "の部品の数があるはずの所にあり、そこから後"
            "の項目はテンプレート 1 の部品としても読めません（部品は、文字列、リスト番号、リスト番号が 1～4 "
            "なら枠番号の"
            "順に書きます）。そこにテンプレート 2 の部品の数を書いてください。その項目がテンプレート 1 のものなら、部品"
            "の形に書き、できた部品一つにつきテンプレート 1 の部品の数（いまは 1）を 1 増やしてください。",
            { { "mofunews.sys", lines({ "1", "A,0", "1", "found,0", "0" }) } } },
        { "a template with one part fewer than its part count",
            { { "mofunews.sys", lines({ "3", "A,0", "B,0", "1", "C,0", "0" }) } },
            "mofunews.sys, line 1, field 1: the part count of template 1 is 3, but the template has only 2 parts: the "
            "next template begins on line 4 with its part count 1; change the part count of template 1 to 2",
            "mofunews.sys の 1 行目、1 番目の項目：テンプレート 1 の部品の数は 3 ですが、部品は 2 個しかありません。4 "
            "行目からは、部品の数 1 で次のテンプレートが始まっています。テンプレート 1 の部品の数を 2 にしてください"
            "。" },
        { "a slot number after a plain part", { { "mofunews.sys", lines({ "2", "A,0,1", "B,0", "0" }) } },
            "mofunews.sys, line 3, field 1: the list number of part 2 of template 1 must be a number, but the field "
            "holds \"B\": part 1 of template 1 is a plain part (list number 0), which has no slot number, so the 1 "
            "after it was read as the text of part 2 of template 1; remove that 1",
            "mofunews.sys の 3 行目、1 番目の項目：テンプレート 1 の 2 番目の部品のリスト番号は数でなければなりません"
            "が、この項目は「B」です。テンプレート 1 の 1 番目の部品は文字だけの部品（リスト番号 0）なので枠番号がな"
            "く、その後の 1 がテンプレート 1 の 2 番目の部品の文字列として読まれました。その 1 を消してください。" },
        { "a list number left out", { { "mofunews.sys", lines({ "1", "A" }) } },
            "mofunews.sys, after line 2: the file ends where the list number of part 1 of template 1 was expected",
            "mofunews.sys の 2 行目の後：テンプレート 1 の 1 番目の部品のリスト番号があるはずの所でファイルが終わってい"
            "ます。" },
        { "a list number that is a word", { { "mofunews.sys", lines({ "1", "A,B", "0" }) } },
            "mofunews.sys, line 2, field 2: the list number of part 1 of template 1 must be a number, but the field "
            "holds \"B\": after each part's text comes its list number: 0 for a plain part or 1 to 4 for a part "
            "followed by a word of a word list",
            "mofunews.sys の 2 行目、2 番目の項目：テンプレート 1 の 1 番目の部品のリスト番号は数でなければなりません"
            "が、この項目は「B」です。部品の文字列の次には、リスト番号（文字だけの部品なら 0、単語リストの単語を続け"
            "る部品なら 1～4）を書きます。" },
        { "a full-width digit as a part count", { { "mofunews.sys", lines({ "1", "A,0", "\x82\x52", "B,0" }) } },
            "mofunews.sys, line 3, field 1: the part count of template 2 is written in full-width digits, \"\uFF13\": "
            "write it in half-width digits, as \"3\"",
            "mofunews.sys の 3 行目、1 番目の項目：テンプレート 2 の部品の数が全角の数字「\uFF13」で書かれています。半"
            "角の数字で「3」と書いてください。" },
        { "a comma at the end of a line", { { "mofunews.sys", lines({ "1", "A,0,", "0" }) } },
            "mofunews.sys, line 2, field 3: line 2 ends with a comma, which leaves an empty field where the part count "
            "of template 2 belongs: remove the comma at the end of line 2",
            "mofunews.sys の 2 行目、3 番目の項目：2 行目の終わりに余分なコンマ（,）があるため、テンプレート 2 の部品の"
            "数の所が空の項目になっています。2 行目の最後のコンマを消してください。" },
        { "a comma at the end of a line inside a template", { { "mofunews.sys", lines({ "2", "A,0,", "B,0", "0" }) } },
            "mofunews.sys, line 3, field 1: line 2 ends with a comma, which leaves an empty field that was read as the "
            "text of part 2 of template 1, and so \"B\" stands where its list number belongs: remove the comma at the "
            "end of line 2",
            "mofunews.sys の 3 行目、1 番目の項目：2 行目の終わりに余分なコンマ（,）があるため、空の項目がテンプレート "
            "1 の 2 番目の部品の文字列として読まれ、「B」が、そのリスト番号があるはずの所に来ています。2 行目の最後のコ"
            "ンマを消してください。" },
        { "a blank part count", { { "mofunews.sys", lines({ "1", "A,0", ",B,0", "0" }) } },
            "mofunews.sys, line 3, field 1: the part count of template 2 is blank: write a number from 1 to 21 (0 ends "
            "the templates) there",
            "mofunews.sys の 3 行目、1 番目の項目：テンプレート 2 の部品の数が空です。そこに1 から 21 までの数（0 なら"
            "テンプレートの終わり）を書いてください。" },
        { "a part count out of the 16-bit range", { { "mofunews.sys", lines({ "40000", "A,0", "0" }) } },
            "mofunews.sys, line 1, field 1: the part count of template 1 must be a number from 1 to 21 (0 ends the "
            "templates), but the field holds \"40000\": write such a number there",
            "mofunews.sys の 1 行目、1 番目の項目：テンプレート 1 の部品の数は1 から 21 までの数（0 ならテンプレートの"
            "終わり）でなければなりませんが、この項目は「40000」です。そのような数を書いてください。" },
        { "a number shown in hex", { { "mofunews.sys", "1\r\nA,\x01\r\n0" } },
            "mofunews.sys, line 2, field 2: the list number of part 1 of template 1 must be 0 for a plain part or 1 to "
            "4 for a part followed by a word of a word list, but the field holds bytes 01: write such a number there",
            "mofunews.sys の 2 行目、2 番目の項目：テンプレート 1 の 1 番目の部品のリスト番号は文字だけの部品なら 0、"
            "単語リストの単語を続ける部品なら 1～4でなければなりませんが、この項目はバイト列 01です。そのような数を書"
            "いてください。" },
        { "a heading line at the top of the template file", { { "mofunews.sys", "count,text,kind\r\n1\r\nA,0\r\n0" } },
            "mofunews.sys, line 1, field 1: the file must begin with the part count of template 1, but it begins with "
            "\"count\": a template file has no heading line, unlike a word list; remove that line",
            "mofunews.sys の 1 行目、1 番目の項目：ファイルの先頭にはテンプレート 1 の部品の数があるはずですが、「count"
            "」で始まっています。単語リストと違い、テンプレートのファイルにはタイトル行がありません。その行を消してくだ"
            "さい。" },
        { "a list number out of range", { { "mofunews.sys", "1\r\nA,5,1\r\n0" } },
            "mofunews.sys, line 2, field 2: the list number of part 1 of template 1 is 5, but it must be 0 for a plain "
            "part or 1 to 4 for a word of Hinmei.sys, Jinmei.sys, Syozai.sys or Do.sys: write one of these",
            "mofunews.sys の 2 行目、2 番目の項目：テンプレート 1 の 1 番目の部品のリスト番号が 5 "
            "ですが、文字だけの部"
            "品なら 0、Hinmei.sys、Jinmei.sys、Syozai.sys、Do.sys の単語を続ける部品なら 1～4 "
            "でなければなりません。その"
            "どれかを書いてください。" },
        { "a slot number out of range", { { "mofunews.sys", "1\r\nA,1,21\r\n0" } },
            "mofunews.sys, line 2, field 3: the slot number of part 1 of template 1 is 21, but it must be 0 to 20: "
            "write "
            "a number from 1 to 20 (the same number again repeats the same word)",
            "mofunews.sys の 2 行目、3 番目の項目：テンプレート 1 の 1 番目の部品の枠番号が 21 ですが、0 から 20 までで"
            "なければなりません。1 から 20 までの数を書いてください（同じ番号は同じ単語を繰り返します）。" },
        { "a 22nd part", { { "mofunews.sys", "22\r\n" + twenty_one_parts + "\r\nB,0\r\n0" } },
            "mofunews.sys, line 1, field 1: the part count of template 1 is 22, but a template holds at most 21 parts: "
            "split it into two templates, each with its own part count",
            "mofunews.sys の 1 行目、1 番目の項目：テンプレート 1 の部品の数が 22 "
            "ですが、一つのテンプレートに入れられる"
            "部品は 21 までです。二つのテンプレートに分け、それぞれに部品の数を書いてください。" },
        { "a 256th template", { { "mofunews.sys", one_part_templates(256) + "0\r\n" } },
            "mofunews.sys, line 511, field 1: a 256th template; the file holds at most 255 templates: remove templates "
            "until 255 are left",
            "mofunews.sys の 511 行目、1 番目の項目：256 番目のテンプレートがあります。ファイルに入れられるテンプレート"
            "は 255 までです。255 になるまでテンプレートを減らしてください。" },
        { "a 1026th word", { { "Hinmei.sys", numbered_words(1026) } },
            "Hinmei.sys, line 1026, field 1: a 1026th word; a word list holds at most 1025 words: remove words, or "
            "move "
            "some to another word list",
            "Hinmei.sys の 1026 行目、1 番目の項目：1026 番目の単語があります。単語リストに入れられるのは 1025 語までで"
            "す。単語を減らすか、一部をほかの単語リストに移してください。" },
        { "an empty template file", { { "mofunews.sys", "" } },
            "mofunews.sys: the file holds no field, but the part count of template 1 was expected",
            "mofunews.sys：ファイルに項目が一つもありません（テンプレート 1 の部品の数があるはずでした）。" },
        { "a template file without its terminating count", { { "mofunews.sys", "1\r\nA,0\r\n" } },
            "mofunews.sys, after line 2: the file ends after template 1, without the 0 that closes the templates: add "
            "a last line holding 0",
            "mofunews.sys の 2 行目の後：テンプレート 1 の後でファイルが終わっていて、テンプレートの終わりを示す 0 "
            "があり"
            "ません。最後に 0 だけの行を加えてください。",
            { { "mofunews.sys", "1\r\nA,0\r\n0\r\n" } } },
        { "the file ends inside quotes", { { "Do.sys", "a\r\n\"b" } },
            "Do.sys, line 2, field 1: the double quote at the start of word 2 is not closed before the file ends: put "
            "a "
            "closing double quote (\") after the text",
            "Do.sys の 2 行目、1 番目の項目：2 "
            "番目の単語を囲む二重引用符（\"）が閉じないまま、ファイルが終わっています。"
            "2 番目の単語の後に、閉じる二重引用符（\"）を書いてください。",
            { { "Do.sys", "a\r\n\"b\"" } } },
        { "text after the closing quote", { { "mofunews.sys", "1\r\n\"A\"B,0\r\n0" } },
            "mofunews.sys, line 2, field 1: unexpected text after the closing double quote of the text of part 1 of "
            "template 1",
            "mofunews.sys の 2 行目、1 番目の項目：テンプレート 1 の 1 番目の部品の文字列を閉じる二重引用符（\"）の後に"
            "余計な文字があります。" },
        { "bytes that are not Shift-JIS", { { "Syozai.sys", "a\r\nb,\x85\x40\r\n" } },
            "Syozai.sys, line 2, field 2: bytes 85 40 at byte 1 of the field are not valid Shift-JIS (code page 932): "
            "correct them, or save the file again as Shift-JIS",
            "Syozai.sys の 2 行目、2 番目の項目：項目の 1 バイト目からのバイト列 85 40 は、Shift-JIS（コードページ 932"
            "）として正しくありません。その文字を直すか、ファイルを Shift-JIS で保存し直してください。" },
        // Slips of the Japanese input method and of a spreadsheet habit: each named as what it is, with its fix.
        { "a full-width comma between the fields of line 1",
            { { "mofunews.sys", headline_line(full_width_comma) + "0\r\n" } },
            "mofunews.sys, line 1, field 1: the part count of template 1 holds \"3，【速報】，2，1，が，3，1，で，4，"
            "1\", in which a full-width comma \"，\" ends a field: a field ends only at a half-width comma \",\" or a"
            "t the end of a line, and \"，\" is read as text; in place of each \"，\" that ends a field on line 1, ty"
            "pe \",\" with the Japanese input off",
            "mofunews.sys の 1 行目、1 番目の項目：テンプレート 1 の部品の数の所に「3，【速報】，2，1，が，3，1，で，"
            "4，1」があります。項目の区切りに全角の「，」が使われていますが、項目を区切るのは半角のコンマ（,）と行の"
            "終わりだけで、「，」は文字として読まれます。1 行目で項目を区切っている「，」をすべて、日本語入力をオフに"
            "して打った「,」に置き換えてください。",
            { { "mofunews.sys", headline_line(",") + "0\r\n" } } },
        { "a full-width comma between the fields of line 2",
            { { "mofunews.sys", headline_line(",") + headline_line(full_width_comma, gogai) + "0\r\n" } },
            "mofunews.sys, line 2, field 1: the part count of template 2 holds \"3，【号外】，2，1，が，3，1，で，4，"
            "1\", in which a full-width comma \"，\" ends a field: a field ends only at a half-width comma \",\" or a"
            "t the end of a line, and \"，\" is read as text; in place of each \"，\" that ends a field on line 2, ty"
            "pe \",\" with the Japanese input off",
            "mofunews.sys の 2 行目、1 番目の項目：テンプレート 2 の部品の数の所に「3，【号外】，2，1，が，3，1，で，"
            "4，1」があります。項目の区切りに全角の「，」が使われていますが、項目を区切るのは半角のコンマ（,）と行の"
            "終わりだけで、「，」は文字として読まれます。2 行目で項目を区切っている「，」をすべて、日本語入力をオフに"
            "して打った「,」に置き換えてください。",
            { { "mofunews.sys", headline_line(",") + headline_line(",", gogai) + "0\r\n" } } },
        { "an ideographic comma inside a list number",
            { { "mofunews.sys",
                "3," + sokuho + ",2" + ideographic_comma + "1," + ga + ",3,1," + de + ",4,1\r\n0\r\n" } },

            "mofunews.sys, line 1, field 3: the list number of part 1 of template 1 holds \"2、1\", in which a full-w"
            "idth comma \"、\" ends a field: a field ends only at a half-width comma \",\" or at the end of a line, a"
            "nd \"、\" is read as text; in place of each \"、\" that ends a field on line 1, type \",\" with the Japa"
            "nese input off",
            "mofunews.sys の 1 行目、3 番目の項目：テンプレート 1 の 1 番目の部品のリスト番号の所に「2、1」があります"
            "。項目の区切りに全角の「、」が使われていますが、項目を区切るのは半角のコンマ（,）と行の終わりだけで、「"
            "、」は文字として読まれます。1 行目で項目を区切っている「、」をすべて、日本語入力をオフにして打った「,」"
            "に置き換えてください。",
            { { "mofunews.sys", headline_line(",") + "0\r\n" } } },
        { "a full-width comma in a text, before a number",
            { { "mofunews.sys", "1," + sokuho + full_width_comma + "0\r\n0\r\n" } },
            "mofunews.sys, line 1, field 2: the text of part 1 of template 1 is \"【速報】，0\", in which a full-widt"
            "h comma \"，\" stands where a field ends, before a number: a field ends only at a half-width comma \",\""
            " or at the end of a line, and \"，\" is read as text; in place of each \"，\" that ends a field on line "
            "1, type \",\" with the Japanese input off",
            "mofunews.sys の 1 行目、2 番目の項目：テンプレート 1 の 1 番目の部品の文字列が「【速報】，0」になってい"
            "ます。その中の全角の「，」は数の前にあり、項目の区切りのはずですが、項目を区切るのは半角のコンマ（,）と"
            "行の終わりだけで、「，」は文字として読まれます。1 行目で項目を区切っている「，」をすべて、日本語入力をオ"
            "フにして打った「,」に置き換えてください。",
            { { "mofunews.sys", "1," + sokuho + ",0\r\n0\r\n" } } },
        { "a full-width space in a number",
            { { "mofunews.sys", "1," + sokuho + ",1" + full_width_space + ",1\r\n0\r\n" } },
            "mofunews.sys, line 1, field 3: the list number of part 1 of template 1 is \"1　\", with a full-width spa"
            "ce \"　\" in it, which a number cannot hold: remove that space, and type numbers with the Japanese input"
            " off",
            "mofunews.sys の 1 行目、3 番目の項目：テンプレート 1 の 1 番目の部品のリスト番号が「1　」になっていて、"
            "数には入れられない全角の空白「　」が入っています。その空白を消してください。数は日本語入力をオフにして打"
            "ちます。",
            { { "mofunews.sys", "1," + sokuho + ",1,1\r\n0\r\n" } } },
        { "tabs between the fields", { { "mofunews.sys", "1\t" + sokuho + "\t0\r\n0\r\n" } },
            "mofunews.sys, line 1, field 1: the part count of template 1 holds tabs: the fields of line 1 are separat"
            "ed by tabs, as a spreadsheet saves them, but a field ends only at a comma \",\" or at the end of a line:"
            " put \",\" in place of each tab on line 1",
            "mofunews.sys の 1 行目、1 番目の項目：テンプレート 1 の部品の数の所にタブがあります。1 行目の項目がタブ"
            "で区切られていますが（表計算ソフトの保存の形です）、項目を区切るのはコンマ（,）と行の終わりだけです。1 "
            "行目のタブをすべて「,」に置き換えてください。",
            { { "mofunews.sys", "1," + sokuho + ",0\r\n0\r\n" } } },
        { "a comma left out before a list number",
            { { "mofunews.sys", "3," + sokuho + ",2,1," + ga + "3,1," + de + ",4,1\r\n0\r\n" } },
            "mofunews.sys, line 1, field 5: the list number of part 2 of template 1 is missing: its text is \"が3\", "
            "whose last digit 3 is the list number with the comma before it left out, so each field after it moved on"
            "e place; write \"が,3\" in place of \"が3\"",
            "mofunews.sys の 1 行目、5 番目の項目：テンプレート 1 の 2 番目の部品のリスト番号がありません。文字列が「"
            "が3」になっていて、最後の 3 がリスト番号のはずですが、その前のコンマ（,）が抜けているため、後の項目が一"
            "つずつずれています。「が3」を「が,3」と書き直してください。",
            { { "mofunews.sys", headline_line(",") + "0\r\n" } } },
        { "a comma left out before a list number at the end of the file",
            { { "mofunews.sys", "2," + sokuho + ",0," + ga + "3,1\r\n0\r\n" } },
            "mofunews.sys, line 1, field 4: the list number of part 2 of template 1 is missing: its text is \"が3\", "
            "whose last digit 3 is the list number with the comma before it left out, so each field after it moved one "
            "place; write \"が,3\" in place of \"が3\"",
            "mofunews.sys の 1 行目、"
            "4 番目の項目：テンプレート 1 の 2 番目の部品のリスト番号がありません。文字列が「が3」になっていて、"
            "最後の 3 がリスト番号のはずですが、その前のコンマ（,）が抜けているため、後の項目が一つずつずれてい"
            "ます。「が3」を「が,3」と書き直してください。",
            { { "mofunews.sys", "2," + sokuho + ",0," + ga + ",3,1\r\n0\r\n" } } },
        { "a double quote left open on its line", { { "mofunews.sys", "1,\"" + sokuho + ",0\r\n0\r\n" } },
            "mofunews.sys, line 1, field 2: the double quote at the start of the text of part 1 of template 1 is not "
            "closed before the line ends: put a closing double quote (\") after the text, on the same line",
            "mofunews.sys の 1 行目、2 番目の項目：テンプレート 1 の 1 番目の部品の文字列を囲む二重引用符（\"）が閉じ"
            "ないまま、行が終わっています。同じ行のテンプレート 1 の 1 番目の部品の文字列の後に、閉じる二重引用符（\""
            "）を書いてください。",
            { { "mofunews.sys", "1,\"" + sokuho + "\",0\r\n0\r\n" } } },
        { "a word list saved by Notepad as Hinmei.sys.txt",
            { { "Hinmei.sys", "<missing>" }, { "Hinmei.sys.txt", "heading\r\nword\r\n" } },
            "cannot open \"Hinmei.sys\" in the working folder <folder>: No such file or directory; the file is named "
            "Hinmei.sys.txt: rename it to Hinmei.sys"
                + (on_windows ? explorer_en : ", for example with \"mv Hinmei.sys.txt Hinmei.sys\""),
            "作業フォルダー <folder> の「Hinmei.sys」を開けません：ファイルが見つかりません。Hinmei.sys.txt という名"
            "前になっています。名前を Hinmei.sys に変えてください"
                + (on_windows ? explorer_ja : "（たとえば「mv Hinmei.sys.txt Hinmei.sys」）。"),
            { { "Hinmei.sys", "heading\r\nword\r\n" } } },
        { "a template file saved by Notepad as mofunews.txt",
            { { "mofunews.sys", "<missing>" }, { "mofunews.txt", "1\r\nA,0\r\n0\r\n" } },
            "cannot open \"mofunews.sys\" in the working folder <folder>: No such file or directory; the file is named "
            "mofunews.txt: rename it to mofunews.sys"
                + (on_windows ? explorer_en : ", for example with \"mv mofunews.txt mofunews.sys\""),
            "作業フォルダー <folder> の「mofunews.sys」を開けません：ファイルが見つかりません。mofunews.txt という名前"
            "になっています。名前を mofunews.sys に変えてください"
                + (on_windows ? explorer_ja : "（たとえば「mv mofunews.txt mofunews.sys」）。"),
            { { "mofunews.sys", "1\r\nA,0\r\n0\r\n" } } },
    };
    // Each case is loaded once in either language, and a third time if it has corrected files.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_failure_in(Language::english, c), c.english);
        EXPECT_EQ(load_failure_in(Language::japanese, c), c.japanese);
        // Cases without corrected files skip this step. For the others the advice is put to the
        // test: files made as the message says must load without a failure.
        if (!c.fixed.empty()) {
            EXPECT_EQ(load_failure_in(Language::english, c, c.fixed), "") << "following the message";
        }
    }
}

// The hint after a missing file's message: a twin that Notepad named comes first; the sample folder is
// named only where it is there.
TEST(MissingFileHint, NamesTheTxtTwinOrTheSampleFolderWhereItIs)
{
    using platform::Family;
    // The hint is joined to the message as it is handed over, so a made-up folder name serves
    // here; no load takes place.
    std::string const failure = "cannot open \"Do.sys\" in the working folder W: No such file or directory";
    TempFolder work;
    // Stands for the folder of the program, with the sample folder inside it, apart from the
    // working folder. The sample folder is not made yet, so both situations can be seen with the
    // same path.
    TempFolder program;
    auto const sample = path_of(program.path / "sample");
    // The system family is a parameter, so the wording for Windows and for the others is checked
    // on whatever system runs the test.
    auto const hint
        = [&](Family family) { return with_missing_file_hint(failure, "Do.sys", path_of(work.path), sample, family); };
    // The folder in this text is the parent of the sample path, since the sample folder lies
    // beside the program.
    std::string const beside = failure
        + "; the five data files (Hinmei.sys, Jinmei.sys, Syozai.sys, Do.sys and mofunews.sys) belong in the same "
          "folder as mofunews.exe, "
        + platform::utf8_of(path_of(program.path))
        + ", and the program must be started there (its shortcut does so): put them there, or start the program from "
          "its shortcut";
    // While the sample folder is not there, Windows users are still told where the files belong,
    // and on the other systems the message comes back unchanged.
    EXPECT_EQ(hint(Family::windows), beside);
    EXPECT_EQ(hint(Family::posix), failure);
    // The one change between the checks above and those below, so a different text comes from this
    // folder being there.
    std::filesystem::create_directory(program.path / "sample");
    EXPECT_EQ(hint(Family::windows),
        beside + "; unedited copies of them are in the sample folder " + platform::utf8_of(sample));
    EXPECT_EQ(hint(Family::posix), with_sample_folder(failure, path_of(work.path), sample, Family::posix));
    // Needed beside the check above, which would also pass if both functions added nothing.
    EXPECT_NE(hint(Family::posix), failure);
    // Notepad's name for the file, with .txt after the whole name or in place of .sys.
    for (char const* twin : { "Do.sys.txt", "Do.txt", "Do.sys.TXT" }) {
        SCOPED_TRACE(twin);
        // A folder for each twin, so one name is found at a time. The sample folder exists by now,
        // yet the expected texts do not mention it: a twin found is the whole hint.
        TempFolder with_twin;
        with_twin.write(twin, "heading\r\n");
        // Windows finds a name in any case, and the message then spells it as Notepad does.
        std::string const named = on_windows ? replaced(twin, ".TXT", ".txt") : twin;
        EXPECT_EQ(with_missing_file_hint(failure, "Do.sys", path_of(with_twin.path), sample, Family::posix),
            failure + "; the file is named " + named + ": rename it to Do.sys, for example with \"mv " + named
                + " Do.sys\"");
        // Windows gets the steps in Explorer where the other systems get an mv command.
        EXPECT_EQ(with_missing_file_hint(failure, "Do.sys", path_of(with_twin.path), sample, Family::windows),
            failure + "; the file is named " + named + ": rename it to Do.sys" + explorer_en);
    }
    // Another file's twin, or a folder of that name, is none.
    TempFolder others;
    // Two near misses: a .txt twin of another data file, and a folder with the very name that a
    // twin of Do.sys would have. Telling the user to rename either would not bring the missing
    // file back.
    others.write("Hinmei.sys.txt", "heading\r\n");
    std::filesystem::create_directory(others.path / "Do.sys.txt");
    // With no twin accepted, the result falls back to the hint about the sample folder.
    EXPECT_EQ(with_missing_file_hint(failure, "Do.sys", path_of(others.path), sample, Family::posix),
        with_sample_folder(failure, path_of(others.path), sample, Family::posix));
}

// The files decide the encoding as a whole, so whichever file holds UTF-8 is refused with its own name.
TEST(LoadFailures, UTF8IsRecognisedInEveryFileAndOnlyWhenItIsUTF8)
{
    struct Case {
        char const* name;
        std::string bytes;
        // Whether the message must be the advice about UTF-8. If not, the load must still fail,
        // with a message that gives a line.
        bool hint;
    };
    // A UTF-8 lead byte E3 needs bytes from 80 to BF after it, so E3 40 is not UTF-8. ED A0 80
    // would be a surrogate and C0 AF a longer form of a one-byte character, and the standard
    // forbids both. In Shift-JIS C0 and AF are half-width katakana, so that row has an FD after
    // them to make the load fail at all.
    std::vector<Case> const cases {
        { "kana", "heading\r\n\xE3\x81\xAD\xE3\x81\x93\r\n", true },
        { "kanji that are also valid Shift-JIS", "\xE7\x94\xB0\xE4\xB8\xAD\r\n", true },
        { "a byte-order mark before plain ASCII",
            "\xEF\xBB\xBF"
            "a\r\n",
            true },
        { "Shift-JIS gone wrong, not UTF-8", "a\r\n\x85\x40\r\n", false },
        { "a UTF-8 lead byte with a Shift-JIS trail", "a\r\n\xE3\x40\xFD\r\n", false },
        { "an encoded surrogate is not UTF-8", "a\r\n\xED\xA0\x80\r\n", false },
        { "an overlong form is not UTF-8", "a\r\n\xC0\xAF\xFD\r\n", false },
    };
    for (auto const& c : cases) {
        // Two word lists and the template file, so that both kinds of data file are covered.
        for (auto const* name : { "Hinmei.sys", "Do.sys", "mofunews.sys" }) {
            SCOPED_TRACE(std::string(c.name) + " in " + name);
            std::string bytes = c.bytes;
            // Turns the words into the text of a single plain part. The kana row becomes a count
            // of 1, then the quoted text "heading" with the kana joined on, then 0. The line
            // breaks are dropped because a quoted text has to close on its own line, and a
            // byte-order mark is moved to the front because it counts as one only at the start of
            // a file.
            if (std::string(name) == "mofunews.sys") // the words as template texts
                bytes = (c.bytes.starts_with("\xEF\xBB\xBF") ? "\xEF\xBB\xBF" : "") + std::string("1\r\n\"")
                    + replaced(replaced(c.bytes, "\xEF\xBB\xBF", ""), "\r\n", "") + "\",0\r\n0\r\n";
            // load_failure_in reads nothing but the files of a case, so the other fields are left
            // without use here.
            FailureCase const fc { "", { { name, bytes } }, "", "" };
            std::string const failure = load_failure_in(Language::english, fc);
            // Compares two truth values, so a row without the hint also fails if the advice does
            // appear.
            EXPECT_EQ(failure.starts_with(std::string(name) + " is saved in UTF-8"), c.hint) << failure;
            if (!c.hint) {
                EXPECT_THAT(failure, ::testing::StartsWith(std::string(name) + ", line "));
            }
        }
    }
}

TEST(DosEndOfFile, A1AByteEndsTheFileAndNothingAfterItIsRead)
{
    struct Case {
        char const* name;
        std::string words;
        // The highest index of a word and not the number of words: "heading" is 0 and "word" is 1,
        // and a list without words gives -1.
        int word_max;
    };
    // The third row puts invalid Shift-JIS and an open double quote after the mark. Either would
    // fail the load if it were read, so a load that succeeds shows that reading stopped. In the
    // last row the mark is the first byte, and the list is empty without being an error.
    std::vector<Case> const cases {
        { "after the last line end", "heading\r\nword\r\n\x1A", 1 },
        { "right after the last word", "heading\r\nword\x1A", 1 },
        { "with garbage after it", "heading\r\nword\r\n\x1A\x85\x40,\"\r\nmore\r\n", 1 },
        { "as the first byte", "\x1Aword\r\n", -1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // The four word lists get the same bytes, so one expected value holds for the whole loop
        // below.
        for (auto const* name : NewsData::word_files)
            folder.write(name, c.words);
        // The mark also ends the template file, after the 0 that closes the templates. The one
        // template asks for a word of list 1, and the load must succeed even in the row where that
        // list is empty.
        folder.write(NewsData::template_file, "1\r\nA,1,1\r\n0\r\n\x1A garbage");
        auto data = std::make_unique<NewsData>();
        load_news(*data, path_of(folder.path));
        for (std::size_t k = 0; k < NewsData::list_count; ++k)
            EXPECT_EQ(data->word_max(k), c.word_max);
        // Asked only where index 1 exists; in the row with -1 there is no such word to read.
        if (c.word_max == 1) {
            EXPECT_EQ(data->word(0, 1), "word");
        }
        // One template was loaded and the value is 0, so it counts from zero, as word_max does.
        EXPECT_EQ(data->msg_num(), 0);
    }
    // The mark ends the file inside a template as anywhere else.
    TempFolder folder;
    for (auto const* name : NewsData::word_files)
        folder.write(name, "w\r\n");
    // The mark stands between the quotes, so the closing quote after it is not read. The message
    // must therefore say that the file ends, where a quote left open on an ordinary line is told
    // that the line ends.
    folder.write(NewsData::template_file, "1\r\n\"A\x1A\",0\r\n0\r\n");
    auto data = std::make_unique<NewsData>();
    // Expected in English, the language in force for tests that do not choose one.
    EXPECT_EQ(failure_of([&] { load_news(*data, path_of(folder.path)); }),
        "mofunews.sys, line 2, field 1: the double quote at the start of the text of part 1 of template 1 is not "
        "closed before the file ends: put a closing double quote (\") after the text");
}

// The folders searched before PATH on this system, by place in the order of the search.
std::string fixed_folder(std::size_t index)
{
    auto const fixed = platform::fixed_folders();
    // An index past the end gives a marker text, which shows up in a failed comparison, instead of
    // a read beyond the list.
    return index < fixed.size() ? platform::utf8_of(fixed[index].folder) : "<none>";
}

TEST(OtherFailures, ReadInEitherLanguage)
{
    struct Case {
        char const* name;
        // A call that must fail. It is stored and not run here, because the message is made in the
        // language in force at the moment of the failure and each case is run once for either
        // language.
        std::function<void()> run;
        std::string english;
        std::string japanese;
    };
    // Declared before the cases because their lambdas hold it by reference; it has to exist until
    // the loop at the end has run them.
    TempFolder folder;
    // The fixed folders are looked up only on Windows, as the conditional leaves that branch alone
    // elsewhere. 32767 is the largest 16-bit signed number, so adding 1 gives 32768 and overflows.
    // 1e39 lies beyond the largest float, about 3.4e38.
    std::vector<Case> cases {
        { "the companion program nowhere", [&] { resolve_program("mofu_ver1.0.exe", path_of(folder.path), "/a:/b"); },
            "cannot start the companion program \"mofu_ver1.0.exe\": it does not come with this program; get it and "
            "put it in the working folder "
                + platform::utf8_of(path_of(folder.path))
                + ", beside the data files; looked in, in this order: the working folder "
                + platform::utf8_of(path_of(folder.path))
                + (on_windows ? ", mofunews.exe's own folder " + fixed_folder(0) + ", the system folders "
                            + fixed_folder(1) + " and " + fixed_folder(2)
                              : std::string())
                + ", the folders of PATH",
            "プログラム「mofu_ver1.0.exe」を起動できません。「mofu_ver1.0.exe」はこのプログラムに付属していません。入手"
            "して、作業フォルダー "
                + platform::utf8_of(path_of(folder.path))
                + " に、データファイルと並べて置いてください。探した場所（この順）：作業"
                  "フォルダー "
                + platform::utf8_of(path_of(folder.path))
                + (on_windows ? "、mofunews.exe のあるフォルダー " + fixed_folder(0) + "、システムフォルダー "
                            + fixed_folder(1) + " と " + fixed_folder(2)
                              : std::string())
                + "、PATH のフォルダー。" },
        { "an integer overflow", [] { checked_add<std::int16_t>(32767, 1, message_key("the template count")); },
            "integer overflow in the template count", "テンプレートの数の計算で整数があふれました" },
        { "a floating-point fault", [] { checked_position(1e39, message_key("the window's new left edge")); },
            "floating-point fault in the window's new left edge",
            "ウィンドウの新しい左端の計算で浮動小数点数の異常が起きました" },
    };
#ifndef _WIN32
    // Windows takes any .exe for a program, and says why it cannot run one that holds text when it starts it.
    TempFolder with_text;
    // The name is the right one but the contents are plain text, so finding a file of that name is
    // not enough to take it for the program.
    with_text.write("mofu_ver1.0.exe", "the companion goes here\n");
    std::string const text_at = platform::utf8_of(path_of(with_text.path / "mofu_ver1.0.exe"));
    std::string const work = platform::utf8_of(path_of(with_text.path));
    // The message has to name the file that was found as well as the places searched, so the user
    // can see which file to replace. The lambda holds its folder by reference, and that folder is
    // declared outside this block of statements for the same reason as the one above.
    cases.push_back({ "a text file named as the companion program",
        [&] { resolve_program("mofu_ver1.0.exe", path_of(with_text.path), "/a:/b"); },
        "cannot start the companion program \"mofu_ver1.0.exe\": " + text_at
            + " is no program but a file of another kind, such as a text; in its place belongs the companion program "
              "mofu_ver1.0.exe itself, which does not come with this program; looked in, in this order: the working "
              "folder "
            + work + ", the folders of PATH",
        "プログラム「mofu_ver1.0.exe」を起動できません。" + text_at
            + " はプログラムではなく、テキストなどのファイルです。そこに置くのは「mofu_ver1.0.exe」そのものです"
              "（このプログラムには付属していません）。探した場所（この順）：作業フォルダー "
            + work + "、PATH のフォルダー。" });
#endif
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the case in English, before the guard below. It ends with the turn of the loop, so
        // the next case starts in English too.
        EXPECT_EQ(failure_of(c.run), c.english);
        InLanguage const japanese(Language::japanese);
        // Runs the call a second time; the text is not translated afterwards but made anew in
        // Japanese.
        EXPECT_EQ(failure_of(c.run), c.japanese);
    }
}

}
}
