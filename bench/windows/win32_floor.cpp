// SPDX-License-Identifier: MIT
// The least a Win32 ticker of this kind can cost: a 320x64 popup tool window with a
// line of Japanese text moved 3 px left every 50 ms on the same kind of timer. No pictures,
// no data, no font search, so wine_bench.py can measure it exactly as it measures mofunews.exe.
#include <windows.h>

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x2;
#endif

int text_left = 304;
HFONT font = nullptr;
wchar_t const text[] = L"床の速報　何も起きていません";

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT painting;
        HDC const dc = BeginPaint(window, &painting);
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOutW(dc, text_left, 16, text, static_cast<int>(sizeof text / sizeof text[0] - 1));
        EndPaint(window, &painting);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*command_line*/, int /*show*/)
{
    // Japanese text needs a Japanese face: the one the ticker asks for first, 12 pt.
    font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, L"ＭＳ Ｐゴシック");
    WNDCLASSW type {};
    type.lpfnWndProc = procedure;
    type.hInstance = instance;
    type.lpszClassName = L"floor";
    RegisterClassW(&type);
    HWND const window = CreateWindowExW(WS_EX_TOOLWINDOW, L"floor", L"floor", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
        320, 64, nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);

    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (timer == nullptr)
        timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    LARGE_INTEGER due;
    due.QuadPart = -500000;
    SetWaitableTimer(timer, &due, 50, nullptr, nullptr, FALSE);
    for (;;) {
        if (MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0) {
            text_left = text_left < -200 ? 304 : text_left - 3;
            InvalidateRect(window, nullptr, FALSE);
            continue;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return static_cast<int>(message.wParam);
            DispatchMessageW(&message);
        }
    }
}
