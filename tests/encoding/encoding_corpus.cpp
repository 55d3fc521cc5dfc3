// SPDX-License-Identifier: MIT
// Copyright (c) 2026 The mofunews team
//
// How the encoding decision does on a corpus of Japanese words, each alone in a word list
// ("#", then the word): in Shift-JIS each should load, in UTF-8 each should be refused.
//   encoding_corpus [--ipadic FOLDER] [--generated COUNT] [--list] [--check]
// --ipadic reads the words of a mecab-ipadic dictionary (CSV in EUC-JP, the word first on each
// line); --generated makes COUNT words of 1 to 4 characters from all of JIS X 0208 and as many
// from kana and level-1 kanji, from a fixed seed. Prints a table, the misjudged words with both
// readings' costs (--list), and with --check fails when a Shift-JIS word of the dictionary or of
// kana and level-1 kanji is refused, or when the reader decides otherwise than the rule.
// Every 997th list also goes through the real reader, from a file, to keep the two in step.
#include "core/failure.h"
#include "data/encoding.h"
#include "data/field_reader.h"
#include "platform/system.h"

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// JIS X 0208 row and cell (1 to 94 each) as Shift-JIS: the standard's own arithmetic.
std::string shift_jis_of(int row, int cell)
{
    int const lead = (row + 1) / 2 + (row <= 62 ? 0x80 : 0xC0);
    int const trail = row % 2 == 1 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
    return { static_cast<char>(lead), static_cast<char>(trail) };
}

// An EUC-JP word as Shift-JIS; empty when it holds a JIS X 0212 character, which Shift-JIS lacks.
std::string shift_jis_of_euc(std::string_view euc)
{
    std::string out;
    for (std::size_t n = 0; n < euc.size(); ++n) {
        auto const b = static_cast<unsigned char>(euc[n]);
        if (b < 0x80) {
            out += static_cast<char>(b);
        } else if (b == 0x8E && n + 1 < euc.size()) {
            out += euc[++n]; // half-width katakana
        } else if (b >= 0xA1 && b <= 0xFE && n + 1 < euc.size()) {
            out += shift_jis_of(b - 0xA0, static_cast<unsigned char>(euc[n + 1]) - 0xA0);
            ++n;
        } else {
            return {};
        }
    }
    return out;
}

std::string converted(char const* to, char const* from, std::string_view text)
{
    iconv_t const cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    std::string out(text.size() * 4 + 4, '\0');
    auto* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* outp = out.data();
    std::size_t out_left = out.size();
    std::size_t const done = iconv(cd, &in, &in_left, &outp, &out_left);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1))
        return {};
    out.resize(out.size() - out_left);
    return out;
}

// What the reader makes of a one-word list, as it decides: true when it loads.
bool loads(std::string const& word)
{
    std::string const list = "#\r\n" + word + "\r\n";
    return !mofu::wrong_encoding(list) && !mofu::reads_better_as_utf8(word)
        && mofu::platform::decode_cp932(word).fault == mofu::platform::Cp932Text::Fault::none;
}

bool loads_through_the_reader(fs::path const& folder, std::string const& word)
{
    {
        std::ofstream file(folder / "Hinmei.sys", std::ios::binary);
        file << "#\r\n" << word << "\r\n";
    }
    try {
        mofu::FieldReader reader(folder.native(), "Hinmei.sys");
        while (!reader.at_end())
            reader.read_text("a word");
        reader.close();
        return true;
    } catch (mofu::Failure const&) {
        return false;
    }
}

struct Word {
    std::string sjis;
    std::string utf8;
};

struct Tally {
    std::string name;
    long words = 0;
    long sjis_also_utf8 = 0; // the Shift-JIS bytes are valid UTF-8 with a character beyond ASCII
    long utf8_also_cp932 = 0; // the UTF-8 bytes are valid code page 932
    long sjis_refused = 0;
    long utf8_loaded = 0;
    long utf8_loaded_tied = 0; // both readings cost the same: truly ambiguous
    long reader_disagrees = 0;
    bool checked = true; // --check asks that no Shift-JIS word of it is refused
    std::vector<std::string> misjudged;
};

