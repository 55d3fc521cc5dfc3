#include "data/field_reader.h"

#include "core/failure.h"
#include "core/messages.h"
#include "data/hints.h"
#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace mofu {

namespace {

constexpr int CR = '\r';
constexpr int LF = '\n';

bool is_blank(int c) { return c == ' ' || c == '\t'; }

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

// True for bytes that are well-formed UTF-8 holding at least one character beyond
// ASCII: text that an editor saved as UTF-8 where Shift-JIS was expected.
bool looks_like_utf8(std::string_view bytes)
{
    bool beyond_ascii = false;
    for (std::size_t n = 0; n < bytes.size();) {
        auto const lead = static_cast<unsigned char>(bytes[n]);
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
            auto const b = static_cast<unsigned char>(bytes[n + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF))
                return false;
        }
        beyond_ascii = true;
        n += length;
    }
    return beyond_ascii;
}

// 1234567 as "1,234,567", the same in every locale.
std::string grouped(std::uintmax_t number)
{
    std::string digits = std::to_string(number);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// An old DOS editor's end-of-file mark: the file ends there, as text input always took it.
constexpr unsigned char dos_end_of_file = 0x1A;

}

FieldReader::FieldReader(platform::Path const& folder, std::string name)
    : m_name(std::move(name))
    , m_buffer(65536)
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
    auto const opened = platform::open_regular_file(path);
    switch (opened.refusal) {
    case platform::OpenedFile::Refusal::none:
        break;
    case platform::OpenedFile::Refusal::error: {
        Failure failure = refused(system_error_text(opened.error));
        if (opened.error == ENOENT)
            throw Failure(with_sample_folder(
                failure.what(), folder.empty() ? platform::working_folder() : platform::absolute_path(folder)));
        throw failure;
    }
    case platform::OpenedFile::Refusal::not_regular:
        throw refused(message("it is not a regular file but a device, a pipe or a socket"));
    }
    m_file = opened.file;
    if (opened.size > max_file_size) {
        close();
        throw refused(message("it is {1} bytes long, but a data file may be at most {2} bytes ({3} MiB)",
            { grouped(opened.size), grouped(max_file_size), std::to_string(max_file_size >> 20) }));
    }
}

FieldReader::~FieldReader() { close(); }

void FieldReader::close()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void FieldReader::fail_at(FieldPosition where, std::string_view cause) const
{
    throw Failure(message(
        "{1}, line {2}, field {3}: {4}", { m_name, std::to_string(where.line), std::to_string(where.field), cause }));
}

void FieldReader::refill()
{
    if (m_eof || m_file == nullptr)
        return;
    m_buffer_pos = 0;
    m_buffer_len = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    m_bytes_read += m_buffer_len;
    // The size was asked at the open, but a file can grow meanwhile, or not know its size.
    if (m_bytes_read > max_file_size)
        throw Failure(message("cannot read \"{1}\" at line {2}: the file goes on past {3} bytes, the most a data "
                              "file may hold ({4} MiB)",
            { m_name, std::to_string(m_line), grouped(max_file_size), std::to_string(max_file_size >> 20) }));
    if (m_buffer_len == 0) {
        if (std::ferror(m_file))
            throw Failure(message(
                "cannot read \"{1}\" at line {2}: {3}", { m_name, std::to_string(m_line), system_error_text(errno) }));
        m_eof = true;
    }
    if (!m_read_start) {
        m_read_start = true;
        check_encoding_at_start(std::string_view(reinterpret_cast<char const*>(m_buffer.data()), m_buffer_len));
    }
    auto const filled = m_buffer.begin() + static_cast<std::ptrdiff_t>(m_buffer_len);
    if (auto const mark = std::find(m_buffer.begin(), filled, dos_end_of_file); mark != filled) {
        m_buffer_len = static_cast<std::size_t>(mark - m_buffer.begin());
        m_eof = true;
    }
}

// A byte-order mark, or UTF-16's NULs, tell the encoding before any field reads as garbage;
// looked at before a Ctrl-Z cuts the text, as UTF-16 may hold a 1A byte in any character.
void FieldReader::check_encoding_at_start(std::string_view head) const
{
    if (head.starts_with(utf8_byte_order_mark))
        fail_at({ 1, 1 }, encoding_hint(WrongEncoding::utf8, m_name, platform::system_family()));
    if (auto const utf16 = utf16_at_start(head))
        fail_at({ 1, 1 }, encoding_hint(*utf16, m_name, platform::system_family()));
}

int FieldReader::peek()
{
    if (m_buffer_pos == m_buffer_len && !m_eof)
        refill();
    return m_buffer_pos < m_buffer_len ? m_buffer[m_buffer_pos] : end_of_file;
}

