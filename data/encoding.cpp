// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
#include "data/encoding.h"

#include "platform/system.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace mofu {

namespace {

using Form = WrongEncoding::Form;
using Order = WrongEncoding::Order;

constexpr unsigned char dos_end_of_file = 0x1A;

unsigned char byte_at(std::string_view bytes, std::size_t n) { return static_cast<unsigned char>(bytes[n]); }

// What a character is to a Japanese text, by where code page 932 puts it.
enum class Kind : std::uint8_t {
    none, // not in code page 932
    ascii,
    kana, // hiragana, katakana, full-width digits and Latin letters
    symbol, // punctuation and symbols of row 1
    kanji1, // JIS level 1: the common kanji
    kanji2, // JIS level 2
    halfwidth, // half-width katakana
    rare, // Greek, Cyrillic, box drawing, NEC and IBM extensions
    user_defined, // the private area
};

// How unlikely each kind is in a Japanese word list, roughly as the log of its rarity.
constexpr int cost_of(Kind kind)
{
    switch (kind) {
    case Kind::ascii:
        return 0;
    case Kind::kana:
    case Kind::symbol:
        return 1;
    case Kind::kanji1:
    case Kind::halfwidth:
        return 2;
    case Kind::kanji2:
        return 3;
    case Kind::rare:
        return 5;
    case Kind::user_defined:
    case Kind::none:
        break;
    }
    return 8;
}

Kind kind_of_double(unsigned lead, unsigned trail)
{
    unsigned const code = (lead << 8) | trail;
    if (lead == 0x81)
        return Kind::symbol;
    if (lead == 0x82 || (lead == 0x83 && code <= 0x8396))
        return Kind::kana;
    if (code >= 0x889F && code <= 0x9872)
        return Kind::kanji1;
    if ((code >= 0x989F && code <= 0x9FFC) || (lead >= 0xE0 && lead <= 0xEA))
        return Kind::kanji2;
    if (lead >= 0xF0 && lead <= 0xF9)
        return Kind::user_defined;
    return Kind::rare;
}

bool is_lead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Both directions of code page 932, from the system's own decoder, once: the kind of each double-byte
// code (none where unassigned), and the kind of each character of the first plane it holds.
struct Cp932Kinds {
    std::array<Kind, 0x10000> of_code {};
    std::array<Kind, 0x10000> of_character {};

    Cp932Kinds()
    {
        for (unsigned c = 0; c < 0x80; ++c)
            of_character[c] = Kind::ascii;
        for (unsigned c = 0xFF61; c <= 0xFF9F; ++c)
            of_character[c] = Kind::halfwidth;
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!is_lead(lead))
                continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F)
                    continue;
                char const pair[2] = { static_cast<char>(lead), static_cast<char>(trail) };
                auto const decoded = platform::decode_cp932(std::string_view(pair, 2));
                char32_t const code = decoded.fault == platform::Cp932Text::Fault::none ? first_plane(decoded.text) : 0;
                if (code == 0)
                    continue;
                Kind const kind = kind_of_double(lead, trail);
                of_code[(lead << 8) | trail] = kind;
                // A character with two codes (NEC and IBM forms of one kanji) is as common as its commoner one.
                Kind& known = of_character[code];
                if (known == Kind::none || cost_of(kind) < cost_of(known))
                    known = kind;
            }
        }
    }

    // The one character of the first plane that `utf8` holds, or 0.
    static char32_t first_plane(std::string_view utf8)
    {
        if (utf8.size() == 2 && (byte_at(utf8, 0) & 0xE0) == 0xC0)
            return static_cast<char32_t>(((byte_at(utf8, 0) & 0x1F) << 6) | (byte_at(utf8, 1) & 0x3F));
        if (utf8.size() == 3 && (byte_at(utf8, 0) & 0xF0) == 0xE0)
            return static_cast<char32_t>(
                ((byte_at(utf8, 0) & 0x0F) << 12) | ((byte_at(utf8, 1) & 0x3F) << 6) | (byte_at(utf8, 2) & 0x3F));
        return 0;
    }
};

Cp932Kinds const& cp932_kinds()
{
    static Cp932Kinds const kinds;
    return kinds;
}

constexpr int unreadable = std::numeric_limits<int>::max();

// Characters that rarely meet in Japanese text, and that a misreading leaves side by side: an
// ASCII character in the range of a Shift-JIS second byte (@, letters, brackets) beside a character
// beyond ASCII, which is what such a second byte left over looks like; half-width katakana beside
// a full-width character. Each such meeting costs.
class Meetings {
public:
    enum class Side : std::uint8_t { ascii, trail_like, halfwidth, wide };

    static Side of_ascii(unsigned char c) { return c >= 0x40 && c <= 0x7E ? Side::trail_like : Side::ascii; }

    int add(Side side)
    {
        int cost = 0;
        bool const beyond = side == Side::halfwidth || side == Side::wide;
        bool const was_beyond = m_last == Side::halfwidth || m_last == Side::wide;
        if ((side == Side::trail_like && was_beyond) || (beyond && m_last == Side::trail_like))
            cost = 4;
        else if (beyond && was_beyond && side != m_last)
            cost = 2;
        m_last = side;
        return cost;
    }

private:
    Side m_last = Side::ascii;
};

