// SPDX-License-Identifier: MIT
// The logic's own path type against std::filesystem::path, which the Windows program
// cannot afford to link but whose answers it must give: the same paths in, the same out.
#include "platform/path.h"
#include "tests/unit/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace mofu::testing {
namespace {

using std::filesystem::path;

// Written as the system writes them, and the ways a data folder may be written otherwise.
char const* const paths[] = {
    "",
    ".",
    "..",
    "a",
    "a/b",
    "/a/b",
    "/",
    "a/b/",
    "a//b",
    "a/./b",
    "a/../b",
    "a/b/..",
    "a/b/../..",
    "a/b/../../",
    "../a",
    "a/../..",
    "/..",
    "/../a",
    "./",
    "a/.",
    "/usr/share/mofunews/./sample",
    "/usr/share/mofunews/sample/",
    "C:",
    "C:\\",
    "C:\\x.exe",
    "C:x",
    "C:/a/../b",
    "C:\\a\\",
    "C:\\a\\..\\..",
    "c:\\Users\\u\\.\\データ",
    "\\\\server\\share\\x",
    "a\\b/c",
};

TEST(Path, AnswersAsTheStandardLibrarysPathDoes)
{
    for (char const* text : paths) {
        path const standard(std::u8string(reinterpret_cast<char8_t const*>(text)));
        SCOPED_TRACE(text);
        platform::Path const own = path_of(standard);
        EXPECT_EQ(own.native(), standard.native());
        EXPECT_EQ(own.empty(), standard.empty());
        EXPECT_EQ(own.normal().native(), standard.lexically_normal().native());
        EXPECT_EQ(own.parent().native(), standard.parent_path().native());
        EXPECT_EQ(own.file_name().native(), standard.filename().native());
        EXPECT_EQ((own / path_of("name.sys")).native(), (standard / "name.sys").native());
    }
}

TEST(Path, IsTheSameOnlyWhenWrittenTheSame)
{
    EXPECT_EQ(path_of("/a/b"), path_of("/a/b"));
    EXPECT_NE(path_of("/a/./b"), path_of("/a/b"));
    EXPECT_EQ(path_of("/a/./b").normal(), path_of("/a/b").normal());
    EXPECT_NE(path_of("/a/b").normal(), path_of("/a/c").normal());
}

TEST(Path, IsUtf8TextInAndOut)
{
    std::string const japanese = "C:\\ニュース\\データ表.sys";
    auto const made = platform::path_from_utf8(japanese);
    EXPECT_EQ(made.native(), path(std::u8string(reinterpret_cast<char8_t const*>(japanese.c_str()))).native());
    EXPECT_EQ(platform::utf8_of(made), japanese);
    EXPECT_EQ(platform::utf8_of(made.file_name()),
        platform::system_family() == platform::Family::windows ? "データ表.sys" : "C:\\ニュース\\データ表.sys");
}

}
}
