// SPDX-License-Identifier: MIT
// Posts the ticker window a mouse move that says no button is down, as real Windows
// sends one after a release went astray: a flick that ends outside a window that is
// not in front gives it neither the button-up nor WM_CAPTURECHANGED. Wine never loses
// that release, so the tests send the move themselves.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/, int /*show*/)
{
    HWND const window = FindWindowW(L"mofunews.back", nullptr);
    if (window == nullptr)
        return 2;
    // On the title strip, in the window's client coordinates; wParam 0: no button, no key.
    return PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 4)) != FALSE ? 0 : 3;
}
