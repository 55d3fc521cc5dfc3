// SPDX-License-Identifier: MIT
#include "app/win32/desktop_place.h"

#include <cstdint>

namespace mofu::win32 {

namespace {

// The place a copy took, on its window from before it shows until it ends, so that copies started
// together see each other's places; and the lock they take turns placing under.
constexpr wchar_t const* claim_property = L"mofunews.place";
constexpr wchar_t const* placing_lock = L"Local\\mofunews.placing";
constexpr DWORD placing_wait_ms = 10000;

// The top's sign bit flipped, so that (0,0) is no empty property.
HANDLE claim_of(POINT place)
{
    auto const value = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(place.x)) << 32U)
        | (static_cast<std::uint32_t>(place.y) ^ 0x80000000U);
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
}

POINT place_of(HANDLE claim)
{
    auto const value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(claim));
    return { static_cast<LONG>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value >> 32U))),
        static_cast<LONG>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) ^ 0x80000000U)) };
}

placement::Box box_of(RECT const& rect) { return { rect.left, rect.top, rect.right, rect.bottom }; }

BOOL CALLBACK add_work_area(HMONITOR monitor, HDC, LPRECT, LPARAM areas)
{
    MONITORINFO info {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info) != FALSE)
        reinterpret_cast<std::vector<placement::Box>*>(areas)->push_back(box_of(info.rcWork));
    // TRUE carries the enumeration on, so a monitor that gives no information is left out without
    // losing those after it.
    return TRUE;
}

struct Others {
    wchar_t const* window_class;
    HWND self;
    SIZE size;
    std::vector<placement::Box> boxes;
};

BOOL CALLBACK add_other(HWND window, LPARAM others_address)
{
    auto& others = *reinterpret_cast<Others*>(others_address);
    wchar_t name[64] {};
    RECT rect {};
    if (window == others.self || GetClassNameW(window, name, 64) == 0 || lstrcmpW(name, others.window_class) != 0)
        return TRUE;
    // Where a shown copy is now (it may have been dragged); where one not shown yet will open.
    if (IsWindowVisible(window) != FALSE && GetWindowRect(window, &rect) != FALSE) {
        others.boxes.push_back(box_of(rect));
    } else if (HANDLE const claim = GetPropW(window, claim_property); claim != nullptr) {
        POINT const at = place_of(claim);
        others.boxes.push_back({ at.x, at.y, at.x + others.size.cx, at.y + others.size.cy });
    }
    return TRUE;
}

// Held while a copy chooses its place and claims it.
class PlacingLock {
public:
    PlacingLock()
        : m_mutex(CreateMutexW(nullptr, FALSE, placing_lock))
    {
        // Abandoned by a copy that ended while placing: still this copy's now. Timed out: placed unlocked.
        if (m_mutex != nullptr) {
            DWORD const waited = WaitForSingleObject(m_mutex, placing_wait_ms);
            m_held = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        }
    }
    ~PlacingLock()
    {
        if (m_held)
            ReleaseMutex(m_mutex);
        if (m_mutex != nullptr)
            CloseHandle(m_mutex);
    }
    PlacingLock(PlacingLock const&) = delete;
    PlacingLock& operator=(PlacingLock const&) = delete;

private:
    HANDLE m_mutex;
    bool m_held = false;
};

}

std::vector<placement::Box> work_areas()
{
    std::vector<placement::Box> areas;
    EnumDisplayMonitors(nullptr, nullptr, add_work_area, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

void keep_on_screen(HWND window, RECT const& strip)
{
    RECT now {};
    if (window == nullptr || GetWindowRect(window, &now) == FALSE)
        return;
    placement::Box const box = box_of(now);
    // The strip is relative to the window: with the window's left at 300, a strip from 10 to 90
    // spans 310 to 390 on the desktop.
    placement::Box const strip_box { now.left + strip.left, now.top + strip.top, now.left + strip.right,
        now.top + strip.bottom };
    placement::Box const placed = placement::back_on_screen(box, strip_box, work_areas());
    if (placed != box)
        SetWindowPos(window, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT opening_place(SIZE size, wchar_t const* window_class, HWND self)
{
    // A popup's CW_USEDEFAULT is the desktop's corner: an overlapped window, never shown, gets the cascade.
    RECT wanted { 0, 0, size.cx, size.cy };
    if (HWND const probe = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
            size.cx, size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        probe != nullptr) {
        RECT given {};
        GetWindowRect(probe, &given);
        DestroyWindow(probe);
        wanted = { given.left, given.top, given.left + size.cx, given.top + size.cy };
    }
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&wanted, MONITOR_DEFAULTTOPRIMARY), &monitor) == FALSE)
        return { wanted.left, wanted.top };
    PlacingLock const placing;
    Others others { window_class, self, size, {} };
    EnumWindows(add_other, reinterpret_cast<LPARAM>(&others));
    placement::Box const placed = placement::beside(box_of(wanted), others.boxes, box_of(monitor.rcWork));
    POINT const place { placed.left, placed.top };
    SetPropW(self, claim_property, claim_of(place));
    return place;
}

void forget_place(HWND window) { RemovePropW(window, claim_property); }

}
