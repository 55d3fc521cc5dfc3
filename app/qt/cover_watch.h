// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>

class QWidget;

namespace mofu {

// Tells when other windows cover the whole window and when it shows again, where the X
// server reports it (VisibilityNotify; with no compositor the server knows what covers what;
// a compositing server reports every window unobscured, so nothing pauses there).
class CoverWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    // `window` has its native window already; `on_change` hears true when it is wholly covered.
    CoverWatch(QWidget& window, std::function<void(bool covered)> on_change);
    ~CoverWatch() override;
    CoverWatch(CoverWatch const&) = delete;
    CoverWatch& operator=(CoverWatch const&) = delete;

    bool nativeEventFilter(QByteArray const& type, void* message, qintptr* result) override;

private:
    std::uint32_t m_window;
    std::function<void(bool)> m_on_change;
    bool m_covered = false;
};

}
