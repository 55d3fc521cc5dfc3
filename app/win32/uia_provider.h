// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#pragma once

#include "app/accessible_model.h"

#include <windows.h>

#include <memory>

namespace mofu::win32 {

struct AccessibleHost;
struct UiaTree;

// The window for UI Automation clients (Narrator among them): a server-side provider whose
// root is the window and whose children are the headline and the two buttons, read from the
// logic's accessible model at each call, as the MSAA object is.
class UiaProvider {
public:
    explicit UiaProvider(AccessibleHost const& host);
    ~UiaProvider();
    UiaProvider(UiaProvider const&) = delete;
    UiaProvider& operator=(UiaProvider const&) = delete;

    // Whether the system has UI Automation to serve through.
    [[nodiscard]] static bool available();

    // WM_GETOBJECT for UiaRootObjectId.
    [[nodiscard]] LRESULT get_object(HWND window, WPARAM wparam, LPARAM lparam);
    // A new headline: its name changed and it is a live region that changed.
    void headline_renamed();
    void focus_moved(accessible::Item item);
    // The button's pressed look came or went: its item status changed.
    void look_changed(accessible::Item item);
    // Before the window goes: no provider for it any more, and every element disconnected.
    void withdraw(HWND window);

private:
    std::shared_ptr<UiaTree> m_tree;
};

}
