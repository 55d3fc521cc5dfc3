// SPDX-License-Identifier: MIT
#include "data/news_data.h"

#include "core/failure.h"
#include "core/messages.h"
#include "data/field_reader.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace mofu {

namespace {

// Messages count templates and parts from 1, as a person reading the file does.
std::string part_name(int i, int j)
{
    // TRANSLATORS: {1} is the part's number in its template, {2} the template's number in the file, both
    // counted from 1. It goes into "the text of {1}", "the list number of {1}" and "the slot number of {1}".
    return message("part {1} of template {2}", { std::to_string(j + 1), std::to_string(i + 1) });
}

// TRANSLATORS: {1} is the template's number in the file, counted from 1.
std::string part_count_of(int i) { return message("the part count of template {1}", { std::to_string(i + 1) }); }

// What each number field may hold, for the message when it holds something else.
std::string count_allowed() { return message("a number from 1 to 21 (0 ends the templates)"); }
std::string kind_allowed()
{
    return message("0 for a plain part or 1 to 4 for a part followed by a word of a word list");
}
std::string slot_allowed() { return message("a number from 0 to 20"); }

// TRANSLATORS: a text quoted in a message; {1} is the text.
std::string quoted(std::string_view text) { return message("\"{1}\"", { text }); }

// What the Japanese input method types for the comma key, which the files read as text:
// the full-width comma and the ideographic comma.
constexpr std::string_view full_width_commas[] = { "\xEF\xBC\x8C", "\xE3\x80\x81" };
constexpr std::string_view full_width_space = "\xE3\x80\x80";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// An optional sign and half-width digits: what a number field holds, its range aside.
bool is_number(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// The first full-width comma in `text` and the text after it; none when there is none.
std::optional<std::pair<std::string_view, std::string_view>> full_width_comma_in(std::string_view text)
{
    std::size_t first = std::string_view::npos;
    std::string_view found;
    for (auto const comma : full_width_commas) {
        if (auto const at = text.find(comma); at < first) {
            first = at;
            found = comma;
        }
    }
    if (first == std::string_view::npos)
        return std::nullopt;
    return std::pair { found, text.substr(first + found.size()) };
}

// True when a full-width comma in `text` comes right before a number: "【速報】，2" ends a field there.
bool full_width_comma_before_a_number(std::string_view text)
{
    while (auto const comma = full_width_comma_in(text)) {
        std::string_view rest = comma->second;
        auto const next = full_width_comma_in(rest);
        std::string_view piece = next ? rest.substr(0, rest.size() - next->second.size() - next->first.size()) : rest;
        while (piece.starts_with(full_width_space))
            piece.remove_prefix(full_width_space.size());
        if (is_number(piece))
            return true;
        text = rest;
    }
    return false;
}

std::string without_full_width_spaces(std::string_view text)
{
    std::string out;
    for (std::size_t n = 0; n < text.size();) {
        if (text.substr(n).starts_with(full_width_space)) {
            n += full_width_space.size();
            continue;
        }
        out += text[n++];
    }
    return out;
}

// A slip of the Japanese input method, or of a spreadsheet habit, in a field where a number
// belongs: `what` names the place, `shown` is the field as messages quote it, `text` the field
// itself and `line` the line it begins on. None when the field holds no such slip.
std::optional<std::string> slip_in_number(
    std::string_view what, std::string const& shown, std::string_view text, int line, std::string_view allowed)
{
    std::string const line_number = std::to_string(line);
    if (auto const comma = full_width_comma_in(text))
        // TRANSLATORS: {1} is the place, such as "the part count of template 2"; {2} the field, quoted; {3} the
        // full-width comma, quoted; {4} the line's number.
        return message("{1} holds {2}, in which a full-width comma {3} ends a field: a field ends only at a "
                       "half-width comma \",\" or at the end of a line, and {3} is read as text; in place of each {3} "
                       "that ends a field on line {4}, type \",\" with the Japanese input off",
            { what, shown, quoted(comma->first), line_number });
    if (text.find('\t') != std::string_view::npos)
        // TRANSLATORS: {1} is the place, such as "the part count of template 2"; {2} the line's number.
        return message("{1} holds tabs: the fields of line {2} are separated by tabs, as a spreadsheet saves them, "
                       "but a field ends only at a comma \",\" or at the end of a line: put \",\" in place of each "
                       "tab on line {2}",
            { what, line_number });
    if (text.find(full_width_space) != std::string_view::npos) {
        std::string const rest = without_full_width_spaces(text);
        if (trimmed(rest).empty())
            return message(
                // TRANSLATORS: {1} is the place, such as "the part count of template 2"; {2} the full-width space,
                // quoted; {3} the numbers that belong there, such as "a number from 0 to 20".
                "{1} holds only a full-width space {2}: write {3} there", { what, quoted(full_width_space), allowed });
        if (is_number(rest))
            // TRANSLATORS: {1} is the place, such as "the part count of template 2"; {2} the field, quoted;
            // {3} the full-width space, quoted.
            return message("{1} is {2}, with a full-width space {3} in it, which a number cannot hold: remove that "
                           "space, and type numbers with the Japanese input off",
                { what, shown, quoted(full_width_space) });
    }
    return std::nullopt;
}

}

// Reads the templates of mofunews.sys into the tables, template by template and part by part.
// It keeps where it stands, so that a field in the wrong place is named in the words of the
// mistake that most likely put it there: the field that failed, and the text before it.
class TemplateReader {
public:
    TemplateReader(NewsData& data, FieldReader& file)
        : m_data(data)
        , m_file(file)
    {
    }

