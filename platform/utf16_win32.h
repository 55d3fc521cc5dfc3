// SPDX-License-Identifier: MIT
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// UTF-8, the logic's text, and UTF-16, the text of every Windows API: converted here
// for the system seam and the Win32 window alike, never through the ANSI code page.
namespace mofu::platform {

inline std::wstring wide_of(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    int const size = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

inline std::string utf8_of_wide(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    int const size = static_cast<int>(wide.size());
    std::string utf8(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

}
