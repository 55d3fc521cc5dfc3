// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#pragma once

#include "app/qt/presenter.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <memory>

#include <xcb/xcb.h>

namespace mofu {

// The program's own connection to the X server the toy is shown on, for the copies of a tick.
// Qt's connection is shared by Xlib and xcb, and Qt flushes it through Xlib every time its loop
// turns: a request of ours on it would hand the connection from one library to the other
// twice a tick.
class ServerLink {
public:
    // Connected to the server that shows `probe` (a window of Qt's), else not ready(): then the
    // server's copy is not used.
    explicit ServerLink(xcb_window_t probe);
    ~ServerLink();
    ServerLink(ServerLink const&) = delete;
    ServerLink& operator=(ServerLink const&) = delete;

    [[nodiscard]] bool ready() const { return m_connection != nullptr; }
    [[nodiscard]] xcb_connection_t* connection() const { return m_connection; }
    // Reads away what the server sent back unasked.
    void drop_events() const;

private:
    xcb_connection_t* m_connection = nullptr;
};

// The shown part of the text row as a window of its own, whose pixels the X server copies
// from a pixmap it holds: white with the text drawn in, a little wider than the row. A tick
// sends one copy; only when the text has moved past the pixmap's end is a new stretch
// composed (from the label's own tiles, so the pixels are the label's) and sent.
class ServerRow final : public QWidget {
public:
    ServerRow(QWidget& window, TickerLabel& label);
    ~ServerRow() override;
    // The copies go out on `link`; until then, and without one, the row shows nothing.
    void use(std::shared_ptr<ServerLink> link);
    ServerRow(ServerRow const&) = delete;
    ServerRow& operator=(ServerRow const&) = delete;

    // A native window of the depth the row is sent in.
    [[nodiscard]] bool usable() const { return m_usable; }
    [[nodiscard]] xcb_window_t window() const { return m_window; }
    // The pixmap is made for the window's new ratio, and the row shown at it.
    void set_ratio(qreal ratio);
    // Shows the row as the label stands now, once the connection is flushed.
    void present();
    // The text changed: the pixmap's stretch is drawn again.
    void forget() { m_stretch_valid = false; }

    [[nodiscard]] QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void release();
    void make_pixmap();
    void compose(qint64 from);

    TickerLabel& m_label;
    std::shared_ptr<ServerLink> m_link; // shared with the presenter: the row may outlive it
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_usable = false;
    xcb_pixmap_t m_pixmap = 0;
    xcb_gcontext_t m_gc = 0;
    qreal m_ratio = 0; // the window's, as last told
    int m_row_width = 0; // device pixels
    int m_row_height = 0;
    int m_pixmap_width = 0;
    qint64 m_stretch = 0; // the text's device x at the pixmap's left edge
    bool m_stretch_valid = false;
};

// The face as a window of its own, filled by the server from one of two pixmaps it holds.
class ServerPicture final : public QWidget {
public:
    ServerPicture(QWidget& window, QRect rect, std::shared_ptr<ServerLink> link);
    ~ServerPicture() override;
    ServerPicture(ServerPicture const&) = delete;
    ServerPicture& operator=(ServerPicture const&) = delete;

    [[nodiscard]] bool ready() const { return m_connection != nullptr; }
    void set_looks(QImage const& shown, QImage const& blank);
    void show_look(bool shown);
    void present();

    [[nodiscard]] QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void release();

    std::shared_ptr<ServerLink> m_link;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    std::array<xcb_pixmap_t, 2> m_pixmaps {}; // blank, shown
    std::array<QImage, 2> m_looks;
    QSize m_size;
    bool m_shown = false;
};

class ServerRowPresenter final : public RowPresenter {
public:
    ServerRowPresenter(QWidget& window, TickerLabel& label);
    [[nodiscard]] bool ready() const { return m_link != nullptr; }
    void set_ratio(qreal ratio) override;
    void row_changed() override;
    void caption_changed() override;
    bool set_face_looks(QImage const& talking, QImage const& blank) override;
    void show_face(bool talking) override;
    void send() override;

private:
    ServerRow* m_row; // owned by the window
    ServerPicture* m_face = nullptr; // owned by the window
    std::shared_ptr<ServerLink> m_link;
};

}
