// SPDX-License-Identifier: MIT
#pragma once

#include "app/accessible_model.h"

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mofu {
class Back;
}

namespace mofu::win32 {

class WindowAccessible;
class UiaProvider;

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

// What both the MSAA object and the UI Automation provider read of the window the same way.
std::string title_of(HWND window);
// Physical screen pixels of the item's place at the window's scale, the rounding its painting uses.
RECT screen_place(AccessibleHost const& host, HWND window, accessible::Item item);
// The item under a point in physical screen pixels; none outside the client area.
std::optional<accessible::Item> item_at_screen(AccessibleHost const& host, HWND window, POINT at);
// Whether the keyboard is on `item`: a button in the keyboard mode, or the window itself outside it.
bool keyboard_on(AccessibleHost const& host, HWND window, accessible::Item item);

// The window for Microsoft Active Accessibility: its client area as an IAccessible
// and for UI Automation, both presenting the logic's accessible model, the events a
// reader hears on either, and the window kept topmost while a reader runs, since
// readers drop events from background windows.
class Accessibility {
public:
    explicit Accessibility(AccessibleHost host);
    ~Accessibility();
    Accessibility(Accessibility const&) = delete;
    Accessibility& operator=(Accessibility const&) = delete;

    // WM_GETOBJECT: the UI Automation root for UiaRootObjectId, the MSAA client object for
    // OBJID_CLIENT, else the system's answer.
    [[nodiscard]] LRESULT get_object(WPARAM wparam, LPARAM lparam);
    // The headline has a new name: a name change and a polite live-region change.
    void headline_renamed();
    // The keyboard's focus moved to `item` (the window itself, or a button).
    void focus_moved(accessible::Item item);
    // The window is about to paint: a button whose pressed look came or went since the last
    // paint is told to readers as a state change, once it is what they would see.
    void follow_looks();
    // WM_DESTROY: the providers withdrawn from the window and disconnected, the annotation
    // cleared; a reader still holding an object is told it is gone (CO_E_OBJNOTCONNECTED).
    void withdraw(HWND window);
    // Topmost while the system says a screen reader runs; asked at start and on WM_SETTINGCHANGE.
    void follow_screen_reader();

private:
    AccessibleHost m_host;
    WindowAccessible* m_object = nullptr;
    std::unique_ptr<UiaProvider> m_automation;
    std::array<bool, accessible::child_count> m_pressed_look {};
    bool m_live_set = false;
    bool m_withdrawn = false;
    bool m_made_topmost = false;
};

}
