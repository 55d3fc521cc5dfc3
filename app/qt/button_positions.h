// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointF>

#include <array>
#include <cstdint>
#include <vector>

class QEvent;
class QWindow;
struct xcb_input_button_press_event_t;

namespace mofu {

// Where each button press and release really happened, on X11.
//
// When a grab holds the pointer for a moment (a window manager's click to focus
// does), the X server delivers the master pointer's queued button events with the
// position the pointer has when they are let go: a release followed by a move
// arrives at the later place, and Qt hands it on so. The device that made the
// event reports it too, on time and where it happened. This filter keeps the last
// few of both, so that a mouse event of Qt can be put back where it happened.
//
// The same grab can cost the master pointer a whole click: when the window manager
// lets a press go after the release and a next press have queued behind it, the
// master keeps the button down and never reports the two, while the device does.
// The filter finds such clicks, and the window hands them on in their place.
class ButtonPositions final : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application when it runs on X11; does nothing elsewhere.
    ButtonPositions();
    ~ButtonPositions() override;
    ButtonPositions(ButtonPositions const&) = delete;
    ButtonPositions& operator=(ButtonPositions const&) = delete;

    // How far, in native pixels, the device put a button event of server time `time` from
    // where the master pointer reported it at `native` on the screen (a move Qt makes up
    // before a release it got elsewhere has both); (0, 0) when it did not, or nothing is known.
    [[nodiscard]] QPointF correction(std::uint32_t time, QPointF native) const;

    // Hands `window` the clicks the master pointer folded away that came before `event`,
    // which Qt is about to deliver to it; any event but the mouse's is let be.
    void replay_folded_clicks(QWindow& window, QEvent const& event);

    bool nativeEventFilter(QByteArray const& type, void* message, qintptr* result) override;

private:
    // Notes, on the master pointer's `event`, each release and press the device made before
    // it that the master folded into a button held down.
    void find_folded_clicks(xcb_input_button_press_event_t const& event);

    struct Seen {
        std::uint32_t time = 0;
        std::uint16_t kind = 0; // press or release
        std::uint32_t button = 0;
        std::uint16_t device = 0;
        std::uint16_t source = 0;
        QPointF root;
    };

    bool m_installed = false;
    std::uint8_t m_opcode = 0; // the input extension's major opcode
    std::array<Seen, 16> m_seen {};
    std::size_t m_next = 0;
    // The device's own presses and releases that the master pointer has not yet reported, oldest first.
    std::vector<Seen> m_unreported;
    struct Click {
        Seen release;
        Seen press;
    };
    std::vector<Click> m_folded; // found, not yet handed on
};

}