std::string reason(std::string const& bytes)
{
    auto const costs = mofu::reading_costs(bytes);
    return "UTF-8 reading costs " + std::to_string(costs.utf8) + ", code page 932 reading "
        + std::to_string(costs.cp932);
}

void measure(Tally& tally, std::vector<Word> const& words, fs::path const& folder)
{
    for (std::size_t n = 0; n < words.size(); ++n) {
        auto const& w = words[n];
        ++tally.words;
        auto const costs_sjis = mofu::reading_costs(w.sjis);
        auto const costs_utf8 = mofu::reading_costs(w.utf8);
        tally.sjis_also_utf8 += costs_sjis.utf8 >= 0 ? 1 : 0;
        tally.utf8_also_cp932 += costs_utf8.cp932 >= 0 ? 1 : 0;
        bool const sjis_loads = loads(w.sjis);
        bool const utf8_loads = loads(w.utf8);
        if (!sjis_loads) {
            ++tally.sjis_refused;
            tally.misjudged.push_back(
                "Shift-JIS refused: " + w.utf8 + " (" + mofu::hex_bytes(w.sjis) + "): " + reason(w.sjis));
        }
        if (utf8_loads) {
            ++tally.utf8_loaded;
            tally.utf8_loaded_tied += costs_utf8.utf8 == costs_utf8.cp932 ? 1 : 0;
            tally.misjudged.push_back(
                "UTF-8 loaded: " + w.utf8 + " (" + mofu::hex_bytes(w.utf8) + "): " + reason(w.utf8));
        }
        if (n % 997 == 0
            && (loads_through_the_reader(folder, w.sjis) != sjis_loads
                || loads_through_the_reader(folder, w.utf8) != utf8_loads))
            ++tally.reader_disagrees;
    }
}

std::vector<Word> ipadic_words(fs::path const& folder, bool linux_mapping, long& skipped)
{
    std::vector<fs::path> files;
    for (auto const& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".csv")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Word> words;
    std::set<std::string> seen; // a word listed again for another part of speech counts once
    for (auto const& path : files) {
        std::ifstream file(path, std::ios::binary);
        for (std::string line; std::getline(file, line);) {
            std::string const euc = line.substr(0, line.find(','));
            if (!seen.insert(euc).second)
                continue;
            bool const syntax = euc.empty() || euc.find_first_of("\"\r\x1A") != std::string::npos;
            std::string const sjis = syntax ? std::string() : shift_jis_of_euc(euc);
            // As Notepad saves the word on Windows (code page 932's mapping), or as a Linux editor
            // does from the EUC-JP text (～ as U+301C, say).
            std::string const utf8 = sjis.empty() ? std::string()
                : linux_mapping                   ? converted("UTF-8", "EUC-JP", euc)
                                                  : mofu::platform::decode_cp932(sjis).text;
            if (sjis.empty() || utf8.empty()) {
                ++skipped;
                continue;
            }
            words.push_back({ sjis, utf8 });
        }
    }
    return words;
}

// Characters of JIS X 0208 by row: rows 1-8 symbols, digits, Latin, kana, Greek, Cyrillic, box
// drawing; 16-47 level-1 kanji; 48-84 level-2 kanji. Only the cells that are assigned.
std::vector<std::string> jis_characters(bool kana_and_level1_only)
{
    std::vector<std::string> out;
    for (int row = 1; row <= 84; ++row) {
        if ((row >= 9 && row <= 15) || (kana_and_level1_only && !(row == 4 || row == 5 || (row >= 16 && row <= 47))))
            continue;
        for (int cell = 1; cell <= 94; ++cell) {
            std::string const sjis = shift_jis_of(row, cell);
            auto const decoded = mofu::platform::decode_cp932(sjis);
            if (decoded.fault == mofu::platform::Cp932Text::Fault::none && !decoded.text.empty())
                out.push_back(sjis);
        }
    }
    return out;
}

