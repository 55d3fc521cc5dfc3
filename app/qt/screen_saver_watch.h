// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>

namespace mofu {

// Tells when the session's screen saver or lock comes on and goes off, where the desktop reports it
// on the session bus (org.freedesktop.ScreenSaver's ActiveChanged); nothing where it does not.
class ScreenSaverWatch final : public QObject {
    Q_OBJECT

public:
    explicit ScreenSaverWatch(std::function<void(bool active)> on_change, QObject* parent = nullptr);

private slots:
    void active_changed(bool active);

private:
    std::function<void(bool)> m_on_change;
};

}
