// SPDX-License-Identifier: MIT
#include "app/win32/back_window.h"

#include "app/geometry.h"
#include "app/text_colour.h"
#include "app/text_row.h"
#include "app/title.h"
#include "app/win32/desktop_place.h"
#include "app/win32/failure_report.h"
#include "app/win32/wide.h"
#include "core/failure.h"
#include "core/messages.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace mofu::win32 {

namespace {

// mingw-w64 10's headers predate it; Windows 10 1803 and later know it, older ones refuse it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
constexpr DWORD CREATE_WAITABLE_TIMER_HIGH_RESOLUTION = 0x2;
#endif

// ERROR_ELEVATION_REQUIRED, which mingw-w64 10's headers lack.
constexpr DWORD error_elevation_required = 740;

constexpr double twips_per_inch = 1440.0;

constexpr mouse::ToolkitButtons win32_buttons { MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, MK_XBUTTON1, MK_XBUTTON2 };

// The buttons down in a mouse message's wParam.
int buttons_of(WPARAM keys) { return mouse::buttons_of(static_cast<std::uint32_t>(keys), win32_buttons); }

std::int16_t shift_of(WPARAM keys)
{
    return mouse::shift_mask((keys & MK_SHIFT) != 0, (keys & MK_CONTROL) != 0, (GetKeyState(VK_MENU) & 0x8000) != 0);
}

// The system's window-text colour, unless a dark scheme makes it unreadable on the white balloon.
COLORREF text_colour()
{
    COLORREF const system = GetSysColor(COLOR_WINDOWTEXT);
    Rgb const shown = readable_text_colour({ GetRValue(system), GetGValue(system), GetBValue(system) });
    return RGB(shown.red, shown.green, shown.blue);
}

struct ButtonMessage {
    mouse::ButtonReport report;
    int button; // 0: not a button's message
};

ButtonMessage button_message(UINT message, WPARAM wparam)
{
    using mouse::ButtonReport;
    std::uint32_t const x = GET_XBUTTON_WPARAM(wparam) == XBUTTON1 ? MK_XBUTTON1 : MK_XBUTTON2;
    auto const of = [](ButtonReport report, std::uint32_t flag) {
        return ButtonMessage { report, mouse::button_of(flag, win32_buttons) };
    };
    switch (message) {
    case WM_LBUTTONDOWN:
        return of(ButtonReport::press, MK_LBUTTON);
    case WM_LBUTTONDBLCLK:
        return of(ButtonReport::double_click, MK_LBUTTON);
    case WM_LBUTTONUP:
        return of(ButtonReport::release, MK_LBUTTON);
    case WM_RBUTTONDOWN:
        return of(ButtonReport::press, MK_RBUTTON);
    case WM_RBUTTONDBLCLK:
        return of(ButtonReport::double_click, MK_RBUTTON);
    case WM_RBUTTONUP:
        return of(ButtonReport::release, MK_RBUTTON);
    case WM_MBUTTONDOWN:
        return of(ButtonReport::press, MK_MBUTTON);
    case WM_MBUTTONDBLCLK:
        return of(ButtonReport::double_click, MK_MBUTTON);
    case WM_MBUTTONUP:
        return of(ButtonReport::release, MK_MBUTTON);
    case WM_XBUTTONDOWN:
        return of(ButtonReport::press, x);
    case WM_XBUTTONDBLCLK:
        return of(ButtonReport::double_click, x);
    case WM_XBUTTONUP:
        return of(ButtonReport::release, x);
    default:
        return { ButtonReport::release, 0 };
    }
}

int pressed_button(UINT message, WPARAM wparam)
{
    ButtonMessage const m = button_message(message, wparam);
    return mouse::is_press(m.report) ? m.button : 0;
}

int released_button(UINT message, WPARAM wparam)
{
    ButtonMessage const m = button_message(message, wparam);
    return mouse::is_press(m.report) ? 0 : m.button;
}

// timeBeginPeriod(1) or timeEndPeriod(1); true when it took effect.
bool raise_timer_resolution(bool raise)
{
    // From the system folder only: a winmm.dll dropped beside the program must not be run.
    HMODULE const winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (winmm == nullptr)
        return false;
    auto const period = reinterpret_cast<UINT(WINAPI*)(UINT)>(
        reinterpret_cast<void*>(GetProcAddress(winmm, raise ? "timeBeginPeriod" : "timeEndPeriod")));
    return period != nullptr && period(1) == 0; // TIMERR_NOERROR
}

// The effective DPI of the monitor the window is on; 0 where shcore does not say.
UINT monitor_dpi(HWND window)
{
    static auto const per_monitor = [] {
        HMODULE const shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return reinterpret_cast<HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*)>(
            shcore != nullptr ? reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")) : nullptr);
    }();
    UINT x = 0;
    UINT y = 0;
    // 0: MDT_EFFECTIVE_DPI, the one the window is drawn at.
    if (per_monitor == nullptr || FAILED(per_monitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), 0, &x, &y)))
        return 0;
    return x;
}

