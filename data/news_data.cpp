#include "data/news_data.h"

#include "core/failure.h"
#include "core/messages.h"
#include "data/field_reader.h"

namespace mofu {

namespace {

// Messages count templates and parts from 1, as a person reading the file does.
std::string part_name(int i, int j)
{
    // TRANSLATORS: goes into "the text of {1}", "the kind of {1}" and "the slot of {1}".
    return message("part {1} of template {2}", { std::to_string(j + 1), std::to_string(i + 1) });
}

void load_word_list(NewsData& data, int i, platform::Path const& folder)
{
    std::string const filename = NewsData::word_files[static_cast<std::size_t>(i)];
    FieldReader file(folder, filename);
    auto& words = data.words[static_cast<std::size_t>(i)];
    int j = 0;
    while (!file.at_end()) {
        if (j == NewsData::words_per_list)
            file.fail_at(file.next_position(), message("a 1026th word; a word list holds at most 1025 words"));
        words[static_cast<std::size_t>(j)] = file.read_text(message("word {1}", { std::to_string(j + 1) }));
        ++j;
    }
    file.close();
    data.word_max[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(j - 1);
}

// A part the composer could not use is refused here, before any window shows,
// rather than on the tick that first draws its template, minutes later.
void check_kind(FieldReader const& file, news_part const& part, int i, int j)
{
    if (part.kind > NewsData::list_count)
        file.fail_at(file.last_position(),
            message("the kind of {1} is {2}, outside the allowed range: at most 4 (1 to 4 name a word list, 0 or "
                    "less a plain text)",
                { part_name(i, j), std::to_string(part.kind) }));
}

void check_slot(FieldReader const& file, news_part const& part, int i, int j)
{
    if (part.kind > 0 && (part.slot < 0 || part.slot >= NewsData::slot_count))
        file.fail_at(file.last_position(),
            message("the slot of {1} is {2}, outside the allowed range 0 to 20",
                { part_name(i, j), std::to_string(part.slot) }));
}

void load_templates(NewsData& data, platform::Path const& folder)
{
    FieldReader file(folder, NewsData::template_file);
    int i = 0;
    // The first field is where a heading line would be: such a line says what is wrong.
    data.part_count[0] = file.read_int16(message("the count of template {1}", { "1" }), [](std::string const& shown) {
        return message("found {1} where the file must begin with a count of parts (the count of template 1): a "
                       "template file has no heading line, unlike a word list",
            { shown });
    });
    while (data.part_count[static_cast<std::size_t>(i)] > 0) {
        // Where the template begins: its count is what a "too many" message is about.
        FieldPosition const begins = file.last_position();
        int const count = data.part_count[static_cast<std::size_t>(i)];
        auto& parts = data.parts[static_cast<std::size_t>(i)];
        for (int j = 0; j < count; ++j) {
            if (j == NewsData::parts_per_template)
                file.fail_at(begins,
                    message("template {1} has {2} parts; a template holds at most 21",
                        { std::to_string(i + 1), std::to_string(count) }));
            auto& part = parts[static_cast<std::size_t>(j)];
            part.text = file.read_text(message("the text of {1}", { part_name(i, j) }));
            part.kind = file.read_int16(message("the kind of {1}", { part_name(i, j) }));
            check_kind(file, part, i, j);
            part.slot = part.kind == 0 ? std::int16_t { 0 }
                                       : file.read_int16(message("the slot of {1}", { part_name(i, j) }));
            check_slot(file, part, i, j);
        }
        ++i;
        if (i == NewsData::template_capacity + 1)
            file.fail_at(begins, message("a 256th template; the file holds at most 255 templates"));
        data.part_count[static_cast<std::size_t>(i)] = file.read_int16(
            message("the count of template {1} (or 0 to end the templates)", { std::to_string(i + 1) }));
    }
    file.close();
    data.msg_num = static_cast<std::int16_t>(i - 1);
}

}

void load_news(NewsData& data, platform::Path const& folder)
{
    for (int i = 0; i < NewsData::list_count; ++i)
        load_word_list(data, i, folder);
    load_templates(data, folder);
}

}
