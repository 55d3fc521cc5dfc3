// SPDX-License-Identifier: MIT
#pragma once

#include "core/messages.h"
#include "platform/utf16_win32.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace mofu::win32 {

inline std::wstring wide(std::string_view utf8) { return platform::wide_of(utf8); }

inline std::string utf8(std::wstring_view text) { return platform::utf8_of_wide(text); }

// The system's own words for an error code, in UTF-8 (never the ANSI code page), asked
// for in the message language so a message is never half one language and half the
// other; where the system has no text in that language, the code by its number.
// `insert` fills the text's %1, as FormatMessageW would from its arguments: a text asking for
// more is not shown, nor one the system words badly for a user (a Windows program that isn't).
inline std::string system_error_text(DWORD code, std::string_view insert = {})
{
    if (code == 0)
        return message("the system gave no reason");
    if (code == ERROR_BAD_EXE_FORMAT || code == ERROR_EXE_MACHINE_TYPE_MISMATCH)
        return message("it is not a program that this Windows can run (not a Windows program, or one for another "
                       "kind of processor)");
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
    if (auto filled = with_insert_filled(utf8(text), insert))
        return *std::move(filled);
    return message("system error {1}", { std::to_string(code) });
}

}
