// SPDX-License-Identifier: MIT
#include "core/failure.h"
#include "tests/unit/rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mofu::testing {
namespace {

// Checks in which order start-up does its work and what one timer tick does in each mode. The
// start-up tests that go through Show load real files from a temporary folder, while the others
// take a Rig, whose tables are filled in memory. Toolkit calls and, where wired, the seed go into
// one shared log, so comparing that log checks order as well as content. A test that looks at a
// single step first brings the logic to a known mode and substate, then clears the log.
void write_minimal_data(TempFolder const& folder)
{
    for (auto const* name : NewsData::word_files)
        folder.write(name, "heading\r\nword\r\n");
    // One template of one plain part; the part count 0 after it ends the list.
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
    auto back = std::make_unique<Back>(toolkit, random, path_of(folder.path));
    // The load has no call of its own to log: what the tables hold is noted at the seed.
    random.on_seed = [&] { toolkit.log.push_back("templates " + std::to_string(back->news().msg_num() + 1)); };

    back->Show();

    // ScriptedRandom runs on_seed before it logs the seed, so the template count comes first, and
    // 3 shows that the load was done by then.
    EXPECT_EQ(toolkit.log, (std::vector<std::string> { "templates 3", "seed", "timer 50", "show" }));
    EXPECT_EQ(back->state(), Back::Mode::ticker);
    EXPECT_EQ(back->substate(), 0);
    EXPECT_EQ(random.seeds, 1);
    // No draws were scripted, so one made during start-up would throw; the first headline waits
    // for the first tick.
    EXPECT_EQ(random.drawn, 0);
}

TEST(StartUp, AFailedLoadStartsNoTimerAndShowsNoWindow)
{
    TempFolder folder;
    write_minimal_data(folder);
    // Every other file stays valid, so the failure can only come from this one.
    std::filesystem::remove(folder.path / "Syozai.sys");
    FakeToolkit toolkit;
    ScriptedRandom random;
    random.log = &toolkit.log;
    auto back = std::make_unique<Back>(toolkit, random, path_of(folder.path));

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

TEST(StartUp, TheLoadStartsTheTickerAfresh)
{
    Rig rig;
    rig.set_news({ { text("x") } });
    rig.toolkit.width_of = [](std::string const&) { return 600.0F; };
    // The one headline composed here takes this single draw; a second would throw.
    rig.random.push({ 0.0 });
    rig.start_ticker();
    // Three ticks bring the ticker to substate 3, the click starts launching again from 0, and two
    // more ticks make it 2.
    rig.play("tttLtt");
    // Mode and substate must both differ from the ticker's start, or the checks after the reload
    // would prove nothing.
    ASSERT_EQ(rig.back->state(), Back::Mode::launching);
    ASSERT_EQ(rig.back->substate(), 2);

    rig.back->Form_Load();

    EXPECT_EQ(rig.back->state(), Back::Mode::ticker);
    EXPECT_EQ(rig.back->substate(), 0);
}

// Which procedure a tick reaches is told by what it leaves behind.
TEST(Dispatcher, CallsTheProcedureOfTheModeAndNothingElse)
{
    struct Case {
        char const* name;
        char const* events; // as Rig::play reads them, from the start of the ticker
        Back::Mode state;
        std::int32_t substate_before;
        std::int32_t substate_after;
        bool composes;
        std::vector<std::string> log;
    };
    // The click leaves substate 0 and five ticks count it to 5, so the sixth tick is the one that
    // acts, and the substate then stays at 5.
    std::vector<Case> const cases {
        { "ticker composes at 0", "", Back::Mode::ticker, 0, 1, true, { "left 4560", "caption", "left 4560" } },
        { "ticker scrolls after", "t", Back::Mode::ticker, 1, 2, false, { "left 4515" } },
        { "dragging does nothing", "tttttttp", Back::Mode::dragging, 7, 7, false, {} },
        { "launching counts", "Ltt", Back::Mode::launching, 2, 3, false, {} },
        { "launching acts at 5", "Lttttt", Back::Mode::launching, 5, 5, false,
            { "start found/mofu_ver1.0.exe", "unload", "end" } },
        { "closing counts", "Ctttt", Back::Mode::closing, 4, 5, false, {} },
        { "closing acts at 5", "Cttttt", Back::Mode::closing, 5, 5, false, { "unload", "end" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.set_news({ { text("x") } });
        rig.toolkit.width_of = [](std::string const&) { return 600.0F; };
        rig.random.push({ 0.0 });
        rig.start_ticker();
        rig.play(c.events);
        ASSERT_EQ(rig.back->state(), c.state);
        ASSERT_EQ(rig.back->substate(), c.substate_before);
        rig.toolkit.log.clear();
        int const captions = rig.toolkit.captions_set;
        // Visibility changes are counted for each picture but not logged, so a copy of the counts
        // is needed to notice one.
        auto const visibility = rig.toolkit.visibility_sets;

        rig.tick();

        EXPECT_EQ(rig.back->state(), c.state);
        EXPECT_EQ(rig.back->substate(), c.substate_after);
        EXPECT_EQ(rig.toolkit.captions_set - captions, c.composes ? 1 : 0);
        EXPECT_EQ(rig.toolkit.log, c.log);
        if (c.state != Back::Mode::ticker) {
            EXPECT_EQ(rig.toolkit.visibility_sets, visibility);
        }
    }
}

TEST(Dispatcher, TheCompanionIsFoundBeforeTheToolkitStartsIt)
{
    // Where it is found is what the toolkit gets; not found, nothing is unloaded or ended.
    for (bool const missing : { false, true }) {
        SCOPED_TRACE(missing);
        Rig rig;
        rig.companion_missing = missing;
        rig.start_ticker();
        // Launching comes before any ticker tick, so no headline is composed and the Rig needs
        // neither news nor draws.
        rig.play("Lttttt");
        if (missing) {
            EXPECT_NE(failure_of([&] { rig.tick(); }).find("no mofu_ver1.0.exe here"), std::string::npos);
            // The streamed front() is evaluated only when the check fails, and then the log has an
            // entry.
            EXPECT_TRUE(rig.toolkit.log.empty()) << rig.toolkit.log.front();
        } else {
            rig.tick();
            EXPECT_EQ(rig.toolkit.log, (std::vector<std::string> { "start found/mofu_ver1.0.exe", "unload", "end" }));
        }
    }
}

}
}
