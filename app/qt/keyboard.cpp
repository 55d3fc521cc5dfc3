// SPDX-License-Identifier: MIT
#include "app/qt/keyboard.h"

#include "app/accessible_model.h"
#include "app/qt/artwork.h"
#include "app/qt/back_window.h"
#include "app/qt/window_system.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace mofu {

namespace {

// Gives a window its keyboard access on X11: a global combination grabbed on the root window, then
// focus moving over the window's buttons. While m_holder wants the key, a timer retries the grab.
// A press arrives in nativeEventFilter, and hand_on() picks the copy whose turn it is from
// properties the copies set on their windows; enter() then runs here, or a client message makes it
// run there. From then on eventFilter feeds the window's key presses to m_mode, and show_focus()
// brings the frame, the keyboard property and the reader's focus into line with it.
constexpr std::uint16_t combination_modifiers()
{
    auto const& combination = keyboard::global_combination;
    return static_cast<std::uint16_t>((combination.control ? XCB_MOD_MASK_CONTROL : 0)
        | (combination.alt ? XCB_MOD_MASK_1 : 0) | (combination.shift ? XCB_MOD_MASK_SHIFT : 0));
}

// Caps Lock and Num Lock change the state a key press reports: the combination holds with either.
constexpr std::uint16_t lock_modifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

keyboard::Key key_of(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; eventFilter adds the shift back for it.
    case Qt::Key_Backtab:
        return keyboard::Key::tab;
    case Qt::Key_Left:
        return keyboard::Key::left;
    case Qt::Key_Right:
        return keyboard::Key::right;
    case Qt::Key_Up:
        return keyboard::Key::up;
    case Qt::Key_Down:
        return keyboard::Key::down;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keyboard::Key::enter;
    case Qt::Key_Space:
        return keyboard::Key::space;
    case Qt::Key_Escape:
        return keyboard::Key::escape;
    default:
        return keyboard::Key::other;
    }
}

// What the copies tell each other through their windows' properties: when each started (the order
// the combination visits them in), which holds the combination, which has the keyboard; and the
// holder's word to the copy whose turn it is.
constexpr char const* started_property = "_MOFUNEWS_STARTED";
constexpr char const* holder_property = "_MOFUNEWS_HOLDER";
constexpr char const* keyboard_property = "_MOFUNEWS_KEYBOARD";
constexpr char const* turn_message = "_MOFUNEWS_KEYBOARD_TURN";

