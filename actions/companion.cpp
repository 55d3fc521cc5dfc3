#include "actions/companion.h"

#include "core/failure.h"
#include "core/messages.h"

namespace mofu {

namespace {

// Every place looked in, in the order of the search, on one line.
Failure not_found(std::string const& name, platform::Path const& working_folder)
{
    auto const fixed = platform::fixed_folders();
    if (fixed.empty())
        return Failure(message("cannot start the companion program \"{1}\": it is neither in the working folder {2} "
                               "nor in any of the folders of PATH",
            { name, platform::utf8_of(working_folder) }));
    std::string places = message("the working folder {1}", { platform::utf8_of(working_folder) });
    auto const add = [&places](std::string const& place) { places = message("{1}, {2}", { places, place }); };
    std::string system_folders;
    for (auto const& folder : fixed) {
        if (folder.role == platform::FixedFolder::Role::program)
            add(message("mofunews.exe's own folder {1}", { platform::utf8_of(folder.folder) }));
        else if (system_folders.empty())
            system_folders = platform::utf8_of(folder.folder);
        else
            system_folders = message("{1} and {2}", { system_folders, platform::utf8_of(folder.folder) });
    }
    if (!system_folders.empty())
        add(message("the system folders {1}", { system_folders }));
    add(message("the folders of PATH"));
    // TRANSLATORS: {2} is the list of places, such as "the working folder C:\data, the folders of PATH".
    return Failure(
        message("cannot start the companion program \"{1}\": it is in none of the places looked in, in this order: {2}",
            { name, places }));
}

}

ProgramStart resolve_program(
    std::string const& name, platform::Path const& working_folder, std::string_view path_variable)
{
    auto const folders = platform::search_folders(path_variable);
    auto const file = platform::path_from_utf8(name);
    platform::Path found;
    if (auto local = working_folder / file; platform::is_program_file(local)) {
        found = platform::absolute_path(local);
    } else {
        for (auto const& folder : folders) {
            if (platform::is_program_file(folder / file)) {
                found = platform::absolute_path(folder / file);
                break;
            }
        }
    }
    if (found.empty())
        throw Failure(not_found(name, working_folder));
    auto start = platform::start_of(found, folders);
    if (!start.missing_loader.empty())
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