    void read()
    {
        m_data.m_part_count[0] = read_first_count();
        while (m_data.m_part_count[static_cast<std::size_t>(m_i)] > 0) {
            read_template();
            ++m_i;
            if (m_i == NewsData::template_capacity + 1)
                m_file.fail_at(m_begins,
                    message("a 256th template; the file holds at most 255 templates: remove templates until 255 are "
                            "left"));
            m_data.m_part_count[static_cast<std::size_t>(m_i)] = read_next_count();
        }
        m_data.m_msg_num = static_cast<std::int16_t>(m_i - 1);
    }

private:
    // A text field as read, and where it stands: the text before a number is where a slip often lies.
    struct TextField {
        std::string text;
        FieldPosition at;
        bool after_comma = false; // the empty field a comma at its line's end leaves
        std::string part; // the part it is the text of, as messages name it
    };

    // The first field is where a heading line would be: such a line says what is wrong.
    std::int16_t read_first_count()
    {
        std::string const what = part_count_of(0);
        return m_file.read_int16(what, m_counts, [&](std::string const& shown, std::string const& text) {
            if (auto const slip = slip_in_number(what, shown, text, m_file.last_position().line, m_counts))
                return *slip;
            // TRANSLATORS: {1} is the first field of the file, quoted.
            return message("the file must begin with the part count of template 1, but it begins with {1}: a "
                           "template file has no heading line, unlike a word list; remove that line",
                { shown });
        });
    }

    void read_template()
    {
        m_begins = m_file.last_position();
        m_count = m_data.m_part_count[static_cast<std::size_t>(m_i)];
        for (m_j = 0; m_j < m_count; ++m_j) {
            if (m_j == NewsData::parts_per_template)
                m_file.fail_at(m_begins,
                    // TRANSLATORS: {1} is the template's number, {2} its part count as written.
                    message("the part count of template {1} is {2}, but a template holds at most 21 parts: split it "
                            "into two templates, each with its own part count",
                        { std::to_string(m_i + 1), std::to_string(m_count) }));
            read_part(m_data.m_parts[static_cast<std::size_t>(m_i)][static_cast<std::size_t>(m_j)]);
        }
    }

    void read_part(news_part& part)
    {
        std::string const name = part_name(m_i, m_j);
        // TRANSLATORS: {1} is a part, such as "part 2 of template 1".
        part.text = m_file.read_text(message("the text of {1}", { name }));
        m_text = { part.text, m_file.last_position(), m_file.last_is_left_by_a_comma_at_the_line_end(), name };
        // TRANSLATORS: {1} is a part, such as "part 2 of template 1".
        std::string const kind = message("the list number of {1}", { name });
        fail_on_a_slip_at_the_end();
        part.kind = m_file.read_int16(kind, m_kinds,
            [&](std::string const& shown, std::string const& text) { return kind_is_text(kind, shown, text); });
        check_kind(part);
        if (part.kind == 0) {
            part.slot = 0;
            return;
        }
        // TRANSLATORS: {1} is a part, such as "part 2 of template 1".
        std::string const slot = message("the slot number of {1}", { name });
        fail_on_a_slip_at_the_end();
        part.slot = m_file.read_int16(slot, m_slots,
            [&](std::string const& shown, std::string const& text) { return slot_is_text(part, slot, shown, text); });
        check_slot(part);
    }

