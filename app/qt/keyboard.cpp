/*
 * Lets the keyboard reach the window's launch and close buttons. On X11 a grabbed key combination
 * arrives at nativeEventFilter, which calls enter to note the active window, bring this one
 * forward and start the focus mode. While that mode has a focus, eventFilter passes key presses to
 * it and acts on the outcome: the frame moves, or it disappears and the earlier window is
 * activated again. show_focus draws from the mode's state, so the mode has to change first.
 */
#include "app/qt/keyboard.h"

#include "app/qt/artwork.h"
#include "app/qt/back_window.h"
#include "app/qt/window_system.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace mofu {

namespace {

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

// An item other than launch maps to the close button, so a new item needs a case here.
Picture picture_of(accessible::Item item)
{
    return item == accessible::Item::launch ? Picture::launch_button : Picture::close_button;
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
        // The two-pixel pen straddles its line, so moving the line in by one keeps the whole
        // stroke inside the widget, where it is not clipped.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

}

// The window owns this object as a child, and keyboard_focus finds it there. The event filter goes
// in even when grab finds no X connection, so keys typed into the window are still seen.
KeyboardAccess::KeyboardAccess(BackWindow& window)
    : QObject(&window)
    , m_window(window)
{
    window.installEventFilter(this);
    grab();
}

KeyboardAccess::~KeyboardAccess()
{
    // The native filter is installed only when a keycode was found, so the list doubles as the
    // record of that.
    if (!m_keycodes.empty())
        qApp->removeNativeEventFilter(this);
}

void KeyboardAccess::grab()
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return;
    xcb_setup_t const* const setup = xcb_get_setup(connection);
    m_root = xcb_setup_roots_iterator(setup).data->root;
    auto const first = setup->min_keycode;
    // Keycodes 8 to 255, for instance, make 248, which fits the byte the request takes.
    auto const count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* const mapping
        = xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
    if (mapping == nullptr)
        return;
    xcb_keysym_t const* const keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    // Needs a capital letter in the combination: 'M' is 77, and 77 - 65 + 97 gives 109, the keysym
    // of 'm'.
    auto const lower = static_cast<xcb_keysym_t>(keyboard::global_combination.key - 'A' + 'a');
    for (int code = 0; code < count; ++code)
        for (int column = 0; column < mapping->keysyms_per_keycode; ++column)
            if (keysyms[code * mapping->keysyms_per_keycode + column] == lower) {
                // A letter can stand in several columns of one key, and the break keeps that key
                // from being listed and grabbed twice.
                m_keycodes.push_back(static_cast<std::uint8_t>(first + code));
                break;
            }
    std::free(mapping);
    // A combination another program holds stays its own; the reader's navigation still reaches the buttons.
    for (std::uint8_t const code : m_keycodes)
        for (std::uint16_t const locks :
            std::initializer_list<std::uint16_t> { 0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, lock_modifiers })
            xcb_grab_key(connection, 1, m_root, static_cast<std::uint16_t>(combination_modifiers() | locks), code,
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_flush(connection);
    if (!m_keycodes.empty())
        qApp->installNativeEventFilter(this);
}

bool KeyboardAccess::nativeEventFilter(QByteArray const& type, void* message, qintptr* /*result*/)
{
    if (type != "xcb_generic_event_t")
        return false;
    auto const* const event = static_cast<xcb_generic_event_t const*>(message);
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    auto const* const key = reinterpret_cast<xcb_key_press_event_t const*>(event);
    // A grab on the root reports the root as the event window. The lock bits, 2 and 16, are masked
    // off before comparing, so the combination still matches with Num Lock on.
    bool const ours = key->event == m_root
        && std::find(m_keycodes.begin(), m_keycodes.end(), key->detail) != m_keycodes.end()
        && (key->state & ~lock_modifiers) == combination_modifiers();
    if (!ours)
        return false;
    m_window.dispatch([this] { enter(); });
    return true;
}

std::uint32_t KeyboardAccess::active_window() const
{
    xcb_connection_t* const connection = x_connection();
    if (connection == nullptr)
        return 0;
    // The length counts 32-bit units, so 1 asks for one window identifier. A property that is not
    // set gives an empty value, hence the check for four bytes.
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
    // Sent to the root with the substructure masks, because that is where a window manager listens
    // for such requests; the flush follows as nothing here waits for an answer.
    xcb_send_event(connection, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<char const*>(&request));
    xcb_flush(connection);
}

void KeyboardAccess::enter()
{
    auto const own = static_cast<std::uint32_t>(m_window.winId());
    // Read before this window is activated, or the answer could be this window itself. Pressing
    // the combination again while it is active keeps the earlier window remembered.
    if (std::uint32_t const before = active_window(); before != own)
        m_previous = before;
    m_mode.enter();
    m_window.raise();
    m_window.activateWindow();
    activate(own);
    show_focus();
}

void KeyboardAccess::show_focus()
{
    auto const focus = m_mode.focus();
    if (!focus) {
        if (m_frame != nullptr)
            m_frame->hide();
        return;
    }
    // Made at the first use, so that until then the window holds its pictures and label alone.
    if (m_frame == nullptr)
        m_frame = new FocusFrame(&m_window);
    QWidget* const button = m_window.control(picture_of(*focus));
    m_frame->setGeometry(pixel_rect(geometry::picture_rect(picture_of(*focus))));
    m_frame->raise();
    m_frame->show();
    // The event names the button, not the frame, so a reader is told of the control and not of its
    // decoration.
    QAccessibleEvent focused(button, QAccessible::Focus);
    QAccessible::updateAccessibility(&focused);
}

bool KeyboardAccess::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    if (event->type() == QEvent::WindowDeactivate && m_mode.focus()) {
        // Another window took the keyboard.
        m_mode.leave();
        show_focus();
        return false;
    }
    if (event->type() != QEvent::KeyPress || !m_mode.focus())
        return false;
    auto* const key = static_cast<QKeyEvent*>(event);
    // Qt reports Shift+Tab as Backtab, and key_of folds that into tab, so the direction has to be
    // kept here.
    bool const shift = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
    auto outcome = keyboard::Mode::Outcome::none;
    m_window.dispatch([&] { outcome = m_mode.key(key_of(key->key()), shift, m_window.back()); });
    switch (outcome) {
    case keyboard::Mode::Outcome::moved:
        show_focus();
        return true;
    case keyboard::Mode::Outcome::left:
        show_focus();
        activate(m_previous);
        m_previous = 0;
        return true;
    case keyboard::Mode::Outcome::pressed:
        return true;
    case keyboard::Mode::Outcome::none:
        return false;
    }
    return false;
}

std::optional<accessible::Item> keyboard_focus(BackWindow const& window)
{
    for (QObject const* const child : window.children())
        if (auto const* const access = dynamic_cast<KeyboardAccess const*>(child))
            return access->mode().focus();
    return std::nullopt;
}

}
