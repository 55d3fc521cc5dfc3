#include "app/qt/accessibility.h"

#include "app/back.h"
#include "app/qt/back_window.h"
#include "core/messages.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMouseEvent>

#include <array>

namespace mofu {

namespace {

QString text(std::string const& utf8) { return QString::fromStdString(utf8); }

// The window shows its headline and its two buttons, in reading order.
class WindowAccessible final : public QAccessibleWidget {
public:
    explicit WindowAccessible(BackWindow* window)
        : QAccessibleWidget(window, QAccessible::Window)
        , m_window(window)
    {
    }

    int childCount() const override { return static_cast<int>(parts().size()); }

    QAccessibleInterface* child(int index) const override
    {
        auto const all = parts();
        if (index < 0 || index >= static_cast<int>(all.size()))
            return nullptr;
        return QAccessible::queryAccessibleInterface(all[static_cast<std::size_t>(index)]);
    }

    int indexOfChild(QAccessibleInterface const* child) const override
    {
        auto const all = parts();
        for (std::size_t n = 0; n < all.size(); ++n)
            if (child != nullptr && child->object() == all[n])
                return static_cast<int>(n);
        return -1;
    }

private:
    std::array<QWidget*, 3> parts() const
    {
        return { m_window->label(), m_window->control(Picture::launch_button),
            m_window->control(Picture::close_button) };
    }

    BackWindow* m_window;
};

// A picture button: pressed as the mouse presses it, so it acts exactly as a click does.
class ButtonAccessible final : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QWidget* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QStringList actionNames() const override { return { pressAction() }; }

    void doAction(QString const& action) override
    {
        if (action != pressAction())
            return;
        QPointF const centre = QRectF(widget()->rect()).center();
        QPointF const global = widget()->mapToGlobal(centre);
        for (auto const type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
            QMouseEvent event(type, centre, global, Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &event);
        }
    }

    QStringList keyBindingsForAction(QString const& /*action*/) const override { return {}; }
};

// Set on the label by the first announced headline.
char const* const headline_announced = "mofunews_headline_announced";

// The headline reads as the text the label shows; before the first one, as nothing: the
// placeholder caption is never on view, and a reader would otherwise recite it twelve times.
class HeadlineAccessible final : public QAccessibleWidget {
public:
    explicit HeadlineAccessible(TickerLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return widget()->property(headline_announced).toBool()
                ? static_cast<TickerLabel const*>(widget())->caption()
                : QString();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* interface_for(QString const& /*class_name*/, QObject* object)
{
    // The controls declare no meta-object of their own, so they are told apart by type.
    if (auto* window = dynamic_cast<BackWindow*>(object))
        return new WindowAccessible(window);
    if (auto* label = dynamic_cast<TickerLabel*>(object))
        return new HeadlineAccessible(label);
    if (auto* picture = dynamic_cast<PictureControl*>(object)) {
        if (picture->picture() == Picture::launch_button || picture->picture() == Picture::close_button)
            return new ButtonAccessible(picture);
        return new QAccessibleWidget(picture, QAccessible::Graphic);
    }
    return nullptr;
}

}

void describe_for_accessibility(BackWindow& window)
{
    QAccessible::installFactory(interface_for);
    window.setAccessibleName(window.windowTitle());
    window.setAccessibleDescription(text(message("nonsense news headlines read out by a cat")));
    auto* launch = window.control(Picture::launch_button);
    launch->setAccessibleName(text(message("Launch")));
    launch->setAccessibleDescription(text(message("starts {1} and closes the ticker", { Back::companion_program })));
    auto* close = window.control(Picture::close_button);
    close->setAccessibleName(text(message("Close")));
    close->setAccessibleDescription(text(message("closes the ticker")));
}

void announce_headline(TickerLabel& label)
{
    label.setProperty(headline_announced, true);
    QAccessibleEvent changed(&label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

}
