// SPDX-License-Identifier: MIT
// The keyboard's way to the window: the global combination, the keys while the window has
// the keyboard, and the focused button drawn. What each key does is the logic's (keyboard::Mode).
#include "app/accessible_model.h"
#include "app/geometry.h"
#include "app/win32/artwork.h"
#include "app/win32/back_window.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace mofu::win32 {

namespace {

constexpr int combination_id = 1;
constexpr UINT_PTR foreground_check = 0x6b62; // a timer of the window's own
constexpr UINT_PTR holder_check = 0x6b63;

// What the copies tell each other through their windows' properties: when each started (the
// order the combination visits them in), which holds the combination, which has the keyboard.
constexpr wchar_t const* started_property = L"mofunews.started";
constexpr wchar_t const* holder_property = L"mofunews.holder";
constexpr wchar_t const* keyboard_property = L"mofunews.keyboard";

// The holder's word to the copy whose turn it is: take the keyboard.
UINT enter_message()
{
    static UINT const message = RegisterWindowMessageW(L"mofunews.keyboard-turn");
    return message;
}

std::uintptr_t started_of(HWND window) { return reinterpret_cast<std::uintptr_t>(GetPropW(window, started_property)); }

// The running copies' windows, this one among them, in the order they started.
std::vector<HWND> copies(wchar_t const* window_class)
{
    std::vector<HWND> found;
    for (HWND window = FindWindowExW(nullptr, nullptr, window_class, nullptr); window != nullptr;
         window = FindWindowExW(nullptr, window, window_class, nullptr))
        if (started_of(window) != 0)
            found.push_back(window);
    std::ranges::sort(found, [](HWND a, HWND b) {
        auto const at_a = started_of(a);
        auto const at_b = started_of(b);
        return at_a != at_b ? at_a < at_b : reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    });
    return found;
}

// When this process started, in 100 ns steps: never 0.
std::uintptr_t process_start()
{
    FILETIME created {};
    FILETIME unused {};
    GetProcessTimes(GetCurrentProcess(), &created, &unused, &unused, &unused);
    auto const at = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32U) | created.dwLowDateTime;
    return static_cast<std::uintptr_t>(std::max<std::uint64_t>(at, 1));
}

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

}

void BackWindow::serve_keyboard()
{
    SetPropW(m_window, started_property, reinterpret_cast<HANDLE>(process_start()));
    try_combination();
    if (m_key_holder.wants_key())
        SetTimer(m_window, holder_check, keyboard::Holder::check_interval, nullptr);
}

void BackWindow::try_combination()
{
    auto const& combination = keyboard::global_combination;
    UINT const modifiers = (combination.control ? MOD_CONTROL : 0) | (combination.alt ? MOD_ALT : 0)
        | (combination.shift ? MOD_SHIFT : 0) | MOD_NOREPEAT;
    // Taken by another copy, the combination reaches this one through it; taken by another program,
    // it is that program's, and the mouse and the reader's own navigation still reach the buttons.
    bool const took = RegisterHotKey(m_window, combination_id, modifiers, static_cast<UINT>(combination.key)) != FALSE;
    bool another_holds = false;
    for (HWND const copy : copies(window_class))
        another_holds = another_holds || (copy != m_window && GetPropW(copy, holder_property) != nullptr);
    m_key_holder.tried(took, another_holds);
    if (took)
        SetPropW(m_window, holder_property, reinterpret_cast<HANDLE>(1));
    accessible::set_combination_reaches(m_key_holder.reaches());
}

void BackWindow::end_keyboard()
{
    if (m_window == nullptr)
        return;
    KillTimer(m_window, holder_check);
    if (m_key_holder.reach() == keyboard::Holder::Reach::holds)
        UnregisterHotKey(m_window, combination_id);
    for (wchar_t const* const property : { started_property, holder_property, keyboard_property })
        RemovePropW(m_window, property);
}

void BackWindow::enter_keyboard()
{
    // The combination was the last input (or its holder let this copy take the foreground),
    // so the system lets this window take the foreground.
    if (HWND const before = GetForegroundWindow(); before != m_window)
        m_keyboard_previous = before;
    m_keyboard.enter();
    SetPropW(m_window, keyboard_property, reinterpret_cast<HANDLE>(1));
    SetForegroundWindow(m_window);
    SetFocus(m_window);
    // Watched while the keyboard is here: whether another window has taken the keyboard. (Wine hands
    // a popup to the window manager when it is first activated, and its focus messages come and go
    // meanwhile, even to the bare desktop window, which Windows never makes the foreground.)
    SetTimer(m_window, foreground_check, 100, nullptr);
    focus_drawn_again();
    m_accessibility->focus_moved(*m_keyboard.focus());
}

