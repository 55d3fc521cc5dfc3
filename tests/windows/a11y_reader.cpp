// A screen reader's view of the running toy, from another process, through Microsoft Active
// Accessibility as Narrator's proxy and NVDA read it. One line of output per thing seen:
//   a11y_reader tree            window HWND LEFT TOP RIGHT BOTTOM (the client area on the screen), then
//                               item ID ROLE STATE LEFT TOP WIDTH HEIGHT HIT NAME|ACTION for ids 0 to 3
//                               (HIT: the child accHitTest finds at the middle of the item's place)
//   a11y_reader listen COUNT    "listening", then name ID NAME / live ID NAME for each name and
//                               live-region change the toy raises, until COUNT live-region changes
//   a11y_reader press ID        accDoDefaultAction on child ID
//   a11y_reader screen-reader on|off
//                               tells the system a reader runs (or not), as readers do
//   a11y_reader topmost         "topmost 1" or "topmost 0": whether the toy's window is topmost
// Every wait has a deadline; a failure prints what failed and ends with status 2.
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t const* toy_class = L"mofunews.back";
constexpr DWORD deadline_ms = 60000;

int fail(char const* what, HRESULT result = S_OK)
{
    std::fprintf(
        stderr, "a11y_reader: %s (0x%08lx, error %lu)\n", what, static_cast<unsigned long>(result), GetLastError());
    std::fflush(stderr);
    return 2;
}

std::string utf8(wchar_t const* text, int length = -1)
{
    if (text == nullptr)
        return {};
    int const size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    if (length < 0 && !bytes.empty())
        bytes.pop_back(); // the terminating zero
    return bytes;
}

// A BSTR's text, freed; empty for none.
std::string take(BSTR text)
{
    std::string const bytes = text != nullptr ? utf8(text, static_cast<int>(SysStringLen(text))) : std::string();
    SysFreeString(text);
    return bytes;
}

void say(std::string const& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The toy's window, waited for.
HWND toy()
{
    DWORD const start = GetTickCount();
    for (;;) {
        if (HWND const window = FindWindowW(toy_class, nullptr); window != nullptr && IsWindowVisible(window))
            return window;
        if (GetTickCount() - start > deadline_ms)
            return nullptr;
        Sleep(20);
    }
}

VARIANT child(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

IAccessible* client_of(HWND window)
{
    IAccessible* object = nullptr;
    HRESULT const result = AccessibleObjectFromWindow(
        window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&object));
    if (FAILED(result)) {
        fail("AccessibleObjectFromWindow failed", result);
        return nullptr;
    }
    return object;
}

int tree()
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    IAccessible* const client = client_of(window);
    if (client == nullptr)
        return 2;
    RECT area {};
    GetClientRect(window, &area);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    char line[256];
    std::snprintf(line, sizeof line, "window %p %ld %ld %ld %ld", static_cast<void*>(window), area.left, area.top,
        area.right, area.bottom);
    say(line);
    LONG count = 0;
    if (FAILED(client->get_accChildCount(&count)))
        return fail("get_accChildCount failed");
    for (LONG id = 0; id <= count; ++id) {
        VARIANT const which = child(id);
        VARIANT role;
        VariantInit(&role);
        VARIANT state;
        VariantInit(&state);
        if (FAILED(client->get_accRole(which, &role)) || FAILED(client->get_accState(which, &state)))
            return fail("get_accRole or get_accState failed");
        LONG left = 0;
        LONG top = 0;
        LONG width = 0;
        LONG height = 0;
        if (FAILED(client->accLocation(&left, &top, &width, &height, which)))
            return fail("accLocation failed");
        VARIANT hit;
        VariantInit(&hit);
        client->accHitTest(left + width / 2, top + height / 2, &hit);
        BSTR name = nullptr;
        BSTR action = nullptr;
        client->get_accName(which, &name);
        client->get_accDefaultAction(which, &action);
        std::snprintf(line, sizeof line, "item %ld %ld 0x%lx %ld %ld %ld %ld %ld ", id, role.lVal, state.lVal, left,
            top, width, height, hit.vt == VT_I4 ? hit.lVal : -1);
        say(line + take(name) + "|" + take(action));
    }
    client->Release();
    return 0;
}

int live_left = 0;

void CALLBACK heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG id, DWORD, DWORD)
{
    if (event != EVENT_OBJECT_NAMECHANGE && event != EVENT_OBJECT_LIVEREGIONCHANGED)
        return;
    IAccessible* source = nullptr;
    VARIANT which;
    VariantInit(&which);
    std::string name = "?";
    if (SUCCEEDED(
            AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(id), &source, &which))) {
        BSTR text = nullptr;
        source->get_accName(which, &text);
        name = take(text);
        source->Release();
    }
    say((event == EVENT_OBJECT_NAMECHANGE ? "name " : "live ") + std::to_string(id) + " " + name);
    if (event == EVENT_OBJECT_LIVEREGIONCHANGED)
        --live_left;
}

int listen(int count)
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    live_left = count;
    HWINEVENTHOOK const hook = SetWinEventHook(
        EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, heard, process, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr)
        return fail("SetWinEventHook failed");
    say("listening");
    DWORD const start = GetTickCount();
    while (live_left > 0) {
        if (GetTickCount() - start > deadline_ms)
            return fail("too few live-region changes before the deadline");
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    UnhookWinEvent(hook);
    return 0;
}

int press(LONG id)
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    IAccessible* const client = client_of(window);
    if (client == nullptr)
        return 2;
    HRESULT const result = client->accDoDefaultAction(child(id));
    client->Release();
    if (FAILED(result))
        return fail("accDoDefaultAction failed", result);
    say("pressed");
    return 0;
}

int screen_reader(bool on)
{
    if (SystemParametersInfoW(SPI_SETSCREENREADER, on ? TRUE : FALSE, nullptr, SPIF_SENDCHANGE) == FALSE)
        return fail("SPI_SETSCREENREADER failed");
    say(on ? "screen reader on" : "screen reader off");
    return 0;
}

int topmost()
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    say((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 ? "topmost 1" : "topmost 0");
    return 0;
}

}

int wmain(int argc, wchar_t** argv)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return fail("CoInitializeEx failed");
    std::wstring const command = argc > 1 ? argv[1] : L"";
    int status = 2;
    if (command == L"tree")
        status = tree();
    else if (command == L"listen" && argc > 2)
        status = listen(std::wcstol(argv[2], nullptr, 10));
    else if (command == L"press" && argc > 2)
        status = press(std::wcstol(argv[2], nullptr, 10));
    else if (command == L"screen-reader" && argc > 2)
        status = screen_reader(std::wstring(argv[2]) == L"on");
    else if (command == L"topmost")
        status = topmost();
    else
        fail("usage: a11y_reader tree | listen COUNT | press ID | screen-reader on|off | topmost");
    CoUninitialize();
    return status;
}