    std::int16_t read_next_count()
    {
        std::string const what = part_count_of(m_i);
        if (m_file.at_end()) {
            fail_on_a_slip_in_the_text();
            // "が3,1,0" at the end: the 0 that closes the templates was read as the last part's slot number.
            auto const& last = m_data.m_parts[static_cast<std::size_t>(m_i - 1)][static_cast<std::size_t>(m_count - 1)];
            if (last.kind != 0 && last.slot <= 0)
                fail_on_a_comma_left_out(last.kind);
            throw Failure(
                // TRANSLATORS: {1} is the file's name, {2} its last line's number, {3} the last template's number.
                message("{1}, after line {2}: the file ends after template {3}, without the 0 that closes the "
                        "templates: add a last line holding 0",
                    { m_file.name(), std::to_string(m_file.last_position().line), std::to_string(m_i) }));
        }
        m_before_count = m_file.mark();
        return m_file.read_int16(what, m_counts,
            [&](std::string const& shown, std::string const& text) { return count_is_text(what, shown, text); });
    }

    // A part the composer could not use is refused here, before any window shows,
    // rather than on the tick that first draws its template, minutes later.
    void check_kind(news_part const& part) const
    {
        if (part.kind > NewsData::list_count)
            m_file.fail_at(m_file.last_position(),
                // TRANSLATORS: {1} is a part, such as "part 2 of template 1"; {2} its list number as written.
                message("the list number of {1} is {2}, but it must be 0 for a plain part or 1 to 4 for a word of "
                        "Hinmei.sys, Jinmei.sys, Syozai.sys or Do.sys: write one of these",
                    { part_name(m_i, m_j), std::to_string(part.kind) }));
    }

    void check_slot(news_part const& part) const
    {
        if (part.kind > 0 && (part.slot < 0 || part.slot >= NewsData::slot_count))
            m_file.fail_at(m_file.last_position(),
                // TRANSLATORS: {1} is a part, such as "part 2 of template 1"; {2} its slot number as written.
                message("the slot number of {1} is {2}, but it must be 0 to 20: write a number from 1 to 20 (the "
                        "same number again repeats the same word)",
                    { part_name(m_i, m_j), std::to_string(part.slot) }));
    }

    // The text before a number that is due: a full-width comma before a number in it ends a field there.
    void fail_on_a_slip_in_the_text() const
    {
        if (full_width_comma_before_a_number(m_text.text))
            m_file.fail_at(m_text.at,
                // TRANSLATORS: {1} is the text of a part, as written, quoted; {2} the full-width comma, quoted;
                // {3} the line's number; {4} a part, such as "part 2 of template 1".
                message("the text of {4} is {1}, in which a full-width comma {2} stands where a field ends, before "
                        "a number: a field ends only at a half-width comma \",\" or at the end of a line, and {2} is "
                        "read as text; in place of each {2} that ends a field on line {3}, type \",\" with the "
                        "Japanese input off",
                    { quoted(m_text.text), quoted(full_width_comma_in(m_text.text)->first),
                        std::to_string(m_text.at.line), m_text.part }));
    }

    // The file ends where a number is due: said as the slip before it, if there is one.
    void fail_on_a_slip_at_the_end()
    {
        if (m_file.at_end())
            fail_on_a_slip_in_the_text();
    }

    // A number read as a part's text, then text where its list number belongs: a slot number
    // after a plain part shifted the fields, or, at a line's start, the next template began
    // there and this one has fewer parts than its count says.
    std::string kind_is_text(std::string const& what, std::string const& shown, std::string const& text) const
    {
        if (auto const slip = slip_in_number(what, shown, text, m_file.last_position().line, m_kinds))
            return *slip;
        fail_on_a_slip_in_the_text();
        auto const& parts = m_data.m_parts[static_cast<std::size_t>(m_i)];
        std::string const& before = m_text.text;
        bool const number = !before.empty() && before.find_first_not_of("0123456789") == std::string::npos;
        if (m_text.after_comma)
            // TRANSLATORS: {1} is a line's number; {2} a part, such as "part 2 of template 1"; {3} the field that
            // stands where its list number belongs, quoted.
            return message("line {1} ends with a comma, which leaves an empty field that was read as the text of {2}, "
                           "and so {3} stands where its list number belongs: remove the comma at the end of line {1}",
                { std::to_string(m_text.at.line), m_text.part, shown });
        if (m_j > 0 && number && m_text.at.field > 1 && parts[static_cast<std::size_t>(m_j - 1)].kind == 0)
            // TRANSLATORS: {1} is a part, such as "part 2 of template 1"; {2} the field where its list number
            // belongs, quoted; {3} the plain part before it; {4} the number read as the text of {1}.
            return message("the list number of {1} must be a number, but the field holds {2}: {3} is a plain part "
                           "(list number 0), which has no slot number, so the {4} after it was read as the text of "
                           "{1}; remove that {4}",
                { m_text.part, shown, part_name(m_i, m_j - 1), before });
        if (m_j > 0 && number && m_text.at.field == 1)
            m_file.fail_at(m_begins,
                // TRANSLATORS: {1} is the template's number; {2} its part count as written; {3} the parts it has;
                // {4} the line the next template begins on; {5} that template's part count.
                message("the part count of template {1} is {2}, but the template has only {3} parts: the next "
                        "template begins on line {4} with its part count {5}; change the part count of template {1} "
                        "to {3}",
                    { std::to_string(m_i + 1), std::to_string(m_count), std::to_string(m_j),
                        std::to_string(m_text.at.line), before }));
        // TRANSLATORS: {1} is a part, such as "part 2 of template 1"; {2} the field where its list number belongs,
        // quoted; {3} the list numbers allowed.
        return message("the list number of {1} must be a number, but the field holds {2}: after each part's text "
                       "comes its list number: {3}",
            { m_text.part, shown, m_kinds });
    }

