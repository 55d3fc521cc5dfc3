#pragma once

namespace mofu {

class BackWindow;
class TickerLabel;

// Tells assistive technology what the window holds: the window by its title, the
// launch and close buttons as push buttons that can be pressed, and the headline
// as text that changes with each compose. The pictures are decoration and stay
// out of the tree. Names come from the message catalog, in the user's language.
void describe_for_accessibility(BackWindow& window);

// Tells a screen reader that the headline it reads has changed.
void announce_headline(TickerLabel& label);

}
