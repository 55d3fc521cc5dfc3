// SPDX-License-Identifier: MIT
#include "actions/companion.h"

#include "core/failure.h"
#include "core/messages.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

namespace mofu {

namespace {

// One folder written two ways (C:\Mofu and c:\mofu on Windows) is one place to look in.
bool same_folder(platform::Path const& a, platform::Path const& b)
{
    auto text = [](platform::Path const& path) {
        std::string written = platform::utf8_of(path.normal());
        if (platform::system_family() == platform::Family::windows)
            std::transform(written.begin(), written.end(), written.begin(),
                [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return written;
    };
    return text(a) == text(b);
}

// How a file begins: a program file, or text and everything else.
enum class Contents { program, other, unreadable };

Contents contents_of(platform::Path const& path)
{
    auto const opened = platform::open_regular_file(path);
    if (!opened.file)
        return Contents::unreadable;
    char head[4] {};
    std::size_t const got = std::fread(head, 1, sizeof head, opened.file.get());
    std::string_view const bytes(head, got);
    // What the system starts by itself: a compiled program, a script with its interpreter's line,
    // and a Windows program, which goes through wine here.
    bool const program = bytes.starts_with("\x7F"
                                           "ELF")
        || bytes.starts_with("#!") || bytes.starts_with("MZ");
    return program ? Contents::program : Contents::other;
}

// Started without a shell, a file marked as executable that holds text fails with "Exec format
// error" (ENOEXEC): it is passed over as no program. Windows judges its .exe files itself.
bool holds_a_program(platform::Path const& path)
{
    return platform::system_family() == platform::Family::windows || contents_of(path) != Contents::other;
}

// What stands at `path` in place of a program, said as such; empty when nothing stands there.
std::string no_program_at(platform::Path const& path)
{
    std::string const shown = platform::utf8_of(path);
    switch (platform::path_kind(path)) {
    case platform::PathKind::nothing:
        return {};
    case platform::PathKind::folder:
        // TRANSLATORS: {1} is the path of what stands where the program belongs; each of these texts follows another
        // sentence of the message.
        return message("{1} is a folder, not a program", { shown });
    case platform::PathKind::pipe:
        // TRANSLATORS: {1} is the path of what stands where the program belongs.
        return message("{1} is a pipe (FIFO), not a program", { shown });
    case platform::PathKind::dangling_link:
        // TRANSLATORS: {1} is the path of the link.
        return message("{1} is a link to something that no longer exists", { shown });
    case platform::PathKind::file:
        if (contents_of(path) == Contents::program)
            // TRANSLATORS: {1} is the file's path.
            return message("{1} is a program file that is not marked as one that may be run (chmod +x {1} marks it "
                           "so)",
                { shown });
        // TRANSLATORS: {1} is the file's path.
        return message("{1} is no program but a file of another kind, such as a text", { shown });
    case platform::PathKind::other:
        break;
    }
    // TRANSLATORS: {1} is the path of what stands where the program belongs.
    return message("{1} is a device or a socket, not a program", { shown });
}

// Every place looked in, once each and in the order of the search, and what stands in the
// program's place in the folders it belongs in (the working folder, and on Windows the program's).
Failure not_found(std::string const& name, platform::Path const& working_folder)
{
    bool const gone = working_folder.empty();
    // On Windows the program's own folder comes next, unless it is the working folder; then the system's.
    platform::Path own;
    std::string system_folders;
    for (auto const& folder : platform::fixed_folders()) {
        if (folder.role == platform::FixedFolder::Role::program)
            own = folder.folder;
        else
            system_folders = system_folders.empty()
                ? platform::utf8_of(folder.folder)
                // TRANSLATORS: {1} is a folder, or folders already joined; {2} the folder after them.
                : message("{1} and {2}", { system_folders, platform::utf8_of(folder.folder) });
    }
    bool const working_is_own = !gone && !own.empty() && same_folder(own, working_folder);
    std::string places = gone ? message("the working folder, which no longer exists")
        : working_is_own
        // TRANSLATORS: {1} is the working folder.
        ? message("the working folder {1}, which is mofunews.exe's own folder", { platform::utf8_of(working_folder) })
        // TRANSLATORS: {1} is the working folder.
        : message("the working folder {1}", { platform::utf8_of(working_folder) });
    // TRANSLATORS: {1} is the list of places so far; {2} the next place.
    auto const add = [&places](std::string const& place) { places = message("{1}, {2}", { places, place }); };
    if (!own.empty() && !working_is_own)
        // TRANSLATORS: {1} is the folder of mofunews.exe.
        add(message("mofunews.exe's own folder {1}", { platform::utf8_of(own) }));
    if (!system_folders.empty())
        // TRANSLATORS: {1} is the system folders, joined with "{1} and {2}".
        add(message("the system folders {1}", { system_folders }));
    add(message("the folders of PATH"));

    // What stands in the program's place where it belongs: the working folder, and the program's own.
    platform::Path const* const belongs[]
        = { gone ? nullptr : &working_folder, working_is_own || own.empty() ? nullptr : &own };
    std::vector<std::string> found;
    for (auto const* folder : belongs)
        if (folder != nullptr)
            if (auto const what = no_program_at(*folder / platform::path_from_utf8(name)); !what.empty())
                found.push_back(what);

    std::string text;
    if (gone)
        // TRANSLATORS: {1} is the program's file name; {2} the list of places looked in.
        text = message("cannot start the companion program \"{1}\": it does not come with this program, and the "
                       "working folder no longer exists (it was removed while the program ran): put {1} in the folder "
                       "of the data files and start the program there again; looked in, in this order: {2}",
            { name, places });
    else if (!found.empty())
        // Something is there: what it is comes first, and what to do about it.
        // TRANSLATORS: {1} is the program's file name; {2} what stands in its place, such as "C:\data\{1} is a
        // folder, not a program"; {3} the list of places looked in.
        text = message("cannot start the companion program \"{1}\": {2}; in its place belongs the companion "
                       "program {1} itself, which does not come with this program; looked in, in this order: {3}",
            { name, found.front(), places });
    else
        // TRANSLATORS: {1} is the program's file name; {2} the working folder; {3} the list of places, such as
        // "the working folder C:\data, the folders of PATH".
        text = message("cannot start the companion program \"{1}\": it does not come with this program; get it and put "
                       "it in the working folder {2}, beside the data files; looked in, in this order: {3}",
            { name, platform::utf8_of(working_folder), places });
    for (std::size_t n = found.empty() ? 0 : 1; n < found.size(); ++n)
        // TRANSLATORS: {1} is the message so far; {2} a sentence added to it.
        text = message("{1}; {2}", { text, found[n] });
    return Failure(text);
}

}

ProgramStart resolve_program(
    std::string const& name, platform::Path const& working_folder, std::string_view path_variable)
{
    auto const folders = platform::search_folders(path_variable);
    auto const file = platform::path_from_utf8(name);
    platform::Path found;
    auto const is_program
        = [](platform::Path const& path) { return platform::is_program_file(path) && holds_a_program(path); };
    if (auto local = working_folder / file; !working_folder.empty() && is_program(local)) {
        found = platform::absolute_path(local);
    } else {
        for (auto const& folder : folders) {
            if (is_program(folder / file)) {
                found = platform::absolute_path(folder / file);
                break;
            }
        }
    }
    if (found.empty())
        throw not_found(name, working_folder);
    auto start = platform::start_of(found, folders);
    if (!start.missing_loader.empty())
        // TRANSLATORS: {1} is the program's file name; {2} the path it was found at; {3} the loader it needs (wine).
        throw Failure(message("cannot start the companion program \"{1}\" ({2}): it is a Windows program, which "
                              "needs {3} to run here, and {3} is in none of the folders of PATH; install {3} "
                              "(on Debian: sudo apt-get install {3})",
            { name, platform::utf8_of(found), start.missing_loader }));
    return start;
}

ProgramStart resolve_program(std::string const& name)
{
    return resolve_program(name, platform::working_folder(), platform::path_variable());
}

}
