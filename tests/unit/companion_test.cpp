// SPDX-License-Identifier: MIT
#include "actions/companion.h"
#include "core/failure.h"
#include "tests/unit/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace mofu::testing {
namespace {

// This is a plain character pointer, so the tests write std::string("work/") + name; two literals
// cannot be added.
constexpr char const* name = "mofu_ver1.0.exe";

// Puts a file with exact bytes and exact permission bits below the temporary folder. The lookup
// judges a candidate by both, so the tests set both.
void make_file(TempFolder const& folder, std::string const& file, std::string const& bytes, mode_t mode)
{
    // A name such as "work/mofu_ver1.0.exe" needs its folder first, so a test need not create it.
    std::filesystem::create_directories((folder.path / file).parent_path());
    folder.write(file, bytes);
    // The mode is set after the file exists, because the process's umask would otherwise have a
    // say in the bits.
    chmod((folder.path / file).c_str(), mode);
}

// For files that must pass as executable, whether they stand for the companion or for wine.
void make_program(TempFolder const& folder, std::string const& file, std::string const& bytes)
{
    make_file(folder, file, bytes, 0755);
}

// The length is given because the last byte is zero: built from the literal alone, the string
// would stop after three bytes.
std::string const windows_program("MZ\x90\x00", 4);

TEST(Companion, TheWorkingFolderComesBeforePath)
{
    TempFolder folder;
    make_program(folder, std::string("work/") + name, "#!/bin/sh\n");
    make_program(folder, std::string("bin/") + name, "#!/bin/sh\n");

    // Both folders hold a program that could be started, so only the order of the search can
    // decide.
    auto const start = resolve_program(name, path_of(folder.path / "work"), (folder.path / "bin").string());

    EXPECT_EQ(fs_path(start.program), folder.path / "work" / name);
    // An absolute path still names the same file if the current folder changes before the start.
    EXPECT_TRUE(fs_path(start.program).is_absolute());
    EXPECT_TRUE(start.arguments.empty());
}

TEST(Companion, PathIsSearchedInOrderWhenTheWorkingFolderHasNone)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path / "work");
    make_program(folder, std::string("second/") + name, "#!/bin/sh\n");
    make_program(folder, std::string("third/") + name, "#!/bin/sh\n");
    // The path reads "::first:second:third". Two empty entries and a folder that was never created
    // have to be passed over without an error; second and third both hold the program, and the
    // earlier one wins.
    std::string const path = "::" + (folder.path / "first").string() + ":" + (folder.path / "second").string() + ":"
        + (folder.path / "third").string();

    auto const start = resolve_program(name, path_of(folder.path / "work"), path);

    EXPECT_EQ(fs_path(start.program), folder.path / "second" / name);
}

TEST(Companion, AWindowsProgramRunsThroughWineAndCannotRunWithoutIt)
{
    TempFolder folder;
    // The file has its execute bit set and still needs wine: its content decides how it is
    // started, not its mode.
    make_program(folder, std::string("work/") + name, std::string("MZ\x90\x00", 4));
    // Without wine it cannot start at all: said so, rather than the system's "permission denied".
    std::string const without_wine
        = failure_of([&] { resolve_program(name, path_of(folder.path / "work"), (folder.path / "bin").string()); });
    EXPECT_EQ(without_wine,
        "cannot start the companion program \"mofu_ver1.0.exe\" (" + (folder.path / "work" / name).string()
            + "): it is a Windows program, which needs wine to run here, and wine is in none of the folders of PATH; "
              "install wine (on Debian: sudo apt-get install wine)");

    // Only this file is new between the two calls, so it alone turns the failure into a start. The
    // lookup just has to find it, so a one-line script will do.
    make_program(folder, "bin/wine", "#!/bin/sh\n");
    auto const with_wine = resolve_program(name, path_of(folder.path / "work"), (folder.path / "bin").string());
    EXPECT_EQ(fs_path(with_wine.program), folder.path / "bin" / "wine");
    // wine becomes the program, and the companion's full path its only argument.
    EXPECT_EQ(with_wine.arguments, (std::vector<std::string> { (folder.path / "work" / name).string() }));
}

