// SPDX-License-Identifier: MIT
#include "app/main.h"

namespace mofu {

// Start-up needs no separate load: Show runs Form_Load itself first.
void Main(Back& back) { back.Show(); }

}
