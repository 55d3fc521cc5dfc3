// SPDX-License-Identifier: MIT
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
//   a11y_reader keys STEP...   with a window of its own in the foreground, drives the keyboard with
//                               SendInput, one step at a time: combo (Ctrl+Alt+Shift+M), tab, shift-tab,
//                               left, right, enter, space, esc send keys; focus=N waits for the toy's
//                               focus event on child N with get_accFocus saying the same;
//                               foreground=toy|reader waits for that window to have the foreground;
//                               ended waits for the toy's window to go. Prints each step done.
//   a11y_reader topmost         "topmost 1" or "topmost 0": whether the toy's window is topmost
// Every wait has a deadline; a failure prints what failed and ends with status 2.
#include <windows.h>

#include <oleacc.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Finds the toy by its window class, questions it through IAccessible or listens to its events,
// and prints a line for each answer. wmain() runs one command in a single-threaded COM apartment;
// every command but the screen-reader switch first waits for the window in toy(). Hooked events
// reach their callbacks only while this thread pumps messages, so the callbacks and the loops that
// wait for them share plain globals without a lock. A command returns 0, or 2 after a message on
// stderr.
constexpr wchar_t const* toy_class = L"mofunews.back";
// Counted afresh by each wait, so a command with several waits, such as `keys`, may run longer
// than this in all.
constexpr DWORD deadline_ms = 60000;

// Returns the exit status, so a caller can write `return fail(...)`. The last error is read while
// the arguments are made up, before printing can change it. Without an HRESULT to show, the code
// printed is 0.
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
    // This first call only measures. With length -1 the size includes the terminating zero: もふ
    // measures 7 bytes, and the last is dropped below to leave 6. With a given length no zero is
    // counted, so none is dropped.
    int const size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    // A size of 0, from an empty text or a failed conversion, gives an empty string.
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    if (length < 0 && !bytes.empty())
        bytes.pop_back(); // the terminating zero
    return bytes;
}

// A BSTR's text, freed; empty for none.
std::string take(BSTR text)
{
    // A BSTR carries its own length, so a zero inside the text does not cut it short. The text
    // belongs to this function from here on, and freeing a null one does nothing.
    std::string const bytes = text != nullptr ? utf8(text, static_cast<int>(SysStringLen(text))) : std::string();
    SysFreeString(text);
    return bytes;
}

void say(std::string const& line)
{
    // Written by length and flushed line by line, so a program reading through a pipe sees each
    // line as it happens and can act on it.
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The toy's window, waited for.
HWND toy()
{
    DWORD const start = GetTickCount();
    for (;;) {
        // A window that exists but is not yet shown does not count, so commands start only once
        // the toy is on screen.
        if (HWND const window = FindWindowW(toy_class, nullptr); window != nullptr && IsWindowVisible(window))
            return window;
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        if (GetTickCount() - start > deadline_ms)
            return nullptr;
        Sleep(20);
    }
}

// Names a child by number, as the IAccessible calls expect; 0 means the object itself. It holds no
// memory, so it need not be cleared.
VARIANT child(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// The caller owns the reference and has to release it. On null the failure has already been
// printed, so callers return 2 without a second message.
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
    // GetClientRect counts from the window's own corner. Mapping the rectangle as two points puts
    // it in screen coordinates, the ones accLocation uses, so the lines can be compared.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
    char line[256];
    std::snprintf(line, sizeof line, "window %p %ld %ld %ld %ld", static_cast<void*>(window), area.left, area.top,
        area.right, area.bottom);
    say(line);
    LONG count = 0;
    if (FAILED(client->get_accChildCount(&count)))
        return fail("get_accChildCount failed");
    // From 0, the window itself, up to and including the count, as child ids start at 1: three
    // children give four lines.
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
        // The middle is found in whole pixels: a left of 100 and a width of 31 give 115. The
        // result is not tested, as `hit` then stays empty and is printed as -1.
        client->accHitTest(left + width / 2, top + height / 2, &hit);
        BSTR name = nullptr;
        BSTR action = nullptr;
        // A child without a name or an action leaves the null pointer, which take() turns into
        // empty text.
        client->get_accName(which, &name);
        client->get_accDefaultAction(which, &action);
        // Only the numbers go through the fixed buffer; name and action are joined on afterwards,
        // so a long name is not cut.
        std::snprintf(line, sizeof line, "item %ld %ld 0x%lx %ld %ld %ld %ld %ld ", id, role.lVal, state.lVal, left,
            top, width, height, hit.vt == VT_I4 ? hit.lVal : -1);
        say(line + take(name) + "|" + take(action));
    }
    client->Release();
    return 0;
}

