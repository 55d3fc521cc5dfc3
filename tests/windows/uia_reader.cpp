// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
//
// A UI Automation client for a person checking the toy on a real Windows (and for the tests,
// as far as Wine's UI Automation goes): what Narrator would find in the window.
//   uia_reader tree          the tree: each element's type, automation id, place, name
//   uia_reader listen 10     every live-region change for ten seconds, with the headline heard
//   uia_reader invoke 閉じる  the Invoke pattern of the button of that name
//   uia_reader hit X Y       the element at that point of the screen, in physical pixels
//   uia_reader probe         each call this reader makes, with what the system answered
// It uses UIAutomationCore.dll's own functions, bound at run time from the system folder.
// Under Wine 8 only tree and probe work: UiaAddEvent answers E_NOTIMPL, and UiaNodeFromPoint and
// UiaGetPatternProvider are unimplemented, so hit and invoke abort the reader there.
#include "app/win32/uia_api.h"

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace uia = mofu::win32::uia;

using Node = struct NodeHandle*;
using PatternObject = struct PatternHandle*;
using EventHandle = struct EventHandleTag*;

// From Microsoft's documentation of uiautomationcoreapi.h, which mingw-w64 10 cannot compile in C++.
enum TreeScope {
    TreeScope_Element = 0x1,
    TreeScope_Children = 0x2,
    TreeScope_Descendants = 0x4,
    TreeScope_Subtree = 0x7
};
enum ConditionType { ConditionType_True = 0 };
struct UiaCondition {
    ConditionType type;
};
struct UiaCacheRequest {
    UiaCondition* view_condition;
    TreeScope scope;
    PROPERTYID* properties;
    int property_count;
    PATTERNID* patterns;
    int pattern_count;
    int element_mode; // AutomationElementMode_Full = 1
};
struct UiaEventArgs {
    int type;
    int event_id;
};
using EventCallback = void WINAPI(UiaEventArgs*, SAFEARRAY*, BSTR);

