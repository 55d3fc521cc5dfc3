#include "data/news_data.h"

#include "core/failure.h"
#include "core/messages.h"
#include "data/field_reader.h"

#include <optional>

namespace mofu {

namespace {

// Messages count templates and parts from 1, as a person reading the file does.
std::string part_name(int i, int j)
{
    // TRANSLATORS: goes into "the text of {1}", "the list number of {1}" and "the slot number of {1}".
    return message("part {1} of template {2}", { std::to_string(j + 1), std::to_string(i + 1) });
}

std::string part_count_of(int i) { return message("the part count of template {1}", { std::to_string(i + 1) }); }

// What each number field may hold, for the message when it holds something else.
std::string count_allowed() { return message("a number from 1 to 21 (0 ends the templates)"); }
std::string kind_allowed()
{
    return message("0 for a plain part or 1 to 4 for a part followed by a word of a word list");
}
std::string slot_allowed() { return message("a number from 0 to 20"); }

}

// The one writer of the tables from the files, beside NewsData::from_tables().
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
            words[static_cast<std::size_t>(j)] = file.read_text(message("word {1}", { std::to_string(j + 1) }));
            ++j;
        }
        file.close();
        m_data.m_word_max[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(j - 1);
    }

    void load_templates();

private:
    // A part the composer could not use is refused here, before any window shows,
    // rather than on the tick that first draws its template, minutes later.
    static void check_kind(FieldReader const& file, news_part const& part, int i, int j)
    {
        if (part.kind > NewsData::list_count)
            file.fail_at(file.last_position(),
                message("the list number of {1} is {2}, but it must be 0 for a plain part or 1 to 4 for a word of "
                        "Hinmei.sys, Jinmei.sys, Syozai.sys or Do.sys: write one of these",
                    { part_name(i, j), std::to_string(part.kind) }));
    }

    static void check_slot(FieldReader const& file, news_part const& part, int i, int j)
    {
        if (part.kind > 0 && (part.slot < 0 || part.slot >= NewsData::slot_count))
            file.fail_at(file.last_position(),
                message("the slot number of {1} is {2}, but it must be 0 to 20: write a number from 1 to 20 (the "
                        "same number again repeats the same word)",
                    { part_name(i, j), std::to_string(part.slot) }));
    }

    // How many more parts follow from `from` before the next count (a number where a part's text
    // belongs) or the end of the file; none when what follows reads as no parts at all.
    static std::optional<int> parts_ahead(FieldReader& file, FieldReader::Mark const& from)
    {
        file.rewind(from);
        int parts = 0;
        try {
            while (!file.at_end() && !file.peek_int16()) {
                file.read_text({});
                auto const kind = file.peek_int16();
                if (!kind)
                    return std::nullopt;
                file.read_int16({}, {});
                if (*kind != 0) {
                    if (!file.peek_int16())
                        return std::nullopt;
                    file.read_int16({}, {});
                }
                if (++parts > NewsData::parts_per_template)
                    return std::nullopt;
            }
        } catch (Failure const&) {
            return std::nullopt;
        }
        return parts;
    }

    NewsData& m_data;
    platform::Path const& m_folder;
};

