#include "data/hints.h"

#include "core/messages.h"

#include <algorithm>

namespace mofu {

std::optional<WrongEncoding> utf16_at_start(std::string_view head)
{
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return WrongEncoding::utf16_with_mark;
    // A whole number of characters from the first few lines is enough to tell.
    constexpr std::size_t looked_at = 256;
    std::size_t const pairs = std::min(head.size(), looked_at) / 2;
    std::size_t nul_first = 0;
    std::size_t nul_second = 0;
    for (std::size_t n = 0; n < pairs; ++n) {
        nul_first += head[2 * n] == '\0' ? 1 : 0;
        nul_second += head[2 * n + 1] == '\0' ? 1 : 0;
    }
    // Commas, digits and line ends are an eighth of any word list or template file at least;
    // a Shift-JIS file has no NUL byte at all, so NULs on both sides are no UTF-16.
    auto const pattern = [pairs](std::size_t on_side, std::size_t on_other) {
        return on_other == 0 && on_side > 0 && on_side * 8 >= pairs;
    };
    if (pattern(nul_second, nul_first))
        return WrongEncoding::utf16_little_endian;
    if (pattern(nul_first, nul_second))
        return WrongEncoding::utf16_big_endian;
    return std::nullopt;
}

std::string encoding_hint(WrongEncoding found, std::string_view file_name, platform::Family family)
{
    std::string const name(file_name);
    bool const utf8 = found == WrongEncoding::utf8;
    if (family == platform::Family::windows) {
        // Notepad opens both encodings as they are and saves Shift-JIS under the name "ANSI"
        // where the system's code page is 932: a Japanese Windows.
        if (utf8)
            return message("the file looks like UTF-8, but it must be Shift-JIS (code page 932): open it in "
                           "Notepad, choose File > Save As, set Encoding to ANSI and save it as {1} (ANSI is "
                           "Shift-JIS on a Japanese Windows); in another editor, save it as Shift-JIS (also called "
                           "SJIS, CP932 or Windows-31J)",
                { name });
        return message(
            "the file looks like UTF-16 (Notepad's \"Unicode\" or \"UTF-16 LE\"), but it must be Shift-JIS (code "
            "page 932): open it in Notepad, choose File > Save As, set Encoding to ANSI and save it as "
            "{1} (ANSI is Shift-JIS on a Japanese Windows); in another editor, save it as Shift-JIS (also "
            "called SJIS, CP932 or Windows-31J)",
            { name });
    }
    if (utf8)
        return message("the file looks like UTF-8, but it must be Shift-JIS (code page 932): convert it, for example "
                       "with \"iconv -f UTF-8 -t CP932 {1} > {1}.sjis\", and put the result in place of {1}",
            { name });
    // iconv takes the byte order from a mark; without one it must be told.
    char const* const source = found == WrongEncoding::utf16_little_endian ? "UTF-16LE"
        : found == WrongEncoding::utf16_big_endian                         ? "UTF-16BE"
                                                                           : "UTF-16";
    return message("the file looks like UTF-16, but it must be Shift-JIS (code page 932): convert it, for example "
                   "with \"iconv -f {2} -t CP932 {1} > {1}.sjis\", and put the result in place of {1}",
        { name, source });
}

platform::Path installed_sample_folder()
{
#ifdef MOFUNEWS_INSTALLED_SAMPLE_FOLDER
    return platform::path_from_utf8(MOFUNEWS_INSTALLED_SAMPLE_FOLDER);
#else
    return {};
#endif
}

std::string with_sample_folder(std::string failure, platform::Path const& folder, platform::Path const& sample_folder)
{
    if (sample_folder.empty() || folder.normal() == sample_folder.normal())
        return failure;
    return message("{1}; the sample data that comes with the program is in {2}, and its menu entry starts it there",
        { failure, platform::utf8_of(sample_folder) });
}

}
