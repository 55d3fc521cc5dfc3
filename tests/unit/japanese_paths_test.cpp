// SPDX-License-Identifier: MIT
// Data in a folder with a Japanese name: read and named in messages as UTF-8 on every
// system, never through a narrow code page that cannot spell it.
#include "data/news_data.h"
#include "platform/system.h"
#include "tests/unit/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace mofu::testing {
namespace {

using ::testing::HasSubstr;

TEST(JapanesePaths, DataIsReadFromAndNamedInAFolderWithAJapaneseName)
{
    TempFolder root;
    auto const folder = root.path / std::filesystem::path(u8"ニュース データ表");
    std::filesystem::create_directory(folder);
    auto const data = std::make_unique<NewsData>();
    for (auto const* name : NewsData::word_files)
        std::ofstream(folder / name, std::ios::binary) << "\x82\xA0\r\n";
    std::ofstream(folder / NewsData::template_file, std::ios::binary) << "1\r\nt,0\r\n0\r\n";

    load_news(*data, path_of(folder));
    EXPECT_EQ(data->word(0, 0), "\u3042");

    std::filesystem::remove(folder / NewsData::template_file);
    try {
        load_news(*data, path_of(folder));
        ADD_FAILURE() << "a missing file must fail";
    } catch (Failure const& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("\u30CB\u30E5\u30FC\u30B9 \u30C7\u30FC\u30BF\u8868"));
        EXPECT_THAT(failure.what(), HasSubstr(platform::utf8_of(path_of(std::filesystem::absolute(folder)))));
    }
}

}
}
