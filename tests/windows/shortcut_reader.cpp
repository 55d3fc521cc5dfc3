// SPDX-License-Identifier: MIT
// shortcut_reader FILE.lnk: prints the shortcut's target, arguments and working folder,
// one a line in UTF-8, as the Windows shell reads them.
#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

namespace {

std::string utf8(wchar_t const* text)
{
    // With length -1 the size counts the terminating zero: "C:\a" gives 5, so the string is made 4
    // long and the second call's zero lands on the string's own terminator. A failed conversion
    // gives 0 and an empty string.
    int const size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Returns the exit status for a failed COM step, 1, apart from the 2 of a wrong command line.
int fail(char const* step, HRESULT result)
{
    std::fprintf(stderr, "shortcut_reader: %s failed: 0x%08lX\n", step, static_cast<unsigned long>(result));
    return 1;
}

}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: shortcut_reader FILE.lnk\n");
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link));
    if (FAILED(result))
        return fail("CoCreateInstance", result);
    // A second interface on the same object: what Load reads through it is what the getters of
    // link then return.
    IPersistFile* file = nullptr;
    result = link->QueryInterface(IID_PPV_ARGS(&file));
    if (FAILED(result))
        return fail("QueryInterface", result);
    result = file->Load(argv[1], STGM_READ);
    if (FAILED(result))
        return fail("Load", result);
    // Zeroed, so a getter that writes nothing still leaves an empty line and the three keep their
    // order.
    wchar_t target[MAX_PATH] {};
    wchar_t arguments[1024] {};
    wchar_t folder[MAX_PATH] {};
    link->GetPath(target, MAX_PATH, nullptr, 0);
    link->GetArguments(arguments, 1024);
    link->GetWorkingDirectory(folder, MAX_PATH);
    std::printf("%s\n%s\n%s\n", utf8(target).c_str(), utf8(arguments).c_str(), utf8(folder).c_str());
    // Both references go before CoUninitialize, which may unload the server behind them.
    file->Release();
    link->Release();
    CoUninitialize();
    return 0;
}
