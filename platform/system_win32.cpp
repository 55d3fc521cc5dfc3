// SPDX-License-Identifier: MIT
#include "platform/system.h"
#include "platform/utf16_win32.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <io.h>

namespace mofu::platform {

namespace {

constexpr UINT cp932 = 932;

std::array<bool, 256> const& lead_bytes()
{
    static std::array<bool, 256> const table = [] {
        std::array<bool, 256> lead {};
        for (int b = 0; b < 256; ++b)
            lead[static_cast<std::size_t>(b)] = IsDBCSLeadByteEx(cp932, static_cast<BYTE>(b)) != FALSE;
        return lead;
    }();
    return table;
}

bool is_lead(unsigned char b) { return lead_bytes()[b]; }

// Single bytes the published code page 932 table leaves unassigned, which iconv and Wine
// refuse but Windows' own table maps (0x80 to U+0080; 0xA0, 0xFD-0xFF to private-use
// characters): refused here, so that both builds take the same files.
bool is_unassigned_single(unsigned char b) { return b == 0x80 || b == 0xA0 || b >= 0xFD; }

// Where the first character that does not decode starts, walking one character at
// a time, as MultiByteToWideChar says only that some byte failed, not which.
Cp932Text fault_in(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        auto const b = static_cast<unsigned char>(bytes[at]);
        std::size_t const length = is_lead(b) ? 2 : 1;
        if (at + length > bytes.size())
            return { {}, Cp932Text::Fault::cut_short, at };
        wchar_t wide[2];
        bool const bad = is_unassigned_single(b)
            || MultiByteToWideChar(cp932, MB_ERR_INVALID_CHARS, bytes.data() + at, static_cast<int>(length), wide, 2)
                <= 0;
        if (bad)
            return { {}, Cp932Text::Fault::invalid_bytes, at };
        at += length;
    }
    return {};
}

bool has_unassigned_single(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size(); at += is_lead(static_cast<unsigned char>(bytes[at])) ? 2 : 1)
        if (is_unassigned_single(static_cast<unsigned char>(bytes[at])))
            return true;
    return false;
}

}

Cp932Text decode_cp932(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    if (!IsValidCodePage(cp932))
        return { {}, Cp932Text::Fault::no_decoder, 0 };
    // The whole field at once; only a field that fails is walked character by character.
    int const size = static_cast<int>(bytes.size());
    int const length = MultiByteToWideChar(cp932, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0 || has_unassigned_single(bytes)) {
        Cp932Text fault = fault_in(bytes);
        if (fault.fault == Cp932Text::Fault::none)
            fault = { {}, Cp932Text::Fault::invalid_bytes, 0 };
        return fault;
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(cp932, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), length);
    return { utf8_of_wide(wide), Cp932Text::Fault::none, 0 };
}

Path path_from_utf8(std::string_view utf8) { return wide_of(utf8); }

std::string utf8_of(Path const& path) { return utf8_of_wide(path.native()); }

Language user_language()
{
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE ? Language::japanese : Language::english;
}

OpenedFile open_regular_file(Path const& path)
{
    FileHandle file(_wfopen(path.c_str(), L"rb"));
    if (!file) {
        // The C library knows no loop of links and says EINVAL: named as the POSIX build names it.
        bool const loop = _doserrno == ERROR_CANT_RESOLVE_FILENAME;
        return { nullptr, OpenedFile::Refusal::error, loop ? ELOOP : errno, 0 };
    }
    // A pipe or a device (Wine shows a Unix FIFO as a pipe) is no file on a disk.
    auto* const handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.get())));
    LARGE_INTEGER size {};
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size))
        return { nullptr, OpenedFile::Refusal::not_regular, 0, 0 };
    return { std::move(file), OpenedFile::Refusal::none, 0, static_cast<std::uintmax_t>(size.QuadPart) };
}

std::vector<FixedFolder> fixed_folders()
{
    // What CreateProcessW searches as well, where the program's folder comes before the
    // working folder; here the working folder is first, as the companion belongs beside the
    // data. The 16-bit system folder is left out: a 64-bit Windows runs no 16-bit program.
    std::vector<FixedFolder> folders;
    std::wstring module(MAX_PATH, L'\0');
    for (;;) {
        DWORD const got = GetModuleFileNameW(nullptr, module.data(), static_cast<DWORD>(module.size()));
        if (got == 0)
            break;
        if (got < module.size()) {
            module.resize(got);
            folders.push_back({ FixedFolder::Role::program, Path(module).parent() });
            break;
        }
        module.resize(module.size() * 2);
    }
    for (auto const folder : { GetSystemDirectoryW, GetWindowsDirectoryW }) {
        wchar_t buffer[MAX_PATH];
        UINT const got = folder(buffer, MAX_PATH);
        if (got > 0 && got < MAX_PATH)
            folders.push_back({ FixedFolder::Role::system, std::wstring(buffer, got) });
    }
    return folders;
}

std::vector<Path> search_folders(std::string_view path_variable)
{
    std::vector<Path> folders;
    for (auto const& fixed : fixed_folders())
        folders.push_back(fixed.folder);
    // A semicolon between double quotes belongs to its entry, and the quotes to no folder name:
    // they are taken off as the entry is read, before it is split from the next one.
    std::string entry;
    bool quoted = false;
    auto const add = [&] {
        if (!entry.empty())
            folders.push_back(path_from_utf8(entry));
        entry.clear();
    };
    for (char const c : path_variable) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            add();
        else
            entry += c;
    }
    add();
    return folders;
}

std::string path_variable()
{
    DWORD const size = GetEnvironmentVariableW(L"PATH", nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    DWORD const got = GetEnvironmentVariableW(L"PATH", value.data(), size);
    value.resize(got < size ? got : 0);
    return utf8_of_wide(value);
}

Path working_folder()
{
    DWORD const size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0)
        return {};
    std::wstring folder(size, L'\0');
    DWORD const got = GetCurrentDirectoryW(size, folder.data());
    if (got == 0 || got >= size)
        return {};
    folder.resize(got);
    return folder;
}

Path absolute_path(Path const& path)
{
    std::wstring const& relative = path.native();
    DWORD const size = GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring absolute(size, L'\0');
    DWORD const got = GetFullPathNameW(relative.c_str(), size, absolute.data(), nullptr);
    if (got == 0 || got >= size)
        return {};
    absolute.resize(got);
    return absolute;
}

bool is_folder(Path const& path)
{
    DWORD const attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

PathKind path_kind(Path const& path)
{
    // A link is followed, as a program would be started through it; one to nothing is no thing here.
    // Anything else than a folder is a file to Windows: a pipe or a device has no name in a folder.
    DWORD const attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::nothing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::folder : PathKind::file;
}

bool is_program_file(Path const& path)
{
    // Started without a shell, so only what CreateProcessW runs by itself.
    std::wstring const name = path.file_name().native();
    // The extension, as a name that only starts with a dot has none.
    auto const dot = name.rfind(L'.');
    std::wstring extension = dot == std::wstring::npos || dot == 0 ? std::wstring() : name.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(), [](wchar_t c) { return std::towlower(c); });
    DWORD const attributes = GetFileAttributesW(path.c_str());
    return (extension == L".exe" || extension == L".com") && attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

ProgramStart start_of(Path const& program, std::vector<Path> const& /*folders*/) { return { program, {} }; }

Family system_family() { return Family::windows; }

}