// Set by listen() and counted down by heard(), on the same thread.
int live_left = 0;

void CALLBACK heard(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG id, DWORD, DWORD)
{
    // The hook covers a range of event numbers, and others lie between the two wanted ones; they
    // are dropped here.
    if (event != EVENT_OBJECT_NAMECHANGE && event != EVENT_OBJECT_LIVEREGIONCHANGED)
        return;
    IAccessible* source = nullptr;
    VARIANT which;
    VariantInit(&which);
    // Stays when the event's object cannot be reached. The line is printed and the change counted
    // all the same.
    std::string name = "?";
    if (SUCCEEDED(
            AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(id), &source, &which))) {
        BSTR text = nullptr;
        // The name is read now, not when the event was raised, so two quick changes can both print
        // the later name.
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
    // Set before the hook is, so the first change heard is counted from the right number.
    live_left = count;
    // Limited to the toy's process, with 0 for all of its threads. Out of context means the
    // callback runs in this process, so no library has to be loaded into the toy.
    HWINEVENTHOOK const hook = SetWinEventHook(
        EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr, heard, process, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr)
        return fail("SetWinEventHook failed");
    // Printed only once the hook is in place: whoever waits for this line before acting on the toy
    // loses no event.
    say("listening");
    DWORD const start = GetTickCount();
    while (live_left > 0) {
        if (GetTickCount() - start > deadline_ms)
            return fail("too few live-region changes before the deadline");
        // Wakes for a message or after 100 ms, so the deadline is checked even when the toy stays
        // silent.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        // Taking messages from the queue is what lets the system call heard(); without this loop
        // no event would arrive.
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
    // The result is kept so that the object is released before either way out.
    HRESULT const result = client->accDoDefaultAction(child(id));
    client->Release();
    if (FAILED(result))
        return fail("accDoDefaultAction failed", result);
    say("pressed");
    return 0;
}

// The state of one child, as a reader reads it now.
int state(LONG id)
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    IAccessible* const client = client_of(window);
    if (client == nullptr)
        return 2;
    VARIANT flags;
    VariantInit(&flags);
    HRESULT const result = client->get_accState(child(id), &flags);
    client->Release();
    if (FAILED(result))
        return fail("get_accState failed", result);
    char line[64];
    std::snprintf(line, sizeof line, "state %ld 0x%lx", id, flags.lVal);
    say(line);
    return 0;
}

// Each state change heard for `seconds`, with the state the child has then.
void CALLBACK state_changed(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG id, DWORD, DWORD)
{
    IAccessible* source = nullptr;
    VARIANT which;
    VariantInit(&which);
    // Printed as 0xffffffff when the state could not be read, so that the event itself is still
    // seen.
    LONG flags = -1;
    if (SUCCEEDED(
            AccessibleObjectFromEvent(window, static_cast<DWORD>(object), static_cast<DWORD>(id), &source, &which))) {
        VARIANT got;
        VariantInit(&got);
        // Asked after the event, so it is the state at the time of reading, which may already be a
        // newer one.
        if (SUCCEEDED(source->get_accState(which, &got)))
            flags = got.lVal;
        source->Release();
    }
    char line[64];
    std::snprintf(line, sizeof line, "statechange %ld 0x%lx", id, flags);
    say(line);
}

int watch_states(int seconds)
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // First and last event are the same, so the callback needs no filter of its own.
    HWINEVENTHOOK const hook = SetWinEventHook(
        EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr, state_changed, process, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr)
        return fail("SetWinEventHook failed");
    say("listening");
    DWORD const start = GetTickCount();
    // Runs for the whole time, however many changes come; hearing none is not a failure.
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    UnhookWinEvent(hook);
    return 0;
}

