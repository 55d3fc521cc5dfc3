// What a data folder gives, through the program's own loader and composer, for the guide's examples:
//   guide_example ja|en FOLDER
// Loaded: every headline each template can give at start, one a line as "template N: headline",
// status 0. Refused: the message the program shows, status 1.
#include "core/messages.h"
#include "data/news_data.h"
#include "ticker/headline_composer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The first draw picks one template; each draw after it takes the next digit of `digits`
// (0 when they run out) as one of `steps` evenly spaced numbers, so that running the digits
// through every value walks every word of every list.
class Draws final : public mofu::RandomSource {
public:
    Draws(double pick, std::vector<int> digits, int steps)
        : m_pick(pick)
        , m_digits(std::move(digits))
        , m_steps(steps)
    {
    }
    void seed_from_clock() override { }
    double next() override
    {
        if (m_first) {
            m_first = false;
            return m_pick;
        }
        if (m_used == m_digits.size())
            m_digits.push_back(0);
        return (m_digits[m_used++] + 0.5) / m_steps;
    }
    [[nodiscard]] std::vector<int> used() const
    {
        return { m_digits.begin(), m_digits.begin() + static_cast<long>(m_used) };
    }

private:
    double m_pick;
    bool m_first = true;
    std::vector<int> m_digits;
    std::size_t m_used = 0;
    int m_steps;
};

// The last digit that can still go up goes up, and the ones after it go back to 0; false when none can.
bool advance(std::vector<int>& digits, int steps)
{
    while (!digits.empty()) {
        if (++digits.back() < steps)
            return true;
        digits.pop_back();
    }
    return false;
}

}

int main(int argc, char** argv)
{
    if (argc != 3 || (std::string_view(argv[1]) != "ja" && std::string_view(argv[1]) != "en")) {
        std::fprintf(stderr, "usage: guide_example ja|en FOLDER\n");
        return 2;
    }
    mofu::set_message_language(
        std::string_view(argv[1]) == "ja" ? mofu::platform::Language::japanese : mofu::platform::Language::english);
    auto news = std::make_unique<mofu::NewsData>();
    try {
        mofu::load_news(*news, argv[2]);
    } catch (std::exception const& failure) {
        std::printf("%s\n", failure.what());
        return 1;
    }
    int steps = 1;
    for (std::size_t k = 0; k < mofu::NewsData::list_count; ++k)
        steps = std::max(steps, static_cast<int>(news->word_max(k)));
    int const templates = news->msg_num() + 1;
    // Enough for the guide's small lists; a bigger folder is cut short rather than walked for ever.
    constexpr std::size_t most = 10000;
    for (int t = 0; t < templates; ++t) {
        std::set<std::string> headlines;
        std::vector<int> digits;
        do {
            Draws draws((t + 0.5) / templates, digits, steps);
            mofu::HeadlineComposer composer;
            headlines.insert(composer.compose(*news, draws));
            digits = draws.used();
        } while (headlines.size() < most && advance(digits, steps));
        for (auto const& headline : headlines)
            std::printf("template %d: %s\n", t + 1, headline.c_str());
    }
    return 0;
}