    // "が3,1,で" is "が,3,1,で" with the comma before the 3 left out: the list number is the last digit of
    // the part's text, its slot number `slot` was read as the list number, and what came next was read
    // as the slot number. Said so when the text ends in one digit 1 to 4 after other text.
    void fail_on_a_comma_left_out(std::int16_t slot) const
    {
        std::string const& before = m_text.text;
        auto const digits = before.size()
            - static_cast<std::size_t>(std::find_if_not(before.rbegin(), before.rend(), is_digit) - before.rbegin());
        std::string const head = before.substr(0, digits);
        std::string const tail = before.substr(digits);
        bool const a_list = tail.size() == 1 && tail[0] >= '1' && tail[0] <= '4';
        if (a_list && !trimmed(head).empty() && slot >= 0 && slot < NewsData::slot_count)
            m_file.fail_at(m_text.at,
                // TRANSLATORS: {1} is a part, such as "part 2 of template 1"; {2} its text as written, quoted;
                // {3} the digits at the end of that text; {4} the text written with the comma, quoted.
                message("the list number of {1} is missing: its text is {2}, whose last digit {3} is the list number "
                        "with the comma before it left out, so each field after it moved one place; write {4} in "
                        "place of {2}",
                    { m_text.part, quoted(before), tail, quoted(head + "," + tail) }));
    }

    // Text where a slot number belongs.
    std::string slot_is_text(
        news_part const& part, std::string const& what, std::string const& shown, std::string const& text) const
    {
        if (auto const slip = slip_in_number(what, shown, text, m_file.last_position().line, m_slots))
            return *slip;
        fail_on_a_slip_in_the_text();
        fail_on_a_comma_left_out(part.kind);
        // TRANSLATORS: {1} is the place, such as "the slot number of part 2 of template 1"; {2} the numbers
        // allowed there; {3} the field, quoted.
        return message("{1} must be {2}, but the field holds {3}: write such a number there", { what, m_slots, shown });
    }

    // Text where a count belongs: most often the template before has a part more than its count says.
    std::string count_is_text(std::string const& what, std::string const& shown, std::string const& text)
    {
        FieldPosition const found = m_file.last_position();
        if (auto const slip = slip_in_number(what, shown, text, found.line, m_counts))
            return *slip;
        fail_on_a_slip_in_the_text();
        std::string const previous = std::to_string(m_i);
        std::string const said = std::to_string(m_count);
        std::string const line = std::to_string(found.line);
        std::string const field = std::to_string(found.field);
        std::string const next = std::to_string(m_i + 1);
        if (auto const more = parts_ahead())
            m_file.fail_at(m_begins,
                // TRANSLATORS: {1} is the template's number; {2} its part count as written; {3} and {4} the line
                // and field of {5}, the field that stands where the part count of template {6} belongs; {7} the
                // parts that template {1} has.
                message("the part count of template {1} is {2}, but the template has {7} parts: line {3}, field {4} "
                        "holds {5} where the part count of template {6} belongs; change the part count of template "
                        "{1} to {7}, or remove the extra parts",
                    { previous, said, line, field, shown, next, std::to_string(m_count + *more) }));
        m_file.fail_at(found,
            // TRANSLATORS: {1} is the field, quoted; {2} the number of the template whose part count belongs
            // there; {3} the number of the template before it; {4} that template's part count.
            message("{1} stands where the part count of template {2} belongs, and the fields from there do not read "
                    "as more parts of template {3} either (a part is its text, its list number and, for a list "
                    "number of 1 to 4, its slot number): write the part count of template {2} there; or, if "
                    "these fields belong to template {3}, write them as parts and add 1 to its part count, now {4}, "
                    "for each part they make",
                { shown, next, previous, said }));
    }

