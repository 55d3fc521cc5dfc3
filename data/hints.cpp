#include "data/hints.h"

#include "core/messages.h"

#include <algorithm>
#include <cstdint>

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
            form = message("UTF-16 ({1})",
                { little ? message("Notepad's \"UTF-16 LE\" or \"Unicode\"")
                         : message("Notepad's \"UTF-16 BE\" or \"Unicode big endian\"") });
        what_to_do = found.form == Form::utf32
            ? message("Notepad cannot open UTF-32, so open {1} in the editor that saved it and save it as Shift-JIS "
                      "(also called SJIS, CP932 or Windows-31J)",
                { name })
            : message("open {1} in Notepad, choose File > Save As, set Encoding to ANSI and save it as {1} (ANSI is "
                      "Shift-JIS on a Japanese Windows); in another editor, save it as Shift-JIS (also called SJIS, "
                      "CP932 or Windows-31J)",
                { name });
    } else {
        // iconv takes the byte order from a mark, and drops it; without one it must be told.
        std::string source = form;
        if (found.form != Form::utf8 && !found.marked)
            source += little ? "LE" : "BE";
        what_to_do = message("convert it, for example with \"iconv -f {2} -t CP932 {1} > {1}.sjis\", and put the "
                             "result in place of {1}",
            { name, source });
    }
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

std::string with_sample_folder(
    std::string failure, platform::Path const& folder, platform::Path const& sample_folder, platform::Family family)
{
    if (sample_folder.empty() || folder.normal() == sample_folder.normal())
        return failure;
    if (family == platform::Family::windows)
        return message("{1}; the five data files (Hinmei.sys, Jinmei.sys, Syozai.sys, Do.sys and mofunews.sys) "
                       "belong in the same folder as mofunews.exe, {2}, and the program must be started there (its "
                       "shortcut does so): put them there, or start the program from its shortcut; a fresh copy of "
                       "them is in the sample folder {3}",
            { failure, platform::utf8_of(sample_folder.parent()), platform::utf8_of(sample_folder) });
    return message("{1}; the sample data that comes with the program is in {2}, and its menu entry starts it there: "
                   "start the program from the menu, or copy the five data files from there into the working folder",
        { failure, platform::utf8_of(sample_folder) });
}

}
