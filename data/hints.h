#pragma once

#include "platform/system.h"

#include <optional>
#include <string>
#include <string_view>

namespace mofu {

// A text encoding a data file was saved in by mistake, where Shift-JIS was expected.
enum class WrongEncoding { utf8, utf16_with_mark, utf16_little_endian, utf16_big_endian };

// UTF-16 as the start of a file tells it: a byte-order mark (FF FE or FE FF), or NUL
// bytes on every other byte only, where the ASCII characters of UTF-16 text have them.
std::optional<WrongEncoding> utf16_at_start(std::string_view head);

// What a user of `family` is told to do with `file_name`, saved in `found`: the
// command that converts it on Linux, the way to save it again in Notepad on Windows.
std::string encoding_hint(WrongEncoding found, std::string_view file_name, platform::Family family);

// Where the installed program's sample data is, known from the install prefix when the
// program was built; empty where the data lies beside the program instead (Windows).
platform::Path installed_sample_folder();

// `failure`, for a data file missing in `folder`, with where `sample_folder` is and that the
// menu entry starts the program there: a first try from a terminal runs it elsewhere. As it
// stands when `sample_folder` is unknown or is `folder`.
std::string with_sample_folder(
    std::string failure, platform::Path const& folder, platform::Path const& sample_folder = installed_sample_folder());

}
