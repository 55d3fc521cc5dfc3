// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
// The cloak watch on a real window under Wine: the win events raised as DWM raises them, and DWM's
// attribute stood in for, since Wine has no DWM to cloak a window.
#include "app/win32/cloak_watch.h"

#include <gtest/gtest.h>

#include <vector>

using mofu::win32::CloakWatch;

namespace {

constexpr DWORD cloaked_by_shell = 2; // DWM_CLOAKED_SHELL: on another virtual desktop

// What the stand-in attribute answers: its result and the cloak it reports.
HRESULT attribute_result = S_OK;
DWORD attribute_value = 0;

HRESULT WINAPI stand_in_attribute(HWND, DWORD attribute, void* value, DWORD size)
{
    if (attribute != 14 || size != sizeof(DWORD)) // DWMWA_CLOAKED
        return E_INVALIDARG;
    if (SUCCEEDED(attribute_result))
        *static_cast<DWORD*>(value) = attribute_value;
    return attribute_result;
}

class Popup {
public:
    Popup()
    {
        // Message-only: these tests run without a display.
        m_window = CreateWindowExW(0, L"STATIC", L"cloak watch test", 0, 0, 0, 32, 32, HWND_MESSAGE, nullptr,
            GetModuleHandleW(nullptr), nullptr);
    }
    ~Popup() { DestroyWindow(m_window); }
    Popup(Popup const&) = delete;
    Popup& operator=(Popup const&) = delete;
    [[nodiscard]] HWND window() const { return m_window; }

private:
    HWND m_window;
};

// Raises `event` for `window` as the system does, then lets this thread's message loop deliver it.
void raise(DWORD event, HWND window, LONG object = OBJID_WINDOW)
{
    NotifyWinEvent(event, window, object, CHILDID_SELF);
    for (int round = 0; round < 5; ++round) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        Sleep(10);
    }
}

class CloakWatchTest : public testing::Test {
protected:
    void SetUp() override
    {
        attribute_result = S_OK;
        attribute_value = 0;
        ASSERT_NE(m_popup.window(), nullptr);
    }
    Popup m_popup;
    std::vector<bool> m_changes;
};

TEST_F(CloakWatchTest, WithoutTheAttributeTheEventsTellEachChangeOnce)
{
    CloakWatch const watch(
        m_popup.window(), [&](bool cloaked) { m_changes.push_back(cloaked); }, nullptr);
    EXPECT_FALSE(watch.cloaked());
    raise(EVENT_OBJECT_CLOAKED, m_popup.window());
    raise(EVENT_OBJECT_CLOAKED, m_popup.window());
    EXPECT_TRUE(watch.cloaked());
    raise(EVENT_OBJECT_UNCLOAKED, m_popup.window());
    EXPECT_FALSE(watch.cloaked());
    EXPECT_EQ(m_changes, (std::vector<bool> { true, false }));
}

TEST_F(CloakWatchTest, AnotherWindowsCloakOrAPartOfTheWindowChangesNothing)
{
    Popup other;
    CloakWatch const watch(
        m_popup.window(), [&](bool cloaked) { m_changes.push_back(cloaked); }, nullptr);
    raise(EVENT_OBJECT_CLOAKED, other.window());
    raise(EVENT_OBJECT_CLOAKED, m_popup.window(), OBJID_CLIENT);
    EXPECT_FALSE(watch.cloaked());
    EXPECT_TRUE(m_changes.empty());
}

TEST_F(CloakWatchTest, DwmsAttributeDecidesWhereItAnswers)
{
    attribute_value = cloaked_by_shell;
    // Made while cloaked (started on a desktop not shown): cloaked from the start, no change to tell.
    CloakWatch const watch(
        m_popup.window(), [&](bool cloaked) { m_changes.push_back(cloaked); }, stand_in_attribute);
    EXPECT_TRUE(watch.cloaked());
    // An uncloak event while DWM still has it cloaked (an earlier event, or a forged one) keeps it cloaked.
    raise(EVENT_OBJECT_UNCLOAKED, m_popup.window());
    EXPECT_TRUE(watch.cloaked());
    attribute_value = 0;
    raise(EVENT_OBJECT_UNCLOAKED, m_popup.window());
    EXPECT_FALSE(watch.cloaked());
    // Where the attribute fails, the event's own kind.
    attribute_result = E_NOTIMPL;
    raise(EVENT_OBJECT_CLOAKED, m_popup.window());
    EXPECT_TRUE(watch.cloaked());
    EXPECT_EQ(m_changes, (std::vector<bool> { false, true }));
}

TEST_F(CloakWatchTest, AWatchEndedHearsNoMore)
{
    {
        CloakWatch const watch(
            m_popup.window(), [&](bool cloaked) { m_changes.push_back(cloaked); }, nullptr);
    }
    CloakWatch const later(
        m_popup.window(), [](bool) {}, nullptr);
    raise(EVENT_OBJECT_CLOAKED, m_popup.window());
    EXPECT_TRUE(later.cloaked());
    EXPECT_TRUE(m_changes.empty());
}

}
