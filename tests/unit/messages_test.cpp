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
    EnglishByDefault() { set_message_language(Language::english); }
} const english_by_default;

std::string replaced(std::string text, std::string const& from, std::string const& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(MessageLanguage, IsChosenAsGettextChoosesFromTheVariables)
{
    struct Case {
        char const* language_list;
        char const* locale;
        Language expected;
    };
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
        SCOPED_TRACE(std::string("LANGUAGE=") + c.language_list + " locale=" + c.locale);
        EXPECT_EQ(platform::language_from_variables(c.language_list, c.locale), c.expected);
    }
}

#ifndef _WIN32
// On Windows the language is the user's display language, which a test cannot set.
TEST(MessageLanguage, TheUserLanguageIsReadFromTheEnvironment)
{
    std::map<std::string, std::string> saved;
    for (char const* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
        if (char const* value = std::getenv(name))
            saved[name] = value;
        unsetenv(name);
    }
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_MESSAGES", "ja_JP.UTF-8", 1); // before LANG
    EXPECT_EQ(platform::user_language(), Language::japanese);
    setenv("LC_ALL", "C", 1); // before both, and it silences LANGUAGE
    setenv("LANGUAGE", "ja", 1);
    EXPECT_EQ(platform::user_language(), Language::english);
    unsetenv("LC_ALL");
    setenv("LANGUAGE", "en", 1);
    EXPECT_EQ(platform::user_language(), Language::english);
    for (char const* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG" }) {
        unsetenv(name);
        if (saved.contains(name))
            setenv(name, saved[name].c_str(), 1);
    }
}
#endif

TEST(MessageCatalog, IsSortedForItsLookupAndTranslatesWithTheSamePlaceholders)
{
    auto const entries = catalog::japanese();
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
        [](catalog::Entry const& a, catalog::Entry const& b) { return a.english < b.english; }));
    InLanguage const japanese(Language::japanese);
    for (auto const& entry : entries) {
        SCOPED_TRACE(std::string(entry.english));
        EXPECT_NE(entry.translation, entry.english);
        EXPECT_EQ(message(entry.english, { "<1>", "<2>", "<3>", "<4>" }),
            replaced(
                replaced(replaced(replaced(std::string(entry.translation), "{1}", "<1>"), "{2}", "<2>"), "{3}", "<3>"),
                "{4}", "<4>"));
    }
}

TEST(MessageCatalog, PlaceholdersGoWhereTheTranslationPutsThem)
{
    {
        InLanguage const english(Language::english);
        EXPECT_EQ(message("part {1} of template {2}", { "3", "7" }), "part 3 of template 7");
        EXPECT_EQ(message("a text the catalog lacks {1}", { "x" }), "a text the catalog lacks x");
    }
    InLanguage const japanese(Language::japanese);
    EXPECT_EQ(message("part {1} of template {2}", { "3", "7" }), "テンプレート 7 の 3 番目の部分");
    // A text the catalog lacks still shows, in English.
    EXPECT_EQ(message("a text the catalog lacks {1}", { "x" }), "a text the catalog lacks x");
}

TEST(SystemErrorText, NamesTheCommonErrorsInTheMessageLanguageOnly)
{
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
    for (auto const& c : cases) {
        SCOPED_TRACE(c.number);
#ifdef __GLIBC__
        // The English texts are the C library's own, as the program showed them before.
        EXPECT_EQ(system_error_text(c.number), std::strerror(c.number));
#endif
        InLanguage const japanese(Language::japanese);
        EXPECT_EQ(system_error_text(c.number), c.japanese);
    }
    for (auto const& known : named_system_errors()) {
        SCOPED_TRACE(known.english);
        EXPECT_EQ(system_error_text(known.number), known.english);
#ifdef __GLIBC__
        EXPECT_EQ(known.english, std::string(std::strerror(known.number)));
#endif
    }
    // Any other number is named by its number, not by a text in the locale's language.
    EXPECT_EQ(system_error_text(EDOM), "system error " + std::to_string(EDOM));
    InLanguage const japanese(Language::japanese);
    EXPECT_EQ(system_error_text(EDOM), "システムエラー " + std::to_string(EDOM));
}

