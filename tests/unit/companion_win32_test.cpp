// SPDX-License-Identifier: MIT
// The companion program's lookup on Windows: PATH is split on ';' (its entries hold
// drive letters), only .exe and .com files start without a shell, and no loader is used.
#include "actions/companion.h"
#include "core/failure.h"
#include "tests/unit/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mofu::testing {
namespace {

// The messages below spell this name out in full, so the two have to change together.
constexpr char const* name = "mofu_ver1.0.exe";
// Four bytes, the last one zero, hence the explicit length.
std::string const program_bytes("MZ\x90\x00", 4);

// There is no mode to set here: the name's extension decides what may be started, so most tests
// keep the default bytes.
void make_file(TempFolder const& folder, std::string const& file, std::string const& bytes = program_bytes)
{
    std::filesystem::create_directories((folder.path / file).parent_path());
    folder.write(file, bytes);
}

// Text for PATH and for comparing messages is UTF-8. The second overload goes through path_of,
// because string() on a Windows path would use the system's narrow encoding.
std::string text_of(platform::Path const& path) { return platform::utf8_of(path); }
std::string text_of(std::filesystem::path const& path) { return text_of(path_of(path)); }

TEST(CompanionWindows, TheWorkingFolderComesBeforePath)
{
    TempFolder folder;
    make_file(folder, std::string("work/") + name);
    make_file(folder, std::string("bin/") + name);

    auto const start = resolve_program(name, path_of(folder.path / "work"), text_of(folder.path / "bin"));

    EXPECT_EQ(fs_path(start.program), folder.path / "work" / name);
    EXPECT_TRUE(fs_path(start.program).is_absolute());
    // The program is started directly, so nothing is passed along to it.
    EXPECT_TRUE(start.arguments.empty());
}

TEST(CompanionWindows, PathIsSplitOnSemicolonsAndSearchedInOrder)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path / "work");
    make_file(folder, std::string("second/") + name);
    make_file(folder, std::string("third/") + name);
    // Every entry starts with a drive letter and its colon; one is quoted, two are empty.
    std::string path = ";";
    // The path reads ;first;;"second";third. The empty entries and the folder first, which is not
    // created, are passed over, and second is found only if its quotes are taken off.
    path += text_of(folder.path / "first") + ";;\"" + text_of(folder.path / "second") + "\";";
    path += text_of(folder.path / "third");
    // Checks the test's own premise: without a colon at index 1, a split on ':' would go
    // unnoticed.
    ASSERT_EQ(text_of(folder.path).at(1), ':') << "a Windows temporary folder has a drive letter";

    auto const start = resolve_program(name, path_of(folder.path / "work"), path);

    EXPECT_EQ(fs_path(start.program), folder.path / "second" / name);
}

TEST(CompanionWindows, OnlyProgramFilesAreStartedAndNeverThroughALoader)
{
    TempFolder folder;
    // A folder, and a file without a program's extension, are passed over.
    std::filesystem::create_directories(folder.path / "work" / name);
    make_file(folder, "first/mofu_ver1.0");
    // A decoy: a lookup that wanted a loader would find this one on PATH.
    make_file(folder, "first/wine.exe");
    // The name is in capitals on disk, so it is found only if case does not matter.
    make_file(folder, std::string("second/") + "MOFU_VER1.0.EXE");
    std::string const path = text_of(folder.path / "first") + ";" + text_of(folder.path / "second");

    auto const start = resolve_program(name, path_of(folder.path / "work"), path);

    // The expected path has the small letters of the name asked for, since the result is built
    // from that name and not from the spelling on disk.
    EXPECT_EQ(fs_path(start.program), folder.path / "second" / name);
    EXPECT_TRUE(start.arguments.empty());
    EXPECT_FALSE(platform::is_program_file(path_of(folder.path / "first" / "mofu_ver1.0")));
    // wine.exe does count as a program file, so the search passed it by for its name and not for
    // its kind.
    EXPECT_TRUE(platform::is_program_file(path_of(folder.path / "first" / "wine.exe")));
    // The .exe at the end of a folder's name does not make it a program.
    EXPECT_FALSE(platform::is_program_file(path_of(folder.path / "work" / name)));
}

TEST(CompanionWindows, TheProgramsOwnAndTheSystemFoldersComeBeforePath)
{
    auto const folders = platform::search_folders("C:\\first;D:\\second");
    // An assertion that stops the test, because the lines below index the first two and the last
    // two folders.
    ASSERT_GE(folders.size(), 4U);
    // A folder is recognised by a file known to lie in it: the test program for its own folder,
    // kernel32.dll for the system's.
    EXPECT_TRUE(std::filesystem::exists(fs_path(folders[0]) / "unit_tests.exe")) << text_of(folders[0]);
    // The entries of PATH are counted from the end, so the number of folders put before them does
    // not matter. Neither has to exist to be listed.
    EXPECT_EQ(fs_path(folders[folders.size() - 2]), std::filesystem::path("C:\\first"));
    EXPECT_EQ(fs_path(folders.back()), std::filesystem::path("D:\\second"));
    EXPECT_TRUE(std::filesystem::exists(fs_path(folders[1]) / "kernel32.dll")) << text_of(folders[1]);
}

