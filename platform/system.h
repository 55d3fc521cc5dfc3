// SPDX-License-Identifier: MIT
#pragma once

#include "platform/path.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the logic needs of the operating system beyond standard C++: one
// implementation per platform (system_posix.cpp, system_win32.cpp). Nothing here
// builds a message; callers say what went wrong, in their own words.
namespace mofu::platform {

// The outcome of decoding one field's bytes from code page 932 into UTF-8.
struct Cp932Text {
    enum class Fault { none, invalid_bytes, cut_short, no_decoder };

    std::string text; // UTF-8, when fault is none
    Fault fault = Fault::none;
    std::size_t offset = 0; // where the bad bytes start, counted from 0
};

// Microsoft's Shift-JIS (Windows-31J), decoded by the system's own converter.
Cp932Text decode_cp932(std::string_view bytes);

// The kind of system this build runs on, for hints that name its own tools.
enum class Family { posix, windows };
Family system_family();

// The language the user reads messages in, from the system's settings.
enum class Language { english, japanese };
Language user_language();

// The language gettext would choose from the priority list of $LANGUAGE (colon-
// separated) and the message locale (the first set of $LC_ALL, $LC_MESSAGES,
// $LANG): the list counts unless the locale is unset, "C" or "POSIX".
Language language_from_variables(std::string_view language_list, std::string_view locale);

// A path from UTF-8 text, and a path as UTF-8 text for a message, by the system's own conversion.
Path path_from_utf8(std::string_view utf8);
std::string utf8_of(Path const& path);

// The folder this process works in, absolute; empty when the system cannot tell.
Path working_folder();
// `path` made absolute against the working folder; empty when the system cannot tell.
Path absolute_path(Path const& path);
// True for a folder that exists.
bool is_folder(Path const& path);

// An open file that closes itself when its handle goes.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A file opened for reading bytes, or why it was not.
struct OpenedFile {
    enum class Refusal { none, error, not_regular };

    FileHandle file; // empty when refused
    Refusal refusal = Refusal::none;
    int error = 0; // an errno value, when refusal is error
    std::uintmax_t size = 0; // in bytes, as the file stood when opened
};

// Opens a regular file for reading bytes. Anything else in its place (a pipe, a device,
// a socket) is refused without waiting on it: opening a pipe with no writer blocks for good.
OpenedFile open_regular_file(Path const& path);

// The folders a program named without one is looked for in, in order, from a
// search-path variable's value ($PATH here, %PATH% on Windows), after fixed_folders().
std::vector<Path> search_folders(std::string_view path_variable);

// The folders searched before the search path's, in order, with what each is: on
// Windows the program's own folder and the system folders, on POSIX systems none.
struct FixedFolder {
    enum class Role { program, system };
    Role role;
    Path folder;
};
std::vector<FixedFolder> fixed_folders();

// The value of the program search path of this process, UTF-8.
std::string path_variable();

// True for a file that the system may start as a program, by itself or through the loader
// it needs here (on Linux an executable, or a Windows program, executable or not).
bool is_program_file(Path const& path);

// What stands at a path, to say why it is no program: nothing, a file, a folder, a pipe (FIFO),
// a symbolic link to nothing (told on POSIX systems only), or another kind of thing (a device, a socket).
enum class PathKind { nothing, file, folder, pipe, dangling_link, other };
PathKind path_kind(Path const& path);

// How a found program file is started: itself, or through the loader it needs here
// (a Windows program through wine, an executable in an absolute folder of `folders`).
struct ProgramStart {
    Path program;
    std::vector<std::string> arguments;
    // The loader the program needs and `folders` lack ("wine"): it cannot be started.
    std::string missing_loader = {};
};
ProgramStart start_of(Path const& program, std::vector<Path> const& folders);

}
