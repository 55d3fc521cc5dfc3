// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace mofu {

// A text encoding a data file was saved in by mistake, where Shift-JIS was expected.
struct WrongEncoding {
    enum class Form { utf8, utf16, utf32 };
    enum class Order { none, little_endian, big_endian };

    Form form = Form::utf8;
    Order order = Order::none; // none for UTF-8
    bool marked = false; // begins with a byte-order mark

    bool operator==(WrongEncoding const&) const = default;
};

// The encoding a data file begins with a byte-order mark of, if any: no Shift-JIS text begins so.
std::optional<WrongEncoding> marked_encoding(std::string_view file);

// The encoding of a data file, when it is not Shift-JIS (code page 932), judged on what its reader
// takes of it: the first `read` bytes of the text before a 1A (Ctrl-Z) byte, all of that text by
// default. What comes after, never read, never counts.
//  - a byte-order mark tells UTF-8, UTF-16 or UTF-32 and its byte order;
//  - a NUL, which no Shift-JIS text holds, in what is read (or a Ctrl-Z byte inside the first line,
//    where a UTF-16 character may hold one) sends the whole file to the tests of UTF-16, then UTF-32:
//    UTF-16 by the NULs of its ASCII on one side of the byte pairs, with UTF-16 line ends or in most
//    pairs; UTF-32 by a character in every four bytes. One NUL alone is damage, not an encoding;
//  - UTF-8: valid UTF-8 with a character beyond ASCII, that reads better as UTF-8 than as code
//    page 932 (reads_better_as_utf8).
std::optional<WrongEncoding> wrong_encoding(std::string_view file, std::size_t read = std::string_view::npos);

// True when `bytes` are valid UTF-8 with a character beyond ASCII, and that reading is the more
// likely Japanese text: each character of either reading costs by how rarely a Japanese text uses
// it (kana and ASCII little, JIS level-2 kanji more, characters code page 932 lacks most), and the
// UTF-8 reading must cost less; where both cost the same, the bytes stay Shift-JIS.
bool reads_better_as_utf8(std::string_view bytes);

// What reads_better_as_utf8 weighs, for a report of the cases it decides: each reading's cost, -1
// where the bytes are not valid in that encoding (or, for UTF-8, hold nothing beyond ASCII).
struct ReadingCosts {
    int utf8 = -1;
    int cp932 = -1;
};
ReadingCosts reading_costs(std::string_view bytes);

}
