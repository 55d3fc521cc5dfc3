// SPDX-License-Identifier: MIT
#include "app/qt/accessibility.h"

#include "app/accessible_model.h"
#include "app/back.h"
#include "app/qt/back_window.h"
#include "app/qt/keyboard.h"

#include <QAccessibleWidget>

namespace mofu {

namespace {

// Presents the window to screen readers as a small tree: the window with the model's items as its
// children. Qt calls interface_for when it needs an object's interface, and the ItemAccessible
// made there answers from the accessible model and the current state of Back. A press travels the
// other way, through the window's dispatch into the model's press. widget_of ties items to widgets
// for the factory and the tree alike, so both agree on which widget stands for which item.
QString text(std::string const& utf8) { return QString::fromStdString(utf8); }

QAccessible::Role role_of(accessible::Role role)
{
    switch (role) {
    case accessible::Role::window:
        return QAccessible::Window;
    case accessible::Role::static_text:
        return QAccessible::StaticText;
    case accessible::Role::push_button:
        return QAccessible::Button;
    }
    return QAccessible::NoRole;
}

QWidget* widget_of(BackWindow& window, accessible::Item item)
{
    switch (item) {
    case accessible::Item::window:
        return &window;
    case accessible::Item::headline:
        return window.label();
    case accessible::Item::launch:
    case accessible::Item::close:
        break;
    }
    // Both buttons leave the switch to get here, where the model names the picture whose control
    // stands for them.
    return window.control(accessible::picture(item));
}

// One item of the logic's accessible model, on the widget that shows it: what it is called,
// where it lies and what pressing it does all come from the model.
class ItemAccessible final : public QAccessibleWidget {
public:
    ItemAccessible(QWidget* widget, BackWindow* window, accessible::Item item)
        : QAccessibleWidget(widget, role_of(accessible::entry(item).role))
        , m_window(window)
        , m_item(item)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            // The qualification is needed: inside the class, the member text hides the free
            // function that converts UTF-8.
            return mofu::text(accessible::name(m_item, m_window->back(), m_window->windowTitle().toStdString()));
        case QAccessible::Description:
            return mofu::text(accessible::description(m_item));
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    QRect rect() const override
    {
        // The place comes from the model's table in window coordinates, not from the widget's own
        // geometry; only its corner needs mapping to the screen.
        QRect const place = pixel_rect(accessible::entry(m_item).place);
        return QRect(m_window->mapToGlobal(place.topLeft()), place.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = accessible::covered(m_item, m_window->back());
        if (accessible::entry(m_item).role == accessible::Role::push_button) {
            state.focusable = true;
            // Overwrites the focus QAccessibleWidget reported, so a reader hears the keyboard
            // mode's focus and not Qt's own.
            state.focused = keyboard_focus(*m_window) == m_item;
        }
        return state;
    }

    int childCount() const override
    {
        return m_item == accessible::Item::window ? static_cast<int>(accessible::child_count) : 0;
    }

    QAccessibleInterface* child(int index) const override
    {
        if (m_item != accessible::Item::window || index < 0 || index >= childCount())
            return nullptr;
        // The query leads back to interface_for for the child's widget, and Qt keeps the interface
        // it gets, so no new one is made here.
        return QAccessible::queryAccessibleInterface(
            widget_of(*m_window, accessible::child(static_cast<std::size_t>(index))));
    }

    int indexOfChild(QAccessibleInterface const* child) const override
    {
        for (int n = 0; n < childCount(); ++n)
            if (child != nullptr
                && child->object() == widget_of(*m_window, accessible::child(static_cast<std::size_t>(n))))
                return n;
        // A null child ends here too, as does a decorative picture, which has an interface but no
        // place among the model's children.
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (m_item != accessible::Item::window)
            return nullptr;
        QPoint const at = m_window->mapFromGlobal(QPoint(x, y));
        // The model measures in twips, 15 to a pixel: window pixel (229, 45) becomes (3435, 675),
        // the top-left corner of the launch button.
        auto const twips = static_cast<float>(geometry::twips_per_pixel);
        accessible::Item const found
            = accessible::item_at(static_cast<float>(at.x()) * twips, static_cast<float>(at.y()) * twips);
        // The window itself as the answer means that no child lies at the point, which Qt expects
        // as null.
        return found == accessible::Item::window ? nullptr
                                                 : QAccessible::queryAccessibleInterface(widget_of(*m_window, found));
    }

    QStringList actionNames() const override
    {
        // Replaces the list of the base class, so items without an action in the model offer none.
        return accessible::entry(m_item).action != nullptr ? QStringList { pressAction() } : QStringList {};
    }

    QString localizedActionName(QString const& action) const override
    {
        return action == pressAction() ? mofu::text(accessible::default_action(m_item)) : QString();
    }

    void doAction(QString const& action) override
    {
        // Other action names are ignored. The press runs as an event of the window, like its other
        // handlers, not directly from the reader's call.
        if (action == pressAction())
            m_window->dispatch([this] { accessible::press(m_item, m_window->back()); });
    }

    QStringList keyBindingsForAction(QString const& /*action*/) const override { return {}; }

private:
    BackWindow* m_window;
    accessible::Item m_item;
};

QAccessibleInterface* interface_for(QString const& /*class_name*/, QObject* object)
{
    // The controls declare no meta-object of their own, so they are told apart by type.
    if (auto* window = dynamic_cast<BackWindow*>(object))
        return new ItemAccessible(window, window, accessible::Item::window);
    auto* widget = qobject_cast<QWidget*>(object);
    // Only direct children of the window qualify; for other objects the null result lets Qt look
    // for an interface elsewhere.
    auto* window = widget != nullptr ? dynamic_cast<BackWindow*>(widget->parentWidget()) : nullptr;
    if (window == nullptr)
        return nullptr;
    for (std::size_t n = 0; n < accessible::child_count; ++n)
        if (widget == widget_of(*window, accessible::child(n)))
            return new ItemAccessible(widget, window, accessible::child(n));
    // The other pictures are decoration.
    return new QAccessibleWidget(widget, QAccessible::Graphic);
}

}

// The factory serves the whole process and finds the window from each object it is given, so the
// argument goes unused.
void describe_for_accessibility(BackWindow& /*window*/) { QAccessible::installFactory(interface_for); }

void announce_headline(BackWindow& window)
{
    // The headline is exposed as the label's name, hence this event; a reader that receives it
    // asks text for the new name.
    QAccessibleEvent changed(window.label(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

}
