// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace mofu::win32 {

// The one place a failure ends: a line on standard error, one message box, exit status 1.
[[noreturn]] void report_failure(std::string const& message);

// True once a failure is being reported: while its message box is up, the window's own
// messages still arrive, and none of them may reach the program's handlers.
[[nodiscard]] bool failure_reported();

// Makes std::terminate end through report_failure too, naming the exception that escaped.
void report_terminations();

}
