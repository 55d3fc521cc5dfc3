// SPDX-License-Identifier: MIT
#include "app/qt/back_window.h"

#include "app/geometry.h"
#include "app/qt/accessibility.h"
#include "app/qt/cover_watch.h"
#include "app/qt/keyboard.h"
#ifdef MOFUNEWS_WITH_DBUS
#include "app/qt/screen_saver_watch.h"
#endif
#include "app/qt/window_system.h"
#include "app/title.h"
#include "core/failure.h"
#include "core/messages.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace mofu {

namespace {

constexpr auto twips_per_pixel = static_cast<float>(geometry::twips_per_pixel);

// The face comes and goes every few ticks: shown and hidden, a control under the pointer would
// make Qt ask the X server where the pointer is each time, to send an enter or a leave.
constexpr bool changes_while_ticking(Picture picture) { return picture == Picture::face; }

int to_pixels(float twips) { return static_cast<int>(geometry::nearest_pixel(twips)); }

float to_twips(qint64 pixels) { return static_cast<float>(pixels) * twips_per_pixel; }

constexpr mouse::ToolkitButtons qt_buttons { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton,
    Qt::ForwardButton };

int button_of(Qt::MouseButton button) { return mouse::button_of(button, qt_buttons); }

int buttons_of(Qt::MouseButtons buttons) { return mouse::buttons_of(buttons.toInt(), qt_buttons); }

std::int16_t shift_mask(Qt::KeyboardModifiers modifiers)
{
    return mouse::shift_mask(modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
        modifiers.testFlag(Qt::AltModifier));
}

// Qt gives the reason a start failed as the system's text, in the locale's language
// or in its own English: the message names it in the message language instead.
std::string start_failure_cause(QString const& reason)
{
    for (auto const& known : named_system_errors()) {
        if (reason.endsWith(QString::fromLocal8Bit(std::strerror(known.number)))
            || reason.endsWith(QLatin1String(known.english)))
            return system_error_text(known.number);
    }
    return message("the system did not start it");
}

}

BackWindow::BackWindow(RandomSource& random, FailureHandler on_failure, platform::Path data_folder)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_dispatcher(*this, std::move(on_failure))
    , m_compositor_moves(compositor_moves_windows())
{
    setWindowTitle(QString::fromUtf8(window_title));
    setFixedSize(pixel_rect(geometry::window).size());

    // Created back to front: each control lies in front of those made before it.
    for (auto const& place : geometry::pictures) {
        auto* control = new PictureControl(this, place.picture);
        if (changes_while_ticking(place.picture))
            control->set_drawn(place.visible_at_start);
        else
            control->setVisible(place.visible_at_start);
        m_pictures[static_cast<std::size_t>(place.picture)] = control;
        if (place.picture == Picture::background) {
            m_label = new TickerLabel(this);
            m_label->set_left(m_label_edge.pixels());
            m_label->set_caption(QString::fromStdString(geometry::placeholder_caption()));
        }
    }
    control(Picture::title_strip)->setMouseTracking(true);
    for (Picture const watched : { Picture::title_strip, Picture::launch_button, Picture::close_button })
        control(watched)->installEventFilter(this);

    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { dispatch([this] { m_back->Timer1_Timer(); }); });

    m_back = std::make_unique<Back>(*this, random, std::move(data_folder));
    describe_for_accessibility(*this);
    new KeyboardAccess(*this); // owned by the window
    watch_screen_saver();
}

BackWindow::~BackWindow() = default;

void BackWindow::dispatch(std::function<void()> const& handler)
{
    m_dispatcher.dispatch(handler);
    if (m_presenter)
        m_presenter->send();
}

PictureControl* BackWindow::control(Picture picture) const { return m_pictures[static_cast<std::size_t>(picture)]; }

void BackWindow::render_artwork()
{
    qreal const ratio = devicePixelRatioF();
    if (ratio == m_artwork_ratio)
        return;
    Artwork const artwork(ratio);
    for (auto* picture : m_pictures)
        picture->set_pixmap(artwork.picture(picture->picture()));
    m_label->set_backdrop(artwork.picture(Picture::background));
    m_artwork_ratio = ratio;
    hand_pictures_to_presenter();
}

void BackWindow::hand_pictures_to_presenter()
{
    if (!m_presenter)
        return;
    m_presenter->set_ratio(m_artwork_ratio);
    QPixmap const& background = control(Picture::background)->pixmap();
    qreal const ratio = background.devicePixelRatio();
    QRectF const face = picture_rect(Picture::face);
    QImage const blank = background.toImage().copy(QRectF(face.topLeft() * ratio, face.size() * ratio).toRect());
    m_presenter_shows_face = m_presenter->set_face_looks(control(Picture::face)->pixmap().toImage(), blank);
    if (m_presenter_shows_face)
        m_presenter->show_face(m_face_talking);
}

void BackWindow::show_window()
{
    render_artwork();
    keep_off_taskbar(*this);
    if (!m_presenter) {
        m_presenter = make_presenter(*this, *m_label);
        hand_pictures_to_presenter();
    }
    show();
    windowHandle()->installEventFilter(this);
    // A screen of another pixel ratio gets pictures rendered for it, not stretched.
    connect(windowHandle(), &QWindow::screenChanged, this, [this] {
        dispatch([this] {
            render_artwork();
            make_room_for_a_frame(*this);
        });
    });
    make_room_for_a_frame(*this);
    // Wholly covered, no one sees it: ticking pauses, and resumes where it stood once uncovered.
    new CoverWatch(*this, [this](bool covered) {
        dispatch([&] {
            m_ticking.set(Unseen::covered, covered);
            run_timer();
        });
    });
}