// Where accNavigate leads from each child and the window, one line a direction.
int navigate()
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    IAccessible* const client = client_of(window);
    if (client == nullptr)
        return 2;
    struct Step {
        char const* name;
        LONG direction;
        LONG from;
    };
    // Covers both ends as well as the middle: with three children, nothing follows 3 and nothing
    // comes before 1.
    for (Step const step : { Step { "first", NAVDIR_FIRSTCHILD, 0 }, Step { "last", NAVDIR_LASTCHILD, 0 },
             Step { "next", NAVDIR_NEXT, 1 }, Step { "next", NAVDIR_NEXT, 2 }, Step { "next", NAVDIR_NEXT, 3 },
             Step { "previous", NAVDIR_PREVIOUS, 1 }, Step { "previous", NAVDIR_PREVIOUS, 3 } }) {
        VARIANT end;
        VariantInit(&end);
        HRESULT const result = client->accNavigate(step.direction, child(step.from), &end);
        char line[96];
        // The result code is part of the output and does not end the command, so a refusal to go
        // further can be read like any other answer. -1 stands for an end that is not a child
        // number.
        std::snprintf(line, sizeof line, "%s %ld 0x%08lx %ld", step.name, step.from, static_cast<unsigned long>(result),
            end.vt == VT_I4 ? end.lVal : -1);
        say(line);
        // The answer may also be an object, whose reference has to be given back.
        VariantClear(&end);
    }
    client->Release();
    return 0;
}

// The states while the window is hidden from outside, then shown again without activating it.
int hidden()
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    // Fetched before the window is hidden and kept, so the same object is asked in both
    // conditions; toy() would not find a hidden window.
    IAccessible* const client = client_of(window);
    if (client == nullptr)
        return 2;
    ShowWindow(window, SW_HIDE);
    for (LONG id = 0; id <= 3; ++id) {
        VARIANT flags;
        VariantInit(&flags);
        client->get_accState(child(id), &flags);
        char line[64];
        std::snprintf(line, sizeof line, "hidden %ld 0x%lx", id, flags.lVal);
        say(line);
    }
    ShowWindow(window, SW_SHOWNA);
    client->Release();
    return 0;
}

// The client object kept past the toy's end: closed through the tree, then asked again and
// again until its process is gone. Every answer after the window went must be a failure.
int outlive()
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    // Opened while the toy still runs: the handle keeps standing for that process after it ends,
    // and the right to wait on it is all that is needed.
    HANDLE const process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
    IAccessible* const client = client_of(window);
    if (client == nullptr || process == nullptr)
        return fail("no client object or process");
    if (HRESULT const result = client->accDoDefaultAction(child(3)); FAILED(result))
        return fail("accDoDefaultAction failed", result);
    say("pressed");
    DWORD const start = GetTickCount();
    bool gone = false;
    int answered_after = 0;
    while (!gone) {
        if (GetTickCount() - start > deadline_ms)
            return fail("the toy did not end");
        // Looked at before the calls below. A window that goes while they run is not counted in
        // this round, since their answers may still have come from a living window.
        bool const window_gone = IsWindow(window) == FALSE;
        // The loop ends only after the round in which this turned true, so the calls are made at
        // least once with the process gone.
        gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        LONG count = 0;
        VARIANT role;
        VariantInit(&role);
        BSTR text = nullptr;
        VARIANT end;
        VariantInit(&end);
        // Calls of several kinds, returning a number, a text and a variant, so that each way of
        // answering is tried while the toy shuts down.
        HRESULT const results[] = { client->get_accChildCount(&count), client->get_accRole(child(1), &role),
            client->get_accDescription(child(2), &text), client->accNavigate(NAVDIR_NEXT, child(1), &end) };
        SysFreeString(text);
        if (window_gone)
            for (HRESULT const result : results)
                if (SUCCEEDED(result))
                    ++answered_after;
        Sleep(10);
    }
    // A last call to the dead process's object, which must fail without harm.
    LONG count = 0;
    HRESULT const last = client->get_accChildCount(&count);
    client->Release();
    CloseHandle(process);
    char line[96];
    // Wanted is an answered-after of 0 and a last of "failed". The numbers are only printed, and
    // the status is 0 either way, so the caller has to judge the line.
    std::snprintf(line, sizeof line, "ended answered-after=%d last=%s", answered_after, FAILED(last) ? "failed" : "ok");
    say(line);
    return 0;
}