    // How many more parts follow the last part read, up to the next count (a number where a part's
    // text belongs) or the end of the file; none when what follows reads as no parts at all. A field
    // ahead that breaks the syntax fails where it stands, as it would once the count is mended.
    std::optional<int> parts_ahead()
    {
        m_file.rewind(m_before_count);
        int parts = 0;
        while (!m_file.at_end() && !m_file.peek_int16()) {
            m_file.read_text(message("the text of {1}", { part_name(m_i - 1, m_count + parts) }));
            auto const kind = m_file.peek_int16();
            if (!kind)
                return std::nullopt;
            m_file.read_int16({}, {});
            if (*kind != 0) {
                if (!m_file.peek_int16())
                    return std::nullopt;
                m_file.read_int16({}, {});
            }
            if (++parts > NewsData::parts_per_template)
                return std::nullopt;
        }
        return parts;
    }

    NewsData& m_data;
    FieldReader& m_file;
    // The wordings, made once: the language stays as it is for the whole load.
    std::string const m_counts = count_allowed();
    std::string const m_kinds = kind_allowed();
    std::string const m_slots = slot_allowed();
    int m_i = 0; // the template being read
    int m_j = 0; // its part being read
    int m_count = 0; // its part count
    FieldPosition m_begins; // where its part count stands: what a message on its number of parts is about
    TextField m_text; // the last part's text
    FieldReader::Mark m_before_count {}; // before the count after it
};

// The one writer of the word lists from the files; TemplateReader writes the templates.
class NewsLoader {
public:
    NewsLoader(NewsData& data, platform::Path const& folder)
        : m_data(data)
        , m_folder(folder)
    {
    }

    void load_word_list(int i)
    {
        std::string const filename = NewsData::word_files[static_cast<std::size_t>(i)];
        FieldReader file(m_folder, filename);
        auto& words = m_data.m_words[static_cast<std::size_t>(i)];
        int j = 0;
        while (!file.at_end()) {
            if (j == NewsData::words_per_list)
                file.fail_at(file.next_position(),
                    message("a 1026th word; a word list holds at most 1025 words: remove words, or move some to "
                            "another word list"));
            // TRANSLATORS: {1} is the word's number in its file, counted from 1.
            words[static_cast<std::size_t>(j)] = file.read_text(message("word {1}", { std::to_string(j + 1) }));
            ++j;
        }
        file.close();
        m_data.m_word_max[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(j - 1);
    }

    void load_templates()
    {
        FieldReader file(m_folder, NewsData::template_file);
        TemplateReader(m_data, file).read();
        file.close();
    }

private:
    NewsData& m_data;
    platform::Path const& m_folder;
};

std::unique_ptr<NewsData> NewsData::from_tables(std::vector<std::vector<news_part>> const& templates,
    std::vector<std::vector<std::string>> const& lists, std::int16_t terminating_count)
{
    auto data = std::make_unique<NewsData>();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        data->m_part_count.at(i) = static_cast<std::int16_t>(templates[i].size());
        for (std::size_t j = 0; j < templates[i].size(); ++j)
            data->m_parts.at(i).at(j) = templates[i][j];
    }
    data->m_part_count.at(templates.size()) = terminating_count;
    data->m_msg_num = static_cast<std::int16_t>(static_cast<int>(templates.size()) - 1);
    for (std::size_t k = 0; k < lists.size(); ++k) {
        for (std::size_t n = 0; n < lists[k].size(); ++n)
            data->m_words.at(k).at(n) = lists[k][n];
    }
    for (std::size_t k = 0; k < NewsData::list_count; ++k)
        data->m_word_max.at(k)
            = static_cast<std::int16_t>(k < lists.size() ? static_cast<int>(lists[k].size()) - 1 : -1);
    return data;
}

void load_news(NewsData& data, platform::Path const& folder)
{
    NewsLoader loader(data, folder);
    for (int i = 0; i < NewsData::list_count; ++i)
        loader.load_word_list(i);
    loader.load_templates();
}

}
