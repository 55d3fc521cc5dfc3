// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#pragma once

#include <memory>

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
