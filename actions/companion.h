#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mofu {

// The program file to start and its arguments: no shell ever sees them.
struct ProgramStart {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// Finds the program `name` in `working_folder` first, then in the folders of
// `path_variable` (as in $PATH). A Windows program found there is run through
// wine when wine is on the path. Throws mofu::Failure naming where it looked.
ProgramStart resolve_program(
    std::string const& name, std::filesystem::path const& working_folder, std::string_view path_variable);

}
