// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#pragma once

#include <memory>

#include <QtGlobal>

class QImage;
class QWidget;

namespace mofu {

class TickerLabel;

// How the ticker row reaches the screen, chosen once when the window is first shown:
// through Qt's widgets and backing store (Wayland, offscreen), or on X as a copy the server
// makes from a picture of the row it holds, one request a tick.
class RowPresenter {
public:
    RowPresenter() = default;
    virtual ~RowPresenter() = default;
    RowPresenter(RowPresenter const&) = delete;
    RowPresenter& operator=(RowPresenter const&) = delete;

    // The window's device pixel ratio, when it is first shown and after a move to a screen of
    // another: what the presenter holds is made again for it. Asked of the window only then,
    // since a tick that asks it reads the window's screen each time.
    virtual void set_ratio(qreal ratio) = 0;
    // The label's left edge changed: the row on screen follows.
    virtual void row_changed() = 0;
    // The label's caption changed.
    virtual void caption_changed() = 0;
    // The face's two looks at the window's ratio (the talking picture, and the background
    // under it); true when this presenter shows the face, which then comes and goes
    // through show_face() in step with the row.
    virtual bool set_face_looks(QImage const& talking, QImage const& blank) = 0;
    virtual void show_face(bool talking) = 0;
    // Sends what the calls since the last send changed, all at once; after each event of the logic.
    virtual void send() = 0;
};

// The server's copy where Qt runs on X at a whole-number pixel ratio, unless
// MOFUNEWS_PRESENTER=widget; else the widgets paint the row.
std::unique_ptr<RowPresenter> make_presenter(QWidget& window, TickerLabel& label);

}
