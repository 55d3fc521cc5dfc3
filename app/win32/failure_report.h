#pragma once

#include <string>

namespace mofu::win32 {

// The one place a failure ends: a line on standard error, one message box, exit status 1.
[[noreturn]] void report_failure(std::string const& message);

}
