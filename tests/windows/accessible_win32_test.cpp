// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
//
// The window's accessible objects in the toy's own process, where a reader's call after the
// window went can be made at will: every MSAA method then says the object is gone, and the
// UI Automation root is no longer handed out for the window.
#include "app/win32/accessible.h"
#include "app/win32/uia_api.h"
#include "app/win32/wide.h"
#include "tests/unit/rig.h"

#include <gtest/gtest.h>
#include <oleacc.h>

#include <functional>
#include <string>
#include <vector>

namespace mofu::testing {
namespace {

// Hosts the toy's accessibility code on a real popup window in the test process and compares what
// a client gets before and after withdraw(). The window procedure is a plain function with no
// fixture to ask, so it finds the Accessibility object through this pointer. SetUp sets it once
// the object exists, and it is cleared before that object is freed. The tests fetch an object
// through MSAA or UI Automation, call withdraw() while the window handle is still valid, and ask
// again.
win32::Accessibility* served = nullptr;

// Passes WM_GETOBJECT to the object under test and leaves the rest to the system. While served is
// null, as during window creation and destruction, WM_GETOBJECT also gets the default answer.
LRESULT CALLBACK answer(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_GETOBJECT && served != nullptr)
        return served->get_object(wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

// MSAA names a child by a VT_I4 variant; id 0 is CHILDID_SELF, the object itself, so child(0) asks
// about the whole and child(1) about its first simple element.
VARIANT child(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// The name goes into the failure message, since the loops run every call through the same
// expectation line.
struct Call {
    char const* name;
    std::function<HRESULT(IAccessible&)> call;
};

// Every IAccessible and IDispatch method, each with arguments it accepts while the window lives.
std::vector<Call> every_method()
{
    // Adapts a method with a string result to Call's signature. The caller owns a returned BSTR,
    // and SysFreeString accepts null, so a method that fails or has no text needs no separate
    // path.
    auto const text = [](auto method) {
        return [method](IAccessible& object) {
            BSTR got = nullptr;
            HRESULT const result = method(object, &got);
            SysFreeString(got);
            return result;
        };
    };
    // The same for methods that answer with a VARIANT. VariantClear frees whatever came back,
    // including the reference when the answer is an object and not a child id.
    auto const variant = [](auto method) {
        return [method](IAccessible& object) {
            VARIANT got;
            VariantInit(&got);
            HRESULT const result = method(object, &got);
            VariantClear(&got);
            return result;
        };
    };
    return {
        { "GetTypeInfoCount",
            [](IAccessible& o) {
                UINT count = 0;
                return o.GetTypeInfoCount(&count);
            } },
        { "GetTypeInfo",
            [](IAccessible& o) {
                ITypeInfo* info = nullptr;
                return o.GetTypeInfo(0, 0, &info);
            } },
        { "get_accParent",
            [](IAccessible& o) {
                IDispatch* parent = nullptr;
                // A successful call may hand over a reference, which is released here; the result
                // is kept first because it is what the test compares.
                HRESULT const result = o.get_accParent(&parent);
                if (parent != nullptr)
                    parent->Release();
                return result;
            } },
        { "get_accChildCount",
            [](IAccessible& o) {
                LONG count = 0;
                return o.get_accChildCount(&count);
            } },
        { "get_accChild",
            [](IAccessible& o) {
                IDispatch* found = nullptr;
                return o.get_accChild(child(1), &found);
            } },
        { "get_accName", text([](IAccessible& o, BSTR* out) { return o.get_accName(child(0), out); }) },
        { "get_accValue", text([](IAccessible& o, BSTR* out) { return o.get_accValue(child(1), out); }) },
        { "get_accDescription", text([](IAccessible& o, BSTR* out) { return o.get_accDescription(child(2), out); }) },
        { "get_accRole", variant([](IAccessible& o, VARIANT* out) { return o.get_accRole(child(1), out); }) },
        { "get_accState", variant([](IAccessible& o, VARIANT* out) { return o.get_accState(child(3), out); }) },
        { "get_accHelp", text([](IAccessible& o, BSTR* out) { return o.get_accHelp(child(0), out); }) },
        { "get_accHelpTopic",
            [](IAccessible& o) {
                BSTR file = nullptr;
                LONG topic = 0;
                HRESULT const result = o.get_accHelpTopic(&file, child(0), &topic);
                SysFreeString(file);
                return result;
            } },
        { "get_accKeyboardShortcut",
            text([](IAccessible& o, BSTR* out) { return o.get_accKeyboardShortcut(child(0), out); }) },
        { "get_accFocus", variant([](IAccessible& o, VARIANT* out) { return o.get_accFocus(out); }) },
        { "get_accSelection", variant([](IAccessible& o, VARIANT* out) { return o.get_accSelection(out); }) },
        { "get_accDefaultAction",
            text([](IAccessible& o, BSTR* out) { return o.get_accDefaultAction(child(2), out); }) },
        { "accSelect", [](IAccessible& o) { return o.accSelect(SELFLAG_TAKEFOCUS, child(2)); } },
        { "accLocation",
            [](IAccessible& o) {
                LONG left = 0;
                LONG top = 0;
                LONG width = 0;
                LONG height = 0;
                return o.accLocation(&left, &top, &width, &height, child(2));
            } },
        { "accNavigate",
            variant([](IAccessible& o, VARIANT* out) { return o.accNavigate(NAVDIR_NEXT, child(1), out); }) },
        { "accHitTest", variant([](IAccessible& o, VARIANT* out) { return o.accHitTest(5, 5, out); }) },
        // The headline has no action: nothing is pressed while the window lives.
        { "accDoDefaultAction", [](IAccessible& o) { return o.accDoDefaultAction(child(1)); } },
        { "put_accName", [](IAccessible& o) { return o.put_accName(child(0), nullptr); } },
        { "put_accValue", [](IAccessible& o) { return o.put_accValue(child(0), nullptr); } },
    };
}

// Gives each test its own COM apartment, window, ticker rig and Accessibility object.
class AccessibleWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        WNDCLASSW type {};
        type.lpfnWndProc = answer;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"accessible_win32_test";
        // The class stays registered for the life of the process. In a later test this call fails
        // because the name is taken, and the window is created from the first registration.
        RegisterClassW(&type);
        window = CreateWindowExW(0, type.lpszClassName, L"もふ電波NEWS", WS_POPUP, 10, 20, 320, 64, nullptr, nullptr,
            type.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        rig.set_news({ { text("news") } });
        rig.start_ticker();
        // The callbacks capture the fixture and read window and rig.back when called, so both must
        // outlive this object. The fourth runs its handler before returning, so nothing is left
        // queued for a message loop that the tests never run.
        accessibility = std::make_unique<win32::Accessibility>(win32::AccessibleHost {
            [this] { return window; },
            [] { return 96U; },
            [this]() -> Back& { return *rig.back; },
            [](std::function<void()> const& handler) { handler(); },
            [] { return std::optional<accessible::Item>(); },
        });
        served = accessibility.get();
    }

    // Order matters: served is cleared first so that messages sent by DestroyWindow cannot reach a
    // freed object, and COM is closed last, after the objects that use it. The window is null if
    // SetUp stopped before creating it.
    void TearDown() override
    {
        served = nullptr;
        accessibility.reset();
        if (window != nullptr)
            DestroyWindow(window);
        CoUninitialize();
    }

    // Fetches the object as a screen reader would: oleacc sends WM_GETOBJECT to the window and
    // turns the reply into an interface pointer. The caller owns the reference and must release
    // it.
    IAccessible* client_object()
    {
        IAccessible* object = nullptr;
        EXPECT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(
            window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible, reinterpret_cast<void**>(&object))));
        return object;
    }

