// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#include "app/qt/presenter.h"

#include "app/qt/presenter_x11.h"
#include "app/qt/ticker_label.h"
#include "app/qt/window_system.h"

#include <QCoreApplication>
#include <QWidget>
#include <QtGlobal>

#include <cmath>

namespace mofu {

namespace {

// The label repaints what moved; Qt's backing store sends it.
class WidgetPresenter final : public RowPresenter {
public:
    explicit WidgetPresenter(TickerLabel& label) { label.set_repaints(true); }
    void set_ratio(qreal /*ratio*/) override { }
    void row_changed() override { }
    void caption_changed() override { }
    bool set_face_looks(QImage const& /*talking*/, QImage const& /*blank*/) override { return false; }
    void show_face(bool /*talking*/) override { }
    void send() override { }
};

}

std::unique_ptr<RowPresenter> make_presenter(QWidget& window, TickerLabel& label)
{
    qreal const ratio = window.devicePixelRatioF();
    bool const whole_ratio = ratio == std::round(ratio);
    if (x_connection() != nullptr && whole_ratio && qgetenv("MOFUNEWS_PRESENTER") != "widget") {
        // The row and the face become windows of their own; the other controls stay Qt's.
        QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
        auto server = std::make_unique<ServerRowPresenter>(window, label);
        if (server->ready())
            return server;
    }
    return std::make_unique<WidgetPresenter>(label);
}

}
