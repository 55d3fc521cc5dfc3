// SPDX-License-Identifier: MIT
// Feeds the five data files to load_news, then composes headlines from what loaded.
//
// Input format: the five files in this order, separated by the two bytes FF FF:
//   Hinmei.sys FF FF Jinmei.sys FF FF Syozai.sys FF FF Do.sys FF FF mofunews.sys
// A file missing at the end is written empty; FF FF after the fourth separator
// belongs to mofunews.sys. FF is no code page 932 byte, so a file that needs it fails
// on a single FF just the same: the separator takes nothing away from what can be said.
// A separator keeps each file's bytes apart under insertion and deletion, which a
// length prefix would not.
//
// Oracles: a load either succeeds or throws mofu::Failure whose message begins with
// the file's name (or "cannot open"/"cannot read" and the quoted name) and, read as
// the C string what() hands on, shows any field it quotes whole (the message taken
// apart by its structure, fuzz_input.h). Messages are read in English. After a success the
// tables must be what the composer relies on, and 50 headlines, drawn from the input's
// hash with 0 and just below 1 mixed in, must compose without any exception. The same
// files with every line end (CR LF, CR, LF) written as LF must load to the same tables
// or fail with the same message (a file holding a NUL byte, which may read as UTF-16,
// keeps its line ends): the line and field a message names must not depend
// on how lines end, nor on where a read of the file stops. Anything else, like the
// sanitizers' reports, stops the run.

#include "app/back.h"
#include "core/failure.h"
#include "core/messages.h"
#include "data/news_data.h"
#include "fuzz/fuzz_input.h"
#include "tests/unit/test_support.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using mofu::NewsData;

constexpr int headlines = 50;
constexpr double just_below_one = 0x1.fffffffffffffp-1;

