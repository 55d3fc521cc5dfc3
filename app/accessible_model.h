// SPDX-License-Identifier: MIT
#pragma once

#include "app/geometry.h"
#include "core/messages.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace mofu {

class Back;

// What a screen reader finds in the window, for every adapter to present in its
// platform's terms: the window, and in it the headline and the two buttons.
namespace accessible {

enum class Item { window, headline, launch, close };
enum class Role { window, static_text, push_button };

struct Entry {
    Item item;
    Role role;
    // Catalog keys (message_key); a null name is read elsewhere: the window's is its
    // title, the headline's the headline in view.
    char const* name;
    char const* description;
    char const* action; // the one default action, null for none
    // The picture control that shows the item, for the adapters' widgets and focus frame;
    // none for the window and the headline, which are no picture.
    std::optional<Picture> picture;
    geometry::Rect place; // twips from the window's corner
};

// The window first, then its children in reading order.
inline constexpr std::array<Entry, 4> items { {
    { Item::window, Role::window, nullptr, message_key("nonsense news headlines read out by a cat"), nullptr,
        std::nullopt, geometry::window },
    // Only the part of the row that shows: the rest lies behind the panel and the end cap.
    { Item::headline, Role::static_text, nullptr, nullptr, nullptr, std::nullopt, geometry::shown_row },
    { Item::launch, Role::push_button, message_key("Launch"), message_key("starts {1} and closes the ticker"),
        message_key("Press"), Picture::launch_button, geometry::picture_rect(Picture::launch_button) },
    { Item::close, Role::push_button, message_key("Close"), message_key("closes the ticker"), message_key("Press"),
        Picture::close_button, geometry::picture_rect(Picture::close_button) },
} };
inline constexpr std::size_t child_count = items.size() - 1;

constexpr Entry const& entry(Item item) { return items.at(static_cast<std::size_t>(item)); }
// The child at `index` in reading order, from 0.
constexpr Item child(std::size_t index) { return items.at(index + 1).item; }
constexpr std::size_t child_index(Item item) { return static_cast<std::size_t>(item) - 1; }

// The picture that shows a button. Asked of an item that is no picture it throws
// (std::bad_optional_access): a caller's mistake, never some other picture.
constexpr Picture picture(Item item) { return entry(item).picture.value(); }

// In the user's language; `window_title` is the window's own title.
std::string name(Item item, Back const& back, std::string const& window_title);
std::string description(Item item);

// Whether the global combination reaches this copy (keyboard::Holder decides; yes until told). While
// another program holds it, the window's description says so and no reader is told of the key.
void set_combination_reaches(bool reaches);
[[nodiscard]] bool combination_reaches();
// Empty where the item has no action.
std::string default_action(Item item);

// The child whose place holds the point (twips from the window's corner); the window where none does.
Item item_at(float x, float y);

// A button whose place a picture covers (its pressed look): a press there clicks that picture.
bool covered(Item item, Back const& back);
// How a reader names that state, where its platform has no state of its own for it.
std::string pressed_status();

// A press through the tree: a click of the left button at the middle of the item's place,
// landing on the frontmost shown picture there by the same stacking rule as the mouse.
// While the mouse holds a button, the mouse has the window and a press changes nothing.
void press(Item item, Back& back);

}

}