struct Client {
    HRESULT(WINAPI* node_from_handle)(HWND, Node*) = nullptr;
    BOOL(WINAPI* node_release)(Node) = nullptr;
    HRESULT(WINAPI* get_property_value)(Node, PROPERTYID, VARIANT*) = nullptr;
    HRESULT(WINAPI* navigate)(Node, NavigateDirection, UiaCondition*, UiaCacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT(WINAPI* node_from_variant)(VARIANT*, Node*) = nullptr;
    HRESULT(WINAPI* node_from_point)(double, double, UiaCacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT(WINAPI* node_from_focus)(UiaCacheRequest*, SAFEARRAY**, BSTR*) = nullptr;
    HRESULT(WINAPI* get_pattern_provider)(Node, PATTERNID, PatternObject*) = nullptr;
    HRESULT(WINAPI* invoke)(PatternObject) = nullptr;
    BOOL(WINAPI* pattern_release)(PatternObject) = nullptr;
    HRESULT(WINAPI* add_event)
    (Node, EVENTID, EventCallback*, TreeScope, PROPERTYID*, int, UiaCacheRequest*, EventHandle*) = nullptr;
    HRESULT(WINAPI* remove_event)(EventHandle) = nullptr;
};

Client const& client()
{
    static Client const bound = [] {
        Client found;
        HMODULE const core = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        auto const bind = [core](char const* name, auto& function) {
            if (core != nullptr)
                function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                    reinterpret_cast<void*>(GetProcAddress(core, name)));
        };
        bind("UiaNodeFromHandle", found.node_from_handle);
        bind("UiaNodeRelease", found.node_release);
        bind("UiaGetPropertyValue", found.get_property_value);
        bind("UiaNavigate", found.navigate);
        bind("UiaHUiaNodeFromVariant", found.node_from_variant);
        bind("UiaNodeFromPoint", found.node_from_point);
        bind("UiaNodeFromFocus", found.node_from_focus);
        bind("UiaGetPatternProvider", found.get_pattern_provider);
        bind("InvokePattern_Invoke", found.invoke);
        bind("UiaPatternRelease", found.pattern_release);
        bind("UiaAddEvent", found.add_event);
        bind("UiaRemoveEvent", found.remove_event);
        return found;
    }();
    return bound;
}

constexpr wchar_t const* toy_class = L"mofunews.back";
constexpr DWORD deadline_ms = 60000;

int fail(char const* what, HRESULT result = S_OK)
{
    std::fprintf(stderr, "uia_reader: %s (0x%08lx)\n", what, static_cast<unsigned long>(result));
    std::fflush(stderr);
    return 2;
}

std::string utf8(wchar_t const* text, int length)
{
    int const size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

void say(std::string const& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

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

// A property as text: strings as they are, numbers in decimal, booleans 0 or 1, a rectangle
// as left,top,width,height; empty for no value.
std::string text_of(Node node, PROPERTYID property, HRESULT* result = nullptr)
{
    VARIANT value;
    VariantInit(&value);
    HRESULT const got = client().get_property_value(node, property, &value);
    if (result != nullptr)
        *result = got;
    if (FAILED(got))
        return {};
    std::string text;
    if (value.vt == VT_BSTR && value.bstrVal != nullptr)
        text = utf8(value.bstrVal, static_cast<int>(SysStringLen(value.bstrVal)));
    else if (value.vt == VT_I4)
        text = std::to_string(value.lVal);
    else if (value.vt == VT_BOOL)
        text = value.boolVal != VARIANT_FALSE ? "1" : "0";
    else if (value.vt == (VT_ARRAY | VT_R8) && SafeArrayGetDim(value.parray) == 1) {
        double* parts = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(value.parray, reinterpret_cast<void**>(&parts)))) {
            LONG low = 0;
            LONG high = -1;
            SafeArrayGetLBound(value.parray, 1, &low);
            SafeArrayGetUBound(value.parray, 1, &high);
            for (LONG n = 0; n <= high - low; ++n)
                text += (n > 0 ? "," : "") + std::to_string(std::lround(parts[n]));
            SafeArrayUnaccessData(value.parray);
        }
    }
    VariantClear(&value);
    return text;
}

// The one node a navigation or point request found, none where there was none.
Node first_node(SAFEARRAY* found)
{
    Node node = nullptr;
    if (found == nullptr)
        return nullptr;
    LONG index[2] = { 0, 0 };
    VARIANT value;
    VariantInit(&value);
    if (SafeArrayGetDim(found) == 2 && SUCCEEDED(SafeArrayGetElement(found, index, &value)))
        client().node_from_variant(&value, &node);
    VariantClear(&value);
    SafeArrayDestroy(found);
    return node;
}

UiaCondition every { ConditionType_True };
UiaCacheRequest nothing_cached { &every, TreeScope_Element, nullptr, 0, nullptr, 0, 1 };

Node step(Node from, NavigateDirection direction, HRESULT* result = nullptr)
{
    SAFEARRAY* found = nullptr;
    BSTR structure = nullptr;
    HRESULT const got = client().navigate(from, direction, &every, &nothing_cached, &found, &structure);
    if (result != nullptr)
        *result = got;
    SysFreeString(structure);
    return SUCCEEDED(got) ? first_node(found) : nullptr;
}

char const* type_name(std::string const& type)
{
    int const id = std::atoi(type.c_str());
    return id == uia::window_control ? "Window"
        : id == uia::text_control    ? "Text"
        : id == uia::button_control  ? "Button"
                                     : "Other";
}

// One element on a line: type, automation id, place, what it is (live region, focus, status),
// then its name, which may hold spaces.
void print(Node node, char const* indent)
{
    std::string const box = text_of(node, uia::bounding_rectangle_property);
    std::string const live = text_of(node, uia::live_setting_property);
    std::string const status = text_of(node, uia::item_status_property);
    say(std::string(indent) + type_name(text_of(node, uia::control_type_property))
        + " id=" + text_of(node, uia::automation_id_property) + " box=" + (box.empty() ? "-" : box) + " live="
        + (live == "1"        ? "polite"
                : live == "2" ? "assertive"
                              : "off")
        + " focus=" + text_of(node, uia::has_keyboard_focus_property)
        + " invoke=" + text_of(node, uia::is_invoke_pattern_available_property)
        + (status.empty() ? "" : " status=" + status) + " name=" + text_of(node, uia::name_property));
}

// What lies at a point of the screen (physical pixels), by its automation id.
int hit(double x, double y)
{
    SAFEARRAY* found = nullptr;
    BSTR structure = nullptr;
    HRESULT const result = client().node_from_point(x, y, &nothing_cached, &found, &structure);
    SysFreeString(structure);
    if (FAILED(result))
        return fail("UiaNodeFromPoint failed", result);
    Node const at = first_node(found);
    say(at != nullptr ? "hit " + text_of(at, uia::automation_id_property) : std::string("hit none"));
    if (at != nullptr)
        client().node_release(at);
    return 0;
}

Node root()
{
    HWND const window = toy();
    if (window == nullptr)
        return nullptr;
    Node node = nullptr;
    HRESULT const result = client().node_from_handle(window, &node);
    if (FAILED(result)) {
        fail("UiaNodeFromHandle failed", result);
        return nullptr;
    }
    return node;
}

int tree()
{
    Node const window = root();
    if (window == nullptr)
        return fail("no toy window");
    print(window, "");
    HRESULT result = S_OK;
    for (Node child = step(window, NavigateDirection_FirstChild, &result); child != nullptr;) {
        print(child, "  ");
        Node const next = step(child, NavigateDirection_NextSibling);
        client().node_release(child);
        child = next;
    }
    client().node_release(window);
    if (FAILED(result))
        return fail("UiaNavigate failed", result);
    return 0;
}

void WINAPI heard(UiaEventArgs* event, SAFEARRAY* data, BSTR)
{
    std::string name;
    if (Node const source = data != nullptr ? first_node(data) : nullptr) {
        name = text_of(source, uia::name_property);
        client().node_release(source);
    }
    say(std::string(event->event_id == uia::live_region_changed_event ? "live " : "event ") + name);
}

int listen(int seconds)
{
    if (client().add_event == nullptr)
        return fail("this system's UI Automation has no UiaAddEvent");
    Node const window = root();
    if (window == nullptr)
        return fail("no toy window");
    UiaCacheRequest with_name { &every, TreeScope_Element, nullptr, 0, nullptr, 0, 1 };
    EventHandle handle = nullptr;
    HRESULT const result = client().add_event(
        window, uia::live_region_changed_event, &heard, TreeScope_Subtree, nullptr, 0, &with_name, &handle);
    if (FAILED(result))
        return fail("UiaAddEvent failed", result);
    say("listening");
    DWORD const start = GetTickCount();
    while (GetTickCount() - start < static_cast<DWORD>(seconds) * 1000) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE)
            DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    client().remove_event(handle);
    client().node_release(window);
    return 0;
}