void BackWindow::focus_drawn_again()
{
    for (accessible::Item const item : keyboard::focus_order)
        invalidate(geometry::picture_rect(accessible::picture(item)));
    // Wine made the activated popup a managed window and takes that back at the next change of
    // place, unmapping it: made now, not at the first move of a drag, which would end the drag.
    if (!m_keyboard.focus()) {
        RemovePropW(m_window, keyboard_property);
        SetWindowPos(
            m_window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

void BackWindow::hand_keyboard_on()
{
    std::vector<HWND> const running = copies(window_class);
    auto const index_of = [&](HWND window) -> std::optional<std::size_t> {
        auto const at = std::ranges::find(running, window);
        return at == running.end() ? std::nullopt : std::optional(static_cast<std::size_t>(at - running.begin()));
    };
    // The copy in keyboard mode: the one in the foreground, or one that has not yet seen it went.
    std::optional<std::size_t> in_mode;
    if (HWND const foreground = GetForegroundWindow(); GetPropW(foreground, keyboard_property) != nullptr)
        in_mode = index_of(foreground);
    for (std::size_t n = 0; n < running.size() && !in_mode; ++n)
        if (GetPropW(running[n], keyboard_property) != nullptr)
            in_mode = n;
    auto const self = index_of(m_window);
    if (!self) {
        enter_keyboard();
        return;
    }
    HWND const turn = running[keyboard::Holder::next(running.size(), in_mode, *self)];
    if (turn == m_window) {
        enter_keyboard();
        return;
    }
    DWORD process = 0;
    GetWindowThreadProcessId(turn, &process);
    AllowSetForegroundWindow(process);
    PostMessageW(turn, enter_message(), 0, 0);
}

bool BackWindow::keyboard_message(UINT message, WPARAM wparam, LPARAM /*lparam*/, LRESULT& answer)
{
    switch (message) {
    case WM_HOTKEY:
        if (wparam != combination_id)
            return false;
        hand_keyboard_on();
        return true;
    case WM_KEYDOWN: {
        if (!m_keyboard.focus())
            return false;
        bool const shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        auto outcome = keyboard::Mode::Outcome::none;
        dispatch([&] { outcome = m_keyboard.key(key_of(wparam), shift, *m_back); });
        if (m_window == nullptr)
            return true;
        auto const response = keyboard::Mode::response(outcome);
        if (response.focus_shown_again) {
            focus_drawn_again();
            if (m_keyboard.focus())
                m_accessibility->focus_moved(*m_keyboard.focus());
        }
        if (response.keyboard_given_back) {
            if (m_keyboard_previous != nullptr && IsWindow(m_keyboard_previous) != FALSE)
                SetForegroundWindow(m_keyboard_previous);
            m_keyboard_previous = nullptr;
        }
        return response.taken;
    }
    case WM_TIMER: {
        if (wparam == holder_check) {
            try_combination();
            if (!m_key_holder.wants_key())
                KillTimer(m_window, holder_check);
            return true;
        }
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
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
        // A new highlight colour (a high-contrast scheme, say) for the ring: the window drawn again.
        InvalidateRect(m_window, nullptr, FALSE);
        return false;
    case WM_SETTINGCHANGE:
        if (wparam == SPI_SETFOCUSBORDERWIDTH || wparam == SPI_SETFOCUSBORDERHEIGHT)
            InvalidateRect(m_window, nullptr, FALSE);
        return false;
    case WM_DESTROY:
        // The other copies see this one gone at once, and one of them takes the combination over.
        end_keyboard();
        return false;
    case WM_MOUSEACTIVATE:
        // Wine asks this when the window manager offers the focus; the keyboard's window takes it.
        if (!m_keyboard.focus())
            return false;
        answer = MA_ACTIVATE;
        return true;
    default:
        if (message != enter_message() || message == 0)
            return false;
        enter_keyboard();
        return true;
    }
}

// The user's focus border (SPI_GETFOCUSBORDERWIDTH and HEIGHT, at 96 DPI) scaled to the window's, in
// the system's highlight colour, inside the button, so it shows on the picture and follows a
// high-contrast scheme.
void BackWindow::paint_focus(HDC frame) const
{
    auto const focus = m_keyboard.focus();
    if (!focus)
        return;
    UINT width = 1;
    UINT height = 1;
    SystemParametersInfoW(SPI_GETFOCUSBORDERWIDTH, 0, &width, 0);
    SystemParametersInfoW(SPI_GETFOCUSBORDERHEIGHT, 0, &height, 0);
    auto const scaled = [this](UINT pixels) {
        return std::max(1, MulDiv(static_cast<int>(std::max(pixels, 1U)), static_cast<int>(m_dpi), 96));
    };
    int const across = scaled(width);
    int const down = scaled(height);
    RECT const place = device_rect(geometry::picture_rect(accessible::picture(*focus)), ratio());
    HBRUSH const brush = GetSysColorBrush(COLOR_HIGHLIGHT);
    RECT const edges[] = {
        { place.left, place.top, place.right, place.top + down },
        { place.left, place.bottom - down, place.right, place.bottom },
        { place.left, place.top + down, place.left + across, place.bottom - down },
        { place.right - across, place.top + down, place.right, place.bottom - down },
    };
    for (RECT const& edge : edges)
        FillRect(frame, &edge, brush);
}

}
