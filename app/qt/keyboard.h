// SPDX-License-Identifier: MIT
#pragma once

#include "app/key_holder.h"
#include "app/keyboard_mode.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <vector>

namespace mofu {

class BackWindow;

// The keyboard's way to the window on Qt: under X11 the global combination through a passive
// grab on the X connection Qt has, the keys while the window is active, the focused button
// drawn and told to a reader. What each key does is the logic's (keyboard::Mode). Under Wayland
// no program may take a key for the session: the buttons are reached through a reader's own
// navigation (AT-SPI actions).
class KeyboardAccess final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit KeyboardAccess(BackWindow& window);
    ~KeyboardAccess() override;

    // The global combination: the window forward, the focus on launch.
    void enter();
    [[nodiscard]] keyboard::Mode const& mode() const { return m_mode; }

    bool nativeEventFilter(QByteArray const& type, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The combination taken if it is free; whether it was.
    bool grab();
    void try_combination();
    // The combination pressed here: the keyboard mode entered, or handed to the copy whose turn it is.
    void hand_on();
    void set_property(char const* name, bool on) const;
    [[nodiscard]] bool has_property(std::uint32_t window, char const* name) const;
    void show_focus();
    // Asks the window manager to activate an X window; 0 for none.
    void activate(std::uint32_t window) const;
    [[nodiscard]] std::uint32_t active_window() const;

    BackWindow& m_window;
    keyboard::Mode m_mode;
    keyboard::Holder m_holder;
    QTimer m_holder_check;
    bool m_filtering = false;
    QWidget* m_frame = nullptr;
    std::vector<std::uint8_t> m_keycodes; // where the combination's letter is on the keyboard
    std::uint32_t m_root = 0;
    std::uint32_t m_previous = 0; // the X window that was active before the combination
};

// The keyboard's focus for the accessible tree: the button it is on, if any.
std::optional<accessible::Item> keyboard_focus(BackWindow const& window);

}
