// SPDX-License-Identifier: MIT
#pragma once
// What the outside probes of the Wine tests share: they stand where a screen reader or another
// program stands, so they link nothing of the toy and find its window as any client would.

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>

namespace outside {

inline constexpr wchar_t const* toy_class = L"mofunews.back";
// A busy machine may take long to start Wine and the toy.
inline constexpr DWORD deadline_ms = 60000;

// UTF-16 as UTF-8; length -1 reads up to the terminating zero.
inline std::string utf8(wchar_t const* text, int length = -1)
{
    if (text == nullptr)
        return {};
    int const size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, bytes.data(), size, nullptr, nullptr);
    if (length < 0 && !bytes.empty())
        bytes.pop_back(); // the terminating zero
    return bytes;
}

// One line to the test that reads this probe, at once.
inline void say(std::string const& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The toy's window once it shows, or null after the deadline.
inline HWND toy()
{
    DWORD const start = GetTickCount();
    for (;;) {
        if (HWND const window = FindWindowW(toy_class, nullptr); window != nullptr && IsWindowVisible(window))
            return window;
        if (GetTickCount() - start > deadline_ms)
            return nullptr;
        Sleep(20);
    }
}

// An MSAA child id as the methods take it.
inline VARIANT child(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

}
