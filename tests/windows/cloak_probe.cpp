// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
// What DWM does to the running toy when its virtual desktop is left or shown again, as far as Wine lets
// a test do it:
//   cloak_probe cloak|uncloak  raises EVENT_OBJECT_CLOAKED or EVENT_OBJECT_UNCLOAKED for the toy's window
//   cloak_probe attribute      prints what DwmGetWindowAttribute(DWMWA_CLOAKED) answers for it: HRESULT, value
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    std::wstring const command = argc == 2 ? argv[1] : L"";
    HWND const toy = FindWindowW(L"mofunews.back", nullptr);
    if (toy == nullptr) {
        std::fprintf(stderr, "cloak_probe: no toy window\n");
        return 2;
    }
    if (command == L"cloak" || command == L"uncloak") {
        NotifyWinEvent(
            command == L"cloak" ? EVENT_OBJECT_CLOAKED : EVENT_OBJECT_UNCLOAKED, toy, OBJID_WINDOW, CHILDID_SELF);
        // A message sent to the toy's thread returns once it has handled what came before it.
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(toy, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
        return 0;
    }
    if (command == L"attribute") {
        HMODULE const dwmapi = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        auto const attribute = reinterpret_cast<HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD)>(
            dwmapi != nullptr ? reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmGetWindowAttribute")) : nullptr);
        if (attribute == nullptr) {
            std::printf("none\n");
            return 0;
        }
        DWORD cloaked = 0;
        HRESULT const result = attribute(toy, 14, &cloaked, sizeof cloaked); // DWMWA_CLOAKED
        std::printf("0x%08lX %lu\n", static_cast<unsigned long>(result), cloaked);
        return 0;
    }
    std::fprintf(stderr, "usage: cloak_probe cloak|uncloak|attribute\n");
    return 2;
}
