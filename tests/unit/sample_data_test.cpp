// SPDX-License-Identifier: MIT
#include "data/field_reader.h"
#include "data/hints.h"
#include "tests/unit/test_support.h"
#include "ticker/headline_composer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace mofu::testing {
namespace {

TEST(SampleData, LoadsWithItsCounts)
{
    NewsData news;
    load_news(news, platform::path_from_utf8(MOFUNEWS_SAMPLE_DIR));
    // Each list: a heading line, then the words.
    EXPECT_EQ((std::array { news.word_max(0), news.word_max(1), news.word_max(2), news.word_max(3) }),
        (std::array<std::int16_t, 4> { 183, 177, 178, 180 }));
    EXPECT_EQ(news.msg_num(), 128);
    EXPECT_EQ(news.part_count(129), 0);
    for (int k = 0; k < NewsData::list_count; ++k)
        EXPECT_EQ(news.word(static_cast<std::size_t>(k), 0).front(), '#') << "list " << k << " starts with its heading";
}

TEST(SampleData, EveryTemplateComposesWithAWordInEverySlot)
{
    NewsData news;
    load_news(news, platform::path_from_utf8(MOFUNEWS_SAMPLE_DIR));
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

std::string bytes_of(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// The fields of a sample file as they stand in it, quotes included: split on CR LF and on the
// commas outside double quotes (a doubled quote inside them toggles twice).
std::vector<std::string> raw_fields(std::string const& bytes)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        if (n < bytes.size() && bytes[n] == '"')
            quoted = !quoted;
        bool const end = n == bytes.size() || (!quoted && (bytes[n] == ',' || bytes.compare(n, 2, "\r\n") == 0));
        if (!end) {
            field += bytes[n];
            continue;
        }
        fields.push_back(field);
        field.clear();
        if (n < bytes.size() && bytes[n] == '\r')
            ++n;
    }
    return fields;
}

// The text a quoted field stands for.
std::string unquoted(std::string const& field)
{
    if (field.size() < 2 || field.front() != '"' || field.back() != '"')
        return field;
    std::string text;
    for (std::size_t n = 1; n + 1 < field.size(); ++n) {
        text += field[n];
        if (field[n] == '"')
            ++n;
    }
    return text;
}

bool beyond_ascii(std::string const& bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::filesystem::path const sample = MOFUNEWS_SAMPLE_DIR;
std::filesystem::path const sample_utf8 = MOFUNEWS_SAMPLE_UTF8_DIR;

std::vector<std::string> all_files()
{
    std::vector<std::string> names(NewsData::word_files.begin(), NewsData::word_files.end());
    names.emplace_back(NewsData::template_file);
    return names;
}

// The sample written as UTF-8, as an editor that does not know Shift-JIS saves it: each file
// put in the sample's place is refused, whole, with the UTF-8 hint naming it.
TEST(SampleData, EachFileWrittenAsUTF8IsRefusedWithTheUTF8Hint)
{
    for (auto const& name : all_files()) {
        SCOPED_TRACE(name);
        TempFolder folder;
        for (auto const& other : all_files())
            folder.write(other, bytes_of(sample / other));
        folder.write(name, bytes_of(sample_utf8 / name));
        auto news = std::make_unique<NewsData>();
        EXPECT_EQ(failure_of([&] { load_news(*news, path_of(folder.path)); }),
            encoding_hint(WrongEncoding { WrongEncoding::Form::utf8 }, name, platform::system_family()));
    }
}

// Every field of the sample beyond ASCII, alone as a file's text: in UTF-8 its encoding is told as
// UTF-8, in Shift-JIS as none other, and it decodes as the same text. A two-kanji word in UTF-8 is
// often valid code page 932 as well: only the whole-file rule tells them apart.
TEST(SampleData, EveryWordIsToldAsUTF8InUTF8AndReadInShiftJIS)
{
    int words = 0;
    for (auto const& name : all_files()) {
        auto const sjis = raw_fields(bytes_of(sample / name));
        auto const utf8 = raw_fields(bytes_of(sample_utf8 / name));
        ASSERT_EQ(sjis.size(), utf8.size()) << name;
        for (std::size_t n = 0; n < sjis.size(); ++n) {
            if (!beyond_ascii(sjis[n]))
                continue;
            SCOPED_TRACE(name + ", field " + std::to_string(n + 1) + ": " + utf8[n]);
            ++words;
            EXPECT_EQ(wrong_encoding(utf8[n] + "\r\n"), WrongEncoding { WrongEncoding::Form::utf8 });
            EXPECT_EQ(wrong_encoding(sjis[n] + "\r\n"), std::nullopt);
            EXPECT_EQ(platform::decode_cp932(unquoted(sjis[n])).text, unquoted(utf8[n]));
        }
    }
    EXPECT_GT(words, 1000) << "the sample's words were not found";
}

// The nine names of a new Notepad user's Jinmei.sys, each valid code page 932 in UTF-8 too, and
// each alone in a file: the reader refuses it once it is read.
TEST(SampleData, AWordListOfOneWordInUTF8IsRefused)
{
    TempFolder folder;
    for (auto const* word :
        { u8"人物", u8"課長", u8"社長", u8"部長", u8"先生", u8"田中", u8"山田", u8"佐藤", u8"鈴木" }) {
        std::u8string_view const text(word);
        folder.write("Jinmei.sys", std::string(text.begin(), text.end()) + "\r\n");
        FieldReader reader(path_of(folder.path), "Jinmei.sys");
        EXPECT_EQ(failure_of([&] {
            reader.read_text("the word");
            reader.close();
        }),
            encoding_hint(WrongEncoding { WrongEncoding::Form::utf8 }, "Jinmei.sys", platform::system_family()));
    }
}

}
}
