#include "actions/companion.h"

#include "app/failure.h"

#include <fstream>
#include <unistd.h>

namespace mofu {

namespace {

std::vector<std::filesystem::path> path_folders(std::string_view path_variable)
{
    std::vector<std::filesystem::path> folders;
    while (!path_variable.empty()) {
        auto const colon = path_variable.find(':');
        auto const entry = path_variable.substr(0, colon);
        // An empty entry means the working folder, which is searched first anyway.
        if (!entry.empty())
            folders.emplace_back(entry);
        if (colon == std::string_view::npos)
            break;
        path_variable.remove_prefix(colon + 1);
    }
    return folders;
}

bool is_file(std::filesystem::path const& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool is_windows_program(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[2] {};
    return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

std::filesystem::path find_executable(std::string const& name, std::vector<std::filesystem::path> const& folders)
{
    for (auto const& folder : folders) {
        auto candidate = folder / name;
        if (is_file(candidate) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}

ProgramStart resolve_program(
    std::string const& name, std::filesystem::path const& working_folder, std::string_view path_variable)
{
    auto const folders = path_folders(path_variable);
    std::filesystem::path found;
    if (auto local = working_folder / name; is_file(local)) {
        found = std::filesystem::absolute(local);
    } else {
        for (auto const& folder : folders) {
            if (is_file(folder / name)) {
                found = std::filesystem::absolute(folder / name);
                break;
            }
        }
    }
    if (found.empty())
        throw Failure("cannot start the companion program \"" + name + "\": it is neither in the working folder "
            + working_folder.string() + " nor in a folder of PATH (" + std::string(path_variable) + ")");

    if (is_windows_program(found)) {
        if (auto wine = find_executable("wine", folders); !wine.empty())
            return { wine, { found.string() } };
    }
    return { found, {} };
}

}