// Reads at most `most` 32-bit values of a window's property. A property that is absent or of
// another type, or a window that is gone by now, gives an empty list, so callers need no error
// path of their own.
std::vector<std::uint32_t> cardinals(
    xcb_connection_t* connection, std::uint32_t window, xcb_atom_t property, xcb_atom_t type, std::uint32_t most)
{
    auto const cookie = xcb_get_property(connection, 0, window, property, type, 0, most);
    xcb_get_property_reply_t* const reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<std::uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        auto const* const data = static_cast<std::uint32_t const*>(xcb_get_property_value(reply));
        // The length is in bytes: a start stamp of 8 bytes gives 2 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Two pixels in the palette's highlight colour round the focused button; the mouse goes through it.
class FocusFrame final : public QWidget {
public:
    explicit FocusFrame(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        QPen pen(palette().color(QPalette::Highlight), 2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        // The pen is centred on its path, so the path lies one pixel inside the edge: at a width
        // of 100 it runs at 1 and 99, and the strokes fill 0 to 2 and 98 to 100 without being
        // clipped.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

}

KeyboardAccess::KeyboardAccess(BackWindow& window)
    : QObject(&window)
    , m_window(window)
{
    // Set before the X connection is looked for, so the window's own keys are watched on other
    // platforms too.
    window.installEventFilter(this);
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // When this copy started, in microseconds: the order the combination visits the copies in.
    auto const started = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // High word first, the order copies() joins them in: 4294967298 is stored as 1 and 2.
    std::uint32_t const stamp[2] = { static_cast<std::uint32_t>(started >> 32U), static_cast<std::uint32_t>(started) };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<std::uint32_t>(window.winId()),
        intern_atom(connection, started_property), XCB_ATOM_CARDINAL, 32, 2, stamp);
    qApp->installNativeEventFilter(this);
    m_filtering = true;
    connect(&m_holder_check, &QTimer::timeout, this, [this] { try_combination(); });
    // The first try is made at once; the timer runs only if that leaves the holder still wanting
    // the key.
    try_combination();
    if (m_holder.wants_key())
        m_holder_check.start(keyboard::Holder::check_interval);
}

KeyboardAccess::~KeyboardAccess()
{
    // Set only when the constructor got as far as installing the native filter.
    if (m_filtering)
        qApp->removeNativeEventFilter(this);
}

// These properties are flags by their presence: has_property() asks only whether there is a value,
// so off has to delete the property, not write 0.
void KeyboardAccess::set_property(char const* name, bool on) const
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return;
    auto const window = static_cast<std::uint32_t>(m_window.winId());
    std::uint32_t const one = 1;
    if (on)
        xcb_change_property(
            connection, XCB_PROP_MODE_REPLACE, window, intern_atom(connection, name), XCB_ATOM_CARDINAL, 32, 1, &one);
    else
        xcb_delete_property(connection, window, intern_atom(connection, name));
    xcb_flush(connection);
}

bool KeyboardAccess::has_property(std::uint32_t window, char const* name) const
{
    xcb_connection_t* const connection = x_connection();
    return connection != nullptr
        && !cardinals(connection, window, intern_atom(connection, name), XCB_ATOM_CARDINAL, 1).empty();
}

// The running copies' windows, this one among them, in the order they started, and whether one
// of the others holds the combination.
namespace {

// Finds the copies in the window manager's client list by their start stamp; a window without a
// two-word stamp is another program's and is passed over. Where the window manager keeps no such
// list the result is empty, and even `own` is absent from it.
std::pair<std::vector<std::uint32_t>, bool> copies(xcb_connection_t* connection, std::uint32_t root, std::uint32_t own)
{
    xcb_atom_t const started = intern_atom(connection, started_property);
    xcb_atom_t const holder = intern_atom(connection, holder_property);
    std::vector<std::pair<std::uint64_t, std::uint32_t>> found;
    bool another_holds = false;
    for (std::uint32_t const window :
        cardinals(connection, root, intern_atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096)) {
        auto const stamp = cardinals(connection, window, started, XCB_ATOM_CARDINAL, 2);
        if (stamp.size() != 2)
            continue;
        // The window id breaks a tie between equal stamps, so each copy sorts the list the same
        // way and they agree on whose turn is next.
        found.emplace_back((static_cast<std::uint64_t>(stamp[0]) << 32U) | stamp[1], window);
        another_holds
            = another_holds || (window != own && !cardinals(connection, window, holder, XCB_ATOM_CARDINAL, 1).empty());
    }
    std::ranges::sort(found);
    std::vector<std::uint32_t> windows;
    windows.reserve(found.size());
    for (auto const& copy : found)
        windows.push_back(copy.second);
    return { windows, another_holds };
}

}

// Runs once from the constructor and then at each tick of m_holder_check. The grab comes first;
// the look at the other copies then tells m_holder whether a refused combination is held by one of
// them or by some other program.
void KeyboardAccess::try_combination()
{
    xcb_connection_t* const connection = x_connection();
    bool const took = grab();
    auto const own = static_cast<std::uint32_t>(m_window.winId());
    m_holder.tried(took, copies(connection, m_root, own).second);
    // Tells the other copies that this one has the combination. X drops the property with the
    // window, so a holder that ends leaves no stale mark behind.
    if (took)
        set_property(holder_property, true);
    accessible::set_combination_reaches(m_holder.reaches());
    // Once the key is no longer wanted, the checks and their round trips to the server end.
    if (!m_holder.wants_key())
        m_holder_check.stop();
}

// Runs in the copy that holds the grab. It lists the running copies, finds the one now in keyboard
// mode and lets keyboard::Holder::next choose from the two positions; the chosen copy enters the
// mode directly or on receiving a message.
void KeyboardAccess::hand_on()
{
    xcb_connection_t* const connection = x_connection();
    auto const own = static_cast<std::uint32_t>(m_window.winId());
    std::vector<std::uint32_t> const running = copies(connection, m_root, own).first;
    auto const index_of = [&](std::uint32_t window) -> std::optional<std::size_t> {
        auto const at = std::ranges::find(running, window);
        return at == running.end() ? std::nullopt : std::optional(static_cast<std::size_t>(at - running.begin()));
    };
    // The copy in keyboard mode: the active one, or one that has not yet seen the keyboard go.
    std::optional<std::size_t> in_mode;
    // The active window is asked first, because for a moment two copies can carry the keyboard
    // property: the one just entered and the one that has not yet handled its deactivation. Only
    // if the active one does not settle it is the first marked copy taken.
    if (std::uint32_t const active = active_window(); active != 0 && has_property(active, keyboard_property))
        in_mode = index_of(active);
    for (std::size_t n = 0; n < running.size() && !in_mode; ++n)
        if (has_property(running[n], keyboard_property))
            in_mode = n;
    auto const self = index_of(own);
    // When this window is not in the client list there is no position to count from, and the
    // combination serves this copy itself.
    std::uint32_t const turn = self ? running[keyboard::Holder::next(running.size(), in_mode, *self)] : own;
    if (turn == own) {
        m_window.dispatch([this] { enter(); });
        return;
    }
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    // The receiver compares this with its own window before it acts; the message's data stays zero
    // and is not read.
    request.window = turn;
    request.type = intern_atom(connection, turn_message);
    // No event mask: to the program that made the window.
    xcb_send_event(connection, 0, turn, 0, reinterpret_cast<char const*>(&request));
    xcb_flush(connection);
}

// Looks up the keycodes that carry the combination's letter and grabs each on the root window.
// True only if there was at least one keycode and the server refused none of the grabs.
bool KeyboardAccess::grab()
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return false;
    xcb_setup_t const* const setup = xcb_get_setup(connection);
    // Each try starts from the current keyboard mapping, so keycodes of an earlier layout must not
    // remain.
    m_keycodes.clear();
    auto const first = setup->min_keycode;
    // X keycodes lie between 8 and 255, so the count is at most 248 and fits the byte.
    auto const count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* const mapping
        = xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
    if (mapping == nullptr)
        return false;
    xcb_keysym_t const* const keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    // The keysym of a Latin letter is its character code, and the unshifted column holds the small
    // one: 'K' becomes 75 - 65 + 97 = 107, 'k'. The key has to be given as a capital.
    auto const lower = static_cast<xcb_keysym_t>(keyboard::global_combination.key - 'A' + 'a');
    for (int code = 0; code < count; ++code)
        for (int column = 0; column < mapping->keysyms_per_keycode; ++column)
            if (keysyms[code * mapping->keysyms_per_keycode + column] == lower) {
                m_keycodes.push_back(static_cast<std::uint8_t>(first + code));
                break;
            }
    std::free(mapping);
    // Taken by another copy, the combination reaches this one through it; taken by another program
    // (BadAccess), it stays that program's, and the reader's navigation still reaches the buttons.
    std::vector<std::pair<std::uint8_t, std::uint16_t>> grabs;
    std::vector<xcb_void_cookie_t> cookies;
    // A passive grab matches the modifiers exactly, so each keycode is grabbed four times: with no
    // lock, Caps Lock, Num Lock and both. Two keycodes make eight grabs.
    for (std::uint8_t const code : m_keycodes)
        for (std::uint16_t const locks :
            std::initializer_list<std::uint16_t> { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, lock_modifiers }) {
            auto const modifiers = static_cast<std::uint16_t>(combination_modifiers() | locks);
            grabs.emplace_back(code, modifiers);
            // The checked form keeps a refusal out of the event queue Qt reads and lets the loop
            // below collect it. The requests all go out before the first answer is awaited.
            cookies.push_back(
                xcb_grab_key_checked(connection, 1, m_root, modifiers, code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    // A layout without the letter gives no grabs, which counts as not taken.
    bool took = !cookies.empty();
    for (xcb_void_cookie_t const cookie : cookies)
        if (xcb_generic_error_t* const error = xcb_request_check(connection, cookie)) {
            took = false;
            std::free(error);
        }
    // All or none: a part of the grab would take the key from its holder in some lock states only.
    if (!took)
        for (auto const& [code, modifiers] : grabs)
            xcb_ungrab_key(connection, code, m_root, modifiers);
    xcb_flush(connection);
    return took;
}

// Claims two kinds of event, the turn message for this window and a press of the grabbed
// combination. For those it returns true, which keeps them from Qt; the rest pass on.
bool KeyboardAccess::nativeEventFilter(QByteArray const& type, void* message, qintptr* /*result*/)
{
    if (type != "xcb_generic_event_t")
        return false;
    auto const* const event = static_cast<xcb_generic_event_t const*>(message);
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        auto const* const turn = reinterpret_cast<xcb_client_message_event_t const*>(event);
        if (turn->window != static_cast<std::uint32_t>(m_window.winId())
            || turn->type != intern_atom(x_connection(), turn_message))
            return false;
        m_window.dispatch([this] { enter(); });
        return true;
    }
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    auto const* const key = reinterpret_cast<xcb_key_press_event_t const*>(event);
    // The grab reports on the root window, which sets these presses apart from those typed into a
    // window. The lock bits are masked out before comparing, so Caps Lock makes no difference,
    // while a further modifier such as Super still does.
    bool const ours = key->event == m_root
        && std::find(m_keycodes.begin(), m_keycodes.end(), key->detail) != m_keycodes.end()
        && (key->state & ~lock_modifiers) == combination_modifiers();
    if (!ours)
        return false;
    hand_on();
    return true;
}

// Reads the active window from the property the window manager keeps on the root. 0 stands for
// none or not known, which hand_on() tests for and activate() ignores.
std::uint32_t KeyboardAccess::active_window() const
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return 0;
    auto const cookie
        = xcb_get_property(connection, 0, m_root, intern_atom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_reply_t* const reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::uint32_t window = 0;
    if (reply != nullptr && xcb_get_property_value_length(reply) >= 4)
        window = *static_cast<std::uint32_t const*>(xcb_get_property_value(reply));
    std::free(reply);
    return window;
}

void KeyboardAccess::activate(std::uint32_t window) const
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr || window == 0)
        return;
    xcb_client_message_event_t request {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = intern_atom(connection, "_NET_ACTIVE_WINDOW");
    request.data.data32[0] = 2; // asked for by the user, as a pager asks
    request.data.data32[1] = XCB_CURRENT_TIME;
    // The request names the target window but goes to the root with these two masks, which is how
    // a window manager receives it.
    xcb_send_event(connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<char const*>(&request));
    xcb_flush(connection);
}

void KeyboardAccess::enter()
{
    auto const own = static_cast<std::uint32_t>(m_window.winId());
    // Pressed again while this window is already active, the combination must not overwrite the
    // window to go back to with this one.
    if (std::uint32_t const before = active_window(); before != own)
        m_previous = before;
    // Before show_focus(), which draws whatever focus the mode reports.
    m_mode.enter();
    m_window.raise();
    m_window.activateWindow();
    activate(own);
    show_focus();
}

// Called after each change of the mode's focus, whether it moved, began or ended. With no focus it
// removes the keyboard property and hides the frame.
void KeyboardAccess::show_focus()
{
    auto const focus = m_mode.focus();
    // The other copies read this in hand_on() to find which one is in keyboard mode, so it has to
    // go as soon as the focus does.
    set_property(keyboard_property, focus.has_value());
    if (!focus) {
        if (m_frame != nullptr)
            m_frame->hide();
        return;
    }
    // Made at the first use, so that until then the window holds its pictures and label alone.
    if (m_frame == nullptr)
        m_frame = new FocusFrame(&m_window);
    QWidget* const button = m_window.control(accessible::picture(*focus));
    m_frame->setGeometry(pixel_rect(geometry::picture_rect(accessible::picture(*focus))));
    // Above the button, which would otherwise paint over the frame.
    m_frame->raise();
    m_frame->show();
    // Keys are caught at the window and Qt's own focus is not moved here, so a reader has to be
    // told of the button explicitly.
    QAccessibleEvent focused(button, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}

bool KeyboardAccess::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    // The mode ends without activate(): the keyboard has already gone to a window the user chose,
    // and m_previous must not pull it back.
    if (event->type() == QEvent::WindowDeactivate && m_mode.focus()) {
        // Another window took the keyboard.
        m_mode.leave();
        show_focus();
        return false;
    }
    // Outside keyboard mode key presses are left to the window.
    if (event->type() != QEvent::KeyPress || !m_mode.focus())
        return false;
    auto* const key = static_cast<QKeyEvent*>(event);
    bool const shift = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    auto outcome = keyboard::Mode::Outcome::none;
    // `outcome` is read right after this, so the code relies on dispatch() running the call before
    // it returns.
    m_window.dispatch([&] { outcome = m_mode.key(key_of(key->key()), shift, m_window.back()); });
    auto const response = keyboard::Mode::response(outcome);
    if (response.focus_shown_again)
        show_focus();
    if (response.keyboard_given_back) {
        // The window that was active before enter() gets the keyboard again. Clearing the id keeps
        // a later return from using an old window; with 0, activate() does nothing.
        activate(m_previous);
        m_previous = 0;
    }
    // True stops the event here; a key the mode has no use for goes on to the window.
    return response.taken;
}

// KeyboardAccess makes itself a child of its window, so it is found among the children; with none
// there, no button has the focus. The class has no Q_OBJECT, hence dynamic_cast and not
// qobject_cast.
std::optional<accessible::Item> keyboard_focus(BackWindow const& window)
{
    for (QObject const* const child : window.children())
        if (auto const* const access = dynamic_cast<KeyboardAccess const*>(child))
            return access->mode().focus();
    return std::nullopt;
}

}