// The cost of the code page 932 reading, or unreadable where the bytes are no valid code page 932.
int cp932_cost(std::string_view bytes)
{
    auto const& kinds = cp932_kinds();
    int cost = 0;
    Meetings meetings;
    for (std::size_t n = 0; n < bytes.size();) {
        unsigned const b = byte_at(bytes, n);
        if (b < 0x80) {
            cost += meetings.add(Meetings::of_ascii(static_cast<unsigned char>(b)));
            ++n;
            continue;
        }
        bool const halfwidth = b >= 0xA1 && b <= 0xDF;
        cost += meetings.add(halfwidth ? Meetings::Side::halfwidth : Meetings::Side::wide);
        if (halfwidth) {
            cost += cost_of(Kind::halfwidth);
            ++n;
            continue;
        }
        if (!is_lead(b) || n + 1 == bytes.size())
            return unreadable;
        Kind const kind = kinds.of_code[(b << 8) | byte_at(bytes, n + 1)];
        if (kind == Kind::none)
            return unreadable;
        cost += cost_of(kind);
        n += 2;
    }
    return cost;
}

// Calls `each` with every character of `bytes` read as UTF-8 (the shortest form only, no surrogates,
// nothing past U+10FFFF); false, having stopped, where they are no valid UTF-8.
template <class Each>
bool read_utf8(std::string_view bytes, Each const& each)
{
    for (std::size_t n = 0; n < bytes.size();) {
        unsigned char const lead = byte_at(bytes, n);
        std::size_t length = 1;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t code = lead;
        if (lead < 0x80) {
            // ASCII
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (n + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            unsigned char const b = byte_at(bytes, n + k);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
                return false;
            code = (code << 6) | (b & 0x3F);
        }
        each(code);
        n += length;
    }
    return true;
}

// The cost of the UTF-8 reading, or unreadable where the bytes are no valid UTF-8 or hold nothing
// beyond ASCII. The tables are asked only then: most Shift-JIS text is no valid UTF-8.
int utf8_cost(std::string_view bytes)
{
    bool beyond_ascii = false;
    if (!read_utf8(bytes, [&](char32_t code) { beyond_ascii = beyond_ascii || code >= 0x80; }) || !beyond_ascii)
        return unreadable;
    auto const& kinds = cp932_kinds();
    int cost = 0;
    Meetings meetings;
    read_utf8(bytes, [&](char32_t code) {
        if (code < 0x80) {
            cost += meetings.add(Meetings::of_ascii(static_cast<unsigned char>(code)));
            return;
        }
        Kind const kind = code < 0x10000 ? kinds.of_character[code] : Kind::none;
        cost += meetings.add(kind == Kind::halfwidth ? Meetings::Side::halfwidth : Meetings::Side::wide);
        cost += cost_of(kind);
    });
    return cost;
}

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

// ASCII characters in UTF-16 carry a NUL as their high byte: its line ends (a CR LF is two) are
// such pairs, however long its lines, and a file of short fields has them in most pairs. Some kanji
// have a NUL as their low byte (一 is U+4E00): those count against it.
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
    bool const by_line_ends = line_ends >= 2 && nul_high >= nul_low;
    bool const by_most_pairs = nul_low == 0 && nul_high * 2 > pairs;
    return by_line_ends || by_most_pairs;
}

// UTF-16 first: three kanji and line ends in UTF-16 can also pass for UTF-32, never the reverse,
// as each character of the first plane in UTF-32 holds a pair of NULs that UTF-16 never holds.
std::optional<WrongEncoding> with_nuls(std::string_view file)
{
    if (std::count(file.begin(), file.end(), '\0') < 2)
        return std::nullopt;
    for (auto const order : { Order::little_endian, Order::big_endian })
        if (is_utf16(file, order))
            return WrongEncoding { Form::utf16, order, false };
    for (auto const order : { Order::little_endian, Order::big_endian })
        if (is_utf32(file, order))
            return WrongEncoding { Form::utf32, order, false };
    return std::nullopt;
}

}

std::optional<WrongEncoding> marked_encoding(std::string_view file)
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
    return std::nullopt;
}

bool reads_better_as_utf8(std::string_view bytes)
{
    int const as_utf8 = utf8_cost(bytes);
    return as_utf8 != unreadable && as_utf8 < cp932_cost(bytes);
}

ReadingCosts reading_costs(std::string_view bytes)
{
    int const as_utf8 = utf8_cost(bytes);
    int const as_cp932 = cp932_cost(bytes);
    return { as_utf8 == unreadable ? -1 : as_utf8, as_cp932 == unreadable ? -1 : as_cp932 };
}

std::optional<WrongEncoding> wrong_encoding(std::string_view file, std::size_t read)
{
    if (auto const marked = marked_encoding(file))
        return marked;
    auto const text = file.substr(0, std::min(file.find(static_cast<char>(dos_end_of_file)), file.size()));
    auto const taken = text.substr(0, std::min(read, text.size()));
    bool const holds_nul = taken.find('\0') != std::string_view::npos;
    bool const cut_in_first_line = text.size() < file.size() && text.find_first_of("\r\n") == std::string_view::npos;
    if (holds_nul || cut_in_first_line) {
        if (auto const found = with_nuls(file))
            return found;
        if (holds_nul)
            return std::nullopt; // damage: the reader names the byte
    }
    if (reads_better_as_utf8(taken))
        return WrongEncoding { Form::utf8, Order::none, false };
    return std::nullopt;
}

}
