#include "data/hints.h"

#include "core/messages.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mofu {

namespace {

using Form = WrongEncoding::Form;
using Order = WrongEncoding::Order;

constexpr unsigned char dos_end_of_file = 0x1A;

unsigned char byte_at(std::string_view bytes, std::size_t n) { return static_cast<unsigned char>(bytes[n]); }

// Every four bytes one character, U+0001 to U+10FFFF and no surrogate: no text of another
// encoding holds a NUL in every fourth byte.
bool is_utf32(std::string_view bytes, Order order)
{
    if (bytes.empty() || bytes.size() % 4 != 0)
        return false;
    for (std::size_t n = 0; n < bytes.size(); n += 4) {
        std::uint32_t code = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::size_t const at = order == Order::little_endian ? n + 3 - k : n + k;
            code = (code << 8) | byte_at(bytes, at);
        }
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

// ASCII characters in UTF-16 carry a NUL as their high byte, and a word list or template file
// has at least an eighth of them (line ends, commas, digits). Line ends among them (a CR LF is
// two), or NULs in most pairs, tell it from a Shift-JIS text with a stray NUL, which holds no
// other NUL. Some kanji have a NUL as their low byte (一 is U+4E00): those count against it.
bool is_utf16(std::string_view bytes, Order order)
{
    std::size_t const pairs = bytes.size() / 2;
    std::size_t const high = order == Order::little_endian ? 1 : 0;
    std::size_t nul_high = 0;
    std::size_t nul_low = 0;
    std::size_t line_ends = 0;
    for (std::size_t n = 0; n < pairs; ++n) {
        unsigned char const hi = byte_at(bytes, 2 * n + high);
        unsigned char const lo = byte_at(bytes, 2 * n + 1 - high);
        if (hi == 0 && lo == 0)
            return false; // U+0000: no text holds it
        nul_high += hi == 0 ? 1 : 0;
        nul_low += lo == 0 ? 1 : 0;
        line_ends += hi == 0 && (lo == '\r' || lo == '\n') ? 1 : 0;
    }
    bool const by_line_ends = line_ends >= 2 && nul_high >= nul_low && nul_high * 8 >= pairs;
    bool const by_most_pairs = nul_low == 0 && nul_high * 2 > pairs;
    return by_line_ends || by_most_pairs;
}

// Valid UTF-8 from start to end, with a character beyond ASCII that code page 932 could not
// also read as two half-width katakana (C2-DF, A1-BF): a file of such katakana alone is Shift-JIS.
bool is_utf8(std::string_view bytes)
{
    bool beyond_katakana = false;
    for (std::size_t n = 0; n < bytes.size();) {
        unsigned char const lead = byte_at(bytes, n);
        if (lead < 0x80) {
            ++n;
            continue;
        }
        // The shortest form only, no surrogates, nothing past U+10FFFF.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (n + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            unsigned char const b = byte_at(bytes, n + k);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
                return false;
        }
        beyond_katakana = beyond_katakana || length > 2 || byte_at(bytes, n + 1) < 0xA1;
        n += length;
    }
    return beyond_katakana;
}

}

std::optional<WrongEncoding> wrong_encoding(std::string_view file)
{
    // UTF-32's little-endian mark begins with UTF-16's: asked first.
    if (file.starts_with(std::string_view("\xFF\xFE\0\0", 4)))
        return WrongEncoding { Form::utf32, Order::little_endian, true };
    if (file.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
        return WrongEncoding { Form::utf32, Order::big_endian, true };
    if (file.starts_with("\xFF\xFE"))
        return WrongEncoding { Form::utf16, Order::little_endian, true };
    if (file.starts_with("\xFE\xFF"))
        return WrongEncoding { Form::utf16, Order::big_endian, true };
    if (file.starts_with("\xEF\xBB\xBF"))
        return WrongEncoding { Form::utf8, Order::none, true };
    for (auto const order : { Order::little_endian, Order::big_endian })
        if (is_utf32(file, order))
            return WrongEncoding { Form::utf32, order, false };
    // Before a Ctrl-Z cuts the text: UTF-16 may hold a 1A byte in any character.
    for (auto const order : { Order::little_endian, Order::big_endian })
        if (is_utf16(file, order))
            return WrongEncoding { Form::utf16, order, false };
    auto const text = file.substr(0, std::min(file.find(static_cast<char>(dos_end_of_file)), file.size()));
    if (is_utf8(text))
        return WrongEncoding { Form::utf8, Order::none, false };
    return std::nullopt;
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
