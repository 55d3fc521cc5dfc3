// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#include "app/win32/cloak_watch.h"

#include <algorithm>
#include <vector>

namespace mofu::win32 {

namespace {

constexpr DWORD dwmwa_cloaked = 14; // DWMWA_CLOAKED: nonzero while cloaked, for whatever reason

// The live watches of this thread: a win event hook carries no pointer of its own.
thread_local std::vector<CloakWatch*> watches;

CloakWatch::Attribute system_attribute(HMODULE& dwmapi)
{
    // dwmapi is no known DLL: from the system folder, and only for this.
    dwmapi = LoadLibraryExW(L"dwmapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return dwmapi == nullptr ? nullptr
                             : reinterpret_cast<CloakWatch::Attribute>(
                                 reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmGetWindowAttribute")));
}

}

CloakWatch::CloakWatch(HWND window, std::function<void(bool)> changed)
    : CloakWatch(window, std::move(changed), nullptr)
{
    m_attribute = system_attribute(m_dwmapi);
    m_cloaked = asked(false);
}

CloakWatch::CloakWatch(HWND window, std::function<void(bool)> changed, Attribute attribute)
    : m_window(window)
    , m_changed(std::move(changed))
    , m_attribute(attribute)
{
    watches.push_back(this);
    // Out of context: the events come to this thread's message loop, no DLL goes into other processes.
    // Every process: the cloak of a window is raised by the shell, not by the window's own process.
    m_hook
        = SetWinEventHook(EVENT_OBJECT_CLOAKED, EVENT_OBJECT_UNCLOAKED, nullptr, on_event, 0, 0, WINEVENT_OUTOFCONTEXT);
    m_cloaked = asked(false);
}

CloakWatch::~CloakWatch()
{
    if (m_hook != nullptr)
        UnhookWinEvent(m_hook);
    std::erase(watches, this);
    if (m_dwmapi != nullptr)
        FreeLibrary(m_dwmapi);
}

bool CloakWatch::asked(bool otherwise) const
{
    DWORD cloaked = 0;
    if (m_attribute == nullptr || FAILED(m_attribute(m_window, dwmwa_cloaked, &cloaked, sizeof cloaked)))
        return otherwise;
    return cloaked != 0;
}

void CALLBACK CloakWatch::on_event(
    HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD) noexcept
{
    if (object != OBJID_WINDOW || child != CHILDID_SELF)
        return;
    auto const watch = std::find_if(watches.begin(), watches.end(),
        [&](CloakWatch const* w) { return w->m_hook == hook && w->m_window == window; });
    if (watch == watches.end())
        return;
    // DWM's own word where it gives one: the event says only that something changed.
    (*watch)->update((*watch)->asked(event == EVENT_OBJECT_CLOAKED));
}

void CloakWatch::update(bool cloaked)
{
    if (cloaked == m_cloaked)
        return;
    m_cloaked = cloaked;
    m_changed(cloaked);
}

}
