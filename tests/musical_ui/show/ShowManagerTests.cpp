/*
 * Tests ShowManager against a gmock fake engine. At construction the manager takes the engine's
 * song list, show folder and editor, and hands up its notices through a handler. Notices records
 * each handler call, so a test can compare texts and titles in the order they came. The tests also
 * cover switching change logs, refusing a second engine until the first is released, keeping the
 * engine alive through a call that releases it, and forwarding queries. NiceMock keeps calls
 * without an expectation quiet, so FakeEngine's ON_CALL defaults answer them.
 */
#include "ShowManager.h"

#include "FakeInterface.h"

#include <brix_core/Editor.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testing::_;
using testing::InSequence;
using testing::NiceMock;
using testing::Return;

// The controllers' fake engine, answering as a show of four songs with an editor of its own.
class FakeEngine : public musical_test::FakeInterface {
public:
    FakeEngine() : FakeInterface("/shows/lanterns", "lanterns-1.0.logdata")
    {
        // The songs are listed out of order on purpose. The manager's list must come out as 1, 2,
        // 2A, 10, which is neither this order nor plain string order, where "10" would sort before
        // "2".
        Interface::SongNames names{{"10", "Finale"}, {"2A", "Reprise"}, {"1", "Overture"}, {"2", "Harbour"}};
        ON_CALL(*this, GetSongNamesBySongNumber()).WillByDefault(Return(names));
        ON_CALL(*this, GetShowDirectory()).WillByDefault(Return("/shows/lanterns"));
        // By default the engine hands out the fake's own editor, so a test can check the manager's
        // editor by address against &engine->editor.
        ON_CALL(*this, GetChangeLogEditor()).WillByDefault(Return(&editor));
    }

    // A member, so its address stays valid for as long as the fake lives. It is built from empty
    // show data and an empty change log.
    CL::Editor editor{brix_midi::ShowData(), CL::ChangeLog()};
};

// The notices a show manager hands up, in order: their texts, and their titles.
struct Notices {
    // The handler captures this, so the Notices must outlive any manager holding it. Each call
    // appends one title and one text, which keeps the two vectors index for index.
    brix::ShowManager::NoticeHandler Handler()
    {
        return [this](const std::string& title, const std::string& text) {
            titles.push_back(title);
            texts.push_back(text);
        };
    }
    std::vector<std::string> titles;
    std::vector<std::string> texts;
};

// The titles come from the manager's own constants, so the tests check which notice arrived, not
// how its title is worded.
const std::string tempoTitle = brix::ShowManager::kTempoScaleWarningsTitle;
const std::string clickTitle = brix::ShowManager::kEditedClickLogTitle;
const std::string loopsTitle = brix::ShowManager::kRepairedLoopsTitle;
const std::string unreadTitle = brix::ShowManager::kUnreadChangeLogTitle;

// The expected loop notice is the manager's fixed preamble, a blank line, then the engine's
// inverted-loop description. The cases expect it only when the loop count is nonzero.
const std::string repairedLoops =
    "We have detected and automatically fixed some unusual change log edits. Please review the following "
    "changes to ensure that they work as you expect.\n\nSong 2, Vamp: bars 9 to 5 became 5 to 9.";

// This text is expected back verbatim: the engine returns it from GetUnreadChangeLogNotice, and
// the manager passes it on unchanged.
const std::string unreadLog =
    "The newest change log \"lanterns-1.2.logdata\" could not be read: /shows/lanterns/lanterns-1.2.logdata: "
    "damaged change-log file: magic word at byte 8: this is no change-log file\n"
    "The show opened on version 1.1 (\"lanterns-1.1.logdata\"). The unreadable file was left in the show folder.";

// Gives the engine every notice except the unread-log one. It is called after construction, so the
// first load still opens none.
void GiveEveryNotice(FakeEngine& engine)
{
    ON_CALL(engine, GetTempoScaleWarnings()).WillByDefault(Return("Song 1, bar 3: 3.00 plays as 2.00."));
    ON_CALL(engine, GetModifiedClickEditLog()).WillByDefault(Return("Song 1: click at bar 4 moved."));
    ON_CALL(engine, GetInvertedLoopEventCount()).WillByDefault(Return(1));
    ON_CALL(engine, GetInvertedLoopEventDescription())
        .WillByDefault(Return("Song 2, Vamp: bars 9 to 5 became 5 to 9."));
}