int FieldReader::get()
{
    int const c = peek();
    if (c != end_of_file)
        ++m_buffer_pos;
    return c;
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
            throw Failure(message("{1}: the file holds no field, but {2} was expected", { m_name, what }));
        throw Failure(message("{1}, after line {2}: the file ends where {3} was expected",
            { m_name, std::to_string(m_last.line), what }));
    }
    m_read_any = true;
    m_last = { m_line, ++m_fields_on_line };
    m_after_comma = false;

    std::string bytes;
    if (peek() == '"') {
        get();
        for (;;) {
            int const c = get();
            if (c == end_of_file)
                fail_at(m_last, message("the file ends inside the double quotes of {1}", { what }));
            if (c == CR || c == LF)
                fail_at(m_last, message("the line ends inside the double quotes of {1}", { what }));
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
    end_field();
    return bytes;
}

std::string FieldReader::decode(std::string const& bytes) const
{
    auto decoded = platform::decode_cp932(bytes);
    if (decoded.fault == platform::Cp932Text::Fault::no_decoder)
        throw Failure(message("cannot read \"{1}\": this system has no code page 932 decoder", { m_name }));
    if (decoded.fault != platform::Cp932Text::Fault::none && looks_like_utf8(bytes))
        fail_at(m_last, encoding_hint(WrongEncoding::utf8, m_name, platform::system_family()));
    switch (decoded.fault) {
    case platform::Cp932Text::Fault::none:
    case platform::Cp932Text::Fault::no_decoder:
        break;
    case platform::Cp932Text::Fault::cut_short:
        fail_at(m_last,
            message("the text ends inside a double-byte character (byte {1}); the file is not valid Shift-JIS "
                    "(code page 932)",
                { hex_bytes(std::string_view(bytes).substr(decoded.offset, 1)) }));
    case platform::Cp932Text::Fault::invalid_bytes:
        fail_at(m_last,
            message("bytes {1} at byte {2} of the field are not valid Shift-JIS (code page 932)",
                { hex_bytes(std::string_view(bytes).substr(decoded.offset, 2)), std::to_string(decoded.offset + 1) }));
    }
    return std::move(decoded.text);
}

// A field as a message quotes it: cut short when long, in hex when it holds control
// bytes (a NUL would end the message) or is not valid code page 932.
std::string FieldReader::shown_in_message(std::string const& bytes) const
{
    constexpr std::size_t shown_max = 40;
    std::string head = bytes.substr(0, shown_max);
    bool const cut = bytes.size() > shown_max;
    auto const control = [](unsigned char b) { return b < 0x20 || b == 0x7F; };
    if (std::none_of(head.begin(), head.end(), control)) {
        // The cut may fall inside a double-byte character: then show one byte less.
        for (int attempt = 0; attempt < (cut ? 2 : 1); ++attempt) {
            try {
                // Built with += : GCC 12 at -O3 warns falsely (-Wrestrict) on "\"" + std::string.
                std::string shown = "\"";
                shown += decode(head);
                shown += cut ? "...\"" : "\"";
                return shown;
            } catch (Failure const&) {
                head.pop_back();
            }
        }
    }
    return message("bytes {1}", { hex_bytes(std::string_view(bytes).substr(0, 8)) + (bytes.size() > 8 ? " ..." : "") });
}

// Words rather than a number gone wrong: printable, valid code page 932, and more than digits and signs.
bool FieldReader::reads_as_text(std::string const& bytes) const
{
    auto const control = [](unsigned char b) { return b < 0x20 || b == 0x7F; };
    auto const numeric = [](unsigned char b) { return (b >= '0' && b <= '9') || b == '+' || b == '-' || is_blank(b); };
    return std::none_of(bytes.begin(), bytes.end(), control) && !std::all_of(bytes.begin(), bytes.end(), numeric)
        && platform::decode_cp932(bytes).fault == platform::Cp932Text::Fault::none;
}

std::string FieldReader::read_text(std::string_view what) { return decode(read_raw(what)); }

std::int16_t FieldReader::read_int16(std::string_view what, NotANumber const& not_a_number)
{
    std::string bytes = read_raw(what);
    std::string_view digits(bytes);
    while (!digits.empty() && is_blank(static_cast<unsigned char>(digits.front())))
        digits.remove_prefix(1);
    while (!digits.empty() && is_blank(static_cast<unsigned char>(digits.back())))
        digits.remove_suffix(1);
    bool const negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
        digits.remove_prefix(1);

    long value = 0;
    auto const [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    bool const plain = !digits.empty() && digits.front() >= '0' && digits.front() <= '9' && ec == std::errc {}
        && end == digits.data() + digits.size();
    if (negative)
        value = -value;
    if (!plain && not_a_number && reads_as_text(bytes))
        fail_at(m_last, not_a_number(shown_in_message(bytes)));
    if (!plain || value < INT16_MIN || value > INT16_MAX) {
        fail_at(m_last,
            message(
                "expected {1}, a whole number from -32768 to 32767, but found {2}", { what, shown_in_message(bytes) }));
    }
    return static_cast<std::int16_t>(value);
}

}