void BackWindow::set_timer_interval(int milliseconds)
{
    m_ticking.ask(milliseconds);
    m_timer.stop();
    run_timer();
}

void BackWindow::note_exposure()
{
    m_ticking.set(Unseen::hidden, windowHandle() == nullptr || !windowHandle()->isExposed());
    run_timer();
}

void BackWindow::watch_screen_saver()
{
#ifdef MOFUNEWS_WITH_DBUS
    new ScreenSaverWatch(
        [this](bool active) {
            dispatch([&] {
                m_ticking.set(Unseen::locked, active);
                run_timer();
            });
        },
        this);
#endif
}

void BackWindow::run_timer()
{
    int const milliseconds = m_ticking.interval();
    if (milliseconds <= 0)
        m_timer.stop();
    // Every expose of a part of the window comes here: a running timer is left to run.
    else if (!m_timer.isActive())
        m_timer.start(milliseconds);
}

void BackWindow::set_visible(Picture picture, bool visible)
{
    if (picture == Picture::face)
        m_face_talking = visible;
    if (picture == Picture::face && m_presenter_shows_face)
        m_presenter->show_face(visible);
    else if (changes_while_ticking(picture))
        control(picture)->set_drawn(visible);
    else
        control(picture)->setVisible(visible);
}

void BackWindow::set_caption(std::string const& text)
{
    m_label->set_caption(QString::fromStdString(text));
    if (m_presenter)
        m_presenter->caption_changed();
}

void BackWindow::announce_headline() { mofu::announce_headline(*this); }

void BackWindow::set_label_left(float twips)
{
    if (m_label_edge.set(twips)) {
        m_label->set_left(m_label_edge.pixels());
        if (m_presenter)
            m_presenter->row_changed();
    }
}

float BackWindow::label_left() const { return m_label_edge.twips(); }

float BackWindow::label_width() const { return to_twips(m_label->text_width()); }

float BackWindow::window_left() const { return to_twips(pos().x()); }

float BackWindow::window_top() const { return to_twips(pos().y()); }

void BackWindow::set_window_left(float twips) { move(to_pixels(twips), pos().y()); }

void BackWindow::set_window_top(float twips) { move(pos().x(), to_pixels(twips)); }

void BackWindow::start_program(std::string const& name, platform::ProgramStart const& start)
{
    QProcess process;
    process.setProgram(QString::fromStdString(platform::utf8_of(start.program)));
    QStringList arguments;
    for (auto const& argument : start.arguments)
        arguments << QString::fromStdString(argument);
    process.setArguments(arguments);
    if (!process.startDetached())
        throw Failure(message("cannot start the companion program \"{1}\" ({2}): {3}",
            { name, platform::utf8_of(start.program), start_failure_cause(process.errorString()) }));
}

void BackWindow::unload()
{
    m_timer.stop();
    close();
}

void BackWindow::end()
{
    m_dispatcher.end();
    QCoreApplication::exit(0);
}

bool BackWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        note_exposure();
    if (watched == windowHandle())
        m_button_positions.replay_folded_clicks(*windowHandle(), *event);
    // After a move by the compositor, whatever the window hears first from the
    // pointer (enter, move, press or the release) means the move is over.
    if (m_system_move && watched == windowHandle()) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            end_system_move();
            break;
        default:
            break;
        }
    }
    for (Picture const picture : { Picture::title_strip, Picture::launch_button, Picture::close_button })
        if (watched == control(picture))
            mouse_event(picture, event);
    return QWidget::eventFilter(watched, event);
}

void BackWindow::mouse_event(Picture picture, QEvent* event)
{
    auto const type = event->type();
    std::optional<mouse::ButtonReport> report;
    if (type == QEvent::MouseButtonPress)
        report = mouse::ButtonReport::press;
    else if (type == QEvent::MouseButtonDblClick)
        report = mouse::ButtonReport::double_click;
    else if (type == QEvent::MouseButtonRelease)
        report = mouse::ButtonReport::release;
    else if (type != QEvent::MouseMove)
        return;
    bool const press = report && mouse::is_press(*report);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Where the event happened, which a grab of the window manager may have changed in passing.
    qreal const ratio = devicePixelRatioF();
    QPointF const late
        = m_button_positions.correction(static_cast<std::uint32_t>(mouse->timestamp()), mouse->globalPosition() * ratio)
        / ratio;
    QPointF const position = mouse->position() + late;
    // Measured from where the window is now, as the logic moves it, so that a
    // move the window system has not yet carried out cannot make it jump.
    QPointF const pixels = m_compositor_moves ? position : mouse->globalPosition() + late - QPointF(pos());
    float const X = static_cast<float>(pixels.x()) * twips_per_pixel;
    float const Y = static_cast<float>(pixels.y()) * twips_per_pixel;
    std::int16_t const Shift = shift_mask(mouse->modifiers());
    // Qt sends the control that has the mouse every event until all buttons are up, wherever the pointer is.
    Picture const over = control(picture)->rect().contains(position.toPoint()) ? picture : Picture::background;
    int const down = buttons_of(mouse->buttons());

    if (press) {
        dispatch([&] { m_back->mouse_down(picture, button_of(mouse->button()), down, Shift, X, Y); });
        // The compositor moves the window itself and may never report the release.
        if (picture == Picture::title_strip && m_compositor_moves && windowHandle() != nullptr
            && windowHandle()->startSystemMove())
            m_system_move = true;
    } else if (type == QEvent::MouseMove) {
        dispatch([&] { m_back->mouse_move(over, down, Shift, X, Y); });
    } else {
        dispatch([&] { m_back->mouse_up(over, button_of(mouse->button()), Shift, X, Y); });
    }
}

void BackWindow::end_system_move()
{
    m_system_move = false;
    dispatch([this] { m_back->mouse_capture_lost(); });
}

}