void NewsLoader::load_templates()
{
    FieldReader file(m_folder, NewsData::template_file);
    // The wordings, made once: the language stays as it is for the whole load.
    std::string const counts = count_allowed();
    std::string const kinds = kind_allowed();
    std::string const slots = slot_allowed();
    // Where the reader stands in the templates, for the wordings below, which are made once too.
    int i = 0;
    int j = 0;
    int count = 0;
    FieldPosition begins; // the template's part count: what a message on its number of parts is about
    FieldPosition text_at; // the text of part j
    bool text_after_comma = false; // that text is the empty field a comma at its line's end leaves
    FieldReader::Mark before_count {};

    // A number read as a part's text, then text where its list number belongs: a slot number
    // after a plain part shifted the fields, or, at a line's start, the next template began
    // there and this one has fewer parts than its count says.
    FieldReader::NotANumber const kind_is_text = [&](std::string const& shown) -> std::string {
        auto const& parts = m_data.m_parts[static_cast<std::size_t>(i)];
        std::string const& text = parts[static_cast<std::size_t>(j)].text;
        std::string const name = part_name(i, j);
        bool const number = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (text_after_comma)
            return message("line {1} ends with a comma, which leaves an empty field that was read as the text of {2}, "
                           "and so {3} stands where its list number belongs: remove the comma at the end of line {1}",
                { std::to_string(text_at.line), name, shown });
        if (j > 0 && number && text_at.field > 1 && parts[static_cast<std::size_t>(j - 1)].kind == 0)
            return message("the list number of {1} must be a number, but the field holds {2}: {3} is a plain part "
                           "(list number 0), which has no slot number, so the {4} after it was read as the text of "
                           "{1}; remove that {4}",
                { name, shown, part_name(i, j - 1), text });
        if (j > 0 && number && text_at.field == 1)
            file.fail_at(begins,
                message("the part count of template {1} is {2}, but the template has only {3} parts: the next "
                        "template begins on line {4} with its part count {5}; change the part count of template {1} "
                        "to {3}",
                    { std::to_string(i + 1), std::to_string(count), std::to_string(j), std::to_string(text_at.line),
                        text }));
        return message("the list number of {1} must be a number, but the field holds {2}: after each part's text "
                       "comes its list number: {3}",
            { name, shown, kinds });
    };
    // Text where a count belongs: most often the template before has a part more than its count says.
    FieldReader::NotANumber const count_is_text = [&](std::string const& shown) -> std::string {
        FieldPosition const found = file.last_position();
        std::string const previous = std::to_string(i);
        std::string const said = std::to_string(count);
        std::string const line = std::to_string(found.line);
        std::string const field = std::to_string(found.field);
        std::string const next = std::to_string(i + 1);
        if (auto const more = parts_ahead(file, before_count))
            file.fail_at(begins,
                message("the part count of template {1} is {2}, but the template has {7} parts: line {3}, field {4} "
                        "holds {5} where the part count of template {6} belongs; change the part count of template "
                        "{1} to {7}, or remove the extra parts",
                    { previous, said, line, field, shown, next, std::to_string(count + *more) }));
        file.fail_at(begins,
            message("the part count of template {1} is {2}, which does not match its parts: line {3}, field {4} holds "
                    "{5} where the part count of template {6} belongs; make the part count of template {1} the "
                    "number of its parts",
                { previous, said, line, field, shown, next }));
    };

    // The first field is where a heading line would be: such a line says what is wrong.
    m_data.m_part_count[0] = file.read_int16(part_count_of(0), counts, [](std::string const& shown) {
        return message("the file must begin with the part count of template 1, but it begins with {1}: a template "
                       "file has no heading line, unlike a word list; remove that line",
            { shown });
    });
    while (m_data.m_part_count[static_cast<std::size_t>(i)] > 0) {
        begins = file.last_position();
        count = m_data.m_part_count[static_cast<std::size_t>(i)];
        auto& parts = m_data.m_parts[static_cast<std::size_t>(i)];
        for (j = 0; j < count; ++j) {
            if (j == NewsData::parts_per_template)
                file.fail_at(begins,
                    message("the part count of template {1} is {2}, but a template holds at most 21 parts: split it "
                            "into two templates, each with its own part count",
                        { std::to_string(i + 1), std::to_string(count) }));
            auto& part = parts[static_cast<std::size_t>(j)];
            std::string const name = part_name(i, j);
            part.text = file.read_text(message("the text of {1}", { name }));
            text_at = file.last_position();
            text_after_comma = file.last_is_left_by_a_comma_at_the_line_end();
            part.kind = file.read_int16(message("the list number of {1}", { name }), kinds, kind_is_text);
            check_kind(file, part, i, j);
            part.slot = part.kind == 0 ? std::int16_t { 0 }
                                       : file.read_int16(message("the slot number of {1}", { name }), slots);
            check_slot(file, part, i, j);
        }
        ++i;
        if (i == NewsData::template_capacity + 1)
            file.fail_at(begins,
                message("a 256th template; the file holds at most 255 templates: remove templates until 255 are "
                        "left"));
        before_count = file.mark();
        m_data.m_part_count[static_cast<std::size_t>(i)] = file.read_int16(part_count_of(i), counts, count_is_text);
    }
    file.close();
    m_data.m_msg_num = static_cast<std::int16_t>(i - 1);
}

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
