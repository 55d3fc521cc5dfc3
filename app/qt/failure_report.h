// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace mofu {

// The one place every failure ends: a line on standard error, one message box,
// and the end of the program with status 1. Nothing is saved, as nothing is written.
[[noreturn]] void report_failure(std::string const& message);

}
