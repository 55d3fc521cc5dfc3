#include "app/failure.h"
#include "tests/unit/rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mofu::testing {
namespace {

void write_minimal_data(TempFolder const& folder)
{
    for (auto const* name : NewsData::word_files)
        folder.write(name, "heading\r\nword\r\n");
    folder.write(NewsData::template_file, "1,hello,0\r\n0\r\n");
}

TEST(StartUp, LoadsThenSeedsThenStartsTheTimerThenShows)
{
    TempFolder folder;
    write_minimal_data(folder);
    // Three templates, so the count the load leaves differs from the tables' initial one.
    folder.write(NewsData::template_file, "1,a,0\r\n1,b,0\r\n1,c,0\r\n0\r\n");
    FakeToolkit toolkit;
    ScriptedRandom random;
    random.log = &toolkit.log;
    auto back = std::make_unique<Back>(toolkit, random, folder.path);
    // The load has no call of its own to log: what the tables hold is noted at the seed.
    random.on_seed = [&] { toolkit.log.push_back("templates " + std::to_string(back->news.msg_num + 1)); };
    back->substate = 7;

    back->Show();

    EXPECT_EQ(toolkit.log, (std::vector<std::string> { "templates 3", "seed", "timer 50", "show" }));
    EXPECT_EQ(back->state, Back::ticker_mode);
    EXPECT_EQ(back->substate, 0);
    EXPECT_EQ(random.seeds, 1);
    EXPECT_EQ(random.drawn, 0);
}

TEST(StartUp, AFailedLoadStartsNoTimerAndShowsNoWindow)
{
    TempFolder folder;
    write_minimal_data(folder);
    std::filesystem::remove(folder.path / "Syozai.sys");
    FakeToolkit toolkit;
    ScriptedRandom random;
    random.log = &toolkit.log;
    auto back = std::make_unique<Back>(toolkit, random, folder.path);

    try {
        back->Show();
        FAIL() << "the load should have failed";
    } catch (Failure const& failure) {
        EXPECT_NE(std::string(failure.what()).find("Syozai.sys"), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(toolkit.log.empty());
    EXPECT_EQ(toolkit.timer_interval, 0);
    EXPECT_EQ(random.seeds, 0);
}

// Which procedure a tick reaches is told by what it leaves behind.
TEST(Dispatcher, CallsTheProcedureOfTheModeAndNothingElse)
{
    struct Case {
        char const* name;
        std::int32_t state;
        std::int32_t substate;
        std::int32_t substate_after;
        bool composes;
        std::vector<std::string> log;
    };
    std::vector<Case> const cases {
        { "ticker composes at 0", 1, 0, 1, true, { "left 4560", "caption", "left 4560" } },
        { "dragging does nothing", 2, 7, 7, false, {} },
        { "launching counts", 3, 2, 3, false, {} },
        { "launching acts at 5", 3, 5, 5, false, { "start mofu_ver1.0.exe", "unload", "end" } },
        { "closing counts", 4, 4, 5, false, {} },
        { "closing acts at 5", 4, 5, 5, false, { "unload", "end" } },
        { "mode 0 calls nothing", 0, 0, 0, false, {} },
        { "mode 5 calls nothing", 5, 3, 3, false, {} },
        { "a negative mode calls nothing", -1, 0, 0, false, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.set_news({ { text("x") } });
        rig.random.push({ 0.0 });
        rig.back->state = c.state;
        rig.back->substate = c.substate;

        rig.tick();

        EXPECT_EQ(rig.back->state, c.state);
        EXPECT_EQ(rig.back->substate, c.substate_after);
        EXPECT_EQ(rig.toolkit.captions_set, c.composes ? 1 : 0);
        EXPECT_EQ(rig.toolkit.log, c.log);
        EXPECT_TRUE(rig.toolkit.visible_pictures.empty());
    }
}

}
}
