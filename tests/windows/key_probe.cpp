// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
// The global combination from outside the running copies, as a user and another program meet it:
//   key_probe hold SECONDS    takes Ctrl+Alt+Shift+M as another program would; prints "held" or
//                             "taken", then keeps it for SECONDS
//   key_probe focus-border     the system's focus border: WIDTH HEIGHT (at 96 DPI), and the highlight
//                             colour as R G B
//   key_probe describe        for each toy window, left to right: LEFT TOP DESCRIPTION|SHORTCUT,
//                             read through Microsoft Active Accessibility
//   key_probe keys STEP...    with a window of its own in the foreground, one step at a time:
//                             combo sends the combination and waits for a toy other than the one
//                             in front before to take the foreground, printing "forward LEFT TOP";
//                             away brings the probe's window forward and waits until the toy has no
//                             button focused, printing "away"; enter posts Enter to the last toy
//                             that came forward, printing "posted" once that toy has handled it;
//                             wait=MS does nothing for MS milliseconds, the probe's window kept
// Every wait has a deadline; a failure prints what failed and ends with status 2.
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t const* toy_class = L"mofunews.back";
constexpr DWORD deadline_ms = 60000;

int fail(char const* what)
{
    std::fprintf(stderr, "key_probe: %s (error %lu)\n", what, GetLastError());
    return 2;
}

void say(std::string const& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Waits with the messages pumped, for the hooks and the windows of this thread.
template <typename Predicate>
bool wait_for(Predicate done, DWORD timeout = deadline_ms)
{
    DWORD const start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeout)
            return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
    return true;
}

std::string utf8(BSTR text)
{
    if (text == nullptr)
        return {};
    int const length = static_cast<int>(SysStringLen(text));
    int const size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    SysFreeString(text);
    return bytes;
}

std::vector<HWND> toys()
{
    std::vector<HWND> found;
    for (HWND window = FindWindowExW(nullptr, nullptr, toy_class, nullptr); window != nullptr;
         window = FindWindowExW(nullptr, window, toy_class, nullptr))
        found.push_back(window);
    return found;
}

std::string corner(HWND window)
{
    RECT rect {};
    GetWindowRect(window, &rect);
    return std::to_string(rect.left) + " " + std::to_string(rect.top);
}

IAccessible* client_of(HWND window)
{
    IAccessible* client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(
            window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&client))))
        return nullptr;
    return client;
}

// The child the toy says has the focus; 0 for none or the window itself.
LONG focus_of(HWND window)
{
    IAccessible* const client = client_of(window);
    if (client == nullptr)
        return -1;
    VARIANT focus;
    VariantInit(&focus);
    client->get_accFocus(&focus);
    client->Release();
    return focus.vt == VT_I4 ? focus.lVal : 0;
}

int hold(int seconds)
{
    auto const& key = 'M';
    if (RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_NOREPEAT, key) == FALSE) {
        say("taken");
        return 0;
    }
    say("held");
    wait_for([] { return false; }, static_cast<DWORD>(seconds) * 1000);
    UnregisterHotKey(nullptr, 1);
    return 0;
}

int describe()
{
    std::vector<HWND> windows = toys();
    std::ranges::sort(windows, [](HWND a, HWND b) {
        RECT ra {};
        RECT rb {};
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.left != rb.left ? ra.left < rb.left : ra.top < rb.top;
    });
    for (HWND const window : windows) {
        IAccessible* const client = client_of(window);
        if (client == nullptr)
            return fail("no accessible object");
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR description = nullptr;
        BSTR shortcut = nullptr;
        client->get_accDescription(self, &description);
        client->get_accKeyboardShortcut(self, &shortcut);
        client->Release();
        say(corner(window) + " " + utf8(description) + "|" + utf8(shortcut));
    }
    return 0;
}

