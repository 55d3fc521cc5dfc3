// SPDX-License-Identifier: MIT
#pragma once

#include "platform/system.h"

#include <string>
#include <string_view>

namespace mofu {

using platform::ProgramStart;

// Finds the program `name` in `working_folder` first, then in the folders of
// `path_variable` (the system's program search path). A program the system
// cannot start by itself is started through the loader it needs (wine for a
// Windows program on Linux). Throws mofu::Failure naming where it looked.
ProgramStart resolve_program(
    std::string const& name, platform::Path const& working_folder, std::string_view path_variable);

// The same, from this process's working folder and search path.
ProgramStart resolve_program(std::string const& name);

}
