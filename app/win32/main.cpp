// SPDX-License-Identifier: MIT
#include "app/main.h"
#include "app/win32/back_window.h"
#include "app/win32/failure_report.h"
#include "core/messages.h"

#include <windows.h>

#include <objbase.h>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/, int /*show*/)
{
    mofu::win32::report_terminations();
    // Before anything else loads a library: later loads (ours, and those Windows makes for us) look
    // in the system folder only, never beside the program or in the working folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The pictures are decoded by the Windows Imaging Component, a COM server.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        mofu::win32::report_failure("cannot start COM for the Windows Imaging Component");
    try {
        mofu::ClockRandom random;
        mofu::win32::BackWindow window(random, mofu::win32::report_failure);
        window.dispatch([&] { mofu::Main(window.back()); });
        return window.run();
    } catch (std::exception const& failure) {
        mofu::win32::report_failure(failure.what());
    } catch (...) {
        mofu::win32::report_failure(mofu::message("the program stopped on an error it did not expect"));
    }
}