int screen_reader(bool on)
{
    // SPIF_SENDCHANGE tells running programs of the change. The setting is not written to the
    // user's profile.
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
    // Reads the window's style bit, which tells what the window is now, not how it was created.
    say((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0 ? "topmost 1" : "topmost 0");
    return 0;
}

// The child of the latest focus event, -1 for none since it was last reset. focused() writes it,
// and the steps in keys() read it.
LONG last_focus = -1;

void CALLBACK focused(HWINEVENTHOOK, DWORD event, HWND, LONG object, LONG id, DWORD, DWORD)
{
    // Only focus within the client area counts; events for other parts of the window carry ids
    // that mean something else.
    if (event == EVENT_OBJECT_FOCUS && object == OBJID_CLIENT)
        last_focus = id;
}

// Pumps messages until `done` or the deadline; false at the deadline.
template <typename Done>
bool wait_for(Done const& done)
{
    DWORD const start = GetTickCount();
    // Tested before the first wait, so a condition that already holds returns at once. After that
    // it is tested again at least about every 20 ms, message or not.
    while (!done()) {
        if (GetTickCount() - start > deadline_ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    return true;
}

// 0 is the window itself and a higher number a child; -1 covers both no focus and no answer.
LONG focus_of(HWND window)
{
    IAccessible* const client = client_of(window);
    if (client == nullptr)
        return -1;
    VARIANT focus;
    VariantInit(&focus);
    client->get_accFocus(&focus);
    client->Release();
    return focus.vt == VT_I4 ? focus.lVal : -1;
}

int keys(int count, wchar_t** steps)
{
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    WNDCLASSW type {};
    type.lpfnWndProc = DefWindowProcW;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"a11y_reader";
    RegisterClassW(&type);
    // A window of its own gives the keyboard a place outside the toy to start from, so a later
    // step can show the toy taking the foreground or handing it back.
    HWND const own = CreateWindowExW(0, L"a11y_reader", L"a11y_reader", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 200,
        100, nullptr, nullptr, type.hInstance, nullptr);
    if (own == nullptr)
        return fail("cannot make the reader's window");
    SetForegroundWindow(own);
    // SendInput reaches whichever window is in front, so no key may be sent before this holds.
    if (!wait_for([&] { return GetForegroundWindow() == own; }))
        return fail("the reader's window did not get the foreground");
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HWINEVENTHOOK const hook
        = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, focused, process, 0, WINEVENT_OUTOFCONTEXT);
    if (hook == nullptr)
        return fail("SetWinEventHook failed");
    // Wine may hand the foreground to its desktop window for a moment just after the toy took it:
    // a key sent then goes there, and is sent again once the toy has the foreground back.
    std::function<void()> last_key;
    auto const send = [&](std::initializer_list<WORD> held, WORD key) {
        // Copied, because the list given to `send` is gone after the call, while `last_key` may
        // send the same keys again much later.
        std::vector<WORD> const modifiers(held);
        last_key = [modifiers, key] {
            std::vector<INPUT> inputs;
            auto const add = [&](WORD code, bool up) {
                INPUT input {};
                input.type = INPUT_KEYBOARD;
                input.ki.wVk = code;
                input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
                inputs.push_back(input);
            };
            // Modifiers go down in order and come up in reverse around the key: shift-tab sends
            // Shift down, Tab down, Tab up, Shift up.
            for (WORD const modifier : modifiers)
                add(modifier, false);
            add(key, false);
            add(key, true);
            for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
                add(*modifier, true);
            // All in one call, so no other input can slip in between a modifier and its key.
            SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        };
        last_key();
    };
    for (int n = 0; n < count; ++n) {
        std::wstring const step = steps[n];
        if (step == L"combo") {
            // Forgets earlier focus events, so that a following focus=N needs one raised after the
            // combination.
            last_focus = -1;
            send({ VK_CONTROL, VK_MENU, VK_SHIFT }, 'M');
            // Not kept for sending again. The combination is pressed while another window may be
            // in front, which the focus step would take for a lost foreground, and it would press
            // it a second time.
            last_key = nullptr;
        } else if (step == L"tab") {
            send({}, VK_TAB);
        } else if (step == L"shift-tab") {
            send({ VK_SHIFT }, VK_TAB);
        } else if (step == L"left") {
            send({}, VK_LEFT);
        } else if (step == L"right") {
            send({}, VK_RIGHT);
        } else if (step == L"enter") {
            send({}, VK_RETURN);
        } else if (step == L"space") {
            send({}, VK_SPACE);
        } else if (step == L"esc") {
            send({}, VK_ESCAPE);
        } else if (step.rfind(L"focus=", 0) == 0) {
            // Skips the six characters of "focus=".
            LONG const id = std::wcstol(step.c_str() + 6, nullptr, 10);
            bool lost = false;
            auto const arrived = [&] {
                // Each loss of the foreground sends the last key again once, when the toy is back
                // in front. `lost` is cleared before sending, so the key is not repeated on every
                // look.
                if (GetForegroundWindow() != window) {
                    lost = true;
                } else if (lost && last_key) {
                    lost = false;
                    last_key();
                }
                // Both have to agree: the event a reader is told of, and the answer it gets when
                // it asks.
                return last_focus == id && focus_of(window) == id;
            };
            if (!wait_for(arrived))
                return fail(("no focus on child " + std::to_string(id) + " (last focus event on "
                    + std::to_string(last_focus) + ", get_accFocus " + std::to_string(focus_of(window)) + ")")
                                .c_str());
        } else if (step == L"foreground=toy" || step == L"foreground=reader") {
            HWND const expected = step == L"foreground=toy" ? window : own;
            // Should this fail, the message skips the eleven characters of "foreground=" and
            // prints both window handles, to show who had the foreground instead.
            if (!wait_for([&] { return GetForegroundWindow() == expected; }))
                return fail(("the foreground did not go to the " + utf8(step.c_str() + 11) + " but to "
                    + std::to_string(reinterpret_cast<std::uintptr_t>(GetForegroundWindow())) + ", not "
                    + std::to_string(reinterpret_cast<std::uintptr_t>(expected)))
                                .c_str());
        } else if (step == L"ended") {
            if (!wait_for([&] { return IsWindow(window) == FALSE; }))
                return fail("the toy's window did not go");
        } else {
            return fail("unknown step");
        }
        // Printed after the step is done, so the last line of output tells how far a failed run
        // came.
        say(utf8(step.c_str()));
    }
    UnhookWinEvent(hook);
    DestroyWindow(own);
    return 0;
}

}

int wmain(int argc, wchar_t** argv)
{
    // The apartment has to exist before the first accessible object is asked for, and every
    // command runs on this one thread.
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return fail("CoInitializeEx failed");
    std::wstring const command = argc > 1 ? argv[1] : L"";
    // Stands when no command matches: the usage message below is printed and its return value is
    // not used. A command that lacks its argument ends there too.
    int status = 2;
    if (command == L"tree")
        status = tree();
    else if (command == L"listen" && argc > 2)
        status = listen(std::wcstol(argv[2], nullptr, 10));
    else if (command == L"press" && argc > 2)
        status = press(std::wcstol(argv[2], nullptr, 10));
    else if (command == L"screen-reader" && argc > 2)
        status = screen_reader(std::wstring(argv[2]) == L"on");
    else if (command == L"keys")
        status = keys(argc - 2, argv + 2);
    else if (command == L"topmost")
        status = topmost();
    else if (command == L"state" && argc > 2)
        status = state(std::wcstol(argv[2], nullptr, 10));
    else if (command == L"watch-states" && argc > 2)
        status = watch_states(std::wcstol(argv[2], nullptr, 10));
    else if (command == L"navigate")
        status = navigate();
    else if (command == L"hidden")
        status = hidden();
    else if (command == L"outlive")
        status = outlive();
    else
        fail("usage: a11y_reader tree | listen COUNT | press ID | keys STEP... | screen-reader on|off | topmost | "
             "state ID "
             "| watch-states SECONDS | navigate | hidden | outlive");
    CoUninitialize();
    return status;
}