[[noreturn]] void fault(std::string const& what)
{
    std::fprintf(stderr, "loader_fuzzer: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// One folder per process under a shared base, named by the process id. libFuzzer often
// leaves with _Exit, so no exit handler runs: each new process removes the folders of
// processes that are gone instead.
std::filesystem::path const& folder()
{
    static std::filesystem::path const path = [] {
        std::filesystem::path const base
            = (std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                   : std::filesystem::temp_directory_path())
            / ("mofunews-fuzz-" + std::to_string(getuid()));
        std::error_code ec;
        std::filesystem::create_directories(base, ec);
        for (auto const& entry : std::filesystem::directory_iterator(base, ec)) {
            std::string const name = entry.path().filename().string();
            char* end = nullptr;
            long const pid = std::strtol(name.c_str(), &end, 10);
            if (end != nullptr && *end == '\0' && pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ec);
        }
        auto const mine = base / std::to_string(getpid());
        std::filesystem::remove_all(mine, ec);
        if (!std::filesystem::create_directory(mine, ec))
            fault("cannot make the folder " + mine.string());
        return mine;
    }();
    return path;
}

void write_file(char const* name, std::string_view bytes)
{
    std::FILE* f = std::fopen((folder() / name).c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        fault(std::string("cannot write ") + name);
}

void write_files(std::string_view input)
{
    auto const files = mofu::fuzzing::split_input(input);
    for (std::size_t n = 0; n < files.size(); ++n)
        write_file(mofu::fuzzing::input_files[n], files[n]);
}

bool starts_with_a_file_name(std::string_view message)
{
    for (auto const* name : mofu::fuzzing::input_files) {
        std::string const n(name);
        for (std::string const& prefix :
            { n + ", ", n + ": ", n + " is saved in ", "cannot open \"" + n + "\"", "cannot read \"" + n + "\"" })
            if (message.starts_with(prefix))
                return true;
    }
    return false;
}

// What the composer takes for granted about a loaded table.
void check_tables(NewsData const& news)
{
    if (news.msg_num() < -1 || news.msg_num() >= NewsData::template_capacity)
        fault("msg_num " + std::to_string(news.msg_num()));
    for (int k = 0; k < NewsData::list_count; ++k)
        if (news.word_max(k) < -1 || news.word_max(k) >= NewsData::words_per_list)
            fault("word_max " + std::to_string(news.word_max(k)));
    for (int i = 0; i <= news.msg_num(); ++i) {
        int const count = news.part_count(i);
        if (count < 1 || count > NewsData::parts_per_template)
            fault("part_count of template " + std::to_string(i) + " is " + std::to_string(count));
        for (int j = 0; j < count; ++j) {
            auto const& p = news.part(i, j);
            if (p.kind > NewsData::list_count || (p.kind > 0 && (p.slot < 0 || p.slot >= NewsData::slot_count)))
                fault("part " + std::to_string(j) + " of template " + std::to_string(i) + " has kind "
                    + std::to_string(p.kind) + " slot " + std::to_string(p.slot));
        }
    }
    if (news.part_count(news.msg_num() + 1) > 0)
        fault("the count after the last template is positive");
}

// splitmix64 over the input's FNV-1a hash: the same input always draws the same headlines.
class Draws {
public:
    explicit Draws(std::string_view input)
    {
        for (unsigned char const b : input)
            m_state = (m_state ^ b) * 0x100000001b3ULL;
    }
    double next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        switch (z & 7) {
        case 0:
            return 0.0;
        case 1:
            return just_below_one;
        default:
            return static_cast<double>(z >> 11) * 0x1.0p-53;
        }
    }

private:
    std::uint64_t m_state = 0xcbf29ce484222325ULL;
};

// In each file, every CR LF and every lone CR becomes LF. No code page 932 trail byte
// is CR or LF. A file holding a NUL byte is left as it is: it may be read as UTF-16,
// where the bytes 0D 0A are no line end, and taking a byte out shifts every character after it.
// The separators stay the bytes they were, so the result splits into the same files.
std::string with_lf_line_ends(std::string_view input)
{
    std::string out;
    out.reserve(input.size());
    std::size_t copied = 0;
    for (std::string_view const file : mofu::fuzzing::split_input(input)) {
        if (file.empty())
            continue;
        auto const start = static_cast<std::size_t>(file.data() - input.data());
        out += input.substr(copied, start - copied);
        copied = start + file.size();
        if (file.find('\0') != std::string_view::npos) {
            out += file;
            continue;
        }
        for (std::size_t n = 0; n < file.size(); ++n) {
            if (file[n] == '\r' && n + 1 < file.size() && file[n + 1] == '\n')
                continue;
            out += file[n] == '\r' ? '\n' : file[n];
        }
    }
    out += input.substr(copied);
    return out;
}

bool same_tables(NewsData const& a, NewsData const& b)
{
    if (a.msg_num() != b.msg_num())
        return false;
    for (std::size_t k = 0; k < NewsData::list_count; ++k)
        if (a.word_max(k) != b.word_max(k))
            return false;
    for (int k = 0; k < NewsData::list_count; ++k)
        for (int n = 0; n <= a.word_max(k); ++n)
            if (a.word(k, n) != b.word(k, n))
                return false;
    for (int i = 0; i <= a.msg_num() + 1; ++i) {
        if (a.part_count(i) != b.part_count(i))
            return false;
        for (int j = 0; j < a.part_count(i); ++j) {
            auto const &p = a.part(i, j), &q = b.part(i, j);
            if (p.text != q.text || p.kind != q.kind || p.slot != q.slot)
                return false;
        }
    }
    return true;
}

// The message of the Failure, or empty after a successful load; anything else is a fault.
std::string load(NewsData& news, std::string_view input)
{
    write_files(input);
    try {
        mofu::load_news(news, mofu::testing::path_of(folder()));
    } catch (mofu::Failure const& failure) {
        std::string message = failure.what();
        if (message.empty() || !starts_with_a_file_name(message))
            fault("a failure that names no file: " + message);
        // what() is a C string: a NUL in the field shown would end the message inside its quotes.
        if (mofu::fuzzing::field_shown_in(message) == mofu::fuzzing::Shown::broken)
            fault("the field shown in the message is cut short: " + message);
        return message;
    } catch (std::exception const& e) {
        fault(std::string("load_news threw something other than mofu::Failure: ") + e.what());
    } catch (...) {
        fault("load_news threw something that is no std::exception");
    }
    return {};
}

void compose(NewsData const& news, std::string_view input)
{
    Draws draws(input);
    mofu::testing::FakeToolkit toolkit;
    mofu::testing::ScriptedRandom random;
    toolkit.width_of = [](std::string const& caption) { return static_cast<float>(caption.size() * 90); };
    // Form_Load starts the ticker afresh for each headline; the tables are copied in once.
    bool loaded = false;
    auto back = std::make_unique<mofu::Back>(
        toolkit, random,
        [&](NewsData& into) {
            if (!loaded)
                into = news;
            loaded = true;
        },
        [](std::string const& name) {
            return mofu::platform::ProgramStart { name, {} };
        });
    for (int h = 0; h < headlines; ++h) {
        back->Form_Load();
        random.pending.clear();
        // One draw picks the template, then at most one per part.
        for (int n = 0; n <= NewsData::parts_per_template; ++n)
            random.push({ draws.next() });
        back->Timer1_Timer();
        if (toolkit.caption != back->msg())
            fault("the caption is not the headline");
        back->Timer1_Timer(); // one scroll step
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Set MOFUNEWS_FUZZ_VERBOSE to see each input's outcome when replaying files.
    static bool const verbose = [] {
        // The structure of a message is checked in the words it is written in.
        mofu::set_message_language(mofu::platform::Language::english);
        return std::getenv("MOFUNEWS_FUZZ_VERBOSE") != nullptr;
    }();
    std::string_view const input(reinterpret_cast<char const*>(data), size);
    // The tables are some hundred kilobytes: they live on the heap.
    auto const news = std::make_unique<NewsData>();
    std::string const failure = load(*news, input);
    if (verbose)
        std::fprintf(stderr, "%s%s\n", failure.empty() ? "" : "failure: ", failure.c_str());

    if (input.find('\r') != std::string_view::npos) {
        auto const other = std::make_unique<NewsData>();
        std::string const other_failure = load(*other, with_lf_line_ends(input));
        if (other_failure != failure)
            fault("with LF line ends the outcome differs:\n  as given: " + failure + "\n  with LF:  " + other_failure);
        if (failure.empty() && !same_tables(*news, *other))
            fault("with LF line ends the tables differ");
    }
    if (!failure.empty())
        return 0;

    check_tables(*news);
    if (verbose)
        std::fprintf(stderr, "loaded: msg_num %d, word_max %d %d %d %d\n", news->msg_num(), news->word_max(0),
            news->word_max(1), news->word_max(2), news->word_max(3));
    try {
        compose(*news, input);
    } catch (std::exception const& e) {
        fault(std::string("composing after a successful load threw: ") + e.what());
    } catch (...) {
        fault("composing after a successful load threw something that is no std::exception");
    }
    return 0;
}
