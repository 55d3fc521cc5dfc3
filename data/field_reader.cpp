#include "data/field_reader.h"

#include "app/failure.h"
#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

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

}

FieldReader::FieldReader(std::filesystem::path const& folder, std::string name)
    : m_name(std::move(name))
    , m_buffer(65536)
{
    auto const path = folder.empty() ? std::filesystem::path(m_name) : folder / m_name;
    auto const where = [&] {
        std::error_code ec;
        auto dir = folder.empty() ? std::filesystem::current_path(ec) : std::filesystem::absolute(folder, ec);
        return ec ? std::string("the working folder") : "the working folder " + platform::utf8_of(dir);
    };

    // Asked first: some systems open a folder for reading, others refuse it with a vaguer reason.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw Failure("cannot open \"" + m_name + "\" in " + where() + ": it is a folder, not a file");
    m_file = platform::open_for_reading(path);
    if (m_file == nullptr)
        throw Failure("cannot open \"" + m_name + "\" in " + where() + ": " + std::strerror(errno));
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
    throw Failure(m_name + ", line " + std::to_string(where.line) + ", field " + std::to_string(where.field) + ": "
        + std::string(cause));
}

void FieldReader::refill()
{
    if (m_eof || m_file == nullptr)
        return;
    m_buffer_pos = 0;
    m_buffer_len = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    if (m_buffer_len == 0) {
        if (std::ferror(m_file))
            throw Failure(
                "cannot read \"" + m_name + "\" at line " + std::to_string(m_line) + ": " + std::strerror(errno));
        m_eof = true;
    }
}

int FieldReader::peek()
{
    if (m_buffer_pos == m_buffer_len)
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
            throw Failure(m_name + ": the file holds no field, but " + std::string(what) + " was expected");
        throw Failure(m_name + ", after line " + std::to_string(m_last.line) + ": the file ends where "
            + std::string(what) + " was expected");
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
                fail_at(m_last, "the file ends inside the double quotes of " + std::string(what));
            if (c == CR || c == LF)
                fail_at(m_last, "the line ends inside the double quotes of " + std::string(what));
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
            fail_at(m_last, "unexpected text after the closing double quote of " + std::string(what));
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
    switch (decoded.fault) {
    case platform::Cp932Text::Fault::none:
        break;
    case platform::Cp932Text::Fault::no_decoder:
        throw Failure("cannot read \"" + m_name + "\": this system has no code page 932 decoder");
    case platform::Cp932Text::Fault::cut_short:
        fail_at(m_last,
            "the text ends inside a double-byte character (byte "
                + hex_bytes(std::string_view(bytes).substr(decoded.offset, 1))
                + "); the file is not valid Shift-JIS (code page 932)");
    case platform::Cp932Text::Fault::invalid_bytes:
        fail_at(m_last,
            "bytes " + hex_bytes(std::string_view(bytes).substr(decoded.offset, 2)) + " at byte "
                + std::to_string(decoded.offset + 1) + " of the field are not valid Shift-JIS (code page 932)");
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
    return "bytes " + hex_bytes(std::string_view(bytes).substr(0, 8)) + (bytes.size() > 8 ? " ..." : "");
}

std::string FieldReader::read_text(std::string_view what) { return decode(read_raw(what)); }

std::int16_t FieldReader::read_int16(std::string_view what)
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
    if (!plain || value < INT16_MIN || value > INT16_MAX) {
        fail_at(m_last,
            "expected " + std::string(what) + ", a whole number from -32768 to 32767, but found "
                + shown_in_message(bytes));
    }
    return static_cast<std::int16_t>(value);
}

}
