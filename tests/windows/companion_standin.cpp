// SPDX-License-Identifier: MIT
// A stand-in for the companion program: writes how it was started to
// companion-started.txt in its working folder (UTF-8): its own path, its whole
// command line, and the window style it was asked to show.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(std::wstring const& text)
{
    int const size
        = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

}

int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, PWSTR /*command_line*/, int /*show*/)
{
    wchar_t module[MAX_PATH];
    DWORD const length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    STARTUPINFOW startup {};
    GetStartupInfoW(&startup);
    int const style = (startup.dwFlags & STARTF_USESHOWWINDOW) != 0 ? startup.wShowWindow : -1;
    std::string const report
        = utf8(std::wstring(module, length)) + "\n" + utf8(GetCommandLineW()) + "\n" + std::to_string(style) + "\n";
    // Written under another name first, so a reader never sees half of it.
    std::FILE* file = _wfopen(L"companion-started.part", L"wb");
    if (file == nullptr)
        return 2;
    std::fwrite(report.data(), 1, report.size(), file);
    std::fclose(file);
    return MoveFileW(L"companion-started.part", L"companion-started.txt") ? 0 : 3;
}
