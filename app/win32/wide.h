#pragma once

#include "app/messages.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace mofu::win32 {

// UTF-8, the logic's text, to the UTF-16 of every Windows API this adapter calls.
inline std::wstring wide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    int const size = static_cast<int>(utf8.size());
    std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), static_cast<int>(out.size()));
    return out;
}

inline std::string utf8(std::wstring_view text)
{
    if (text.empty())
        return {};
    int const size = static_cast<int>(text.size());
    std::string out(
        static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr)),
        '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

// The system's own words for an error code, in UTF-8 (never the ANSI code page), asked
// for in the message language so a message is never half one language and half the
// other; where the system has no text in that language, the code by its number.
inline std::string system_error_text(DWORD code)
{
    if (code == 0)
        return message("the system gave no reason");
    LANGID const language = message_language() == platform::Language::japanese
        ? MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN)
        : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    wchar_t* buffer = nullptr;
    DWORD const length
        = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0)
        return message("system error {1}", { std::to_string(code) });
    std::wstring text(buffer, length);
    LocalFree(buffer);
    while (
        !text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    return utf8(text);
}

}
