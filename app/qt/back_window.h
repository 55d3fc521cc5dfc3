// SPDX-License-Identifier: MIT
#pragma once

#include "app/back.h"
#include "app/dispatcher.h"
#include "app/label_edge.h"
#include "app/qt/artwork.h"
#include "app/qt/button_positions.h"
#include "app/qt/picture_control.h"
#include "app/qt/presenter.h"
#include "app/qt/ticker_label.h"
#include "app/ticking.h"
#include "app/toolkit.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace mofu {

// The window `back` on Qt: its controls in their stacking order, the timer, and
// the toolkit operations the logic calls. Events go to the logic's handlers.
class BackWindow final : public QWidget, public Toolkit {
public:
    using FailureHandler = Dispatcher::FailureHandler;

    BackWindow(RandomSource& random, FailureHandler on_failure, platform::Path data_folder = {});
    ~BackWindow() override;

    [[nodiscard]] Back& back() { return *m_back; }
    [[nodiscard]] PictureControl* control(Picture picture) const;
    [[nodiscard]] TickerLabel* label() const { return m_label; }
    [[nodiscard]] QTimer const& timer() const { return m_timer; }
    [[nodiscard]] bool ended() const { return m_dispatcher.ended(); }

    // Runs `handler` as one event of the logic: a failure in it ends the run through the failure path.
    void dispatch(std::function<void()> const& handler);

    void show_window() override;
    void set_timer_interval(int milliseconds) override;
    void set_visible(Picture picture, bool visible) override;
    void set_caption(std::string const& text) override;
    void announce_headline() override;
    void set_label_left(float twips) override;
    [[nodiscard]] float label_left() const override;
    [[nodiscard]] float label_width() const override;
    [[nodiscard]] float window_left() const override;
    [[nodiscard]] float window_top() const override;
    void set_window_left(float twips) override;
    void set_window_top(float twips) override;
    void start_program(std::string const& name, platform::ProgramStart const& start) override;
    void unload() override;
    void end() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render_artwork();
    // The window's ratio to the presenter, and the face's looks when it shows the face itself.
    void hand_pictures_to_presenter();
    void mouse_event(Picture control, QEvent* event);
    void end_system_move();
    // Ticking pauses while the window is not exposed (unmapped, minimised) and resumes where it stood.
    void note_exposure();
    void watch_screen_saver();
    void run_timer();

    Dispatcher m_dispatcher;
    std::array<PictureControl*, picture_count> m_pictures {};
    TickerLabel* m_label = nullptr;
    QTimer m_timer;
    Ticking m_ticking;
    std::unique_ptr<Back> m_back;
    qreal m_artwork_ratio = 0; // the pixel ratio the pictures are rendered for
    bool const m_compositor_moves; // native Wayland: the compositor moves the window
    bool m_system_move = false;
    LabelEdge m_label_edge;
    std::unique_ptr<RowPresenter> m_presenter; // chosen when first shown
    bool m_presenter_shows_face = false;
    bool m_face_talking = false; // the face as the logic last set it
    ButtonPositions m_button_positions;
};

}
