#pragma once

#include "app/accessible_model.h"

#include <windows.h>

#include <functional>
#include <optional>

namespace mofu {
class Back;
}

namespace mofu::win32 {

class WindowAccessible;

// What the window's accessible object reads of the window, asked anew at each call.
struct AccessibleHost {
    std::function<HWND()> window; // null once the window is gone
    std::function<UINT()> dpi;
    std::function<Back&()> back;
    // Runs a press as one event of the logic, through the failure path.
    std::function<void(std::function<void()> const&)> dispatch;
    // The button the keyboard has, if any.
    std::function<std::optional<accessible::Item>()> focus;
};

// The window for Microsoft Active Accessibility: its client area as an IAccessible
// that presents the logic's accessible model (Narrator reads it through Windows'
// own proxy to UI Automation), the events a reader hears, and the window kept
// topmost while a reader runs, since readers drop events from background windows.
class Accessibility {
public:
    explicit Accessibility(AccessibleHost host);
    ~Accessibility();
    Accessibility(Accessibility const&) = delete;
    Accessibility& operator=(Accessibility const&) = delete;

    // WM_GETOBJECT: the client object for OBJID_CLIENT, else the system's answer.
    [[nodiscard]] LRESULT get_object(WPARAM wparam, LPARAM lparam);
    // The headline has a new name: a name change and a polite live-region change.
    void headline_renamed();
    // The keyboard's focus moved to `item` (the window itself, or a button).
    void focus_moved(accessible::Item item);
    // Topmost while the system says a screen reader runs; asked at start and on WM_SETTINGCHANGE.
    void follow_screen_reader();

private:
    AccessibleHost m_host;
    WindowAccessible* m_object = nullptr;
    bool m_live_set = false;
    bool m_made_topmost = false;
};

}
