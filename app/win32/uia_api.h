// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#pragma once

// What the window needs of UI Automation beyond mingw-w64 10's headers, which declare the
// provider interfaces and property ids but no event ids, control types, Invoke pattern or
// import library: the values come from Microsoft's documentation, the functions are bound
// at run time from the system's UIAutomationCore.dll.
#include <windows.h>

#include <ole2.h>
#include <uiautomationcore.h>

namespace mofu::win32::uia {

inline constexpr EVENTID property_changed_event = 20004; // UIA_AutomationPropertyChangedEventId
inline constexpr EVENTID focus_changed_event = 20005; // UIA_AutomationFocusChangedEventId
inline constexpr EVENTID invoked_event = 20009; // UIA_Invoke_InvokedEventId
inline constexpr EVENTID live_region_changed_event = 20024; // UIA_LiveRegionChangedEventId

inline constexpr CONTROLTYPEID button_control = 50000; // UIA_ButtonControlTypeId
inline constexpr CONTROLTYPEID text_control = 50020; // UIA_TextControlTypeId
inline constexpr CONTROLTYPEID window_control = 50032; // UIA_WindowControlTypeId

inline constexpr PATTERNID invoke_pattern = 10000; // UIA_InvokePatternId

inline constexpr PROPERTYID bounding_rectangle_property = 30001;
inline constexpr PROPERTYID control_type_property = 30003;
inline constexpr PROPERTYID name_property = 30005;
inline constexpr PROPERTYID accelerator_key_property = 30006;
inline constexpr PROPERTYID has_keyboard_focus_property = 30008;
inline constexpr PROPERTYID is_keyboard_focusable_property = 30009;
inline constexpr PROPERTYID is_enabled_property = 30010;
inline constexpr PROPERTYID automation_id_property = 30011;
inline constexpr PROPERTYID help_text_property = 30013;
inline constexpr PROPERTYID native_window_handle_property = 30020;
inline constexpr PROPERTYID is_offscreen_property = 30022;
inline constexpr PROPERTYID item_status_property = 30026;
inline constexpr PROPERTYID is_invoke_pattern_available_property = 30031;
inline constexpr PROPERTYID live_setting_property = 30135;
inline constexpr PROPERTYID full_description_property = 30159;

inline constexpr int live_setting_polite = 1; // LiveSetting's Polite
inline constexpr int append_runtime_id = 3; // UiaAppendRuntimeId
inline constexpr LONG root_object_id = -25; // UiaRootObjectId

inline constexpr HRESULT element_not_available = static_cast<HRESULT>(0x80040201); // UIA_E_ELEMENTNOTAVAILABLE
inline constexpr HRESULT not_supported = static_cast<HRESULT>(0x80040204); // UIA_E_NOTSUPPORTED

// IInvokeProvider, {54fcb24b-e18e-47a2-b4d3-eccbe77599a2}.
inline constexpr IID invoke_provider_id { 0x54fcb24b, 0xe18e, 0x47a2,
    { 0xb4, 0xd3, 0xec, 0xcb, 0xe7, 0x75, 0x99, 0xa2 } };
struct InvokeProvider : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Invoke() = 0;
};

// The provider side of UIAutomationCore.dll and the few oleaut32 calls its values need, each
// null where the system lacks it (Wine 8, for one, has no UiaRaiseNotificationEvent).
struct Core {
    LRESULT(WINAPI* return_raw_element_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
    HRESULT(WINAPI* host_provider_from_hwnd)(HWND, IRawElementProviderSimple**) = nullptr;
    HRESULT(WINAPI* raise_automation_event)(IRawElementProviderSimple*, EVENTID) = nullptr;
    HRESULT(WINAPI* raise_property_changed_event)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
    HRESULT(WINAPI* disconnect_provider)(IRawElementProviderSimple*) = nullptr;
    BSTR(WINAPI* allocate_string)(OLECHAR const*, UINT) = nullptr;
    void(WINAPI* free_string)(BSTR) = nullptr;
    SAFEARRAY*(WINAPI* create_vector)(VARTYPE, LONG, ULONG) = nullptr;
    HRESULT(WINAPI* put_element)(SAFEARRAY*, LONG*, void*) = nullptr;

    // Enough to serve a tree: the window answers UI Automation clients at all.
    [[nodiscard]] bool serves() const
    {
        return return_raw_element_provider != nullptr && host_provider_from_hwnd != nullptr
            && allocate_string != nullptr && free_string != nullptr && create_vector != nullptr
            && put_element != nullptr;
    }
};

// Loaded from the system folder at the first call: neither DLL is a known DLL, so a static
// import would load a copy dropped beside the program.
Core const& core();

}
