// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#pragma once

#include <windows.h>

#include <functional>

namespace mofu::win32 {

// Tells when DWM cloaks the window and when it shows it again: a window on another virtual
// desktop is cloaked, drawn nowhere, though it keeps its place and its whole visible region.
// The changes come as `changed(cloaked)` on the thread that made the watch, from its message loop.
class CloakWatch {
public:
    // dwmapi's DwmGetWindowAttribute, or a stand-in for it.
    using Attribute = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);

    CloakWatch(HWND window, std::function<void(bool)> changed);
    // With `attribute` in place of the system's; nullptr: no attribute to ask, the events alone.
    CloakWatch(HWND window, std::function<void(bool)> changed, Attribute attribute);
    ~CloakWatch();
    CloakWatch(CloakWatch const&) = delete;
    CloakWatch& operator=(CloakWatch const&) = delete;

    [[nodiscard]] bool cloaked() const { return m_cloaked; }

private:
    static void CALLBACK on_event(
        HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread, DWORD time) noexcept;
    // What DWM says of the window now; `otherwise` where it cannot say.
    [[nodiscard]] bool asked(bool otherwise) const;
    void update(bool cloaked);

    HWND m_window;
    std::function<void(bool)> m_changed;
    HMODULE m_dwmapi = nullptr;
    Attribute m_attribute = nullptr;
    HWINEVENTHOOK m_hook = nullptr;
    bool m_cloaked = false;
};

}
