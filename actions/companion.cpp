#include "actions/companion.h"

#include "core/failure.h"
#include "core/messages.h"

namespace mofu {

ProgramStart resolve_program(
    std::string const& name, std::filesystem::path const& working_folder, std::string_view path_variable)
{
    auto const folders = platform::search_folders(path_variable);
    std::filesystem::path found;
    if (auto local = working_folder / name; platform::is_program_file(local)) {
        found = platform::absolute_path(local);
    } else {
        for (auto const& folder : folders) {
            if (platform::is_program_file(folder / name)) {
                found = platform::absolute_path(folder / name);
                break;
            }
        }
    }
    if (found.empty())
        throw Failure(message("cannot start the companion program \"{1}\": it is neither in the working folder {2} "
                              "nor in any of the folders of PATH",
            { name, platform::utf8_of(working_folder) }));
    return platform::start_of(found, folders);
}

ProgramStart resolve_program(std::string const& name)
{
    return resolve_program(name, platform::working_folder(), platform::path_variable());
}

}
