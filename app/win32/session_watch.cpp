// SPDX-License-Identifier: MIT
#include "app/win32/session_watch.h"

#include <cstring>

namespace mofu::win32 {

namespace {

// GUID_SESSION_DISPLAY_STATUS, the display of this session (a remote one's too): 0 off, 1 on, 2 dimmed.
constexpr GUID session_display_status { 0x2b84c20e, 0xad23, 0x4ddf,
    { 0x93, 0xdb, 0x05, 0xff, 0xbd, 0x7e, 0xfc, 0xa5 } };
constexpr DWORD notify_for_this_session = 0; // NOTIFY_FOR_THIS_SESSION

// A null module gives a null function, so a caller tests one pointer whether the library or the
// export is absent.
template <typename Function>
Function function_of(HMODULE module, char const* name)
{
    return module == nullptr ? nullptr
                             : reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}

SessionWatch::SessionWatch(HWND window)
    : m_window(window)
{
    // wtsapi32 is no known DLL: from the system folder, and only for this.
    m_wtsapi = LoadLibraryExW(L"wtsapi32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (auto const watch = function_of<BOOL(WINAPI*)(HWND, DWORD)>(m_wtsapi, "WTSRegisterSessionNotification"))
        watch(window, notify_for_this_session);
    m_display = RegisterPowerSettingNotification(window, &session_display_status, DEVICE_NOTIFY_WINDOW_HANDLE);
}

SessionWatch::~SessionWatch()
{
    if (m_display != nullptr)
        UnregisterPowerSettingNotification(m_display);
    if (auto const unwatch = function_of<BOOL(WINAPI*)(HWND)>(m_wtsapi, "WTSUnRegisterSessionNotification"))
        unwatch(m_window);
    // Freed last, because the function just called lives in this library.
    if (m_wtsapi != nullptr)
        FreeLibrary(m_wtsapi);
}

std::optional<SessionWatch::Change> SessionWatch::change_of(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_WTSSESSION_CHANGE) {
        // A session whose remote or console connection went is seen by no one, as a locked one.
        if (wparam == WTS_SESSION_LOCK || wparam == WTS_REMOTE_DISCONNECT || wparam == WTS_CONSOLE_DISCONNECT)
            return Change { Unseen::locked, true };
        if (wparam == WTS_SESSION_UNLOCK || wparam == WTS_REMOTE_CONNECT || wparam == WTS_CONSOLE_CONNECT)
            return Change { Unseen::locked, false };
        return std::nullopt;
    }
    if (message == WM_POWERBROADCAST && wparam == PBT_POWERSETTINGCHANGE && lparam != 0) {
        auto const* const setting = reinterpret_cast<POWERBROADCAST_SETTING const*>(lparam);
        if (setting->PowerSetting != session_display_status || setting->DataLength < sizeof(DWORD))
            return std::nullopt;
        DWORD state = 0;
        std::memcpy(&state, setting->Data, sizeof state);
        // Dimmed is still seen.
        return Change { Unseen::display_off, state == 0 };
    }
    return std::nullopt;
}

}