std::vector<Word> generated_words(std::vector<std::string> const& characters, long count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<Word> words;
    for (long n = 0; n < count; ++n) {
        // Drawn by hand from the raw numbers: the library's distributions differ between systems.
        std::size_t const length = 1 + random() % 4;
        std::string sjis;
        for (std::size_t k = 0; k < length; ++k)
            sjis += characters[random() % characters.size()];
        words.push_back({ sjis, mofu::platform::decode_cp932(sjis).text });
    }
    return words;
}

void print(std::vector<Tally> const& tallies, bool list)
{
    std::cout << "| corpus | words | Shift-JIS also valid UTF-8 | UTF-8 also valid code page 932 | Shift-JIS "
                 "refused | UTF-8 loaded (of them tied) | reader disagrees |\n|---|---|---|---|---|---|---|\n";
    for (auto const& t : tallies)
        std::cout << "| " << t.name << " | " << t.words << " | " << t.sjis_also_utf8 << " | " << t.utf8_also_cp932
                  << " | " << t.sjis_refused << " | " << t.utf8_loaded << " (" << t.utf8_loaded_tied << ") | "
                  << t.reader_disagrees << " |\n";
    if (!list)
        return;
    for (auto const& t : tallies) {
        if (t.misjudged.empty())
            continue;
        std::cout << "\n" << t.name << ":\n";
        for (auto const& line : t.misjudged)
            std::cout << "  " << line << "\n";
    }
}

}

int main(int argc, char** argv)
{
    std::string ipadic;
    long generated = 0;
    bool list = false;
    bool check = false;
    for (int n = 1; n < argc; ++n) {
        std::string const arg = argv[n];
        if (arg == "--ipadic" && n + 1 < argc) {
            ipadic = argv[++n];
        } else if (arg == "--generated" && n + 1 < argc) {
            generated = std::atol(argv[++n]);
        } else if (arg == "--list") {
            list = true;
        } else if (arg == "--check") {
            check = true;
        } else {
            std::cerr << "usage: encoding_corpus [--ipadic FOLDER] [--generated COUNT] [--list] [--check]\n";
            return 2;
        }
    }
    fs::path const folder = fs::temp_directory_path() / ("encoding_corpus." + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<Tally> tallies;
    if (!ipadic.empty()) {
        if (!fs::is_directory(ipadic)) {
            std::cerr << "no dictionary in " << ipadic << "\n";
            fs::remove_all(folder);
            return 77; // skipped
        }
        for (bool const linux_mapping : { false, true }) {
            long skipped = 0;
            auto const words = ipadic_words(ipadic, linux_mapping, skipped);
            Tally tally;
            tally.name = linux_mapping ? "mecab-ipadic, UTF-8 from EUC-JP" : "mecab-ipadic, UTF-8 from code page 932";
            measure(tally, words, folder);
            std::cerr << tally.name << ": " << skipped << " lines left out (JIS X 0212, or a quote in the word)\n";
            tallies.push_back(std::move(tally));
        }
    }
    if (generated > 0) {
        // Greek, Cyrillic and box drawing beside kanji: the mixes where the rule errs, reported only.
        Tally all;
        all.name = "generated, all of JIS X 0208";
        all.checked = false;
        measure(all, generated_words(jis_characters(false), generated, 27), folder);
        tallies.push_back(std::move(all));
        Tally common;
        common.name = "generated, kana and level-1 kanji";
        measure(common, generated_words(jis_characters(true), generated, 28), folder);
        tallies.push_back(std::move(common));
    }
    fs::remove_all(folder);
    print(tallies, list);
    bool const sound = std::all_of(tallies.begin(), tallies.end(),
        [](Tally const& t) { return (t.sjis_refused == 0 || !t.checked) && t.reader_disagrees == 0 && t.words > 0; });
    return check && !sound ? 1 : 0;
}
