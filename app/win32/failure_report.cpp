// SPDX-License-Identifier: MIT
#include "app/win32/failure_report.h"

#include "app/title.h"
#include "app/win32/wide.h"
#include "core/messages.h"

#include <cstdio>
#include <exception>

namespace mofu::win32 {

namespace {

bool reported = false;

}

void report_failure(std::string const& message)
{
    reported = true;
    std::fprintf(stderr, "mofunews: %s\n", message.c_str());
    std::fflush(stderr);
    MessageBoxW(nullptr, wide(message).c_str(), wide(window_title).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    // At once: no handler of the window may run after a failure.
    ExitProcess(1);
}

bool failure_reported() { return reported; }

namespace {

// What std::terminate runs when an exception escapes where none may (a destructor, a noexcept
// function): the one failure path then too, naming the exception. The C++ library's own handler
// writes to a standard error that a windowed program does not have, and aborts.
[[noreturn]] void report_termination()
{
    std::string what;
    if (auto const escaped = std::current_exception()) {
        try {
            std::rethrow_exception(escaped);
        } catch (std::exception const& failure) {
            what = failure.what();
        } catch (...) {
        }
    }
    report_failure(what.empty() ? message("the program stopped on an error it did not expect")
                                : message("the program stopped on an error it did not expect: {1}", { what }));
}

}

void report_terminations() { std::set_terminate(report_termination); }

}
