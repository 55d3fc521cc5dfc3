// SPDX-License-Identifier: MIT
// A stand-in for a stranger's DLL planted beside the program or in its working folder: once
// loaded, it says so on the standard error, under the name it was planted as.
#include <windows.h>

#ifndef MARKER_NAME
#error "MARKER_NAME: the DLL's planted name"
#endif

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH) {
        char const text[] = "planted DLL ran: " MARKER_NAME "\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, sizeof text - 1, &written, nullptr);
    }
    return TRUE;
}
