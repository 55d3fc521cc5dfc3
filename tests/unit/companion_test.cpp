#include "actions/companion.h"
#include "core/failure.h"
#include "tests/unit/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace mofu::testing {
namespace {

constexpr char const* name = "mofu_ver1.0.exe";

void make_program(TempFolder const& folder, std::string const& file, std::string const& bytes)
{
    std::filesystem::create_directories((folder.path / file).parent_path());
    folder.write(file, bytes);
    chmod((folder.path / file).c_str(), 0755);
}

TEST(Companion, TheWorkingFolderComesBeforePath)
{
    TempFolder folder;
    make_program(folder, std::string("work/") + name, "#!/bin/sh\n");
    make_program(folder, std::string("bin/") + name, "#!/bin/sh\n");

    auto const start = resolve_program(name, folder.path / "work", (folder.path / "bin").string());

    EXPECT_EQ(start.program, folder.path / "work" / name);
    EXPECT_TRUE(start.program.is_absolute());
    EXPECT_TRUE(start.arguments.empty());
}

TEST(Companion, PathIsSearchedInOrderWhenTheWorkingFolderHasNone)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path / "work");
    make_program(folder, std::string("second/") + name, "#!/bin/sh\n");
    make_program(folder, std::string("third/") + name, "#!/bin/sh\n");
    std::string const path = "::" + (folder.path / "first").string() + ":" + (folder.path / "second").string() + ":"
        + (folder.path / "third").string();

    auto const start = resolve_program(name, folder.path / "work", path);

    EXPECT_EQ(start.program, folder.path / "second" / name);
}

TEST(Companion, AWindowsProgramRunsThroughWineWhenWineIsThere)
{
    TempFolder folder;
    make_program(folder, std::string("work/") + name, std::string("MZ\x90\x00", 4));
    auto const without_wine = resolve_program(name, folder.path / "work", (folder.path / "bin").string());
    EXPECT_EQ(without_wine.program, folder.path / "work" / name);
    EXPECT_TRUE(without_wine.arguments.empty());

    make_program(folder, "bin/wine", "#!/bin/sh\n");
    auto const with_wine = resolve_program(name, folder.path / "work", (folder.path / "bin").string());
    EXPECT_EQ(with_wine.program, folder.path / "bin" / "wine");
    EXPECT_EQ(with_wine.arguments, (std::vector<std::string> { (folder.path / "work" / name).string() }));
}

TEST(Companion, AMissingProgramNamesWhereItWasLookedFor)
{
    TempFolder folder;
    std::filesystem::create_directories(folder.path / "work" / name); // a folder is not a program
    try {
        resolve_program(name, folder.path / "work", "/nowhere:/nothing");
        FAIL() << "a missing program must fail";
    } catch (Failure const& failure) {
        std::string const message = failure.what();
        EXPECT_NE(message.find(name), std::string::npos) << message;
        EXPECT_NE(message.find((folder.path / "work").string()), std::string::npos) << message;
        // One readable line: the folders of PATH are named as such, not listed.
        EXPECT_NE(message.find("the folders of PATH"), std::string::npos) << message;
        EXPECT_EQ(message.find("/nowhere"), std::string::npos) << message;
    }
}

}
}