int invoke(std::wstring const& wanted)
{
    Node const window = root();
    if (window == nullptr)
        return fail("no toy window");
    std::string const name = utf8(wanted.data(), static_cast<int>(wanted.size()));
    Node button = nullptr;
    for (Node child = step(window, NavigateDirection_FirstChild); child != nullptr;) {
        if (button == nullptr && text_of(child, uia::name_property) == name
            && std::atoi(text_of(child, uia::control_type_property).c_str()) == uia::button_control) {
            button = child;
            child = step(child, NavigateDirection_NextSibling);
            continue;
        }
        Node const next = step(child, NavigateDirection_NextSibling);
        client().node_release(child);
        child = next;
    }
    client().node_release(window);
    if (button == nullptr)
        return fail("no button of that name");
    PatternObject pattern = nullptr;
    HRESULT result = client().get_pattern_provider(button, uia::invoke_pattern, &pattern);
    if (SUCCEEDED(result) && pattern != nullptr)
        result = client().invoke(pattern);
    else if (SUCCEEDED(result))
        result = E_NOINTERFACE;
    if (pattern != nullptr)
        client().pattern_release(pattern);
    client().node_release(button);
    if (FAILED(result))
        return fail("the Invoke pattern failed", result);
    say("invoked");
    return 0;
}

// What each call of this reader gives here, one line a call: its name, its result, what it read.
int probe()
{
    auto const report = [](char const* call, bool bound, HRESULT result, std::string const& read) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(result));
        say(std::string(call) + " " + (bound ? code : "missing") + (read.empty() ? "" : " " + read));
    };
    HWND const window = toy();
    if (window == nullptr)
        return fail("no toy window");
    Node node = nullptr;
    HRESULT result = client().node_from_handle ? client().node_from_handle(window, &node) : E_NOTIMPL;
    report("UiaNodeFromHandle", client().node_from_handle != nullptr, result, "");
    if (node == nullptr)
        return 0;
    for (auto const& [property, label] :
        { std::pair { uia::control_type_property, "ControlType" }, std::pair { uia::name_property, "Name" },
            std::pair { uia::bounding_rectangle_property, "BoundingRectangle" },
            std::pair { uia::native_window_handle_property, "NativeWindowHandle" } }) {
        std::string const read = text_of(node, property, &result);
        report((std::string("UiaGetPropertyValue.") + label).c_str(), true, result, read);
    }
    Node const child = client().navigate ? step(node, NavigateDirection_FirstChild, &result) : nullptr;
    report("UiaNavigate.FirstChild", client().navigate != nullptr, result,
        child != nullptr ? text_of(child, uia::automation_id_property) : "");
    if (child != nullptr) {
        report("UiaGetPropertyValue.child.LiveSetting", true, S_OK, text_of(child, uia::live_setting_property));
        client().node_release(child);
    }
    client().node_release(node);
    return 0;
}

}

int wmain(int argc, wchar_t** argv)
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return fail("CoInitializeEx failed");
    std::wstring const command = argc > 1 ? argv[1] : L"";
    int status = 2;
    if (client().node_from_handle == nullptr || client().get_property_value == nullptr || client().navigate == nullptr
        || client().node_release == nullptr || client().node_from_variant == nullptr)
        status = fail("this system has no UI Automation client functions");
    else if (command == L"tree")
        status = tree();
    else if (command == L"listen" && argc > 2)
        status = listen(std::wcstol(argv[2], nullptr, 10));
    else if (command == L"invoke" && argc > 2)
        status = invoke(argv[2]);
    else if (command == L"hit" && argc > 3)
        status = hit(std::wcstod(argv[2], nullptr), std::wcstod(argv[3], nullptr));
    else if (command == L"probe")
        status = probe();
    else
        fail("usage: uia_reader tree | listen SECONDS | invoke NAME | hit X Y | probe");
    CoUninitialize();
    return status;
}
