// What the Wine tests do to the running toy as Windows would, for the toy's good manners:
//   citizen_probe move LEFT TOP        moves the toy's window there, as a vanished monitor leaves it
//   citizen_probe display              sends WM_DISPLAYCHANGE, as after a change of resolution or monitors
//   citizen_probe workarea             sends WM_SETTINGCHANGE for SPI_SETWORKAREA, as after a taskbar moved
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
    std::fprintf(stderr, "usage: citizen_probe move L T | display | workarea\n");
    return 2;
}
