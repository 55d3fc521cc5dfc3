/*
 * Finds where a window belongs on the desktop: rectangles are gathered from Windows, and the
 * placement functions do the arithmetic on them. Both enumerations finish before they return, so
 * their callbacks can fill a local of the caller through its address in the LPARAM.
 * opening_place() only answers with a corner, while keep_on_screen() moves the window itself.
 */
#include "app/win32/desktop_place.h"

namespace mofu::win32 {

namespace {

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
    std::vector<placement::Box> boxes;
};

BOOL CALLBACK add_other(HWND window, LPARAM others_address)
{
    auto& others = *reinterpret_cast<Others*>(others_address);
    wchar_t name[64] {};
    RECT rect {};
    // `self` is passed over, or a window that already exists would be placed beside itself; hidden
    // windows do not count either.
    if (window != others.self && IsWindowVisible(window) != FALSE && GetClassNameW(window, name, 64) > 0
        && lstrcmpW(name, others.window_class) == 0 && GetWindowRect(window, &rect) != FALSE)
        others.boxes.push_back(box_of(rect));
    return TRUE;
}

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
        // Only the corner comes from the probe; if none could be created, `wanted` stays at 0, 0.
        wanted = { given.left, given.top, given.left + size.cx, given.top + size.cy };
    }
    MONITORINFO monitor {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&wanted, MONITOR_DEFAULTTOPRIMARY), &monitor) == FALSE)
        return { wanted.left, wanted.top };
    Others others { window_class, self, {} };
    EnumWindows(add_other, reinterpret_cast<LPARAM>(&others));
    placement::Box const placed = placement::beside(box_of(wanted), others.boxes, box_of(monitor.rcWork));
    return { placed.left, placed.top };
}

}
