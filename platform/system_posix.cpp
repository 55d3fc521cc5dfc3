// SPDX-License-Identifier: MIT
#include "platform/system.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <memory>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

namespace mofu::platform {

namespace {

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using Iconv = std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser>;

// Opened once: the converter is stateless between fields once reset.
iconv_t cp932_converter()
{
    static Iconv const converter = [] {
        iconv_t const cd = iconv_open("UTF-8", "CP932");
        return Iconv(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd);
    }();
    return converter.get();
}

// The "MZ" that every Windows program begins with.
bool is_windows_program(Path const& path)
{
    std::ifstream file(path.native(), std::ios::binary);
    char magic[2] {};
    return file.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

bool is_executable_file(Path const& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path.native(), ec) && access(path.c_str(), X_OK) == 0;
}

}

Cp932Text decode_cp932(std::string_view bytes)
{
    iconv_t const cd = cp932_converter();
    if (cd == nullptr)
        return { {}, Cp932Text::Fault::no_decoder, 0 };
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // At most three UTF-8 bytes for each input byte: a double-byte character gives three at most.
    std::string out(bytes.size() * 3 + 4, '\0');
    auto* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    char* outp = out.data();
    std::size_t out_left = out.size();
    if (iconv(cd, &in, &in_left, &outp, &out_left) == static_cast<std::size_t>(-1)) {
        auto const fault = errno == EINVAL ? Cp932Text::Fault::cut_short : Cp932Text::Fault::invalid_bytes;
        return { {}, fault, static_cast<std::size_t>(in - bytes.data()) };
    }
    out.resize(out.size() - out_left);
    return { std::move(out), Cp932Text::Fault::none, 0 };
}

// Paths are bytes here, UTF-8 by the users' locales: nothing to convert.
Path path_from_utf8(std::string_view utf8) { return std::string(utf8); }

std::string utf8_of(Path const& path) { return path.native(); }

Language user_language()
{
    auto const variable = [](char const* name) -> std::string_view {
        char const* value = std::getenv(name);
        return value != nullptr ? value : "";
    };
    // The message locale is the first of these that is set, as setlocale() takes it.
    std::string_view locale;
    for (char const* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        locale = variable(name);
        if (!locale.empty())
            break;
    }
    return language_from_variables(variable("LANGUAGE"), locale);
}

OpenedFile open_regular_file(Path const& path)
{
    using Refusal = OpenedFile::Refusal;
    // Asked before opening: opening a device may act on it, and open() refuses a socket
    // with a reason that does not say so.
    struct stat named { };
    if (stat(path.c_str(), &named) != 0)
        return { nullptr, Refusal::error, errno, 0 };
    if (!S_ISREG(named.st_mode))
        return { nullptr, Refusal::not_regular, 0, 0 };
    // Should a pipe take the file's place after the question, this open does not wait for a writer.
    int const fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return { nullptr, Refusal::error, errno, 0 };
    // Closes the descriptor, keeping the errno of the call that failed.
    auto const refuse = [fd](Refusal refusal) {
        int const error = refusal == Refusal::error ? errno : 0;
        ::close(fd);
        return OpenedFile { nullptr, refusal, error, 0 };
    };
    struct stat opened { };
    if (fstat(fd, &opened) != 0)
        return refuse(Refusal::error);
    if (!S_ISREG(opened.st_mode))
        return refuse(Refusal::not_regular);
    // Reads behave as ever from here: a regular file never makes them wait anyway.
    int const flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(Refusal::error);
    FileHandle file(fdopen(fd, "rb"));
    if (!file)
        return refuse(Refusal::error);
    return { std::move(file), Refusal::none, 0, static_cast<std::uintmax_t>(opened.st_size) };
}

std::vector<Path> search_folders(std::string_view path_variable)
{
    std::vector<Path> folders;
    while (!path_variable.empty()) {
        auto const colon = path_variable.find(':');
        auto const entry = path_variable.substr(0, colon);
        // An empty entry means the working folder, which is searched first anyway.
        if (!entry.empty())
            folders.emplace_back(std::string(entry));
        if (colon == std::string_view::npos)
            break;
        path_variable.remove_prefix(colon + 1);
    }
    return folders;
}

std::string path_variable()
{
    char const* value = std::getenv("PATH");
    return value != nullptr ? value : "";
}

Path working_folder()
{
    std::error_code ec;
    auto folder = std::filesystem::current_path(ec);
    return ec ? Path() : Path(folder.native());
}

Path absolute_path(Path const& path)
{
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path.native(), ec);
    return ec ? Path() : Path(absolute.native());
}

bool is_folder(Path const& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path.native(), ec);
}

PathKind path_kind(Path const& path)
{
    struct stat link { };
    if (lstat(path.c_str(), &link) != 0)
        return PathKind::nothing;
    struct stat named { };
    if (stat(path.c_str(), &named) != 0)
        return S_ISLNK(link.st_mode) && errno == ENOENT ? PathKind::dangling_link : PathKind::other;
    if (S_ISREG(named.st_mode))
        return PathKind::file;
    if (S_ISDIR(named.st_mode))
        return PathKind::folder;
    return S_ISFIFO(named.st_mode) ? PathKind::pipe : PathKind::other;
}

bool is_program_file(Path const& path)
{
    // A Windows program counts without an execute bit, which an unzipped .exe seldom has: wine starts it.
    std::error_code ec;
    return is_executable_file(path)
        || (std::filesystem::is_regular_file(path.native(), ec) && is_windows_program(path));
}

ProgramStart start_of(Path const& program, std::vector<Path> const& folders)
{
    if (is_windows_program(program)) {
        for (auto const& folder : folders) {
            // A relative entry would find a "wine" in whatever folder the toy starts in, the data folder too.
            if (!std::filesystem::path(folder.native()).is_absolute())
                continue;
            if (auto wine = folder / "wine"; is_executable_file(wine))
                return { wine, { program.native() } };
        }
        return { program, {}, "wine" };
    }
    return { program, {} };
}

Family system_family() { return Family::posix; }

// Only $PATH: the working folder is the caller's, and nothing else is searched.
std::vector<FixedFolder> fixed_folders() { return {}; }

}
