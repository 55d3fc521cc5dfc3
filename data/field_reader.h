#pragma once

#include "platform/path.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mofu {

// Where a field lies in its file, counted from 1 as an editor shows it.
struct FieldPosition {
    int line = 1;
    int field = 1;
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
//  - Each field is split on the single-byte syntax first and then decoded whole;
//    bytes that are not valid code page 932 are an error naming them, or saying
//    that the file looks like UTF-8 when they are that (a UTF-8 byte-order mark,
//    or UTF-16 by its mark or its NUL bytes, at the start is refused at once).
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
    // `not_a_number`, when given, words the failure for a field that is text rather
    // than a number, from the field as messages show it.
    using NotANumber = std::function<std::string(std::string const& shown)>;
    std::int16_t read_int16(std::string_view what, NotANumber const& not_a_number = {});
    void close();

    // Where the next field begins (or the end of the file).
    [[nodiscard]] FieldPosition next_position();
    // Where the last field read began.
    [[nodiscard]] FieldPosition last_position() const { return m_last; }
    [[nodiscard]] std::string const& name() const { return m_name; }

    [[noreturn]] void fail_at(FieldPosition where, std::string_view cause) const;

private:
    static constexpr int end_of_file = -1;

    int peek();
    int get();
    void refill();
    bool skip_to_field();
    void end_field();
    std::string read_raw(std::string_view what);
    std::string decode(std::string const& bytes) const;
    std::string shown_in_message(std::string const& bytes) const;
    void check_encoding_at_start(std::string_view head) const;
    bool reads_as_text(std::string const& bytes) const;

    std::string m_name;
    std::FILE* m_file = nullptr;
    std::vector<unsigned char> m_buffer;
    std::size_t m_buffer_pos = 0;
    std::size_t m_buffer_len = 0;
    bool m_eof = false;
    bool m_read_start = false;
    std::uintmax_t m_bytes_read = 0;

    int m_line = 1;
    int m_fields_on_line = 0;
    bool m_after_comma = false;
    bool m_read_any = false;
    FieldPosition m_last;
};

}
