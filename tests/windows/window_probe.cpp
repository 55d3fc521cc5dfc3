// SPDX-License-Identifier: MIT
// What the Wine tests ask of the running toy from another process, as Windows would act on it:
//   window_probe dpi DPI LEFT TOP RIGHT BOTTOM   sends WM_DPICHANGED with that suggested rectangle, then
//                                                the mouse moves Windows posts under a still pointer;
//                                                prints the window's rectangle afterwards
//   window_probe cover LEFT TOP WIDTH HEIGHT SECONDS
//                                                shows an ordinary, activated window there for a while
//   window_probe above                           prints the titles of the top-level windows above the toy
//   window_probe workarea                        prints the primary monitor's work area
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t const* toy_class = L"mofunews.back";

int fail(char const* what)
{
    std::fprintf(stderr, "window_probe: %s (error %lu)\n", what, GetLastError());
    return 2;
}

HWND toy() { return FindWindowW(toy_class, nullptr); }

void print_rect(RECT const& rect) { std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom); }

int send_dpi_change(UINT dpi, RECT const& suggested)
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    HANDLE const process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, process_id);
    if (process == nullptr)
        return fail("cannot open the toy's process");
    // The rectangle at one address in both processes: whether or not the system copies this
    // message's lParam across, the receiver reads the same rectangle.
    void* const remote = VirtualAllocEx(process, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr)
        return fail("cannot allocate in the toy's process");
    void* const local = VirtualAlloc(remote, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (local != remote)
        return fail("the same address is taken here");
    *static_cast<RECT*>(local) = suggested;
    if (WriteProcessMemory(process, remote, &suggested, sizeof suggested, nullptr) == FALSE)
        return fail("cannot write into the toy's process");
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));

    // Windows posts a mouse move when a window moves under a still pointer: a few of them.
    for (int n = 0; n < 3; ++n) {
        POINT cursor {};
        GetCursorPos(&cursor);
        ScreenToClient(window, &cursor);
        PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(cursor.x, cursor.y));
        // Returns once the toy has handled what was posted before it.
        SendMessageW(window, WM_NULL, 0, 0);
    }
    RECT now {};
    GetWindowRect(window, &now);
    print_rect(now);
    return 0;
}

LRESULT CALLBACK cover_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_TIMER || message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

int cover(RECT const& place, UINT seconds)
{
    WNDCLASSW type {};
    type.lpfnWndProc = cover_procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    type.lpszClassName = L"window_probe.cover";
    RegisterClassW(&type);
    HWND const window = CreateWindowExW(0, type.lpszClassName, L"cover", WS_POPUP, place.left, place.top, place.right,
        place.bottom, nullptr, nullptr, type.hInstance, nullptr);
    if (window == nullptr)
        return fail("cannot make the covering window");
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    SetTimer(window, 1, seconds * 1000, nullptr);
    std::printf("shown\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

int above()
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    for (HWND over = GetWindow(window, GW_HWNDPREV); over != nullptr; over = GetWindow(over, GW_HWNDPREV)) {
        wchar_t title[128] {};
        GetWindowTextW(over, title, 128);
        if (IsWindowVisible(over) != FALSE && title[0] != L'\0')
            std::printf("%ls\n", title);
    }
    return 0;
}

int work_area()
{
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromPoint(POINT { 0, 0 }, MONITOR_DEFAULTTOPRIMARY), &monitor) == FALSE)
        return fail("no primary monitor");
    print_rect(monitor.rcWork);
    return 0;
}

}

int wmain(int argc, wchar_t** argv)
{
    std::wstring const command = argc > 1 ? argv[1] : L"";
    auto const number = [&](int n) { return static_cast<LONG>(std::wcstol(argv[n], nullptr, 10)); };
    if (command == L"dpi" && argc == 7)
        return send_dpi_change(static_cast<UINT>(number(2)), RECT { number(3), number(4), number(5), number(6) });
    if (command == L"cover" && argc == 7)
        return cover(RECT { number(2), number(3), number(4), number(5) }, static_cast<UINT>(number(6)));
    if (command == L"above" && argc == 2)
        return above();
    if (command == L"workarea" && argc == 2)
        return work_area();
    std::fprintf(stderr, "usage: window_probe dpi DPI L T R B | cover L T W H SECONDS | above | workarea\n");
    return 2;
}