    Rig rig;
    HWND window = nullptr;
    std::unique_ptr<win32::Accessibility> accessibility;
};

// Holds one reference across withdraw() and then across the destruction of the Accessibility
// object.
TEST_F(AccessibleWindow, EveryMethodSaysTheObjectIsGoneOnceTheWindowWent)
{
    IAccessible* const object = client_object();
    ASSERT_NE(object, nullptr);
    // This first pass gives the second its meaning: an object that always answered
    // CO_E_OBJNOTCONNECTED would fail here. Other errors pass, so a method may be unsupported.
    for (Call const& c : every_method())
        EXPECT_NE(c.call(*object), CO_E_OBJNOTCONNECTED) << c.name << " while the window lives";
    accessibility->withdraw(window);
    for (Call const& c : every_method())
        EXPECT_EQ(c.call(*object), CO_E_OBJNOTCONNECTED) << c.name << " after the window went";
    // The reader's reference outlives the window's own.
    served = nullptr;
    // From here only the client's reference keeps the object alive, so it has to answer without
    // the Accessibility that made it. The reset in TearDown then does nothing.
    accessibility.reset();
    LONG count = 0;
    EXPECT_EQ(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    object->Release();
}

TEST_F(AccessibleWindow, TheClientObjectIsHandedOutOnlyWhileTheWindowLives)
{
    // On the window's own thread SendMessageW calls the window procedure directly. A non-zero
    // result means an object was offered; zero means none.
    EXPECT_NE(SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT)), 0);
    // served stays set, so later WM_GETOBJECT messages still go through get_object, and its
    // behaviour after withdrawal is what gets tested, not the null check in answer.
    accessibility->withdraw(window);
    // Answered as any window answers: the system's own object, not the toy's.
    IAccessible* const object = client_object();
    ASSERT_NE(object, nullptr);
    LONG count = 0;
    EXPECT_NE(object->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    object->Release();
}

// UI Automation in the window's own process, as far as this system's client functions go.
TEST_F(AccessibleWindow, TheUiAutomationRootIsTheWindowUntilItWent)
{
    using Node = struct NodeHandle*;
    // The client functions are looked up at run time, in the system directory only; a missing
    // export gives a null pointer, which the assertion below catches before any call.
    HMODULE const core = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    ASSERT_NE(core, nullptr);
    auto const node_from_handle = reinterpret_cast<HRESULT(WINAPI*)(HWND, Node*)>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeFromHandle")));
    auto const get_property = reinterpret_cast<HRESULT(WINAPI*)(Node, PROPERTYID, VARIANT*)>(
        reinterpret_cast<void*>(GetProcAddress(core, "UiaGetPropertyValue")));
    auto const release
        = reinterpret_cast<BOOL(WINAPI*)(Node)>(reinterpret_cast<void*>(GetProcAddress(core, "UiaNodeRelease")));
    ASSERT_TRUE(node_from_handle != nullptr && get_property != nullptr && release != nullptr);
    // Turns every outcome into a string, so that a mismatch shows whether the node, the property
    // or the value differed. Each call gets a fresh node and therefore sees the window's present
    // state.
    auto const read = [&](PROPERTYID property) {
        Node node = nullptr;
        std::string text = "no node";
        if (SUCCEEDED(node_from_handle(window, &node))) {
            VARIANT value;
            VariantInit(&value);
            HRESULT const result = get_property(node, property, &value);
            // Strings carry their length in UTF-16 units: an automation id of "window" reads as
            // "6:window". Integers such as the control type are printed in decimal, and other
            // types show only their variant tag.
            text = FAILED(result)     ? "failed"
                : value.vt == VT_BSTR ? std::to_string(SysStringLen(value.bstrVal)) + ":" + win32::utf8(value.bstrVal)
                : value.vt == VT_I4   ? std::to_string(value.lVal)
                                      : "vt " + std::to_string(value.vt);
            VariantClear(&value);
            release(node);
        }
        return text;
    };
    EXPECT_EQ(read(win32::uia::control_type_property), std::to_string(win32::uia::window_control));
    EXPECT_EQ(read(win32::uia::automation_id_property), "6:window");
    // The window itself still exists, so the same handle can be asked again.
    accessibility->withdraw(window);
    // The window's own host provider answers now, and it has no automation id of the toy's.
    EXPECT_NE(read(win32::uia::automation_id_property), "6:window");
}

}
}
