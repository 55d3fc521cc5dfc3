// SPDX-License-Identifier: MIT
#pragma once

namespace mofu {

class BackWindow;

// Presents the logic's accessible model to assistive technology: the window by its title,
// the headline as static text and the two buttons as push buttons that can be pressed,
// each named, placed and pressed as the model says. The other pictures are decoration.
void describe_for_accessibility(BackWindow& window);

// Tells a screen reader that the headline it reads has changed.
void announce_headline(BackWindow& window);

}
