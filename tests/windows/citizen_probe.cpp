// SPDX-License-Identifier: MIT
// What the Wine tests do to the running toy as Windows would, for the toy's good manners:
//   citizen_probe move LEFT TOP        moves the toy's window there, as a vanished monitor leaves it
//   citizen_probe display              sends WM_DISPLAYCHANGE, as after a change of resolution or monitors
//   citizen_probe workarea             sends WM_SETTINGCHANGE for SPI_SETWORKAREA, as after a taskbar moved
//   citizen_probe session lock|unlock|disconnect|connect
//                                      sends WM_WTSSESSION_CHANGE, as when the session is locked or unlocked,
//                                      or its remote connection goes or comes back
//   citizen_probe display-power off|on sends the session display's power setting change, as Windows does
// Each prints the toy's window rectangle afterwards; the messages are sent, so the toy has handled them.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

int fail(char const* what)
{
    std::fprintf(stderr, "citizen_probe: %s (error %lu)\n", what, GetLastError());
    return 2;
}

int print_rect(HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
    return 0;
}

// WM_POWERBROADCAST's setting at one address in both processes: whether or not the system copies
// this lParam across, the receiver reads the same setting.
int send_display_power(HWND toy, DWORD state)
{
    DWORD process_id = 0;
    GetWindowThreadProcessId(toy, &process_id);
    HANDLE const process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process_id);
    if (process == nullptr)
        return fail("cannot open the toy's process");
    void* const remote = VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr)
        return fail("cannot allocate in the toy's process");
    void* const local = VirtualAlloc(remote, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (local != remote)
        return fail("the same address is taken here");
    auto* const setting = static_cast<POWERBROADCAST_SETTING*>(local);
    // GUID_SESSION_DISPLAY_STATUS
    setting->PowerSetting = { 0x2b84c20e, 0xad23, 0x4ddf, { 0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5 } };
    setting->DataLength = sizeof state;
    CopyMemory(setting->Data, &state, sizeof state);
    if (WriteProcessMemory(process, remote, local, sizeof *setting + sizeof state, nullptr) == FALSE)
        return fail("cannot write into the toy's process");
    SendMessageW(toy, WM_POWERBROADCAST, PBT_POWERSETTINGCHANGE, reinterpret_cast<LPARAM>(remote));
    return print_rect(toy);
}

}

int wmain(int argc, wchar_t** argv)
{
    std::wstring const command = argc > 1 ? argv[1] : L"";
    HWND const toy = FindWindowW(L"mofunews.back", nullptr);
    if (toy == nullptr)
        return fail("no toy window");
    if (command == L"move" && argc == 4) {
        SetWindowPos(toy, nullptr, std::wcstol(argv[2], nullptr, 10), std::wcstol(argv[3], nullptr, 10), 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return print_rect(toy);
    }
    if (command == L"display" && argc == 2) {
        HDC const screen = GetDC(nullptr);
        int const depth = GetDeviceCaps(screen, BITSPIXEL);
        ReleaseDC(nullptr, screen);
        SendMessageW(toy, WM_DISPLAYCHANGE, static_cast<WPARAM>(depth),
            MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
        return print_rect(toy);
    }
    if (command == L"workarea" && argc == 2) {
        SendMessageW(toy, WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
        return print_rect(toy);
    }
    std::wstring const what = argc == 3 ? argv[2] : L"";
    WPARAM const change = what == L"lock" ? WTS_SESSION_LOCK
        : what == L"unlock"               ? WTS_SESSION_UNLOCK
        : what == L"disconnect"           ? WTS_REMOTE_DISCONNECT
        : what == L"connect"              ? WTS_REMOTE_CONNECT
                                          : 0;
    if (command == L"session" && change != 0) {
        SendMessageW(toy, WM_WTSSESSION_CHANGE, change, 0);
        return print_rect(toy);
    }
    if (command == L"display-power" && (what == L"off" || what == L"on"))
        return send_display_power(toy, what == L"off" ? 0 : 1);
    std::fprintf(stderr,
        "usage: citizen_probe move L T | display | workarea | session lock|unlock|disconnect|connect | display-power "
        "off|on\n");
    return 2;
}
