// SPDX-License-Identifier: MIT
// An exception escaping a noexcept function, as a fault in a destructor or a callback would:
// the program must end through its one failure path, message and exit status 1.
#include "app/win32/failure_report.h"

#include <stdexcept>

namespace {

void escapes() noexcept
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wterminate"
    throw std::runtime_error("escaped");
#pragma GCC diagnostic pop
}

}

int wmain()
{
    mofu::win32::report_terminations();
    escapes();
    return 0;
}
