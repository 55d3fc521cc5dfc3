#include "app/win32/failure_report.h"

#include "app/win32/wide.h"

#include <cstdio>

namespace mofu::win32 {

void report_failure(std::string const& message)
{
    std::fprintf(stderr, "mofunews: %s\n", message.c_str());
    std::fflush(stderr);
    MessageBoxW(nullptr, wide(message).c_str(), L"もふ電波NEWS", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    // At once: no handler of the window may run after a failure.
    ExitProcess(1);
}

}
