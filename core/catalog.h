// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

// The translations of the messages, generated at build time from po/<language>.po
// (cmake/catalog_to_cpp.py): no gettext library is needed at run time, on any system.
namespace mofu::catalog {

struct Entry {
    std::string_view english;
    std::string_view translation; // UTF-8
};

// Sorted by `english`, byte by byte.
std::span<Entry const> japanese();

}