// The window's DPI where Windows knows it per window (10 1607 and later), the system's before.
UINT window_dpi(HWND window)
{
    static auto const per_window = reinterpret_cast<UINT(WINAPI*)(HWND)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (per_window != nullptr)
        return per_window(window);
    // Windows 10 1507 and 1511: the monitor's DPI from shcore (8.1 and later), taken from the system folder.
    if (UINT const dpi = monitor_dpi(window); dpi != 0)
        return dpi;
    HDC const screen = GetDC(nullptr);
    int const dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}

BackWindow::BackWindow(RandomSource& random, FailureHandler on_failure)
    : m_dispatcher(*this, std::move(on_failure))
{
    HINSTANCE const instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type {};
    type.cbSize = sizeof type;
    // No CS_DBLCLKS: every press arrives as a press.
    type.lpfnWndProc = window_procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // IDC_ARROW
    type.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    type.lpszClassName = window_class;
    if (RegisterClassExW(&type) == 0)
        throw Failure(message("cannot make the window: {1}", { system_error_text(GetLastError()) }));

    RECT const size = device_rect(geometry::window, 1.0);
    // A popup tool window: no frame, no title bar, no taskbar button. A popup's default place is the corner.
    m_window = CreateWindowExW(WS_EX_TOOLWINDOW, window_class, wide(window_title).c_str(), WS_POPUP, CW_USEDEFAULT,
        CW_USEDEFAULT, size.right, size.bottom, nullptr, nullptr, instance, this);
    if (m_window == nullptr)
        throw Failure(message("cannot make the window: {1}", { system_error_text(GetLastError()) }));

    m_timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (m_timer == nullptr) {
        // Before Windows 10 1803: a plain timer keeps the system's tick (15.6 ms by default), so 1 ms is asked
        // for while it runs (run_timer). winmm is loaded only then, so newer systems never pay for it.
        m_coarse_timer = true;
        m_timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    if (m_timer == nullptr)
        throw Failure(message("cannot make the timer: {1}", { system_error_text(GetLastError()) }));
    m_session_watch = std::make_unique<SessionWatch>(m_window);
    // Cloaked, the window is drawn nowhere: as good as wholly covered.
    m_cloak_watch = std::make_unique<CloakWatch>(
        m_window, [this](bool cloaked) { dispatch([&] { set_unseen(Unseen::covered, cloaked); }); });
    set_unseen(Unseen::covered, m_cloak_watch->cloaked());

    for (auto const& place : geometry::pictures)
        m_visible[static_cast<std::size_t>(place.picture)] = place.visible_at_start;
    m_caption = wide(geometry::placeholder_caption());
    set_dpi(window_dpi(m_window));
    // The desktop's default place for a new window, moved the least to lie wholly in its monitor's work
    // area (a taskbar at the top or the left would otherwise cover the title strip), beside another copy.
    RECT const scaled = device_rect(geometry::window, ratio());
    POINT const start = opening_place({ scaled.right, scaled.bottom }, window_class, m_window);
    SetWindowPos(m_window, nullptr, start.x, start.y, scaled.right, scaled.bottom, SWP_NOZORDER | SWP_NOACTIVATE);

    m_back = std::make_unique<Back>(*this, random);
    serve_accessibility();
}

BackWindow::~BackWindow()
{
    m_session_watch.reset();
    m_cloak_watch.reset();
    end_keyboard();
    if (m_window != nullptr)
        forget_place(m_window);
    m_frame.release();
    if (m_timer != nullptr)
        CloseHandle(m_timer);
    if (m_resolution_raised)
        raise_timer_resolution(false);
    if (m_window != nullptr)
        DestroyWindow(m_window);
}

int BackWindow::run()
{
    for (;;) {
        // The timer first: a flood of mouse moves must not starve the ticks.
        DWORD const woke = MsgWaitForMultipleObjectsEx(1, &m_timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (woke == WAIT_OBJECT_0) {
            // What a tick changes (the text, the face) is drawn on the window at once, in one piece.
            m_tick_changes = RECT {};
            m_in_tick = true;
            dispatch([this] { m_back->Timer1_Timer(); });
            m_in_tick = false;
            dispatch([this] { draw_now(m_tick_changes); });
            continue;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return static_cast<int>(message.wParam);
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

float BackWindow::to_twips(LONG device_pixels) const
{
    return static_cast<float>(device_pixels * twips_per_inch / m_dpi);
}

LONG BackWindow::to_device(float twips) const { return static_cast<LONG>(geometry::nearest_pixel(twips, ratio())); }

void BackWindow::set_dpi(UINT dpi)
{
    // The font is made anew for another DPI: none is deleted while the frame holds it.
    if (m_frame.dc() != nullptr)
        SelectObject(m_frame.dc(), GetStockObject(SYSTEM_FONT));
    m_dpi = dpi == 0 ? 96 : dpi;
    if (m_artwork == nullptr || m_artwork->scale() != ratio())
        m_artwork = std::make_unique<Artwork>(ratio());
    set_caption(utf8(m_caption));
    make_frame();
}

void BackWindow::change_dpi(UINT dpi, RECT const& suggested)
{
    POINT cursor {};
    GetCursorPos(&cursor);
    RECT before {};
    GetWindowRect(m_window, &before);
    float const x_before = to_twips(cursor.x - before.left);
    float const y_before = to_twips(cursor.y - before.top);
    set_dpi(dpi);
    // Size and place in one move, as Windows suggests them for the new scale.
    SetWindowPos(m_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
        suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_window, nullptr, FALSE);
    // A drag goes on from where the pointer now is on the strip, so that a still pointer moves
    // nothing: a move back across the monitors' edge would change the scale again, and again.
    if (m_back->mouse_held()) {
        m_drag_shift_x += x_before - to_twips(cursor.x - suggested.left);
        m_drag_shift_y += y_before - to_twips(cursor.y - suggested.top);
    }
}

// The frame is composed in memory, kept from paint to paint, and only what changed goes to the screen.
void BackWindow::make_frame()
{
    RECT const whole = device_rect(geometry::window, ratio());
    m_frame.make({ whole.right, whole.bottom });
}

void BackWindow::invalidate(geometry::Rect const& twips) { invalidate_device(device_rect(twips, ratio())); }

void BackWindow::invalidate_device(RECT const& rect)
{
    if (m_in_tick) {
        UnionRect(&m_tick_changes, &m_tick_changes, &rect);
        return;
    }
    if (m_window != nullptr && IsRectEmpty(&rect) == FALSE)
        InvalidateRect(m_window, &rect, FALSE);
}

// On the window's own DC at once, without a paint message: a paint request and its message cost
// several more trips to the window system each tick, Wine's server under Wine.
void BackWindow::draw_now(RECT const& rect)
{
    if (m_window == nullptr || IsRectEmpty(&rect) != FALSE)
        return;
    HDC const target = GetDC(m_window);
    if (target == nullptr) {
        invalidate_device(rect);
        return;
    }
    paint(target, rect);
    ReleaseDC(m_window, target);
}

Picture BackWindow::control_at(POINT device) const
{
    // Label1 lies behind all but the background and overlaps no control with a handler,
    // so it never decides which one is hit.
    return geometry::picture_at([this](Picture picture) { return m_visible[static_cast<std::size_t>(picture)]; },
        [&](geometry::Rect const& place) {
            RECT const rect = device_rect(place, ratio());
            return PtInRect(&rect, device) != FALSE;
        });
}

void BackWindow::paint(HDC target, RECT const& dirty)
{
    HDC const frame = m_frame.dc();
    IntersectClipRect(frame, dirty.left, dirty.top, dirty.right, dirty.bottom);

    // Back to front: the background, the label, then every other picture in its order.
    // The background over the desktop's colour is composed once for a scale and copied.
    COLORREF const desktop = GetSysColor(COLOR_DESKTOP);
    if (m_visible[0]) {
        RECT const whole = device_rect(geometry::window, ratio());
        m_background.copy(
            frame, dirty, { whole.right, whole.bottom }, (std::uint64_t { m_dpi } << 32) | desktop, [&](HDC layer) {
                FillRect(layer, &whole, GetSysColorBrush(COLOR_DESKTOP));
                m_artwork->draw(layer, Picture::background, ratio());
            });
    } else {
        FillRect(frame, &dirty, GetSysColorBrush(COLOR_DESKTOP));
    }
    RECT const row = device_rect(geometry::text_row, ratio());
    // The font stays selected in the frame from paint to paint: selecting one is not free.
    HFONT const font = m_font.at(m_dpi);
    if (GetCurrentObject(frame, OBJ_FONT) != font)
        SelectObject(frame, font);
    SetBkMode(frame, TRANSPARENT);
    SetTextColor(frame, text_colour());
    auto const y = static_cast<int>(row.top + text_row::line_top(row.bottom - row.top, m_strip.line_height()));
    m_strip.draw(frame, m_caption, text_x(), y, row, dirty);
    for (std::size_t n = 1; n < geometry::pictures.size(); ++n) {
        RECT const place = device_rect(geometry::pictures[n].rect, ratio());
        RECT overlap;
        if (m_visible[n] && IntersectRect(&overlap, &place, &dirty) != FALSE)
            m_artwork->draw(frame, geometry::pictures[n].picture, ratio());
    }

    paint_focus(frame);
    SelectClipRgn(frame, nullptr);
    BitBlt(target, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, frame, dirty.left,
        dirty.top, SRCCOPY);
}

void BackWindow::show_window()
{
    // Shown without taking the focus: a click never activates it either (WM_MOUSEACTIVATE).
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    UpdateWindow(m_window);
}

void BackWindow::set_timer_interval(int milliseconds)
{
    m_ticking.ask(milliseconds);
    run_timer();
}

void BackWindow::set_unseen(Unseen why, bool holds)
{
    int const before = m_ticking.interval();
    m_ticking.set(why, holds);
    if (m_ticking.interval() != before)
        run_timer();
}

// The tick may come up to this late, so that Windows can wake for it together with other work;
// the period stays exact, so the mean stays the asked interval.
constexpr ULONG tolerable_delay_ms = 5;

void BackWindow::run_timer()
{
    int const milliseconds = m_ticking.interval();
    if (m_coarse_timer && m_resolution_raised != (milliseconds > 0))
        m_resolution_raised = raise_timer_resolution(milliseconds > 0) ? milliseconds > 0 : m_resolution_raised;
    if (milliseconds <= 0) {
        CancelWaitableTimer(m_timer);
        return;
    }
    LARGE_INTEGER due;
    due.QuadPart = -10000LL * milliseconds; // relative, in 100 ns
    if (SetWaitableTimerEx(m_timer, &due, milliseconds, nullptr, nullptr, nullptr, tolerable_delay_ms) == FALSE)
        throw Failure(message("cannot start the timer: {1}", { system_error_text(GetLastError()) }));
}

void BackWindow::set_visible(Picture picture, bool visible)
{
    if (m_visible[static_cast<std::size_t>(picture)] == visible)
        return;
    m_visible[static_cast<std::size_t>(picture)] = visible;
    invalidate(geometry::picture_rect(picture));
}

void BackWindow::set_caption(std::string const& text)
{
    RECT const before = text_span();
    m_caption = wide(text);
    HDC const screen = GetDC(nullptr);
    HGDIOBJ const font_before = SelectObject(screen, m_font.at(m_dpi));
    SIZE extent {};
    GetTextExtentPoint32W(screen, m_caption.data(), static_cast<int>(m_caption.size()), &extent);
    m_strip.measure(screen, m_caption);
    SelectObject(screen, font_before);
    ReleaseDC(nullptr, screen);
    m_caption_width = extent.cx;
    invalidate_text(before);
}

void BackWindow::announce_headline()
{
    if (m_accessibility != nullptr)
        m_accessibility->headline_renamed();
}

void BackWindow::set_label_left(float twips)
{
    RECT const before = text_span();
    if (m_label_edge.set(twips))
        invalidate_text(before);
}

std::int64_t BackWindow::text_x() const { return geometry::device_edge(m_label_edge.pixels(), ratio()); }

// The row shows only between the left panel and the end cap, opaque pictures in front
// of the label: only the part of it the text reaches is drawn again.
RECT BackWindow::text_span() const { return m_strip.span(text_x(), device_rect(geometry::shown_row, ratio())); }

void BackWindow::invalidate_text(RECT const& before)
{
    RECT const after = text_span();
    RECT both;
    UnionRect(&both, &before, &after);
    invalidate_device(both);
}

float BackWindow::label_left() const { return m_label_edge.twips(); }

float BackWindow::label_width() const { return to_twips(m_caption_width); }

float BackWindow::window_left() const
{
    RECT rect {};
    GetWindowRect(m_window, &rect);
    return static_cast<float>(rect.left * twips_per_inch / move_dpi());
}

float BackWindow::window_top() const
{
    RECT rect {};
    GetWindowRect(m_window, &rect);
    return static_cast<float>(rect.top * twips_per_inch / move_dpi());
}

void BackWindow::set_window_left(float twips)
{
    RECT rect {};
    GetWindowRect(m_window, &rect);
    LONG const left = static_cast<LONG>(std::lround(std::clamp(twips * move_dpi() / twips_per_inch, -1.0e9, 1.0e9)));
    SetWindowPos(m_window, nullptr, left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BackWindow::set_window_top(float twips)
{
    RECT rect {};
    GetWindowRect(m_window, &rect);
    LONG const top = static_cast<LONG>(std::lround(std::clamp(twips * move_dpi() / twips_per_inch, -1.0e9, 1.0e9)));
    SetWindowPos(m_window, nullptr, rect.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BackWindow::start_program(std::string const& name, platform::ProgramStart const& start)
{
    std::wstring const program = start.program.native();
    // No shell and no arguments: the command line is the program's own path.
    std::wstring command_line = L"\"" + program + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started {};
    if (CreateProcessW(
            program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)
        == FALSE) {
        // Its manifest asks for administrator rights, which CreateProcess does not ask the user for.
        if (GetLastError() == error_elevation_required)
            throw Failure(message("cannot start the companion program \"{1}\" ({2}): it needs administrator rights",
                { name, platform::utf8_of(start.program) }));
        throw Failure(message("cannot start the companion program \"{1}\" ({2}): {3}",
            { name, platform::utf8_of(start.program),
                system_error_text(GetLastError(), platform::utf8_of(start.program)) }));
    }
    // The click was ours, so the companion may take the focus.
    AllowSetForegroundWindow(started.dwProcessId);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
}

void BackWindow::unload()
{
    CancelWaitableTimer(m_timer);
    // Told to let go before the window goes, as the system asks.
    m_session_watch.reset();
    end_keyboard();
    forget_place(m_window);
    HWND const window = m_window;
    m_window = nullptr;
    DestroyWindow(window);
}

void BackWindow::end()
{
    m_dispatcher.end();
    PostQuitMessage(0);
}

LRESULT CALLBACK BackWindow::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* const created = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* const self = reinterpret_cast<BackWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr || (self->m_window != window && self->m_window != nullptr))
        return DefWindowProcW(window, message, wparam, lparam);
    // Readers lose the window whatever ends it, before anything else of its end runs.
    if (message == WM_DESTROY && self->m_accessibility != nullptr)
        self->m_accessibility->withdraw(window);
    // Unloaded: only the end of the window is still the program's business.
    if (self->m_window == nullptr && message != WM_DESTROY)
        return DefWindowProcW(window, message, wparam, lparam);
    // Ended, or a failure's message box up (its loop still brings the window's messages): no
    // handler runs, so the window neither paints nor drags. A click still does not activate it,
    // which would hand it to the window manager under Wine.
    if (self->m_dispatcher.ended() || failure_reported())
        return message == WM_MOUSEACTIVATE ? MA_NOACTIVATE : DefWindowProcW(window, message, wparam, lparam);
    // Every message through the one failure path, paint included: an exception must not leave a
    // window procedure, which the system calls back into (the first paint comes from inside
    // UpdateWindow, a kernel callback on x64 that no C++ exception crosses to the program).
    LRESULT result = 0;
    bool handled = false;
    self->m_dispatcher.dispatch([&] {
        try {
            result = self->handle(message, wparam, lparam);
        } catch (std::exception const&) {
            throw;
        } catch (...) {
            throw Failure(mofu::message("the program stopped on an error it did not expect"));
        }
        handled = true;
    });
    return handled ? result : DefWindowProcW(window, message, wparam, lparam);
}

LRESULT BackWindow::handle(UINT message, WPARAM wparam, LPARAM lparam)
{
    if (LRESULT answer = 0; accessibility_message(message, wparam, lparam, answer))
        return answer;
    // Where the pointer is now against where the window is now, so that a move
    // the window has just made cannot make the next one jump.
    auto const pointer = [this] {
        DWORD const at = GetMessagePos();
        RECT rect {};
        GetWindowRect(m_window, &rect);
        return POINT { GET_X_LPARAM(at) - rect.left, GET_Y_LPARAM(at) - rect.top };
    };

    if (int const button = pressed_button(message, wparam); button != 0) {
        mouse_event(message, button, wparam, pointer());
        // An X button's message is the window's own only when it says so.
        return button >= mouse::x1 ? TRUE : 0;
    }
    if (int const button = released_button(message, wparam); button != 0) {
        mouse_event(message, button, wparam, pointer());
        return button >= mouse::x1 ? TRUE : 0;
    }
    if (auto const change = SessionWatch::change_of(message, wparam, lparam)) {
        dispatch([&] { set_unseen(change->why, change->holds); });
        return message == WM_POWERBROADCAST ? TRUE : 0;
    }
    switch (message) {
    case WM_MOUSEMOVE:
        mouse_event(message, 0, wparam, pointer());
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: to the controls, every button is up.
        if (reinterpret_cast<HWND>(lparam) != m_window)
            dispatch([this] { m_back->mouse_capture_lost(); });
        return 0;
    case WM_MOUSEACTIVATE:
        // Activation would hand the popup to the window manager under Wine and end the drag.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT painting;
        HDC const target = BeginPaint(m_window, &painting);
        paint(target, painting.rcPaint);
        EndPaint(m_window, &painting);
        return 0;
    }
    case WM_DPICHANGED: {
        // Pictures rendered for the new scale, not stretched, in the rectangle Windows suggests.
        RECT const suggested = *reinterpret_cast<RECT const*>(lparam);
        dispatch([&] { change_dpi(HIWORD(wparam), suggested); });
        return 0;
    }
    case WM_DISPLAYCHANGE:
        keep_on_screen(m_window, device_rect(geometry::picture_rect(Picture::title_strip), ratio()));
        return 0;
    case WM_SETTINGCHANGE:
        // A taskbar moved or grew: the work areas changed.
        if (wparam == SPI_SETWORKAREA)
            keep_on_screen(m_window, device_rect(geometry::picture_rect(Picture::title_strip), ratio()));
        return DefWindowProcW(m_window, message, wparam, lparam);
    case WM_DESTROY:
        // Unloaded, or closed from outside (the session ends): the program ends with it.
        m_session_watch.reset();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(m_window, message, wparam, lparam);
    }
}

void BackWindow::serve_accessibility()
{
    m_accessibility = std::make_unique<Accessibility>(AccessibleHost {
        [this] { return m_window; },
        [this] { return m_dpi; },
        [this]() -> Back& { return *m_back; },
        [this](std::function<void()> const& handler) { dispatch(handler); },
        [this] { return m_keyboard.focus(); },
    });
    m_accessibility->follow_screen_reader();
    serve_keyboard();
}

bool BackWindow::accessibility_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& answer)
{
    if (m_accessibility == nullptr)
        return false;
    if (keyboard_message(message, wparam, lparam, answer))
        return true;
    switch (message) {
    case WM_GETOBJECT:
        answer = m_accessibility->get_object(wparam, lparam);
        return true;
    case WM_PAINT:
        // A pressed look about to show, or to go, is a state change for readers; the paint goes on.
        m_accessibility->follow_looks();
        return false;
    case WM_SETTINGCHANGE:
        if (wparam == SPI_SETSCREENREADER)
            m_accessibility->follow_screen_reader();
        return false;
    default:
        return false;
    }
}

void BackWindow::mouse_event(UINT message, int button, WPARAM keys, POINT at)
{
    if (message != WM_MOUSEMOVE && pressed_button(message, keys) != 0) {
        // Brought above the windows that cover it, still without taking the focus.
        SetWindowPos(m_window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (!m_back->mouse_held())
            m_drag_shift_x = m_drag_shift_y = 0;
    }
    float const X = to_twips(at.x) + m_drag_shift_x;
    float const Y = to_twips(at.y) + m_drag_shift_y;
    std::int16_t const Shift = shift_of(keys);
    Picture const over = control_at(at);
    // X and Y are in this scale: so is the whole move they make, whatever happens on its way.
    m_move_dpi = m_dpi;
    if (message == WM_MOUSEMOVE)
        dispatch([&] { m_back->mouse_move(over, buttons_of(keys), Shift, X, Y); });
    else if (pressed_button(message, keys) != 0)
        dispatch([&] { m_back->mouse_down(over, button, buttons_of(keys), Shift, X, Y); });
    else
        dispatch([&] { m_back->mouse_up(over, button, Shift, X, Y); });
    m_move_dpi = 0;
    // The mouse stays the window's from the first press until every button is up.
    if (m_window == nullptr)
        return;
    bool const captured = GetCapture() == m_window;
    if (m_back->mouse_held() && !captured)
        SetCapture(m_window);
    else if (!m_back->mouse_held() && captured)
        ReleaseCapture();
}

}
