// SPDX-License-Identifier: MIT
#include "platform/path.h"

#include <vector>

namespace mofu::platform {

namespace {

using Char = Path::Char;
using String = Path::String;

#ifdef _WIN32
constexpr Char preferred_separator = L'\\';
bool is_separator(Char c) { return c == L'/' || c == L'\\'; }
#else
constexpr Char preferred_separator = '/';
bool is_separator(Char c) { return c == '/'; }
#endif

// The drive ("C:") a Windows path starts with; POSIX paths have none. As in the C++ library
// here, a leading "\\server" is a root folder and a name, not a root name of its own.
std::size_t root_name_length(String const& path)
{
#ifdef _WIN32
    auto const letter = [](Char c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    if (path.size() >= 2 && path[1] == L':' && letter(path[0]))
        return 2;
#else
    (void)path;
#endif
    return 0;
}

// Where the relative part starts: after the root name and the separators that follow it.
std::size_t root_length(String const& path)
{
    std::size_t end = root_name_length(path);
    while (end < path.size() && is_separator(path[end]))
        ++end;
    return end;
}

}

Path Path::operator/(Path const& name) const
{
    if (m_native.empty())
        return name;
    String joined = m_native;
    // "C:" and "C:name" are the drive's working folder, "C:\name" is its root.
    bool const root_name_only = root_name_length(joined) == joined.size();
    if (!is_separator(joined.back()) && !root_name_only)
        joined += preferred_separator;
    return joined + name.m_native;
}

Path Path::parent() const
{
    std::size_t const root = root_length(m_native);
    if (root == m_native.size())
        return *this;
    // The last name (empty after a trailing separator), then the separators before it.
    std::size_t end = m_native.size();
    while (end > root && !is_separator(m_native[end - 1]))
        --end;
    while (end > root && is_separator(m_native[end - 1]))
        --end;
    return m_native.substr(0, end);
}

Path Path::file_name() const
{
    std::size_t const root = root_length(m_native);
    std::size_t start = m_native.size();
    while (start > root && !is_separator(m_native[start - 1]))
        --start;
    return m_native.substr(start);
}

Path Path::normal() const
{
    if (m_native.empty())
        return {};
    std::size_t const name_length = root_name_length(m_native);
    std::size_t const root = root_length(m_native);
    bool const root_directory = root > name_length;
    String normal = m_native.substr(0, name_length);
    for (auto& c : normal)
        if (is_separator(c))
            c = preferred_separator;
    if (root_directory)
        normal += preferred_separator;

    std::vector<String> names;
    for (std::size_t at = root; at < m_native.size();) {
        std::size_t end = at;
        while (end < m_native.size() && !is_separator(m_native[end]))
            ++end;
        names.push_back(m_native.substr(at, end - at));
        while (end < m_native.size() && is_separator(m_native[end]))
            ++end;
        at = end;
    }
    bool trailing_separator = root < m_native.size() && is_separator(m_native.back());
    String const dot(1, Char('.'));
    String const dot_dot(2, Char('.'));
    std::vector<String> kept;
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool const last = i + 1 == names.size();
        auto const& name = names[i];
        if (name == dot || (name == dot_dot && !kept.empty() && kept.back() != dot_dot)) {
            // What stood before a dropped last name is a folder: it keeps its separator.
            if (name == dot_dot)
                kept.pop_back();
            trailing_separator = trailing_separator || last;
        } else if (name == dot_dot && kept.empty() && root_directory) {
            // Nothing is above the root.
        } else {
            kept.push_back(name);
        }
    }
    if (!kept.empty() && kept.back() == dot_dot)
        trailing_separator = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            normal += preferred_separator;
        normal += kept[i];
    }
    if (trailing_separator && !kept.empty())
        normal += preferred_separator;
    return normal.empty() ? dot : normal;
}

}