TEST(ShowManager, TakesTheSongsShowFolderAndEditorOfTheEngine)
{
    auto engine = std::make_shared<NiceMock<FakeEngine>>();
    // Each expectation is set before the manager exists, so each song's attacca must be asked for
    // exactly once while the manager is being built.
    for (const char* song : {"1", "2", "2A", "10"})
        EXPECT_CALL(*engine, GetAttacca(std::string(song))).Times(1);

    Notices notices;
    brix::ShowManager manager(engine, notices.Handler());

    const brix::ShowManager::SongList expected{
        {"1", "Overture"}, {"2", "Harbour"}, {"2A", "Reprise"}, {"10", "Finale"}};
    EXPECT_EQ(manager.GetSongList(), expected);
    EXPECT_EQ(manager.GetShowDirectory(), std::filesystem::path("/shows/lanterns"));
    EXPECT_EQ(manager.GetEditor(), &engine->editor);
    EXPECT_EQ(manager.GetInterface(), engine);
    EXPECT_TRUE(notices.texts.empty()) << "a log without repairs opens no notice";
}

TEST(ShowManager, ShowsEachNoticeWhenTheEngineHasOne)
{
    // unreadLog defaults to empty, so the cases without it can leave it off in aggregate
    // initialisation.
    struct Case {
        const char* name;
        std::string tempoWarnings, clickLog;
        int loops;
        std::vector<std::string> expected;
        std::vector<std::string> titles;
        std::string unreadLog = "";
    };
    // Together the cases fix the load order: unread log, tempo warnings, click log, repaired
    // loops. An empty text or a loop count of zero gives no notice. The last case, for example,
    // skips the click log because it is empty.
    const std::vector<Case> cases{
        {"tempo-scale warnings", "Song 1, bar 3: 3.00 plays as 2.00.", "", 0,
         {"Song 1, bar 3: 3.00 plays as 2.00."}, {tempoTitle}},
        {"edited click log", "", "Song 1: click at bar 4 moved.", 0, {"Song 1: click at bar 4 moved."}, {clickTitle}},
        {"repaired loops", "", "", 1, {repairedLoops}, {loopsTitle}},
        {"all, in load order", "Song 1, bar 3: 3.00 plays as 2.00.", "Song 1: click at bar 4 moved.", 1,
         {"Song 1, bar 3: 3.00 plays as 2.00.", "Song 1: click at bar 4 moved.", repairedLoops},
         {tempoTitle, clickTitle, loopsTitle}},
        {"unread change log", "", "", 0, {unreadLog}, {unreadTitle}, unreadLog},
        {"unread change log before the others", "Song 1, bar 3: 3.00 plays as 2.00.", "", 1,
         {unreadLog, "Song 1, bar 3: 3.00 plays as 2.00.", repairedLoops}, {unreadTitle, tempoTitle, loopsTitle},
         unreadLog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine and manager for each case, because notices are only handed up at
        // construction.
        auto engine = std::make_shared<NiceMock<FakeEngine>>();
        ON_CALL(*engine, GetTempoScaleWarnings()).WillByDefault(Return(c.tempoWarnings));
        ON_CALL(*engine, GetModifiedClickEditLog()).WillByDefault(Return(c.clickLog));
        ON_CALL(*engine, GetInvertedLoopEventCount()).WillByDefault(Return(c.loops));
        ON_CALL(*engine, GetInvertedLoopEventDescription())
            .WillByDefault(Return("Song 2, Vamp: bars 9 to 5 became 5 to 9."));
        ON_CALL(*engine, GetUnreadChangeLogNotice()).WillByDefault(Return(c.unreadLog));

        Notices notices;
        brix::ShowManager manager(engine, notices.Handler());
        EXPECT_EQ(notices.texts, c.expected);
        EXPECT_EQ(notices.titles, c.titles);
    }
}

TEST(ShowManager, AnotherChangeLogPausesTakesTheNewEditorAndShowsItsNotices)
{
    auto engine = std::make_shared<NiceMock<FakeEngine>>();
    Notices notices;
    brix::ShowManager manager(engine, notices.Handler());
    // Guarantees the first load added nothing, so every notice counted below comes from the
    // switch.
    ASSERT_TRUE(notices.texts.empty());

    CL::Editor newEditor{brix_midi::ShowData(), CL::ChangeLog()};
    GiveEveryNotice(*engine);
    {
        // Requires the manager to set the file name, then pause, then fetch the editor. Taking the
        // editor before the switch would return the old one.
        InSequence order;
        EXPECT_CALL(*engine, SetChangelogFilename("lanterns-2.0.logdata"));
        EXPECT_CALL(*engine, Pause(false));
        EXPECT_CALL(*engine, GetChangeLogEditor()).WillOnce(Return(&newEditor));
    }
    manager.SetChangelogFilename("lanterns-2.0.logdata");

    EXPECT_EQ(manager.GetEditor(), &newEditor);
    // After a switch, the click log comes before the tempo warnings, unlike the order on first
    // load.
    const std::vector<std::string> clickFirst{
        "Song 1: click at bar 4 moved.", "Song 1, bar 3: 3.00 plays as 2.00.", repairedLoops};
    EXPECT_EQ(notices.texts, clickFirst);

    // This clears the EXPECT_CALLs but keeps the ON_CALL defaults, so the second switch runs
    // outside the sequence and still finds all three notices.
    testing::Mock::VerifyAndClearExpectations(engine.get());

    // The same log chosen again tells its notices again.
    manager.SetChangelogFilename("lanterns-2.0.logdata");
    // Three notices from the first switch plus the same three again.
    EXPECT_EQ(notices.texts.size(), 6u);
}

TEST(ShowManager, RefusesASecondEngineUntilTheFirstIsReleased)
{
    auto first = std::make_shared<NiceMock<FakeEngine>>();
    brix::ShowManager manager(first);

    auto second = std::make_shared<NiceMock<FakeEngine>>();
    try {
        // The manager must throw while it holds an engine, and must keep the first engine
        // afterwards.
        manager.SetPlayer(second);
        FAIL() << "a second engine was taken";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "You must delete the previous player before instantiating a new one!");
    }
    EXPECT_EQ(manager.GetInterface(), first);

    // A Shutdown that throws must not escape ReleasePlayer, and the engine and editor must still
    // be dropped.
    EXPECT_CALL(*first, Shutdown()).WillOnce([] { throw std::runtime_error("MIDI device gone"); });
    EXPECT_NO_THROW(manager.ReleasePlayer());
    EXPECT_EQ(manager.GetInterface(), nullptr);
    EXPECT_EQ(manager.GetEditor(), nullptr);
    EXPECT_THROW(manager.GetCurrentSongNumber(), std::logic_error) << "no engine: a clear error, no crash";

    manager.SetPlayer(second);
    EXPECT_EQ(manager.GetInterface(), second);
}