TEST(Companion, AMissingProgramNamesWhereItWasLookedFor)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path / "work");
    std::string const work = (folder.path / "work").string();
    // The working folder is named twice, once as the place to put the program and once as a place
    // searched. The entries of PATH are not spelled out, so "/nowhere" does not appear.
    EXPECT_EQ(failure_of([&] { resolve_program(name, path_of(folder.path / "work"), "/nowhere:/nothing"); }),
        "cannot start the companion program \"mofu_ver1.0.exe\": it does not come with this program; get it and put "
        "it in the working folder "
            + work + ", beside the data files; looked in, in this order: the working folder " + work
            + ", the folders of PATH");
}

// Something in the program's place in the working folder that is no program is named first, as what
// it is, once, though the folder is on PATH too; the message then says what belongs there.
TEST(Companion, WhatStandsInTheProgramsPlaceIsNamed)
{
    struct Case {
        char const* name;
        std::function<void(std::filesystem::path const&)> make; // makes it at this path
        std::string says; // after the path; <path> stands for it
    };
    // Returns a maker for a text file with the given mode. The inner function copies the mode,
    // since the parameter is gone by the time the maker is called.
    auto const text_file = [](mode_t mode) {
        return [mode](std::filesystem::path const& path) {
            std::ofstream(path) << "the companion goes here\n";
            chmod(path.c_str(), mode);
        };
    };
    // Each row makes one thing that is no startable program. The pipe has to be told by its type:
    // opening it to read its first bytes would wait for a writer that never comes. The link's
    // target "gone.exe" is relative, so it is looked for in the working folder, where nothing
    // makes it. The two text files differ only in mode and must get the same words, while the
    // script lacks nothing but its execute bit and is told how to get it.
    std::vector<Case> const cases {
        { "a folder", [](auto const& path) { std::filesystem::create_directories(path); },
            " is a folder, not a program" },
        { "a pipe", [](auto const& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
            " is a pipe (FIFO), not a program" },
        { "a link to nothing", [](auto const& path) { std::filesystem::create_symlink("gone.exe", path); },
            " is a link to something that no longer exists" },
        { "a script without an execute bit", [](auto const& path) { std::ofstream(path) << "#!/bin/sh\n"; },
            " is a program file that is not marked as one that may be run (chmod +x <path> marks it so)" },
        { "a text file", text_file(0644), " is no program but a file of another kind, such as a text" },
        // Started, it would fail with "Exec format error".
        { "an executable text file", text_file(0755), " is no program but a file of another kind, such as a text" },
        { "a link to a device", [](auto const& path) { std::filesystem::create_symlink("/dev/null", path); },
            " is a device or a socket, not a program" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so that what one row leaves behind cannot be found by the
        // next.
        TempFolder folder;
        std::filesystem::create_directories(folder.path / "work");
        std::filesystem::create_directories(folder.path / "bin");
        // Inside the loop, name is the companion's file name; the row's own label is c.name.
        c.make(folder.path / "work" / name);
        // The same folder again on PATH is looked in, but named once.
        std::string const path = (folder.path / "bin").string() + ":" + (folder.path / "work").string();
        std::string const message = failure_of([&] { resolve_program(name, path_of(folder.path / "work"), path); });
        std::string const at = (folder.path / "work" / name).string();
        std::string const work = (folder.path / "work").string();
        std::string says = c.says;
        // Only the chmod hint holds the placeholder. Its six characters are replaced by the full
        // path, so the hint can be used as it is printed.
        if (auto const path = says.find("<path>"); path != std::string::npos)
            says.replace(path, 6, at);
        EXPECT_EQ(message,
            "cannot start the companion program \"mofu_ver1.0.exe\": " + at + says
                + "; in its place belongs the companion program mofu_ver1.0.exe itself, which does not come with this "
                  "program; looked in, in this order: the working folder "
                + work + ", the folders of PATH");
    }
}

TEST(Companion, AWorkingFolderThatIsGoneIsSaidToBeGone)
{
    InLanguage const english(platform::Language::english);
    // An empty path as the working folder stands for one that no longer exists. The message cannot
    // name it, so it says what happened to it instead.
    EXPECT_EQ(failure_of([] { resolve_program(name, {}, "/nowhere"); }),
        "cannot start the companion program \"mofu_ver1.0.exe\": it does not come with this program, and the working "
        "folder no longer exists (it was removed while the program ran): put mofu_ver1.0.exe in the folder of the data "
        "files and start the program there again; looked in, in this order: the working folder, which no longer "
        "exists, the folders of PATH");
    // From here on Japanese is in force, although the English object still lives until the end of
    // the test.
    InLanguage const japanese(platform::Language::japanese);
    EXPECT_EQ(failure_of([] { resolve_program(name, {}, "/nowhere"); }),
        "プログラム「mofu_ver1.0.exe」を起動できません。「mofu_ver1.0.exe」はこのプログラムに付属していません。また、"
        "作業フォルダーがもうありません（プログラムの実行中に削除されました）。「mofu_ver1.0."
        "exe」をデータファイルのある"
        "フォルダーに置き、そこでプログラムを起動し直してください。探した場所（この順）：作業フォルダー（もうありません"
        "）"
        "、PATH のフォルダー。");
}

// What counts as the companion where it is looked for: what a shell would run, or a
// Windows program, which wine runs with or without an execute bit. Anything else is
// passed over and the search goes on, to the stand-in later on PATH.
TEST(Companion, OnlyAProgramIsTakenAndTheSearchGoesOnPastAnythingElse)
{
    // The bytes are a std::string and not a character pointer, so the zero byte in the Windows
    // program survives.
    struct Case {
        char const* name;
        std::string bytes;
        mode_t mode;
        bool taken;
    };
    // The rows vary content and mode separately. The same script is taken with 0755 and refused
    // with 0644, while the Windows program is taken with either. The single M and the empty file
    // are shorter than the two letters "MZ" and must be passed over without an error.
    std::vector<Case> const cases {
        { "an executable script", "#!/bin/sh\n", 0755, true },
        { "an executable only its owner may run", "#!/bin/sh\n", 0700, true },
        { "a Windows program without an execute bit", windows_program, 0644, true },
        { "an executable Windows program", windows_program, 0755, true },
        { "a text that is neither", "#!/bin/sh\n", 0644, false },
        { "an executable text, which would not start", "notes\n", 0755, false },
        { "an empty file", "", 0644, false },
        { "a file holding one M", "M", 0644, false },
    };
    // Each row is tried in the working folder and then in the first folder of PATH, so both places
    // are held to the same rule.
    for (char const* first : { "work", "early" }) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + first);
            TempFolder folder;
            std::filesystem::create_directories(folder.path / "work");
            make_file(folder, std::string(first) + "/" + name, c.bytes, c.mode);
            make_program(folder, std::string("later/") + name, "#!/bin/sh\n");
            // wine has a folder of its own at the end of PATH, so finding it does not depend on
            // where the companion lies.
            make_program(folder, "tools/wine", "#!/bin/sh\n");
            std::string const path = (folder.path / "early").string() + ":" + (folder.path / "later").string() + ":"
                + (folder.path / "tools").string();

            auto const start = resolve_program(name, path_of(folder.path / "work"), path);

            // A Windows program is started through wine, as its argument.
            auto const expected = c.taken ? folder.path / first / name : folder.path / "later" / name;
            // With no arguments the program itself is the companion; otherwise it is wine and the
            // companion is its first argument. Either way the companion's path is compared.
            EXPECT_EQ(start.arguments.empty() ? fs_path(start.program) : std::filesystem::path(start.arguments.at(0)),
                expected);
        }
    }
}

