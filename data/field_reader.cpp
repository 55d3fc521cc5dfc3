// SPDX-License-Identifier: MIT
#include "data/field_reader.h"

#include "core/failure.h"
#include "core/messages.h"
#include "data/hints.h"
#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

namespace mofu {

std::string hex_bytes(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char const b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

namespace {

constexpr int CR = '\r';
constexpr int LF = '\n';

bool is_blank(int c) { return c == ' ' || c == '\t'; }

// 1234567 as "1,234,567", the same in every locale.
std::string grouped(std::uintmax_t number)
{
    std::string digits = std::to_string(number);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

// An old DOS editor's end-of-file mark: the file ends there, as text input always took it.
constexpr unsigned char dos_end_of_file = 0x1A;

// A field as a message quotes it.
std::string in_quotes(std::string_view text) { return message("\"{1}\"", { text }); }

}

struct FieldReader::Source {
    platform::FileHandle file;
    std::uintmax_t size = 0;
};

FieldReader::FieldReader(platform::Path const& folder, std::string name)
    : m_name(std::move(name))
{
    auto const file = platform::path_from_utf8(m_name);
    auto const path = folder.empty() ? file : folder / file;
    auto const refused = [&](std::string const& cause) {
        auto const dir = folder.empty() ? platform::working_folder() : platform::absolute_path(folder);
        if (dir.empty())
            return Failure(message("cannot open \"{1}\" in the working folder: {2}", { m_name, cause }));
        return Failure(
            message("cannot open \"{1}\" in the working folder {2}: {3}", { m_name, platform::utf8_of(dir), cause }));
    };

    // Asked first: some systems open a folder for reading, others refuse it with a vaguer reason.
    if (platform::is_folder(path))
        throw refused(message("it is a folder, not a file"));
    auto opened = platform::open_regular_file(path);
    switch (opened.refusal) {
    case platform::OpenedFile::Refusal::none:
        break;
    case platform::OpenedFile::Refusal::error: {
        Failure failure = refused(system_error_text(opened.error));
        if (opened.error == ENOENT)
            throw Failure(with_missing_file_hint(
                failure.what(), m_name, folder.empty() ? platform::working_folder() : platform::absolute_path(folder)));
        throw failure;
    }
    case platform::OpenedFile::Refusal::not_regular:
        throw refused(message("it is not a regular file but a device, a pipe or a socket"));
    }
    if (opened.size > max_file_size) {
        throw refused(message("it is {1} bytes long, but a data file may be at most {2} bytes ({3} MiB)",
            { grouped(opened.size), grouped(max_file_size), std::to_string(max_file_size >> 20) }));
    }
    m_source = std::make_unique<Source>(Source { std::move(opened.file), opened.size });
}

FieldReader::~FieldReader() { m_source.reset(); }

// What was read is judged now: a file that reads better as UTF-8 up to here is refused.
void FieldReader::close()
{
    m_source.reset();
    if (m_loaded && !m_judged)
        judge_encoding();
}

// The encoding of what was read, or a field in UTF-8 among Shift-JIS, comes before any other
// failure: a file in the wrong encoding breaks the syntax anywhere.
void FieldReader::judge_encoding() const
{
    m_judged = true;
    if (auto const found = wrong_encoding(m_text, m_pos))
        throw Failure(encoding_hint(*found, m_name, platform::system_family()));
    if (m_utf8_field)
        throw_at(*m_utf8_field, utf8_among_shift_jis());
}

std::string FieldReader::utf8_among_shift_jis() const
{
    return message("the field is in UTF-8, but the rest of the file is in Shift-JIS (code page 932): it was most "
                   "likely pasted from a UTF-8 text; type it again in this file, or paste it from a text saved "
                   "in Shift-JIS");
}

void FieldReader::fail(std::string const& failure) const
{
    if (m_loaded)
        judge_encoding();
    throw Failure(failure);
}

void FieldReader::throw_at(FieldPosition where, std::string_view cause) const
{
    throw Failure(message(
        // TRANSLATORS: {1} is the data file's name, {2} and {3} the line and field numbers, {4} what is wrong there.
        "{1}, line {2}, field {3}: {4}", { m_name, std::to_string(where.line), std::to_string(where.field), cause }));
}

void FieldReader::fail_at(FieldPosition where, std::string_view cause) const
{
    if (m_loaded)
        judge_encoding();
    throw_at(where, cause);
}

// The whole file, read at once; only its byte-order mark is judged now, the rest of its encoding
// once it is read, from what was read.
void FieldReader::load()
{
    m_loaded = true;
    if (!m_source)
        return;
    std::FILE* const file = m_source->file.get();
    m_text.reserve(static_cast<std::size_t>(std::min(m_source->size, max_file_size)) + 1);
    char chunk[65536];
    for (;;) {
        std::size_t const got = std::fread(chunk, 1, sizeof chunk, file);
        m_text.append(chunk, got);
        // The size was asked at the open, but a file can grow meanwhile, or not know its size.
        if (m_text.size() > max_file_size)
            throw Failure(message("cannot read \"{1}\": the file goes on past {2} bytes, the most a data file may "
                                  "hold ({3} MiB)",
                { m_name, grouped(max_file_size), std::to_string(max_file_size >> 20) }));
        if (got < sizeof chunk) {
            if (std::ferror(file))
                throw Failure(message("cannot read \"{1}\": {2}", { m_name, system_error_text(errno) }));
            break;
        }
    }
    m_source.reset();
    if (auto const found = marked_encoding(m_text))
        throw Failure(encoding_hint(*found, m_name, platform::system_family()));
    m_end = std::min(m_text.find(static_cast<char>(dos_end_of_file)), m_text.size());
}

int FieldReader::peek()
{
    if (!m_loaded)
        load();
    return m_pos < m_end ? static_cast<unsigned char>(m_text[m_pos]) : end_of_file;
}

int FieldReader::get()
{
    int const c = peek();
    if (c != end_of_file)
        ++m_pos;
    return c;
}

FieldReader::Mark FieldReader::mark() const
{
    return { m_pos, m_line, m_fields_on_line, m_after_comma, m_read_any, m_last };
}

void FieldReader::rewind(Mark const& to)
{
    m_pos = to.pos;
    m_line = to.line;
    m_fields_on_line = to.fields_on_line;
    m_after_comma = to.after_comma;
    m_read_any = to.read_any;
    m_last = to.last;
}

// Moves to the start of the next field; false when none is left.
bool FieldReader::skip_to_field()
{
    for (;;) {
        while (is_blank(peek()))
            get();
        int const c = peek();
        if (m_after_comma)
            return true; // an empty field, possibly, ends at this line end or at the end of the file
        if (c == end_of_file)
            return false;
        if (c != CR && c != LF)
            return true;
        end_field(); // a blank line
    }
}

// Consumes the delimiter after a field: a comma, a line end or the end of the file.
void FieldReader::end_field()
{
    int const c = get();
    if (c == ',') {
        m_after_comma = true;
        return;
    }
    m_after_comma = false;
    if (c == CR && peek() == LF)
        get();
    if (c != end_of_file) {
        ++m_line;
        m_fields_on_line = 0;
    }
}

bool FieldReader::at_end() { return !skip_to_field(); }

FieldPosition FieldReader::next_position()
{
    skip_to_field();
    return { m_line, m_fields_on_line + 1 };
}

std::string FieldReader::read_raw(std::string_view what)
{
    if (!skip_to_field()) {
        if (!m_read_any)
            fail(message("{1}: the file holds no field, but {2} was expected", { m_name, what }));
        fail(message("{1}, after line {2}: the file ends where {3} was expected",
            { m_name, std::to_string(m_last.line), what }));
    }
    m_read_any = true;
    m_last = { m_line, ++m_fields_on_line };
    m_after_comma = false;

    std::string bytes;
    m_last_quoted = peek() == '"';
    if (m_last_quoted) {
        get();
        for (;;) {
            int const c = get();
            if (c == end_of_file)
                fail_at(m_last,
                    // TRANSLATORS: {1} is what the field holds, such as "word 2" or "the text of part 1 of template 1".
                    message("the double quote at the start of {1} is not closed before the file ends: put a closing "
                            "double quote (\") after the text",
                        { what }));
            if (c == CR || c == LF)
                fail_at(m_last,
                    // TRANSLATORS: {1} is what the field holds, such as "word 2" or "the text of part 1 of template 1".
                    message("the double quote at the start of {1} is not closed before the line ends: put a closing "
                            "double quote (\") after the text, on the same line",
                        { what }));
            if (c == '"') {
                if (peek() != '"')
                    break;
                get();
            }
            bytes += static_cast<char>(c);
        }
        while (is_blank(peek()))
            get();
        int const next = peek();
        if (next != ',' && next != CR && next != LF && next != end_of_file)
            fail_at(m_last, message("unexpected text after the closing double quote of {1}", { what }));
    } else {
        for (int c = peek(); c != ',' && c != CR && c != LF && c != end_of_file; c = peek())
            bytes += static_cast<char>(get());
        while (!bytes.empty() && is_blank(static_cast<unsigned char>(bytes.back())))
            bytes.pop_back();
    }
    m_last_ended_line = peek() != ',';
    m_last_empty = bytes.empty();
    end_field();
    // No Shift-JIS text holds a NUL, and no headline could show one.
    if (auto const nul = bytes.find('\0'); nul != std::string::npos)
        fail_at(m_last,
            message("the field holds a NUL byte (00) at its byte {1}, which no Shift-JIS text holds: the file is "
                    "damaged, or is no text file; remove the byte, or save the file again as Shift-JIS text",
                { std::to_string(nul + 1) }));
    return bytes;
}

std::string FieldReader::decode(std::string const& bytes)
{
    auto decoded = platform::decode_cp932(bytes);
    // A field that reads better as UTF-8 fails, at the end or at the first other failure, unless the
    // whole file does: then the file's encoding is named.
    if (!m_utf8_field && reads_better_as_utf8(bytes))
        m_utf8_field = m_last;
    switch (decoded.fault) {
    case platform::Cp932Text::Fault::none:
        break;
    case platform::Cp932Text::Fault::no_decoder:
        fail(message("cannot read \"{1}\": this system has no code page 932 decoder", { m_name }));
    case platform::Cp932Text::Fault::cut_short:
        fail_at(m_last,
            message("the text ends inside a double-byte character (byte {1}); the file is not valid Shift-JIS "
                    "(code page 932): remove the byte, or save the file again as Shift-JIS",
                { hex_bytes(std::string_view(bytes).substr(decoded.offset, 1)) }));
    case platform::Cp932Text::Fault::invalid_bytes:
        fail_at(m_last,
            message("bytes {1} at byte {2} of the field are not valid Shift-JIS (code page 932): correct them, or "
                    "save the file again as Shift-JIS",
                { hex_bytes(std::string_view(bytes).substr(decoded.offset, 2)), std::to_string(decoded.offset + 1) }));
    }
    return std::move(decoded.text);
}

// A field as a message quotes it: cut short when long, in hex when it holds control
// bytes or is not valid code page 932.
std::string FieldReader::shown_in_message(std::string const& bytes) const
{
    constexpr std::size_t shown_max = 40;
    std::string head = bytes.substr(0, shown_max);
    bool const cut = bytes.size() > shown_max;
    auto const control = [](unsigned char b) { return b < 0x20 || b == 0x7F; };
    if (std::none_of(head.begin(), head.end(), control)) {
        // The cut may fall inside a double-byte character: then show one byte less.
        for (int attempt = 0; attempt < (cut ? 2 : 1); ++attempt) {
            auto decoded = platform::decode_cp932(head);
            if (decoded.fault == platform::Cp932Text::Fault::none)
                return in_quotes(decoded.text + (cut ? "..." : ""));
            head.pop_back();
        }
    }
    return message("bytes {1}", { hex_bytes(std::string_view(bytes).substr(0, 8)) + (bytes.size() > 8 ? " ..." : "") });
}

// Words rather than a number gone wrong: printable (a tab is a blank here), valid code page 932, and more
// than digits and signs.
bool FieldReader::reads_as_text(std::string const& bytes) const
{
    auto const control = [](unsigned char b) { return (b < 0x20 && b != '\t') || b == 0x7F; };
    auto const numeric = [](unsigned char b) { return (b >= '0' && b <= '9') || b == '+' || b == '-' || is_blank(b); };
    return std::none_of(bytes.begin(), bytes.end(), control) && !std::all_of(bytes.begin(), bytes.end(), numeric)
        && platform::decode_cp932(bytes).fault == platform::Cp932Text::Fault::none;
}

std::string FieldReader::read_text(std::string_view what) { return decode(read_raw(what)); }

namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && is_blank(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// A plain decimal number with an optional sign, in 16 bits.
std::optional<std::int16_t> number_in(std::string_view bytes)
{
    std::string_view digits = trimmed(bytes);
    bool const negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);
    long value = 0;
    auto const [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    bool const plain = !digits.empty() && digits.front() >= '0' && digits.front() <= '9' && ec == std::errc {}
        && end == digits.data() + digits.size();
    if (negative)
        value = -value;
    if (!plain || value < INT16_MIN || value > INT16_MAX)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// The number a field of full-width digits means, written in half-width digits ("３" gives "3"):
// what a Japanese input method types unless told otherwise. Empty for any other field.
std::string half_width_of(std::string_view utf8)
{
    std::string half;
    bool digit = false;
    for (std::size_t n = 0; n < utf8.size();) {
        auto const b = static_cast<unsigned char>(utf8[n]);
        if (b == ' ' || b == '\t' || b == '-' || b == '+' || (b >= '0' && b <= '9')) {
            half += static_cast<char>(b);
            ++n;
            continue;
        }
        // U+FF10..U+FF19 are EF BC 90..99; U+FF0B + and U+FF0D - are EF BC 8B and 8D; U+3000 is E3 80 80.
        std::string_view const rest = utf8.substr(n);
        if (rest.starts_with("\xEF\xBC") && rest.size() >= 3) {
            auto const c = static_cast<unsigned char>(rest[2]);
            if (c >= 0x90 && c <= 0x99) {
                half += static_cast<char>('0' + (c - 0x90));
                digit = true;
                n += 3;
                continue;
            }
            if (c == 0x8B || c == 0x8D) {
                half += c == 0x8B ? '+' : '-';
                n += 3;
                continue;
            }
        }
        if (rest.starts_with("\xE3\x80\x80")) {
            half += ' ';
            n += 3;
            continue;
        }
        return {};
    }
    return digit ? std::string(trimmed(half)) : std::string();
}

}

std::optional<std::int16_t> FieldReader::peek_int16()
{
    if (!skip_to_field())
        return std::nullopt;
    Mark const before = mark();
    auto const value = number_in(read_raw("a number"));
    rewind(before);
    return value;
}

std::int16_t FieldReader::read_int16(std::string_view what, std::string_view allowed, NotANumber const& not_a_number)
{
    std::string const bytes = read_raw(what);
    if (auto const value = number_in(bytes))
        return *value;
    fail_not_a_number(bytes, what, allowed, not_a_number);
}

// Why the field holds no number, in the words of the mistake that most likely put it there.
void FieldReader::fail_not_a_number(
    std::string const& bytes, std::string_view what, std::string_view allowed, NotANumber const& not_a_number)
{
    if (trimmed(bytes).empty()) {
        // An empty field after a comma at the line's end: a comma too many, not a number left out.
        if (last_is_left_by_a_comma_at_the_line_end())
            fail_at(m_last,
                message("line {1} ends with a comma, which leaves an empty field where {2} belongs: remove the "
                        "comma at the end of line {1}",
                    { std::to_string(m_last.line), what }));
        fail_at(m_last, message("{1} is blank: write {2} there", { what, allowed }));
    }
    auto const decoded = platform::decode_cp932(bytes);
    if (decoded.fault == platform::Cp932Text::Fault::none) {
        if (auto const half = half_width_of(decoded.text); !half.empty())
            fail_at(m_last,
                message("{1} is written in full-width digits, {2}: write it in half-width digits, as {3}",
                    { what, in_quotes(std::string(trimmed(decoded.text))), in_quotes(half) }));
    }
    if (not_a_number && reads_as_text(bytes)) {
        // The wording may read ahead, and move the reader: the place is taken first.
        FieldPosition const at = m_last;
        std::string const cause = not_a_number(shown_in_message(bytes), platform::decode_cp932(bytes).text);
        fail_at(at, cause);
    }
    fail_at(m_last,
        message("{1} must be {2}, but the field holds {3}: write such a number there",
            { what, allowed, shown_in_message(bytes) }));
}

}
