// The keyboard's way to the window: the global combination, the keys while the window has
// the keyboard, and the focused button drawn. What each key does is the logic's (keyboard::Mode).
#include "app/geometry.h"
#include "app/win32/artwork.h"
#include "app/win32/back_window.h"

namespace mofu::win32 {

namespace {

constexpr int combination_id = 1;
constexpr UINT_PTR foreground_check = 0x6b62; // a timer of the window's own

keyboard::Key key_of(WPARAM virtual_key)
{
    switch (virtual_key) {
    case VK_TAB:
        return keyboard::Key::tab;
    case VK_LEFT:
        return keyboard::Key::left;
    case VK_RIGHT:
        return keyboard::Key::right;
    case VK_UP:
        return keyboard::Key::up;
    case VK_DOWN:
        return keyboard::Key::down;
    case VK_RETURN:
        return keyboard::Key::enter;
    case VK_SPACE:
        return keyboard::Key::space;
    case VK_ESCAPE:
        return keyboard::Key::escape;
    default:
        return keyboard::Key::other;
    }
}

Picture picture_of(accessible::Item item)
{
    return item == accessible::Item::launch ? Picture::launch_button : Picture::close_button;
}

}

void BackWindow::serve_keyboard()
{
    auto const& combination = keyboard::global_combination;
    UINT const modifiers = (combination.control ? MOD_CONTROL : 0) | (combination.alt ? MOD_ALT : 0)
        | (combination.shift ? MOD_SHIFT : 0) | MOD_NOREPEAT;
    // Taken by another program, the combination is that program's: the mouse and the
    // reader's own navigation still reach the buttons.
    RegisterHotKey(m_window, combination_id, modifiers, static_cast<UINT>(combination.key));
}

bool BackWindow::keyboard_message(UINT message, WPARAM wparam, LPARAM /*lparam*/, LRESULT& answer)
{
    auto const focus_drawn_again = [this] {
        for (accessible::Item const item : keyboard::focus_order)
            invalidate(geometry::picture_rect(picture_of(item)));
        // Wine made the activated popup a managed window and takes that back at the next change of
        // place, unmapping it: made now, not at the first move of a drag, which would end the drag.
        if (!m_keyboard.focus())
            SetWindowPos(m_window, nullptr, 0, 0, 0, 0,
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    };
    switch (message) {
    case WM_HOTKEY: {
        if (wparam != combination_id)
            return false;
        // The combination was the last input, so the system lets this window take the foreground.
        if (HWND const before = GetForegroundWindow(); before != m_window)
            m_keyboard_previous = before;
        m_keyboard.enter();
        SetForegroundWindow(m_window);
        SetFocus(m_window);
        // Watched while the keyboard is here: whether another window has taken the keyboard. (Wine hands
        // a popup to the window manager when it is first activated, and its focus messages come and go
        // meanwhile, even to the bare desktop window, which Windows never makes the foreground.)
        SetTimer(m_window, foreground_check, 100, nullptr);
        focus_drawn_again();
        m_accessibility->focus_moved(*m_keyboard.focus());
        return true;
    }
    case WM_KEYDOWN: {
        if (!m_keyboard.focus())
            return false;
        bool const shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        auto outcome = keyboard::Mode::Outcome::none;
        dispatch([&] { outcome = m_keyboard.key(key_of(wparam), shift, *m_back); });
        if (m_window == nullptr)
            return true;
        switch (outcome) {
        case keyboard::Mode::Outcome::moved:
            focus_drawn_again();
            m_accessibility->focus_moved(*m_keyboard.focus());
            return true;
        case keyboard::Mode::Outcome::left:
            focus_drawn_again();
            if (m_keyboard_previous != nullptr && IsWindow(m_keyboard_previous) != FALSE)
                SetForegroundWindow(m_keyboard_previous);
            m_keyboard_previous = nullptr;
            return true;
        case keyboard::Mode::Outcome::pressed:
            return true;
        case keyboard::Mode::Outcome::none:
            return false;
        }
        return false;
    }
    case WM_TIMER: {
        if (wparam != foreground_check)
            return false;
        HWND const foreground = GetForegroundWindow();
        if (m_keyboard.focus() && foreground == GetDesktopWindow()) {
            SetForegroundWindow(m_window);
        } else if (m_keyboard.focus() && foreground != m_window) {
            // Another window took the keyboard.
            m_keyboard.leave();
            focus_drawn_again();
        }
        if (!m_keyboard.focus())
            KillTimer(m_window, foreground_check);
        return true;
    }
    case WM_MOUSEACTIVATE:
        // Wine asks this when the window manager offers the focus; the keyboard's window takes it.
        if (!m_keyboard.focus())
            return false;
        answer = MA_ACTIVATE;
        return true;
    default:
        return false;
    }
}

// Two device pixels in the system's highlight colour, inside the button, so it shows on the picture
// and follows a high-contrast scheme.
void BackWindow::paint_focus(HDC frame) const
{
    auto const focus = m_keyboard.focus();
    if (!focus)
        return;
    RECT place = device_rect(geometry::picture_rect(picture_of(*focus)), ratio());
    HBRUSH const brush = GetSysColorBrush(COLOR_HIGHLIGHT);
    for (int ring = 0; ring < 2; ++ring) {
        FrameRect(frame, &place, brush);
        InflateRect(&place, -1, -1);
    }
}

}
