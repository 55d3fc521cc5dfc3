// SPDX-License-Identifier: MIT
#pragma once

#include "platform/path.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mofu {

// Bytes as the messages show them: "E4 95 91".
std::string hex_bytes(std::string_view bytes);

// Where a field lies in its file, counted from 1 as an editor shows it.
struct FieldPosition {
    int line = 1;
    int field = 1;
    bool operator==(FieldPosition const&) const = default;
};

// Sequential reader of the comma- and line-delimited fields of one data file,
// in code page 932. The rules, as a person editing these files would expect:
//  - A comma ends a field; so does a line end, which is CR LF, a lone CR or a lone LF.
//  - A line holding nothing but blanks holds no field: blank lines are skipped.
//  - Blanks (spaces and tabs) around an unquoted field are not part of it.
//  - Between two commas, or a comma and the line end, lies an empty field.
//  - A field in double quotes may hold commas; "" inside it is one double quote.
//    A line end inside quotes, or text after the closing quote, is an error.
//  - A double quote inside an unquoted field is an ordinary character.
//  - A number is an optional sign and decimal digits in -32768..32767, quoted or not.
//  - The whole file is read at the first field. A byte-order mark refuses it at once; the
//    rest of its encoding is judged on what was read (data/encoding.h), at close() and
//    before any other failure: a file in UTF-8, UTF-16 or UTF-32 is refused with what to
//    do about it, and a field in UTF-8 among Shift-JIS by its place. A NUL byte in a field
//    is an error: no Shift-JIS text holds one. Each field is split on the single-byte
//    syntax first and then decoded whole; bytes that are not valid code page 932 are an
//    error naming them.
//  - A byte 1A (Ctrl-Z, the DOS end-of-file mark) ends the file: nothing after it is read.
//  - Only a regular file of at most max_file_size bytes is read.
// Every error throws mofu::Failure naming the file, the line and field, and the cause.
class FieldReader {
public:
    // The largest data file read: room for a headline of ten megabytes and more, while a
    // runaway file stops at a bound that memory holds (a shown headline takes some ten
    // times its file's size).
    static constexpr std::uintmax_t max_file_size = std::uintmax_t { 16 } << 20;

    // Opens `name` in `folder` (the working folder when empty).
    FieldReader(platform::Path const& folder, std::string name);
    ~FieldReader();
    FieldReader(FieldReader const&) = delete;
    FieldReader& operator=(FieldReader const&) = delete;

    // True when no field is left in the file.
    [[nodiscard]] bool at_end();
    // `what` says what the field holds, for the message when it is not there or wrong.
    std::string read_text(std::string_view what);
    // `allowed` says which numbers belong there, for the message when the field holds none.
    // `not_a_number`, when given, words the failure for a field that is text rather than a
    // number, from the field as messages show it (quoted) and the field itself (UTF-8).
    using NotANumber = std::function<std::string(std::string const& shown, std::string const& text)>;
    std::int16_t read_int16(std::string_view what, std::string_view allowed, NotANumber const& not_a_number = {});
    // The next field as a number, when it is one, without moving on; a field that breaks the
    // syntax fails as it would when read.
    [[nodiscard]] std::optional<std::int16_t> peek_int16();
    // Done reading: what was read (for a template file, up to its terminating count) is judged for
    // its encoding, and fails as its first other failure would.
    void close();

    // Where the reader stands, to come back to after reading ahead.
    struct Mark {
        std::size_t pos;
        int line;
        int fields_on_line;
        bool after_comma;
        bool read_any;
        FieldPosition last;
    };
    [[nodiscard]] Mark mark() const;
    void rewind(Mark const& to);

    // Where the next field begins (or the end of the file).
    [[nodiscard]] FieldPosition next_position();
    // Where the last field read began.
    [[nodiscard]] FieldPosition last_position() const { return m_last; }
    // True when the last field read is the empty one that a comma at the end of its line leaves.
    [[nodiscard]] bool last_is_left_by_a_comma_at_the_line_end() const
    {
        return m_last_empty && !m_last_quoted && m_last.field > 1 && m_last_ended_line;
    }
    [[nodiscard]] std::string const& name() const { return m_name; }

    [[noreturn]] void fail_at(FieldPosition where, std::string_view cause) const;

private:
    static constexpr int end_of_file = -1;

    void load();
    int peek();
    int get();
    bool skip_to_field();
    void end_field();
    std::string read_raw(std::string_view what);
    std::string decode(std::string const& bytes);
    void judge_encoding() const;
    std::string utf8_among_shift_jis() const;
    [[noreturn]] void fail(std::string const& failure) const;
    [[noreturn]] void throw_at(FieldPosition where, std::string_view cause) const;
    std::string shown_in_message(std::string const& bytes) const;
    bool reads_as_text(std::string const& bytes) const;
    [[noreturn]] void fail_not_a_number(
        std::string const& bytes, std::string_view what, std::string_view allowed, NotANumber const& not_a_number);

    std::string m_name;
    struct Source;
    std::unique_ptr<Source> m_source; // the open file, until it is read
    std::string m_text; // the file's bytes
    std::size_t m_end = 0; // where a Ctrl-Z ends the text, or the file's size
    std::size_t m_pos = 0;
    bool m_loaded = false;
    mutable bool m_judged = false;
    std::optional<FieldPosition> m_utf8_field; // the first field that reads better as UTF-8

    int m_line = 1;
    int m_fields_on_line = 0;
    bool m_after_comma = false;
    bool m_read_any = false;
    FieldPosition m_last;
    // How the last field stood: empty, in quotes, and last on its line.
    bool m_last_empty = false;
    bool m_last_quoted = false;
    bool m_last_ended_line = false;
};

}