TEST(CompanionWindows, AMissingProgramNamesWhereItWasLookedFor)
{
    TempFolder folder;
    std::string const path = "C:\\nowhere;D:\\nothing";
    std::string const message = failure_of([&] { resolve_program(name, path_of(folder.path), path); });
    EXPECT_NE(message.find(name), std::string::npos) << message;
    EXPECT_NE(message.find(text_of(folder.path)), std::string::npos) << message;
    // One readable line: where it looked, not the whole search path.
    EXPECT_NE(message.find("the folders of PATH"), std::string::npos) << message;
    // An entry of PATH must not show up in the message, which speaks of PATH only as a whole.
    EXPECT_EQ(message.find("nowhere"), std::string::npos) << message;
}

TEST(CompanionWindows, AMissingProgramNamesEveryPlaceInTheOrderOfTheSearchOnOneLine)
{
    TempFolder folder;
    std::string const message = failure_of([&] { resolve_program(name, path_of(folder.path), "C:\\nowhere"); });
    auto const fixed = platform::fixed_folders();
    // Entries 0 to 2 are read below, so any other count stops the test here.
    ASSERT_EQ(fixed.size(), 3U);
    std::vector<std::string> const places {
        "it does not come with this program; get it and put it in the working folder " + text_of(folder.path),
        "looked in, in this order: the working folder " + text_of(folder.path),
        "mofunews.exe's own folder " + text_of(fixed[0].folder),
        "the system folders " + text_of(fixed[1].folder) + " and " + text_of(fixed[2].folder),
        "the folders of PATH",
    };
    // Each search starts where the last match ended, so the pieces must appear in this order; one
    // that came too early is not found and fails. It also lets the working folder count twice,
    // once as the place to put the program and once as a place searched.
    std::size_t at = 0;
    for (auto const& place : places) {
        auto const found = message.find(place, at);
        ASSERT_NE(found, std::string::npos) << "\"" << place << "\" after byte " << at << " of: " << message;
        at = found + place.size();
    }
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_EQ(fixed[0].role, platform::FixedFolder::Role::program);
    EXPECT_TRUE(std::filesystem::exists(fs_path(fixed[0].folder) / "unit_tests.exe")) << text_of(fixed[0].folder);
}

// Started from its shortcut, the program's own folder is the working folder: named once, as both.
TEST(CompanionWindows, TheProgramsOwnFolderAsTheWorkingFolderIsNamedOnce)
{
    auto const own = platform::fixed_folders().at(0).folder;
    // The working folder here is a real one with files in it, so the test asks for a name that
    // will not be there.
    std::string const message = failure_of([&] { resolve_program("no such companion.exe", own, ""); });
    EXPECT_THAT(message,
        ::testing::HasSubstr(
            "looked in, in this order: the working folder " + text_of(own) + ", which is mofunews.exe's own folder, "));
    // The joined wording has a comma after "own folder", so it does not match this text; only a
    // second, separate mention would.
    EXPECT_THAT(message, ::testing::Not(::testing::HasSubstr("mofunews.exe's own folder " + text_of(own))));
}

TEST(CompanionWindows, AFolderInTheProgramsPlaceIsNamedAsOne)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path / name);
    // The fixed folders in the middle of the message differ between machines, so only its
    // beginning and its end are compared.
    std::string const message = failure_of([&] { resolve_program(name, path_of(folder.path), ""); });
    // What stands there comes first, then what belongs there.
    EXPECT_TRUE(
        message.starts_with("cannot start the companion program \"mofu_ver1.0.exe\": " + text_of(folder.path / name)
            + " is a folder, not a program; in its place belongs the companion program mofu_ver1.0.exe itself"))
        << message;
    // PATH is named as searched even when it is empty.
    EXPECT_TRUE(message.ends_with(", the folders of PATH")) << message;
}

// A semicolon inside double quotes belongs to the folder's name: the quotes come off first.
TEST(CompanionWindows, AQuotedPathEntryMayHoldASemicolon)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path / "work");
    make_file(folder, std::string("a;b/") + name);
    // Cut at every semicolon, this would give four pieces, with the folder broken at "a"; read
    // with its quotes it gives three.
    std::string const path = "C:\\nowhere;\"" + text_of(folder.path / "a;b") + "\";D:\\nothing";

    auto const start = resolve_program(name, path_of(folder.path / "work"), path);

    EXPECT_EQ(fs_path(start.program), folder.path / "a;b" / name);
    auto const folders = platform::search_folders(path);
    // D:\nothing is last, so the quoted folder must be the one before it, whole and without its
    // quotes.
    EXPECT_EQ(fs_path(folders.at(folders.size() - 2)), folder.path / "a;b");
}

}
}
