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

}

// What std::terminate runs when an exception escapes where none may (a destructor, a noexcept
// function): the one failure path then too, naming the exception. In place of the C++ library's
// own handler, which writes to a standard error nobody sees and links in its 44 KB symbol
// demangler, which the program has no room for under 1 MiB.
namespace __gnu_cxx {

void __verbose_terminate_handler()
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
    mofu::win32::report_failure(what.empty()
            ? mofu::message("the program stopped on an error it did not expect")
            : mofu::message("the program stopped on an error it did not expect: {1}", { what }));
}

}