// Five valid files, then the case's own.
struct FailureCase {
    char const* name;
    std::map<std::string, std::string> files;
    std::string english;
    std::string japanese;
    std::vector<std::string> folders = {}; // names made folders in place of files
};

std::string load_failure_in(Language language, FailureCase const& c)
{
    TempFolder folder;
    for (auto const* name : NewsData::word_files)
        folder.write(name, "heading\r\nword\r\n");
    folder.write(NewsData::template_file, "1\r\nA,0\r\n0\r\n");
    for (auto const& [name, bytes] : c.files) {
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
    InLanguage const in(language);
    auto data = std::make_unique<NewsData>();
    return replaced(failure_of([&] { load_news(*data, path_of(folder.path)); }), folder.path.string(), "<folder>");
}

// The hint names the tools of the system the tests run on.
bool const on_windows = platform::system_family() == platform::Family::windows;
std::string const hint_en = on_windows
    ? "the file looks like UTF-8, but it must be Shift-JIS (code page 932): open it in Notepad, choose File > Save "
      "As, set Encoding to ANSI and save it as Jinmei.sys (ANSI is Shift-JIS on a Japanese Windows); in another "
      "editor, save it as Shift-JIS (also called SJIS, CP932 or Windows-31J)"
    : "the file looks like UTF-8, but it must be Shift-JIS (code page 932): convert it, for example with \"iconv -f "
      "UTF-8 -t CP932 Jinmei.sys > Jinmei.sys.sjis\", and put the result in place of Jinmei.sys";
std::string const hint_ja = on_windows
    ? "ファイルが UTF-8 で保存されているようですが、Shift-JIS（コードページ 932）でなければなりません。メモ帳で開"
      "き、［ファイル］の［名前を付けて保存］で［文字コード］を「ANSI」にして、Jinmei.sys という名前で保存してくだ"
      "さい（日本語版 Windows では ANSI が Shift-JIS です）。ほかのエディターでは Shift-JIS（SJIS、CP932、"
      "Windows-31J とも呼ばれます）で保存してください"
    : "ファイルが UTF-8 で保存されているようですが、Shift-JIS（コードページ 932）でなければなりません。たとえば"
      "「iconv -f UTF-8 -t CP932 Jinmei.sys > Jinmei.sys.sjis」で変換し、できたファイルを Jinmei.sys と置き換えてく"
      "ださい";
std::string const utf16_hint_en = on_windows
    ? "the file looks like UTF-16 (Notepad's \"Unicode\" or \"UTF-16 LE\"), but it must be Shift-JIS (code page "
      "932): open it in Notepad, choose File > Save As, set Encoding to ANSI and save it as Do.sys (ANSI is "
      "Shift-JIS on a Japanese Windows); in another editor, save it as Shift-JIS (also called SJIS, CP932 or "
      "Windows-31J)"
    : "the file looks like UTF-16, but it must be Shift-JIS (code page 932): convert it, for example with \"iconv -f "
      "UTF-16 -t CP932 Do.sys > Do.sys.sjis\", and put the result in place of Do.sys";
std::string const utf16_hint_ja = on_windows
    ? "ファイルが UTF-16（メモ帳の「Unicode」または「UTF-16 LE」）で保存されているようですが、Shift-JIS（コード"
      "ページ 932）でなければなりません。メモ帳で開き、［ファイル］の［名前を付けて保存］で［文字コード］を「ANSI"
      "」にして、Do.sys という名前で保存してください（日本語版 Windows では ANSI が Shift-JIS です）。ほかのエデ"
      "ィターでは Shift-JIS（SJIS、CP932、Windows-31J とも呼ばれます）で保存してください"
    : "ファイルが UTF-16 で保存されているようですが、Shift-JIS（コードページ 932）でなければなりません。たとえば"
      "「iconv -f UTF-16 -t CP932 Do.sys > Do.sys.sjis」で変換し、できたファイルを Do.sys と置き換えてください";
// Where the sample is, after a missing file's message, where the build knows it.
std::string const sample_en = installed_sample_folder().empty() ? ""
                                                                : "; the sample data that comes with the program is in "
        + platform::utf8_of(installed_sample_folder()) + ", and its menu entry starts it there";
std::string const sample_ja = installed_sample_folder().empty()
    ? ""
    : "。付属のサンプルデータは " + platform::utf8_of(installed_sample_folder())
        + " にあります（メニューから起動すると、そこを作業フォルダーにして動きます）";

TEST(LoadFailures, ReadWhollyInEitherLanguageWithTheFileLineAndFieldAsBefore)
{
    std::string const utf8_words = "見出し\r\n猫\r\n"; // UTF-8 as an editor saves it
    // 21 plain parts on one line; the 22nd is due on the next, and the count of 22 is named.
    std::string twenty_one_parts;
    for (int n = 0; n < 21; ++n)
        twenty_one_parts += n == 0 ? "A,0" : ",A,0";
    std::vector<FailureCase> const cases {
        { "a missing file", { { "Hinmei.sys", "<missing>" } },
            "cannot open \"Hinmei.sys\" in the working folder <folder>: No such file or directory" + sample_en,
            "作業フォルダー <folder> の「Hinmei.sys」を開けません：ファイルが見つかりません" + sample_ja },
        { "a folder in place of a file", { { "mofunews.sys", "<folder>" } },
            "cannot open \"mofunews.sys\" in the working folder <folder>: it is a folder, not a file",
            "作業フォルダー <folder> の「mofunews.sys」を開けません：ファイルではなくフォルダーです" },
        { "a file over the bound", { { "Do.sys", "<20 MiB>" } },
            "cannot open \"Do.sys\" in the working folder <folder>: it is 20,971,520 bytes long, but a data file may "
            "be at most 16,777,216 bytes (16 MiB)",
            "作業フォルダー <folder> の「Do.sys」を開けません：サイズが 20,971,520 バイトあります。データファイルは "
            "16,777,216 バイト（16 MiB）までです" },
#ifndef _WIN32
        { "a pipe in place of a file", { { "Syozai.sys", "<pipe>" } },
            "cannot open \"Syozai.sys\" in the working folder <folder>: it is not a regular file but a device, a pipe "
            "or a socket",
            "作業フォルダー <folder> "
            "の「Syozai.sys」を開けません：通常のファイルではなく、デバイス、パイプまたはソケット"
            "です" },
#endif
        { "an empty template file", { { "mofunews.sys", "" } },
            "mofunews.sys: the file holds no field, but the count of template 1 was expected",
            "mofunews.sys：ファイルに項目が一つもありません（テンプレート 1 の部分の数があるはずでした）" },
        { "a template file without its terminating count", { { "mofunews.sys", "1\r\nA,0\r\n" } },
            "mofunews.sys, after line 2: the file ends where the count of template 2 (or 0 to end the templates) was "
            "expected",
            "mofunews.sys の 2 行目の後：テンプレート 2 の部分の数（テンプレートの終わりなら "
            "0）があるはずの所でファイル"
            "が終わっています" },
        { "a template cut after its text", { { "mofunews.sys", "1\r\nA" } },
            "mofunews.sys, after line 2: the file ends where the kind of part 1 of template 1 was expected",
            "mofunews.sys の 2 行目の後：テンプレート 1 の 1 "
            "番目の部分の種類があるはずの所でファイルが終わっています" },
        { "the file ends inside quotes", { { "Do.sys", "a\r\n\"b" } },
            "Do.sys, line 2, field 1: the file ends inside the double quotes of word 2",
            "Do.sys の 2 行目、1 番目の項目：2 番目の単語を囲む二重引用符（\"）の中でファイルが終わっています" },
        { "a line ends inside quotes", { { "Do.sys", "\"a\r\nb\"" } },
            "Do.sys, line 1, field 1: the line ends inside the double quotes of word 1",
            "Do.sys の 1 行目、1 番目の項目：1 番目の単語を囲む二重引用符（\"）の中で行が終わっています" },
        { "text after the closing quote", { { "mofunews.sys", "1\r\n\"A\"B,0\r\n0" } },
            "mofunews.sys, line 2, field 1: unexpected text after the closing double quote of the text of part 1 of "
            "template 1",
            "mofunews.sys の 2 行目、1 番目の項目：テンプレート 1 の 1 番目の部分の文字列を閉じる二重引用符（\"）の後に"
            "余計な文字があります" },
        { "bytes that are not Shift-JIS", { { "Syozai.sys", "a\r\nb,\x85\x40\r\n" } },
            "Syozai.sys, line 2, field 2: bytes 85 40 at byte 1 of the field are not valid Shift-JIS (code page 932)",
            "Syozai.sys の 2 行目、2 番目の項目：項目の 1 バイト目からのバイト列 85 40 は、Shift-JIS（コードページ "
            "932）として正しくありません" },
        { "a double-byte character cut short", { { "Syozai.sys", "a\x82" } },
            "Syozai.sys, line 1, field 1: the text ends inside a double-byte character (byte 82); the file is not "
            "valid Shift-JIS (code page 932)",
            "Syozai.sys の 1 行目、1 番目の項目：2バイト文字の途中で文字列が終わっています（バイト 82）。ファイルが正"
            "しい Shift-JIS（コードページ 932）ではありません" },
        { "a word list saved as UTF-8", { { "Jinmei.sys", utf8_words } }, "Jinmei.sys, line 1, field 1: " + hint_en,
            "Jinmei.sys の 1 行目、1 番目の項目：" + hint_ja },
        { "a word list saved as UTF-8 with a byte-order mark", { { "Jinmei.sys", "\xEF\xBB\xBFheading\r\nword\r\n" } },
            "Jinmei.sys, line 1, field 1: " + hint_en, "Jinmei.sys の 1 行目、1 番目の項目：" + hint_ja },
        { "a word list saved as \"Unicode\" in Notepad",
            { { "Do.sys", "\xFF\xFE" + std::string("h\0e\0a\0d\0\r\0\n\0w\0\r\0\n\0", 18) } },
            "Do.sys, line 1, field 1: " + utf16_hint_en, "Do.sys の 1 行目、1 番目の項目：" + utf16_hint_ja },
        { "a number that is not one", { { "mofunews.sys", "1\r\nA,x\r\n0" } },
            "mofunews.sys, line 2, field 2: expected the kind of part 1 of template 1, a whole number from -32768 to "
            "32767, but found \"x\"",
            "mofunews.sys の 2 行目、2 番目の項目：テンプレート 1 の 1 番目の部分の種類として -32768 から 32767 "
            "までの整"
            "数があるはずですが、\"x\" がありました" },
        { "a number shown in hex", { { "mofunews.sys", "1\r\nA,\x01\r\n0" } },
            "mofunews.sys, line 2, field 2: expected the kind of part 1 of template 1, a whole number from -32768 to "
            "32767, but found bytes 01",
            "mofunews.sys の 2 行目、2 番目の項目：テンプレート 1 の 1 番目の部分の種類として -32768 から 32767 "
            "までの整"
            "数があるはずですが、バイト列 01 がありました" },
        { "a heading line at the top of the template file", { { "mofunews.sys", "count,text,kind\r\n1\r\nA,0\r\n0" } },
            "mofunews.sys, line 1, field 1: found \"count\" where the file must begin with a count of parts (the count "
            "of template 1): a template file has no heading line, unlike a word list",
            "mofunews.sys の 1 行目、1 番目の項目：ファイルの先頭には部分の数（テンプレート 1 の部分の数）があるはず"
            "ですが、\"count\" がありました。単語リストと違い、テンプレートファイルには見出しの行を置けません" },
        { "a 1026th word", { { "Hinmei.sys", numbered_words(1026) } },
            "Hinmei.sys, line 1026, field 1: a 1026th word; a word list holds at most 1025 words",
            "Hinmei.sys の 1026 行目、1 番目の項目：1026 番目の単語があります。単語リストに入れられるのは 1025 語まで"
            "です" },
        { "a kind out of range", { { "mofunews.sys", "1\r\nA,5,1\r\n0" } },
            "mofunews.sys, line 2, field 2: the kind of part 1 of template 1 is 5, outside the allowed range: at most "
            "4 "
            "(1 to 4 name a word list, 0 or less a plain text)",
            "mofunews.sys の 2 行目、2 番目の項目：テンプレート 1 の 1 番目の部分の種類が 5 で、許される範囲を超えてい"
            "ます。種類は 4 以下です（1～4 は単語リスト、0 以下は文字列だけ）" },
        { "a slot out of range", { { "mofunews.sys", "1\r\nA,1,21\r\n0" } },
            "mofunews.sys, line 2, field 3: the slot of part 1 of template 1 is 21, outside the allowed range 0 to 20",
            "mofunews.sys の 2 行目、3 番目の項目：テンプレート 1 の 1 番目の部分のスロットが 21 で、許される範囲 "
            "0～20 "
            "の外です" },
        { "a 22nd part", { { "mofunews.sys", "22\r\n" + twenty_one_parts + "\r\nB,0\r\n0" } },
            "mofunews.sys, line 1, field 1: template 1 has 22 parts; a template holds at most 21",
            "mofunews.sys の 1 行目、1 番目の項目：テンプレート 1 の部分の数が 22 "
            "です。一つのテンプレートに入れられる部"
            "分は 21 までです" },
        { "a 256th template", { { "mofunews.sys", one_part_templates(256) + "0\r\n" } },
            "mofunews.sys, line 511, field 1: a 256th template; the file holds at most 255 templates",
            "mofunews.sys の 511 行目、1 番目の項目：256 "
            "番目のテンプレートがあります。ファイルに入れられるテンプレートは "
            "255 までです" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_failure_in(Language::english, c), c.english);
        EXPECT_EQ(load_failure_in(Language::japanese, c), c.japanese);
    }
}

TEST(LoadFailures, UTF8IsRecognisedInEveryFileAndOnlyWhenItIsUTF8)
{
    struct Case {
        char const* name;
        std::string bytes;
        bool hint;
    };
    // "ねこ" and "見出し" in UTF-8: E3 81 AD E3 81 93 cuts a CP932 character short, E8 A6 8B ... has invalid pairs.
    std::vector<Case> const cases {
        { "kana, cut short as Shift-JIS", "heading\r\n\xE3\x81\xAD\xE3\x81\x93\r\n", true },
        { "kanji, invalid as Shift-JIS", "\xE8\xA6\x8B\xE5\x87\xBA\xE3\x81\x97\r\n", true },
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
        for (auto const* name : { "Hinmei.sys", "Do.sys", "mofunews.sys" }) {
            SCOPED_TRACE(std::string(c.name) + " in " + name);
            std::string bytes = c.bytes;
            if (std::string(name) == "mofunews.sys") // the words as template texts
                bytes = (c.bytes.starts_with("\xEF\xBB\xBF") ? "\xEF\xBB\xBF" : "") + std::string("1\r\n\"")
                    + replaced(replaced(c.bytes, "\xEF\xBB\xBF", ""), "\r\n", "") + "\",0\r\n0\r\n";
            FailureCase const fc { "", { { name, bytes } }, "", "" };
            std::string const failure = load_failure_in(Language::english, fc);
            EXPECT_EQ(failure.find("looks like UTF-8") != std::string::npos, c.hint) << failure;
            EXPECT_THAT(failure, ::testing::StartsWith(std::string(name) + ", line "));
        }
    }
}

TEST(DosEndOfFile, A1AByteEndsTheFileAndNothingAfterItIsRead)
{
    struct Case {
        char const* name;
        std::string words;
        int word_max;
    };
    std::vector<Case> const cases {
        { "after the last line end", "heading\r\nword\r\n\x1A", 1 },
        { "right after the last word", "heading\r\nword\x1A", 1 },
        { "with garbage after it", "heading\r\nword\r\n\x1A\x85\x40,\"\r\nmore\r\n", 1 },
        { "as the first byte", "\x1Aword\r\n", -1 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (auto const* name : NewsData::word_files)
            folder.write(name, c.words);
        folder.write(NewsData::template_file, "1\r\nA,1,1\r\n0\r\n\x1A garbage");
        auto data = std::make_unique<NewsData>();
        load_news(*data, path_of(folder.path));
        for (auto const max : data->word_max)
            EXPECT_EQ(max, c.word_max);
        if (c.word_max == 1) {
            EXPECT_EQ(data->words[0][1], "word");
        }
        EXPECT_EQ(data->msg_num, 0);
    }
    // The mark ends the file inside a template as anywhere else.
    TempFolder folder;
    for (auto const* name : NewsData::word_files)
        folder.write(name, "w\r\n");
    folder.write(NewsData::template_file, "1\r\n\"A\x1A\",0\r\n0\r\n");
    auto data = std::make_unique<NewsData>();
    EXPECT_EQ(failure_of([&] { load_news(*data, path_of(folder.path)); }),
        "mofunews.sys, line 2, field 1: the file ends inside the double quotes of the text of part 1 of template 1");
}

// The folders searched before PATH on this system, by place in the order of the search.
std::string fixed_folder(std::size_t index)
{
    auto const fixed = platform::fixed_folders();
    return index < fixed.size() ? platform::utf8_of(fixed[index].folder) : "<none>";
}

TEST(OtherFailures, ReadInEitherLanguage)
{
    struct Case {
        char const* name;
        std::function<void()> run;
        std::string english;
        std::string japanese;
    };
    TempFolder folder;
    std::vector<Case> const cases {
        { "the companion program nowhere", [&] { resolve_program("mofu_ver1.0.exe", path_of(folder.path), "/a:/b"); },
            on_windows ? "cannot start the companion program \"mofu_ver1.0.exe\": it is in none of the places looked "
                         "in, in this order: the working folder "
                    + folder.path.string() + ", mofunews.exe's own folder " + fixed_folder(0) + ", the system folders "
                    + fixed_folder(1) + " and " + fixed_folder(2) + ", the folders of PATH"
                       : "cannot start the companion program \"mofu_ver1.0.exe\": it is neither in the working folder "
                    + folder.path.string() + " nor in any of the folders of PATH",
            on_windows ? "プログラム「mofu_ver1.0.exe」を起動できません：作業フォルダー " + folder.path.string()
                    + "、mofunews.exe のあるフォルダー " + fixed_folder(0) + "、システムフォルダー " + fixed_folder(1)
                    + " と " + fixed_folder(2) + "、PATH のフォルダーの順に探しましたが、どこにもありません"
                       : "プログラム「mofu_ver1.0.exe」を起動できません：作業フォルダー " + folder.path.string()
                    + " にも、PATH のどのフォルダーにもありません" },
        { "an integer overflow", [] { checked_add<std::int16_t>(32767, 1, message_key("the template count")); },
            "integer overflow in the template count", "テンプレートの数の計算で整数があふれました" },
        { "a floating-point fault", [] { checked_position(1e39, message_key("the window's new left edge")); },
            "floating-point fault in the window's new left edge",
            "ウィンドウの新しい左端の計算で浮動小数点数の異常が起きました" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure_of(c.run), c.english);
        InLanguage const japanese(Language::japanese);
        EXPECT_EQ(failure_of(c.run), c.japanese);
    }
}

}
}
