// SPDX-License-Identifier: MIT
#pragma once

// The program's name as its window and its message boxes show it. A macro as well,
// so that the Windows resource script, which knows no C++, reads the same one.
#define MOFUNEWS_TITLE "もふ電波NEWS"

#ifndef RC_INVOKED
namespace mofu {
inline constexpr char const* window_title = MOFUNEWS_TITLE;
}
#endif
