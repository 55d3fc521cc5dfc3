// SPDX-License-Identifier: MIT
#include "data/hints.h"

#include "core/messages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mofu {

namespace {

using Form = WrongEncoding::Form;
using Order = WrongEncoding::Order;

}

std::string encoding_hint(WrongEncoding found, std::string_view file_name, platform::Family family)
{
    std::string const name(file_name);
    bool const little = found.order == Order::little_endian;
    std::string form = found.form == Form::utf8 ? "UTF-8" : found.form == Form::utf16 ? "UTF-16" : "UTF-32";
    std::string what_to_do;
    if (family == platform::Family::windows) {
        // Notepad opens UTF-8 and UTF-16 as they are and saves Shift-JIS under the name "ANSI"
        // where the system's code page is 932: a Japanese Windows. It reads no UTF-32.
        if (found.form == Form::utf16)
            // TRANSLATORS: {1} is Notepad's name for the byte order, such as Notepad's "UTF-16 LE" or "Unicode".
            form = message("UTF-16 ({1})",
                { little ? message("Notepad's \"UTF-16 LE\" or \"Unicode\"")
                         : message("Notepad's \"UTF-16 BE\" or \"Unicode big endian\"") });
        what_to_do = found.form == Form::utf32
            // TRANSLATORS: {1} is the data file's name.
            ? message("Notepad cannot open UTF-32, so open {1} in the editor that saved it and save it as Shift-JIS "
                      "(also called SJIS, CP932 or Windows-31J)",
                { name })
            // TRANSLATORS: {1} is the data file's name.
            : message("open {1} in Notepad, choose File > Save As, set Encoding to ANSI and save it as {1} (ANSI is "
                      "Shift-JIS on a Japanese Windows); in another editor, save it as Shift-JIS (also called SJIS, "
                      "CP932 or Windows-31J)",
                { name });
    } else {
        // iconv takes the byte order from a mark, and drops it; without one it must be told.
        std::string source = form;
        if (found.form != Form::utf8 && !found.marked)
            source += little ? "LE" : "BE";
        // TRANSLATORS: {1} is the data file's name; {2} the encoding as iconv names it, such as UTF-16LE.
        what_to_do = message("convert it, for example with \"iconv -f {2} -t CP932 {1} > {1}.sjis\", and put the "
                             "result in place of {1}",
            { name, source });
    }
    // TRANSLATORS: {1} is the data file's name; {2} its encoding, such as UTF-8; {3} what to do, a sentence of its own.
    return message("{1} is saved in {2}, but the data files must be in Shift-JIS (code page 932): {3}",
        { name, form, what_to_do });
}

platform::Path installed_sample_folder()
{
#ifdef MOFUNEWS_INSTALLED_SAMPLE_FOLDER
    return platform::path_from_utf8(MOFUNEWS_INSTALLED_SAMPLE_FOLDER);
#else
    // The setup and the zip put the sample beside the program.
    for (auto const& fixed : platform::fixed_folders())
        if (fixed.role == platform::FixedFolder::Role::program)
            return fixed.folder / platform::path_from_utf8("sample");
    return {};
#endif
}

namespace {

// Where the five files belong and, when `sample_there`, where unedited copies of them are.
std::string where_the_files_belong(std::string failure, platform::Path const& folder,
    platform::Path const& sample_folder, platform::Family family, bool sample_there)
{
    if (sample_folder.empty() || folder.normal() == sample_folder.normal())
        return failure;
    if (family == platform::Family::windows) {
        std::string const program_folder = platform::utf8_of(sample_folder.parent());
        if (!sample_there)
            // TRANSLATORS: {1} is the message on the missing file; {2} the folder of mofunews.exe.
            return message("{1}; the five data files (Hinmei.sys, Jinmei.sys, Syozai.sys, Do.sys and mofunews.sys) "
                           "belong in the same folder as mofunews.exe, {2}, and the program must be started there "
                           "(its shortcut does so): put them there, or start the program from its shortcut",
                { failure, program_folder });
        // TRANSLATORS: {1} is the message on the missing file; {2} the folder of mofunews.exe; {3} the sample
        // folder in it.
        return message("{1}; the five data files (Hinmei.sys, Jinmei.sys, Syozai.sys, Do.sys and mofunews.sys) "
                       "belong in the same folder as mofunews.exe, {2}, and the program must be started there (its "
                       "shortcut does so): put them there, or start the program from its shortcut; unedited copies "
                       "of them are in the sample folder {3}",
            { failure, program_folder, platform::utf8_of(sample_folder) });
    }
    if (!sample_there)
        return failure;
    // TRANSLATORS: {1} is the message on the missing file; {2} the folder of the installed sample data.
    return message("{1}; the sample data that comes with the program is in {2}, and its menu entry starts it there: "
                   "start the program from the menu, or copy the five data files from there into the working folder",
        { failure, platform::utf8_of(sample_folder) });
}

// The names Notepad gives a file saved as "Hinmei.sys" or "Hinmei" with its type left at text:
// ".txt" added. Windows finds them in any case; elsewhere Notepad's own spelling and upper case.
std::vector<std::string> txt_twins(std::string_view name)
{
    std::string const stem(name.substr(0, name.rfind('.')));
    std::vector<std::string> twins;
    for (std::string const& base : { std::string(name), stem })
        for (char const* txt : { ".txt", ".TXT" })
            twins.push_back(base + txt);
    return twins;
}

}

std::string with_sample_folder(
    std::string failure, platform::Path const& folder, platform::Path const& sample_folder, platform::Family family)
{
    return where_the_files_belong(std::move(failure), folder, sample_folder, family, true);
}

std::string with_missing_file_hint(std::string failure, std::string_view name, platform::Path const& folder,
    platform::Path const& sample_folder, platform::Family family)
{
    for (auto const& twin : txt_twins(name)) {
        if (platform::path_kind(folder / platform::path_from_utf8(twin)) != platform::PathKind::file)
            continue;
        if (family == platform::Family::windows)
            // TRANSLATORS: {1} is the message on the missing file; {2} the name the file has, such as
            // "Hinmei.sys.txt"; {3} the name it must have, such as "Hinmei.sys".
            return message("{1}; the file is named {2}: rename it to {3} (Notepad added the .txt, and Explorer hides "
                           "it: to see it, choose View > Show > File name extensions in Explorer, or on Windows 10 "
                           "tick File name extensions on the View tab)",
                { failure, twin, std::string(name) });
        // TRANSLATORS: {1} is the message on the missing file; {2} the name the file has, such as "Hinmei.sys.txt";
        // {3} the name it must have, such as "Hinmei.sys".
        return message("{1}; the file is named {2}: rename it to {3}, for example with \"mv {2} {3}\"",
            { failure, twin, std::string(name) });
    }
    return where_the_files_belong(
        std::move(failure), folder, sample_folder, family, platform::is_folder(sample_folder));
}

}
