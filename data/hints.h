// SPDX-License-Identifier: MIT
#pragma once

#include "data/encoding.h"
#include "platform/system.h"

#include <optional>
#include <string>
#include <string_view>

namespace mofu {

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
