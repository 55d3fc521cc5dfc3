// SPDX-License-Identifier: MIT
#pragma once

#include "app/back.h"

namespace mofu {

// Module1's start-up procedure: shows the window; from then on the program lives in its handlers.
void Main(Back& back);

}
