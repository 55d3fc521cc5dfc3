#pragma once

#include "platform/system.h"

#include <optional>
#include <string>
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

// The encoding of a whole data file, when it is not Shift-JIS (code page 932), from all of its bytes:
//  - a byte-order mark tells UTF-8, UTF-16 or UTF-32 and its byte order;
//  - UTF-32 without a mark: every four bytes are one character, none of them U+0000;
//  - UTF-16 without a mark: the NULs of its ASCII characters, on one side of the byte pairs,
//    with a UTF-16 line end among them or in most pairs; a stray NUL alone is no UTF-16;
//  - UTF-8: the text before a 1A (Ctrl-Z) byte is valid UTF-8 from start to end and holds a
//    character beyond ASCII that is not also two half-width katakana of code page 932.
std::optional<WrongEncoding> wrong_encoding(std::string_view file);

// What a user of `family` is told about `file_name`, saved in `found`: what is wrong, then what
// to do: the command that converts it on Linux, the way to save it again in Notepad on Windows.
std::string encoding_hint(WrongEncoding found, std::string_view file_name, platform::Family family);

// Where the installed program's sample data is: on Linux known from the install prefix when the
// program was built, on Windows the folder "sample" beside mofunews.exe; empty when unknown.
platform::Path installed_sample_folder();

// `failure`, for a data file missing in `folder`, with where the five files belong and where a
// fresh copy of them is: on Linux the installed `sample_folder`, which the menu entry starts the
// program in (a first try from a terminal runs it elsewhere); on Windows the folder of
// mofunews.exe and the sample folder beside it. As it stands when `sample_folder` is unknown or
// is `folder`.
std::string with_sample_folder(std::string failure, platform::Path const& folder,
    platform::Path const& sample_folder = installed_sample_folder(),
    platform::Family family = platform::system_family());

// `failure`, for the data file `name` missing in `folder`: when the folder holds it under the
// name Notepad gives it (Hinmei.sys.txt), what to rename; otherwise with_sample_folder(), with the
// sample folder named only where it exists.
std::string with_missing_file_hint(std::string failure, std::string_view name, platform::Path const& folder,
    platform::Path const& sample_folder = installed_sample_folder(),
    platform::Family family = platform::system_family());

}
