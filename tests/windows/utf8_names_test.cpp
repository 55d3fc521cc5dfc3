// SPDX-License-Identifier: MIT
// Names the logic holds as UTF-8 (a companion program, a data file) reach Windows as the
// same characters: the C++ library's narrow conversion would read them in a code page.
#include "actions/companion.h"
#include "data/field_reader.h"
#include "platform/system.h"
#include "tests/unit/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace mofu::testing {
namespace {

// Kana, kanji, a full-width letter and one character beyond the 16-bit range (two UTF-16 units).
std::string const japanese = "もふ電波ＮＥＷＳ\xF0\xA0\xAE\xB7";
std::wstring const japanese_wide = L"もふ電波ＮＥＷＳ\U00020BB7";

TEST(Utf8Names, APathIsMadeFromUtf8AndSpelledBackAsUtf8)
{
    struct Case {
        std::string utf8;
        std::wstring native;
    };
    for (auto const& [utf8, native] : { Case { "", L"" }, Case { "C:\\data\\Jinmei.sys", L"C:\\data\\Jinmei.sys" },
             Case { japanese + "\\" + japanese + ".exe", japanese_wide + L"\\" + japanese_wide + L".exe" } }) {
        auto const path = platform::path_from_utf8(utf8);
        EXPECT_EQ(path.native(), native) << utf8;
        EXPECT_EQ(platform::utf8_of(path), utf8);
    }
}

TEST(Utf8Names, ACompanionWithAJapaneseNameIsFoundInTheWorkingFolder)
{
    TempFolder folder;
    auto const file = folder.path / (japanese_wide + L".exe");
    std::ofstream(file, std::ios::binary) << "MZ";

    auto const start = resolve_program(japanese + ".exe", path_of(folder.path), "");

    EXPECT_EQ(fs_path(start.program), file);
}

TEST(Utf8Names, ADataFileWithAJapaneseNameIsOpened)
{
    TempFolder folder;
    std::ofstream(folder.path / (japanese_wide + L".sys"), std::ios::binary) << "1\r\n";

    FieldReader reader(path_of(folder.path), japanese + ".sys");

    EXPECT_EQ(reader.read_int16("the count", "1 to 21"), 1);
}

}
}
