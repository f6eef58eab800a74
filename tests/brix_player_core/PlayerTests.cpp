/*
 * Tests the player through TestPlayer, which counts its plays and records its seeks, on a show
 * whose song "1" is four bars long. Each test installs a change log for the song through the
 * shared active log, loads the song, and then works the player: continue, stepping by measure, the
 * flow-control exit at skips and caesuras, the queries the audio output makes, reset, the one-shot
 * stop flag, volumes, fades and the output device. One test checks that ActiveSongNumber only
 * gives its value under its own lock.
 */
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace player_tests {
namespace {

using namespace player_test;
using brix_audio::VolumeType;
using notify::GuiEventKind;

// [GIVEN] a player on song "1" (four bars) of a show.
class PlayerTest : public ::testing::Test {
protected:
    // Four bars of 1920 ticks each, so the bars start at 0, 1920, 3840 and 5760.
    PlayerTest() { show.AddSong(MakeSong("1", 4)); }
    // The active change log is shared across the process, so it is cleared here and the next test
    // does not find this one's log.
    ~PlayerTest() override { ActiveChangeLogShared::Set(nullptr); }

    // The log is installed before LoadSong, so that loading the song reads it.
    void Load(CL::SongLog log) {
        SetActiveLog(std::move(log));
        player.LoadSong("1");
    }

    brix_midi::ShowData show;
    TestPlayer player{show};
};

// Only the Paused case counts a play. After the loop the player is playing, because the last case
// resumed it.
TEST_F(PlayerTest, ContinuePlaysOnlyFromPause) {
    const std::vector<std::pair<PlayerState, int>> cases{
        {PlayerState::Stopped, 0}, {PlayerState::Playing, 0}, {PlayerState::Paused, 1}};
    for (const auto& [state, plays] : cases) {
        player.plays = 0;
        player.SetPlayerState(state);
        player.Continue();
        EXPECT_EQ(player.plays, plays) << static_cast<int>(state);
    }
    EXPECT_TRUE(player.IsPlaying());
}

// The cut 0–100 moves the road's start to 100. From tick 0 the previous measure goes to 100, but
// from 200 it goes to 0. Exactly on a bar start (1920) the previous step goes to the bar before
// it, while from 1921 it goes to 1920. From 6000, in the last bar, the next step makes no seek.
TEST_F(PlayerTest, MeasureStepsSeekToBarStartsAroundTheListenersTick) {
    CL::SongLog log("1", "Song 1");
    log.AddCut(CL::Cut(0, 100, "B1", 0));
    Load(log);
    // tick, previous-measure target, next-measure target (none at the last bar)
    const std::vector<std::tuple<unsigned int, unsigned int, std::optional<unsigned int>>> cases{
        {0, 100, 1920}, {200, 0, 1920}, {1920, 0, 3840}, {1921, 1920, 3840}, {6000, 5760, std::nullopt}};
    for (const auto& [tick, previous, next] : cases) {
        player.showControl.SetCurrentTickIndex(tick);
        player.seeks.clear();
        player.SeekToPreviousMeasure();
        EXPECT_EQ(player.seeks, std::vector<unsigned int>{previous}) << tick;

        player.showControl.SetCurrentTickIndex(tick);
        player.seeks.clear();
        player.SeekToNextMeasure();
        EXPECT_EQ(player.seeks, next ? std::vector<unsigned int>{*next} : std::vector<unsigned int>{}) << tick;
    }
}

// When stopped at 1000 inside the skip 960–1920, the exit seeks straight to the skip's end. When
// playing, the exit seeks nothing, and the next advance walks from 1920 for 20 ticks.
TEST_F(PlayerTest, FlowControlExitWhileStoppedSeeksPastTheSkipAndWhilePlayingLeavesItToTheWalk) {
    CL::SongLog log("1", "Song 1");
    log.AddFermata(CL::Fermata(960, 1920, "M1", 0));
    Load(log);

    player.showControl.SetCurrentTickIndex(1000);
    player.FlowControlExit();
    EXPECT_EQ(player.seeks, std::vector<unsigned int>{1920});
    EXPECT_EQ(player.showControl.GetTickIndex(), 1920u);

    player.seeks.clear();
    player.Seek(1000);
    player.SetPlayerState(PlayerState::Playing);
    player.FlowControlExit();
    EXPECT_EQ(player.seeks, std::vector<unsigned int>{1000});
    Road road;
    player.showControl.Advance(road);
    EXPECT_EQ(road.Text(), "1920-1940");
}

// Held at a caesura (paused there), the flow-control exit plays on, releasing a vamp that holds the
// caesura; a skip that holds it is left instead (its end is sought, and playing waits there). A pause
// of the operator's own is no caesura: the exit does not play.
TEST_F(PlayerTest, FlowControlExitHeldAtACaesuraPlaysOn) {
    struct Case {
        const char* what;
        const char* range;  // the range over the caesura: "vamp", "skip" or none
        bool heldAtCaesura;
        int plays;
        std::vector<unsigned int> seeks;
    };
    const Case cases[] = {
        {"held at the caesura", nullptr, true, 1, {}},
        {"held at the caesura inside a vamp", "vamp", true, 1, {}},
        {"held at the caesura inside a skip", "skip", true, 0, {3840}},
        {"paused before the caesura", nullptr, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CL::SongLog log("1", "Song 1");
        log.AddCaesura(CL::Caesura(3000, "N1", 0));
        // The vamp or the skip covers 1920–3840, so the caesura at 3000 lies inside it.
        if (c.range != nullptr && std::string(c.range) == "vamp") {
            log.AddVamp(CL::Vamp(1920, 3840, "@1", 0));
        } else if (c.range != nullptr) {
            log.AddFermata(CL::Fermata(1920, 3840, "M1", 0));
        }
        Load(log);
        // A seek onto 3000 makes the caesura pending, and OnCaesuraStop then holds the player
        // there. A seek to 2500 stays short of the caesura.
        player.Seek(c.heldAtCaesura ? 3000 : 2500);
        if (c.heldAtCaesura) {
            ASSERT_TRUE(player.HasPendingCaesura());
            player.showControl.OnCaesuraStop();
        }
        player.SetPlayerState(PlayerState::Paused);
        player.plays = 0;
        player.seeks.clear();

        player.FlowControlExit();
        EXPECT_EQ(player.plays, c.plays);
        EXPECT_EQ(player.seeks, c.seeks);
    }
}

// The queries are made through the PlayerOutputInterface base, as the audio output makes them.
// Advancing from the start ends with the jump over the cut 960–1920, which counts as a vamp,
// repeat or cut jump.
TEST_F(PlayerTest, OutputInterfaceQueriesAnswerForTheShowControl) {
    CL::SongLog log("1", "Song 1");
    log.AddCut(CL::Cut(960, 1920, "B1", 0));
    log.AddCaesura(CL::Caesura(3000, "N1", 0));
    Load(log);
    GuiRecorder gui;
    brix_audio::PlayerOutputInterface& output = player;

    Road road;
    while (!output.GetJump()) {
        player.showControl.Advance(road);
    }
    EXPECT_TRUE(output.GetJumpForVampRepeatOrCut());
    output.ClearJump();
    EXPECT_FALSE(output.GetJump());
    EXPECT_FALSE(output.GetFermataCanceledCaesura());
    EXPECT_FALSE(output.CurrentSongIsAttacca());
    // An attacca state set for song "1" overrides the song's own flag.
    player.SetAttaccaState("1", 1);
    EXPECT_TRUE(output.CurrentSongIsAttacca());

    EXPECT_FALSE(output.HasPendingCaesura());
    player.Seek(3000);
    EXPECT_TRUE(output.HasPendingCaesura());
    // The GUI gets exactly one Caesura event, carrying the pending caesura's tick, 3000.
    output.GUINotifyCaesura();
    const auto sent = gui.Take(GuiEventKind::Caesura);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value, 3000);
}

// The cut 0–480 puts the road's start at 480. Reset goes back there, drops the pending caesura at
// 960, and clears the stop flag.
TEST_F(PlayerTest, ResetPlayerReturnsToTheRoadStartWithoutCaesuraAndClearsTheStopFlag) {
    CL::SongLog log("1", "Song 1");
    log.AddCut(CL::Cut(0, 480, "B1", 0));
    log.AddCaesura(CL::Caesura(960, "N1", 0));
    Load(log);
    player.Seek(960);
    ASSERT_TRUE(player.HasPendingCaesura());
    player.SetStopKeepsPosition();

    player.ResetPlayer();
    EXPECT_EQ(player.showControl.GetTickIndex(), 480u);
    EXPECT_FALSE(player.HasPendingCaesura());
    EXPECT_FALSE(player.TakeStopKeepsPosition());
    EXPECT_EQ(player.GetMinStartTickIndex(), 0u);
}

TEST_F(PlayerTest, StopFlagIsOneShot) {
    EXPECT_FALSE(player.TakeStopKeepsPosition());
    player.SetStopKeepsPosition();
    EXPECT_TRUE(player.TakeStopKeepsPosition());
    EXPECT_FALSE(player.TakeStopKeepsPosition());
}

TEST_F(PlayerTest, VolumesAreLinearGainsClampedPerTypeAndMultiplyIntoTheOutputGain) {
    const std::vector<std::tuple<double, VolumeType, double>> cases{
        {0.8, VolumeType::Master, 0.8}, {-0.05, VolumeType::User, 0.0}, {1.5, VolumeType::User, 1.0},
        {0.5, VolumeType::User, 0.5}};
    for (const auto& [set, type, stored] : cases) {
        player.SetVolume(set, type);
        EXPECT_EQ(player.GetVolume(type), stored) << set;
    }
    EXPECT_EQ(player.GetVolume(), 0.8);
    EXPECT_DOUBLE_EQ(player.GetVolumeGain(), 0.4);
    EXPECT_DOUBLE_EQ(player.GetOutputGain(0.0), 0.4);
    player.SetVolume(0.6);
    EXPECT_EQ(player.GetVolume(VolumeType::Master), 0.6);
    EXPECT_THROW(player.SetVolume(std::nan("")), std::invalid_argument);
    EXPECT_EQ(player.GetVolume(), 0.6);
}

TEST_F(PlayerTest, TheOutputGainAheadFollowsARunningFadeToItsTarget) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // A fade to 0 over 2 seconds, judging by the checks below. It is cancelled before it ends, so
    // its completion callback must not run.
    player.FadeTo(
        [&] {
            std::lock_guard lock(mutex);
            finished = true;
            done.notify_all();
        },
        2.0f, 0.0f);
    // Later along the fade the level is lower; past its end it is the target.
    EXPECT_LT(player.GetOutputGain(1.0), player.GetOutputGain(0.0));
    EXPECT_GT(player.GetOutputGain(1.0), 0.0);
    EXPECT_DOUBLE_EQ(player.GetOutputGain(5.0), 0.0);
    // Cancelling brings the output gain back to full at every look-ahead.
    player.CancelFade();
    EXPECT_DOUBLE_EQ(player.GetOutputGain(5.0), 1.0);
    std::unique_lock lock(mutex);
    // The cancelled fade's callback does not arrive, even after 50 ms.
    EXPECT_FALSE(done.wait_for(lock, std::chrono::milliseconds(50), [&] { return finished; }));
}

TEST_F(PlayerTest, FadeLowersTheOutputLevelThenCancelFadeRestoresIt) {
    std::mutex mutex;
    std::condition_variable done;
    int completions = 0;
    const auto onDone = [&] {
        std::lock_guard lock(mutex);
        ++completions;
        done.notify_all();
    };
    const auto waitForCompletions = [&](int count) {
        std::unique_lock lock(mutex);
        return done.wait_for(lock, std::chrono::seconds(5), [&] { return completions >= count; });
    };

    // A short fade whose target of 25 leaves the output gain at 0.25 once it completes.
    player.FadeTo(onDone, 0.05f, 25.0f);
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_DOUBLE_EQ(player.GetOutputGain(0.0), 0.25);

    // Fade goes down to 0, and the second completion confirms it has finished.
    player.Fade(onDone, 0.0f);
    ASSERT_TRUE(waitForCompletions(2));
    EXPECT_DOUBLE_EQ(player.GetOutputGain(0.0), 0.0);

    player.CancelFade();
    EXPECT_DOUBLE_EQ(player.GetOutputGain(0.0), 1.0);
}

TEST_F(PlayerTest, OutputDeviceUidIsKept) {
    EXPECT_EQ(player.GetOutputDeviceUid(), "");
    player.SetOutputDeviceUid("virtual:2");
    EXPECT_EQ(player.GetOutputDeviceUid(), "virtual:2");
}

// GetLocked takes the guard as proof that the caller holds the value's lock.
TEST(ActiveSongNumber, GuardedReadRefusesAForeignGuard) {
    ActiveSongNumber active;
    active.Set("12");
    {
        const auto guard = active.Lock();
        EXPECT_EQ(active.GetLocked(guard), "12");
    }
    std::mutex other;
    std::unique_lock foreign(other);
    // A lock on another mutex throws, and so does a lock that owns no mutex.
    EXPECT_THROW(active.GetLocked(foreign), std::logic_error);
    std::unique_lock<std::mutex> empty;
    EXPECT_THROW(active.GetLocked(empty), std::logic_error);
}

}  // namespace
}  // namespace player_tests
