// SPDX-License-Identifier: MIT
#include "app/accessible_model.h"

#include "app/back.h"
#include "app/keyboard_mode.h"
#include "core/messages.h"

namespace mofu::accessible {

namespace {

// entry() takes an item's enum value as its index into the table, so with two rows swapped it
// would answer for the wrong item; this check stops the build instead.
constexpr bool indexed_by_item()
{
    for (std::size_t n = 0; n < items.size(); ++n)
        if (static_cast<std::size_t>(items[n].item) != n)
            return false;
    return true;
}
static_assert(indexed_by_item(), "the accessible table must list the items in their enum order");

// picture() throws for an item without a picture, so role and picture must agree both ways: a
// button without one fails the check, and so does a headline with one.
constexpr bool buttons_are_pictures()
{
    for (Entry const& entry : items)
        if ((entry.role == Role::push_button) != entry.picture.has_value())
            return false;
    return true;
}
static_assert(buttons_are_pictures(), "each button, and nothing else, is shown by a picture");

// The left and top edges count as inside, the right and bottom ones do not, so two places that
// share an edge never both hold a point on it.
constexpr bool holds(geometry::Rect const& rect, float x, float y)
{
    return x >= static_cast<float>(rect.left) && x < static_cast<float>(rect.right())
        && y >= static_cast<float>(rect.top) && y < static_cast<float>(rect.top + rect.height);
}

// The picture a click at the middle of the item's place lands on.
Picture picture_under(Item item, Back const& back)
{
    geometry::Rect const& place = entry(item).place;
    float const x = static_cast<float>(place.left) + static_cast<float>(place.width) / 2;
    float const y = static_cast<float>(place.top) + static_cast<float>(place.height) / 2;
    return geometry::picture_at([&](Picture picture) { return back.shown(picture); },
        [&](geometry::Rect const& rect) { return holds(rect, x, y); });
}

bool combination_reached = true;

}

void set_combination_reaches(bool reaches) { combination_reached = reaches; }

bool combination_reaches() { return combination_reached; }

std::string name(Item item, Back const& back, std::string const& window_title)
{
    switch (item) {
    case Item::window:
        return window_title;
    case Item::headline:
        // Empty before the first headline: the label's placeholder is never on view.
        return back.msg();
    default:
        // Only the two buttons come here; the window's and the headline's names are null in the
        // table and give no key to look up.
        return message(entry(item).name);
    }
}

std::string description(Item item)
{
    char const* const key = entry(item).description;
    if (key == nullptr)
        return {};
    if (item == Item::window && !combination_reached)
        return message(
            // TRANSLATORS: {1} is the window's own description; {2} the key combination, such as Ctrl+Alt+Shift+M.
            "{1}; {2} is held by another program and does not reach this window",
            { message(key), keyboard::global_combination.text });
    return item == Item::launch ? message(key, { Back::companion_program }) : message(key);
}

std::string default_action(Item item)
{
    char const* const key = entry(item).action;
    return key == nullptr ? std::string() : message(key);
}

Item item_at(float x, float y)
{
    // The children do not overlap; the buttons lie outside the headline's row.
    for (std::size_t n = child_count; n > 0; --n)
        if (holds(items[n].place, x, y))
            return items[n].item;
    // The loop stops before index 0, the window's own entry, so a point outside the window gets
    // this answer too.
    return Item::window;
}

bool covered(Item item, Back const& back)
{
    // The first test keeps the empty optional of the window and the headline from being read.
    return entry(item).picture.has_value() && picture_under(item, back) != *entry(item).picture;
}

std::string pressed_status()
{
    // TRANSLATORS: a screen reader says this of a picture button that shows its pressed look.
    return message("pressed");
}

void press(Item item, Back& back)
{
    if (entry(item).action == nullptr || back.mouse_held())
        return;
    geometry::Rect const& place = entry(item).place;
    float const x = static_cast<float>(place.left) + static_cast<float>(place.width) / 2;
    float const y = static_cast<float>(place.top) + static_cast<float>(place.height) / 2;
    // Looked up once and used for both calls, as a click counts only when the release is over the
    // control that was pressed. Where the pressed look covers the button, control_of() turns it
    // into Control::other and no click follows.
    Picture const over = picture_under(item, back);
    back.mouse_down(over, mouse::left, mouse::left, 0, x, y);
    back.mouse_up(over, mouse::left, 0, x, y);
}

}