// wine is looked for in the absolute folders of PATH only: "." or "bin" would find whatever
// "wine" lies in the folder the toy starts in, which is the data folder. An entry that is no
// executable is passed over as well.
TEST(Companion, WineIsTakenOnlyFromAnAbsoluteFolderAndOnlyWhenExecutable)
{
    TempFolder folder;
    // Without an execute bit the companion can only go through wine, so the search for wine has to
    // run.
    make_file(folder, std::string("work/") + name, windows_program, 0644);
    // Two executable decoys: "." would find this one and "bin" the next, if relative entries were
    // used.
    make_program(folder, "work/wine", "#!/bin/sh\n");
    make_program(folder, "work/bin/wine", "#!/bin/sh\n");
    make_file(folder, "plain/wine", "#!/bin/sh\n", 0644);
    make_program(folder, "real/wine", "#!/bin/sh\n");
    // The decoys can only be reached while the process stands in this folder, so it must be
    // entered before the lookup.
    WorkingFolder const in_folder(folder.path / "work");

    // Of the four entries, "." and "bin" are relative and plain holds a wine that is not
    // executable, so real is the first one that counts.
    auto const start = resolve_program(name, path_of(folder.path / "work"),
        ".:bin:" + (folder.path / "plain").string() + ":" + (folder.path / "real").string());

    EXPECT_EQ(fs_path(start.program), folder.path / "real" / "wine");
    EXPECT_EQ(start.arguments, (std::vector<std::string> { (folder.path / "work" / name).string() }));
}

}
}
