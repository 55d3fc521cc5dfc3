// SPDX-License-Identifier: MIT
#include "app/qt/screen_saver_watch.h"

#include <QDBusConnection>

namespace mofu {

ScreenSaverWatch::ScreenSaverWatch(std::function<void(bool active)> on_change, QObject* parent)
    : QObject(parent)
    , m_on_change(std::move(on_change))
{
    // No session bus named, none asked for: the library would otherwise start one of its own (autolaunch).
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Whoever owns the name: GNOME, KDE and the screen lockers of smaller desktops, at either path.
    for (char const* path : { "/org/freedesktop/ScreenSaver", "/ScreenSaver" })
        bus.connect(QString(), QString::fromLatin1(path), QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("ActiveChanged"), this, SLOT(active_changed(bool)));
}

void ScreenSaverWatch::active_changed(bool active) { m_on_change(active); }

}
