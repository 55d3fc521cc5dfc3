#include "app/qt/back_window.h"

#include "actions/companion.h"
#include "app/failure.h"
#include "app/geometry.h"
#include "app/messages.h"
#include "app/qt/accessibility.h"
#include "app/qt/window_system.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace mofu {

namespace {

constexpr auto twips_per_pixel = static_cast<float>(geometry::twips_per_pixel);

int to_pixels(float twips)
{
    // Far beyond any screen or headline, but never past what an int holds.
    double const pixels = std::clamp(static_cast<double>(twips) / twips_per_pixel, -1.0e9, 1.0e9);
    return static_cast<int>(std::lround(pixels));
}

float to_twips(qint64 pixels) { return static_cast<float>(pixels) * twips_per_pixel; }

// The masks the mouse handlers take: 1, 2, 4 for left, right, middle and for Shift, Ctrl, Alt.
template <typename Flags, typename Flag>
std::int16_t mask_of(Flags flags, std::array<Flag, 3> const& order)
{
    std::int16_t mask = 0;
    for (std::size_t bit = 0; bit < order.size(); ++bit)
        if (flags & order[bit])
            mask = static_cast<std::int16_t>(mask | (1 << bit));
    return mask;
}

std::int16_t button_mask(Qt::MouseButtons buttons)
{
    return mask_of(buttons, std::array { Qt::LeftButton, Qt::RightButton, Qt::MiddleButton });
}

std::int16_t shift_mask(Qt::KeyboardModifiers modifiers)
{
    return mask_of(modifiers, std::array { Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier });
}

// Qt reports a second press soon after a first as a double-click, not a press:
// to the window, every press is a press.
bool is_press(QEvent const* event)
{
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

QString placeholder_caption()
{
    QStringList repeats;
    for (int n = 0; n < 12; ++n)
        repeats << QStringLiteral("動作試験中");
    return repeats.join(QString(4, QChar(0x3000)));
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

BackWindow::BackWindow(RandomSource& random, FailureHandler on_failure, std::filesystem::path data_folder)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_on_failure(std::move(on_failure))
    , m_compositor_moves(compositor_moves_windows())
{
    setWindowTitle(QStringLiteral("もふ電波NEWS"));
    setFixedSize(pixel_rect(geometry::window).size());

    // Created back to front: each control lies in front of those made before it.
    auto add_picture = [this](Picture picture, bool visible) {
        auto* control = new PictureControl(this, picture);
        control->setVisible(visible);
        m_pictures[static_cast<std::size_t>(picture)] = control;
        return control;
    };
    add_picture(Picture::Image1, true);
    m_label = new TickerLabel(this);
    m_label->set_left(to_pixels(geometry::label_start));
    m_label->set_caption(placeholder_caption());
    add_picture(Picture::Image2, true)->setMouseTracking(true);
    add_picture(Picture::Image3, true);
    add_picture(Picture::Image4, true);
    add_picture(Picture::Image5, false);
    add_picture(Picture::Image6, true);
    add_picture(Picture::Image7, true);
    add_picture(Picture::Image8, false);
    add_picture(Picture::Image9, false);
    for (Picture const watched : { Picture::Image2, Picture::Image6, Picture::Image7 })
        control(watched)->installEventFilter(this);

    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { dispatch([this] { m_back->Timer1_Timer(); }); });

    m_back = std::make_unique<Back>(*this, random, std::move(data_folder));
    describe_for_accessibility(*this);
}

BackWindow::~BackWindow() = default;

PictureControl* BackWindow::control(Picture picture) const { return m_pictures[static_cast<std::size_t>(picture)]; }

void BackWindow::dispatch(std::function<void()> const& handler)
{
    if (m_ended)
        return;
    try {
        handler();
    } catch (std::exception const& failure) {
        m_timer.stop();
        m_ended = true;
        m_on_failure(failure.what());
    }
}

void BackWindow::render_artwork()
{
    qreal const ratio = devicePixelRatioF();
    if (ratio == m_artwork_ratio)
        return;
    Artwork const artwork(ratio);
    for (auto* picture : m_pictures)
        picture->set_pixmap(artwork.picture(picture->picture()));
    m_label->set_backdrop(artwork.picture(Picture::Image1));
    m_artwork_ratio = ratio;
}

void BackWindow::show_window()
{
    render_artwork();
    keep_off_taskbar(*this);
    show();
    windowHandle()->installEventFilter(this);
    // A screen of another pixel ratio gets pictures rendered for it, not stretched.
    connect(windowHandle(), &QWindow::screenChanged, this, [this] { dispatch([this] { render_artwork(); }); });
}

void BackWindow::set_timer_interval(int milliseconds)
{
    if (milliseconds > 0)
        m_timer.start(milliseconds);
    else
        m_timer.stop();
}

void BackWindow::set_visible(Picture picture, bool visible) { control(picture)->setVisible(visible); }

void BackWindow::set_caption(std::string const& text)
{
    m_label->set_caption(QString::fromStdString(text));
    announce_headline(*m_label);
}

void BackWindow::set_label_left(float twips) { m_label->set_left(to_pixels(twips)); }

float BackWindow::label_left() const { return to_twips(m_label->left()); }

float BackWindow::label_width() const { return to_twips(m_label->text_width()); }

float BackWindow::window_left() const { return to_twips(pos().x()); }

float BackWindow::window_top() const { return to_twips(pos().y()); }

void BackWindow::set_window_left(float twips) { move(to_pixels(twips), pos().y()); }

void BackWindow::set_window_top(float twips) { move(pos().x(), to_pixels(twips)); }

void BackWindow::start_program(std::string const& name)
{
    ProgramStart const start = resolve_program(name);
    QProcess process;
    process.setProgram(QString::fromStdString(start.program.string()));
    QStringList arguments;
    for (auto const& argument : start.arguments)
        arguments << QString::fromStdString(argument);
    process.setArguments(arguments);
    if (!process.startDetached())
        throw Failure(message("cannot start the companion program \"{1}\" ({2}): {3}",
            { name, start.program.string(), start_failure_cause(process.errorString()) }));
}

void BackWindow::unload()
{
    m_timer.stop();
    close();
}

void BackWindow::end()
{
    m_ended = true;
    QCoreApplication::exit(0);
}

bool BackWindow::eventFilter(QObject* watched, QEvent* event)
{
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
    if (watched == control(Picture::Image2))
        strip_event(event);
    else if (watched == control(Picture::Image6))
        button_event(Picture::Image6, event);
    else if (watched == control(Picture::Image7))
        button_event(Picture::Image7, event);
    return QWidget::eventFilter(watched, event);
}

void BackWindow::strip_event(QEvent* event)
{
    auto const type = is_press(event) ? QEvent::MouseButtonPress : event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return;
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Measured from where the window is now, as the logic moves it, so that a
    // move the window system has not yet carried out cannot make it jump.
    QPointF const pixels = m_compositor_moves ? mouse->position() : mouse->globalPosition() - QPointF(pos());
    float const X = static_cast<float>(pixels.x()) * twips_per_pixel;
    float const Y = static_cast<float>(pixels.y()) * twips_per_pixel;
    std::int16_t const Shift = shift_mask(mouse->modifiers());

    if (type == QEvent::MouseButtonPress) {
        dispatch([&] { m_back->Image2_MouseDown(button_mask(mouse->button()), Shift, X, Y); });
        // The compositor moves the window itself and may never report the release.
        if (m_compositor_moves && windowHandle() != nullptr && windowHandle()->startSystemMove())
            m_system_move = true;
    } else if (type == QEvent::MouseMove) {
        dispatch([&] { m_back->Image2_MouseMove(button_mask(mouse->buttons()), Shift, X, Y); });
    } else {
        dispatch([&] { m_back->Image2_MouseUp(button_mask(mouse->button()), Shift, X, Y); });
    }
}

void BackWindow::end_system_move()
{
    m_system_move = false;
    dispatch([this] { m_back->Image2_MouseUp(0, 0, 0, 0); });
}

void BackWindow::button_event(Picture button, QEvent* event)
{
    bool const press = is_press(event);
    if (!press && event->type() != QEvent::MouseButtonRelease)
        return;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return;
    if (press) {
        m_pressed_button = button;
        return;
    }
    // A click is a press and a release over the same button.
    bool const clicked = m_pressed_button == button && control(button)->rect().contains(mouse->position().toPoint());
    m_pressed_button = Picture::Image1;
    if (!clicked)
        return;
    if (button == Picture::Image6)
        dispatch([this] { m_back->Image6_Click(); });
    else
        dispatch([this] { m_back->Image7_Click(); });
}

}
