// SPDX-License-Identifier: MIT
#pragma once

#include "app/placement.h"

#include <windows.h>

#include <vector>

namespace mofu::win32 {

// The work area of every monitor, in desktop device pixels.
std::vector<placement::Box> work_areas();

// After a change of monitors or of a work area: `window` moved back the least into the nearest work
// area when no part of its title strip (`strip`, in the window's own device pixels) is on any.
void keep_on_screen(HWND window, RECT const& strip);

// Where a new window of `size` opens: the place Windows gives a new overlapped window (its
// cascade), inside that monitor's work area and beside the windows of `window_class` already there
// or placed but not shown yet. Chosen under a lock the copies share and claimed on `self` before
// it shows, so that copies started together take places of their own.
POINT opening_place(SIZE size, wchar_t const* window_class, HWND self);
// The claim taken off `window` before it goes.
void forget_place(HWND window);

}
