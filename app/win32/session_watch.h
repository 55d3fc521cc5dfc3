// SPDX-License-Identifier: MIT
#pragma once

#include "app/ticking.h"

#include <windows.h>

#include <optional>

namespace mofu::win32 {

// Has `window` told when the session locks or unlocks (WM_WTSSESSION_CHANGE) and when the console's
// display goes off or on (WM_POWERBROADCAST), for as long as it lives.
class SessionWatch {
public:
    explicit SessionWatch(HWND window);
    ~SessionWatch();
    SessionWatch(SessionWatch const&) = delete;
    SessionWatch& operator=(SessionWatch const&) = delete;

    struct Change {
        Unseen why;
        bool holds;
    };
    // What a message says of who can see the toy; none for any other message.
    [[nodiscard]] static std::optional<Change> change_of(UINT message, WPARAM wparam, LPARAM lparam);

private:
    HWND m_window;
    HMODULE m_wtsapi = nullptr;
    HPOWERNOTIFY m_display = nullptr;
};

}
