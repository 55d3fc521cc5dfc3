// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <utility>

namespace mofu::platform {

// A file system path in the system's own form: UTF-16 on Windows, bytes on POSIX systems.
// std::filesystem::path would serve, but on Windows its object in the C++ library brings the
// library's locale code, and that is most of the executable. Text for a message comes from
// utf8_of() (system.h), a path from text through path_from_utf8().
class Path {
public:
#ifdef _WIN32
    using Char = wchar_t;
#else
    using Char = char;
#endif
    using String = std::basic_string<Char>;

    Path() = default;
    Path(String native)
        : m_native(std::move(native))
    {
    }
    Path(Char const* native)
        : m_native(native)
    {
    }

    String const& native() const { return m_native; }
    Char const* c_str() const { return m_native.c_str(); }
    bool empty() const { return m_native.empty(); }

    // `name` (a relative path) inside this folder.
    Path operator/(Path const& name) const;
    // The folder this path names something in ("/a" of "/a/b"), or the root of a root.
    Path parent() const;
    // The last part ("b" of "/a/b"); empty for a root or a path that ends in a separator.
    Path file_name() const;
    // Written plainly, without "." or "name/.." or doubled separators, as
    // std::filesystem::path::lexically_normal() writes it: the file system is not asked.
    Path normal() const;

    // The same text: "a/./b" and "a/b" differ; their normal() forms do not.
    bool operator==(Path const&) const = default;

private:
    String m_native;
};

}