TEST(ShowManager, BarTextOutlivesAReleaseDuringTheCall)
{
    auto engine = std::make_shared<NiceMock<FakeEngine>>();
    // The weak_ptr observes the engine without owning it. After the reset, the manager holds the
    // only owning reference.
    std::weak_ptr<FakeEngine> watch = engine;
    brix::ShowManager manager(engine);
    engine.reset();

    // The player is released from inside the engine's own call. The test requires the engine to
    // stay alive until that call has returned.
    EXPECT_CALL(*watch.lock(), GetBarString(960u)).WillOnce([&](unsigned int) {
        manager.ReleasePlayer();
        EXPECT_FALSE(watch.expired()) << "the engine was destroyed inside its own call";
        return std::string("2:1");
    });
    EXPECT_EQ(manager.GetBarString(960), "2:1");
    // Once the call returns, the last owner is gone and the engine is destroyed.
    EXPECT_TRUE(watch.expired());
}

TEST(ShowManager, ForwardsToTheEngineAndPairsMarkersWithTheirBars)
{
    auto engine = std::make_shared<NiceMock<FakeEngine>>();
    brix::ShowManager manager(engine);

    // Markers at ticks 0 and 1920. The manager must pair each marker, in list order, with
    // GetBarString of its tick.
    EXPECT_CALL(*engine, GetMarkers()).WillOnce([] {
        Interface::EventList markers;
        markers.push_back(std::make_unique<CL::Marker>(0, "Intro", "M1"));
        markers.push_back(std::make_unique<CL::Marker>(1920, "Verse", "M2"));
        return markers;
    });
    EXPECT_CALL(*engine, GetBarString(0u)).WillOnce(Return("1:1"));
    EXPECT_CALL(*engine, GetBarString(1920u)).WillOnce(Return("3:1"));
    const auto markers = manager.GetMarkersWithBarStrings();
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].first.EventId(), "M1");
    EXPECT_EQ(markers[0].second, "1:1");
    EXPECT_EQ(markers[1].first.value(), "Verse");
    EXPECT_EQ(markers[1].second, "3:1");

    // PauseAndGetEditor must call Pause(false) before handing back the engine's editor.
    EXPECT_CALL(*engine, Pause(false));
    EXPECT_EQ(manager.PauseAndGetEditor(), &engine->editor);
    EXPECT_CALL(*engine, GetSongLength("2")).WillOnce(Return(7680u));
    EXPECT_EQ(manager.GetSongLength("2"), 7680u);
    EXPECT_CALL(*engine, GetLogVersion()).WillOnce(Return("1.3"));
    EXPECT_EQ(manager.GetLogVersion(), "1.3");
}

}  // namespace