void send_combination()
{
    std::vector<INPUT> inputs;
    auto const add = [&](WORD code, bool up) {
        INPUT input {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    for (WORD const modifier : { VK_CONTROL, VK_MENU, VK_SHIFT })
        add(modifier, false);
    add('M', false);
    add('M', true);
    for (WORD const modifier : { VK_SHIFT, VK_MENU, VK_CONTROL })
        add(modifier, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool is_toy(HWND window)
{
    wchar_t name[64] = {};
    return window != nullptr && GetClassNameW(window, name, 64) > 0 && std::wstring(name) == toy_class;
}

int keys(int count, wchar_t** steps)
{
    WNDCLASSW type {};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"key_probe";
    RegisterClassW(&type);
    HWND const own = CreateWindowExW(0, L"key_probe", L"key_probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 500, 200,
        100, nullptr, nullptr, type.hInstance, nullptr);
    if (own == nullptr)
        return fail("cannot make the probe's window");
    SetForegroundWindow(own);
    if (!wait_for([&] { return GetForegroundWindow() == own; }))
        return fail("the probe's window did not get the foreground");
    // The window manager's own change of focus settles first: a key sent before goes astray.
    DWORD const settled = GetTickCount() + 300;
    wait_for([&] { return GetTickCount() > settled; });
    HWND front = nullptr;
    for (int n = 0; n < count; ++n) {
        std::wstring const step = steps[n];
        if (step == L"combo") {
            HWND const before = GetForegroundWindow();
            send_combination();
            // Wine may hand the foreground to its desktop window for a moment after a toy took it.
            auto const arrived = [&] {
                HWND const now = GetForegroundWindow();
                return is_toy(now) && now != before && focus_of(now) > 0;
            };
            if (!wait_for(arrived)) {
                HWND const now = GetForegroundWindow();
                return fail(("no other toy came forward with the combination (foreground " + std::to_string(is_toy(now))
                    + ", the same " + std::to_string(now == before) + ", focus " + std::to_string(focus_of(now)) + ")")
                                .c_str());
            }
            // Seen again after a moment: the foreground stays there.
            Sleep(200);
            if (!wait_for(arrived))
                return fail("the toy that came forward did not keep the foreground");
            front = GetForegroundWindow();
            say("forward " + corner(front));
        } else if (step == L"away") {
            if (front == nullptr)
                return fail("no toy came forward before");
            // Asked again while Wine's window manager round trip hands the foreground about.
            auto const taken = [&] {
                if (GetForegroundWindow() != own)
                    SetForegroundWindow(own);
                return GetForegroundWindow() == own && focus_of(front) == 0;
            };
            if (!wait_for(taken))
                return fail(("the toy kept a button focused: child " + std::to_string(focus_of(front))
                    + ", the probe's window in the foreground " + std::to_string(GetForegroundWindow() == own))
                                .c_str());
            say("away");
        } else if (step == L"enter") {
            if (front == nullptr)
                return fail("no toy came forward before");
            PostMessageW(front, WM_KEYDOWN, VK_RETURN, 1);
            PostMessageW(front, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001U));
            // Returns once the toy has handled what was posted before it.
            DWORD_PTR ignored = 0;
            if (SendMessageTimeoutW(front, WM_NULL, 0, 0, SMTO_NORMAL, deadline_ms, &ignored) == 0)
                return fail("the toy did not answer");
            say("posted");
        } else if (step.rfind(L"wait=", 0) == 0) {
            DWORD const until = GetTickCount() + static_cast<DWORD>(std::stoul(step.substr(5)));
            wait_for([&] { return GetTickCount() > until; });
        } else {
            return fail("unknown step");
        }
    }
    DestroyWindow(own);
    return 0;
}

}

int wmain(int argc, wchar_t** argv)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return fail("CoInitializeEx failed");
    std::wstring const command = argc > 1 ? argv[1] : L"";
    int status = 2;
    if (command == L"hold" && argc == 3)
        status = hold(std::stoi(argv[2]));
    else if (command == L"focus-border") {
        UINT width = 0;
        UINT height = 0;
        SystemParametersInfoW(SPI_GETFOCUSBORDERWIDTH, 0, &width, 0);
        SystemParametersInfoW(SPI_GETFOCUSBORDERHEIGHT, 0, &height, 0);
        COLORREF const colour = GetSysColor(COLOR_HIGHLIGHT);
        say(std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(GetRValue(colour)) + " "
            + std::to_string(GetGValue(colour)) + " " + std::to_string(GetBValue(colour)));
        status = 0;
    } else if (command == L"describe")
        status = describe();
    else if (command == L"keys")
        status = keys(argc - 2, argv + 2);
    else
        fail("usage: key_probe hold SECONDS | describe | keys STEP...");
    CoUninitialize();
    return status;
}
