#include "PlayerHarness.h"

#include "MidiOutput.h"

#include <gtest/gtest.h>

#include <brix_core/ShowFolder.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

// Named, not anonymous: the test sources of this program are compiled together in batches.
namespace player_lifecycle {

using namespace app_test;

TEST(MidiPlayerLifecycle, AStoppedReportThatArrivesAfterPlaybackWasArmedAgainIsDropped)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(-1, 1));
    player.NotifyOutputHasStopped();  // as a report of an earlier stop, delivered late
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Playing);
    EXPECT_TRUE(player.GetOutputShouldRun());
    EXPECT_FALSE(harness.WaitForStopAtEnd(1, std::chrono::milliseconds(0)));
    player.Stop();
}

TEST(MidiPlayerLifecycle, ShutdownWhilePlayingEndsTheOutputBeforeTheClock)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.SetTempoScale(2.0);
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(-1, 3));
    player.PrepareForExit();
    player.Shutdown();
    EXPECT_THROW(player.GetMidiOutput(), std::logic_error);
    EXPECT_THROW(player.GetMidiClock(), std::logic_error);
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
}

TEST(MidiPlayerLifecycle, TimeQueriesThatThePlayerDoesNotOfferSaySo)
{
    PlayerHarness harness;
    try {
        harness.player->GetElapsedSeconds();
        FAIL() << "no exception";
    } catch (const fennic::NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "GetElapsedSeconds is not implemented");
    }
    try {
        harness.player->GetTotalDurationSeconds();
        FAIL() << "no exception";
    } catch (const fennic::NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "GetTotalDurationSeconds is not implemented");
    }
}

// Tells, from a thread's end, that the thread ended: set up on the output's queue thread, whose end is
// the first thing the output's destruction waits for.
struct ThreadEndSignal {
    std::atomic<bool>* ended = nullptr;
    ~ThreadEndSignal()
    {
        if (ended != nullptr) {
            *ended = true;
        }
    }
};
thread_local ThreadEndSignal queueThreadEnd;

// A clock firing waits for a buffer that the filler is late with, without the player lock, when the
// player is destroyed (a show reload, a quit). The first firing that waits is held inside its wait
// until the destruction has disarmed the clock, and then right where its wait ends, with no lock held,
// for up to half a second: the output's destruction must wait for it to return, or the firing goes on
// into a destroyed output. The filler goes on when the wait ends, so nothing but the firing holds the
// destruction up. BRIX_SHUTDOWN_TRIALS runs more trials.
TEST(MidiPlayerLifecycle, ShutdownWhileAFiringWaitsForALateBufferEndsTheFiringFirst)
{
    const auto show = brix_midi::LoadShowFolder(BRIX_DEMO_SHOW_DIR);
    const char* setting = std::getenv("BRIX_SHUTDOWN_TRIALS");
    const int trials = setting != nullptr ? std::atoi(setting) : 3;
    const std::thread::id testThread = std::this_thread::get_id();
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE(trial);
        PlayerHarness harness(show);
        DemoPlayer& player = *harness.player;
        player.LoadSong("1");
        player.SetTempoScale(2.0);
        std::atomic<bool> outputGoing{false};
        std::atomic<bool> heldAtTheWaitsEnd{false};
        std::atomic<int> returnsAfterTheOutputWent{0};
        PassGate gate;
        player.showControl.beforeBufferReady = [&] {
            if (std::this_thread::get_id() != testThread) {
                queueThreadEnd.ended = &outputGoing;
            }
            gate.Pass();
        };
        MidiClock& clock = player.GetMidiClock();
        std::atomic<bool> firingInItsWait{false};
        const auto held = [&] {
            if (firingInItsWait.exchange(true)) {
                return;
            }
            while (clock.GetPlaybackIsArmed()) {
                std::this_thread::sleep_for(1ms);
            }
        };
        dynamic_cast<MidiOutputWin32&>(player.GetMidiOutput()).SetLateBufferWaitHooks(held, [&] {
            if (clock.GetPlaybackIsArmed()) {
                return;  // the filler caught up: no tear-down
            }
            heldAtTheWaitsEnd = true;
            gate.Open();
            const auto deadline = std::chrono::steady_clock::now() + 500ms;
            while (!outputGoing && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
        });
        FiringHooks firings(player);
        firings.afterStep = [&](unsigned int, unsigned int) {
            if (outputGoing) {
                ++returnsAfterTheOutputWent;
            }
        };
        gate.Close();
        player.Play();
        ASSERT_TRUE(gate.WaitUntilHeld(5s));
        // The clock sends what the ring holds, then waits for the held buffer.
        const auto waiting = std::chrono::steady_clock::now() + 20s;
        while (!firingInItsWait && std::chrono::steady_clock::now() < waiting) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(firingInItsWait) << "no firing waited for the held buffer";
        harness.player.reset();
        EXPECT_TRUE(heldAtTheWaitsEnd) << "no firing waited for the late buffer when the player went";
        EXPECT_TRUE(outputGoing);
        EXPECT_EQ(returnsAfterTheOutputWent, 0) << "a firing returned after the output's destruction began";
    }
}

// A firing of the arming that a seek while playing ended is let go at once: it does not wait for the
// player lock, which the seek holds while it primes the new ring. (Held there, the clock's thread and
// the new arming's first clocks would wait for however long that priming takes on a loaded machine.)
// The firing is held before its step until the seek stands in its priming, which is held in turn.
TEST(MidiPlayerLifecycle, AFiringOfAnArmingACommandEndedDoesNotWaitForThatCommandsPriming)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.SetTempoScale(2.0);
    std::atomic<std::thread::id> commandThread{};
    PassGate priming;
    player.showControl.beforeBufferReady = [&] {
        if (std::this_thread::get_id() == commandThread.load()) {
            priming.Pass();
        }
    };
    PassGate firing;
    std::atomic<bool> stepReturned{false};
    FiringHooks hooks(player);
    hooks.beforeStep = [&](unsigned int) { firing.Pass(); };
    hooks.afterStep = [&](unsigned int, unsigned int) { stepReturned = true; };
    player.Seek(2 * 1920);
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(0, 1));

    firing.Close();
    ASSERT_TRUE(firing.WaitUntilHeld(5s)) << "no firing came";
    stepReturned = false;
    priming.Close();
    std::thread command([&] {
        commandThread = std::this_thread::get_id();
        player.Seek(4 * 1920);
    });
    const bool primingHeld = priming.WaitUntilHeld(5s);
    firing.Open();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!stepReturned && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    const bool returnedWhilePriming = stepReturned;
    priming.Open();
    command.join();
    ASSERT_TRUE(primingHeld) << "the seek did not prime a new ring";
    EXPECT_TRUE(returnedWhilePriming) << "the ended arming's firing waited for the seek's priming";
    EXPECT_TRUE(harness.WaitForNotes(0, harness.NotesHeard(0).size() + 1)) << "playing goes on after the seek";
    player.Stop();
}

// The output is built once, by the player's constructor: a later one would replace an output the clock
// may be firing into.
class RebuildingPlayer : public DemoPlayer {
public:
    using DemoPlayer::DemoPlayer;
    using MidiPlayer::CreateMidiOutput;
};

TEST(MidiPlayerLifecycle, TheOutputIsCreatedOnlyByThePlayersConstructor)
{
    auto show = brix_midi::LoadShowFolder(BRIX_DEMO_SHOW_DIR);
    SetActiveChangeLog(show.show);
    RebuildingPlayer player(show.show, 2);
    MidiOutput& built = player.GetMidiOutput();
    EXPECT_THROW(player.CreateMidiOutput(2), std::logic_error);
    EXPECT_EQ(&player.GetMidiOutput(), &built);
}

// Plays, seeks, pauses and stops in a loop; under ThreadSanitizer this finds no race.
TEST(MidiPlayerLifecycle, TransportInALoopKeepsPlayingWhereItIsTold)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.SetTempoScale(2.0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
        SCOPED_TRACE(round);
        const unsigned int tick = static_cast<unsigned int>((round * 7) % 11) * 1920;
        player.Play();
        ASSERT_TRUE(harness.WaitForNotes(-1, harness.NotesHeard().size() + 1));
        player.Seek(tick);
        ASSERT_TRUE(harness.WaitForNotes(-1, harness.NotesHeard().size() + 1));
        player.Pause();
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Paused);
        player.Continue();
        ASSERT_TRUE(harness.WaitForNotes(-1, harness.NotesHeard().size() + 1));
        player.Stop();
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
        player.Seek(tick);
    }
}

TEST(MidiPlayerLifecycle, ASongThatCannotBeLoadedLeavesTheLoadedSongWhereItWas)
{
    brix_midi::LoadedShow show;
    show.show.AddSong(MakeSong("1", 2));
    show.show.AddSong(MakeSong("2", 1, 100));  // not a whole number of ticks per MIDI clock
    auto noTempo = MakeSong("3", 1);           // a song the position model refuses
    TL::Timeline timeline;
    timeline.Add(TL::BarsBeats(0, 1, 1));
    timeline.Add(TL::Meter(0, 4, 4, 24, 8));
    timeline.Add(TL::Key(0, 0, 0));
    timeline.SetLastTickIndex(1920);
    noTempo->SetTimeline(std::move(timeline));
    show.show.AddSong(noTempo);
    PlayerHarness harness(std::move(show));
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.Seek(2400);  // bar 2, beat 2 (the ring is primed from there, so the filler is ahead)
    const unsigned int filled = player.GetMidiShowControl().GetTickIndex();

    for (const std::string bad : {"99", "2", "3"}) {
        SCOPED_TRACE(bad);
        EXPECT_ANY_THROW(player.LoadSong(bad));
        EXPECT_EQ(player.GetActiveSongNumber().Get(), "1");
        EXPECT_EQ(player.GetMidiShowControl().GetTickIndex(), filled);
    }
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(0, 1));
    EXPECT_EQ(harness.NotesHeard(0).front().key, 61);  // song 1's note of bar 2, beat 2
    player.Stop();
}

TEST(MidiPlayerLifecycle, AnAttaccaIntoASongThatCannotBeLoadedStopsCleanlyAtTheEndOfTheSong)
{
    brix_midi::LoadedShow show;
    show.show.AddSong(MakeSong("1", 2, 480, true));
    show.show.AddSong(MakeSong("2", 1, 100));  // refused when the attacca loads it
    PlayerHarness harness(std::move(show));
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.SetTempoScale(2.0);
    player.Seek(1920 + 1440);  // the last beat of song 1
    const std::size_t before = harness.EventCount();
    player.Play();

    ASSERT_TRUE(harness.WaitForStopAtEnd());
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
    EXPECT_EQ(player.GetActiveSongNumber().Get(), "1");
    EXPECT_TRUE(harness.WaitUntil([&] { return harness.AllNotesOffSentAfter(before); }, 5s));
    const auto errors = harness.gui.Of(notify::GuiEventKind::PlaybackError);
    ASSERT_EQ(errors.size(), 1u);  // once, not once per buffer left in the ring
    EXPECT_NE(errors.front().text.find("\"2\""), std::string::npos) << errors.front().text;

    // The output still plays: the queue thread survived the failed fill.
    player.Seek(0);
    const std::size_t heard = harness.NotesHeard(0).size();
    player.Play();
    EXPECT_TRUE(harness.WaitForNotes(0, heard + 2));
    player.Stop();
}

// The song's end reaches the window as one stop, whoever takes the output's stop in: the output's own
// report, or a Stop or Pause that comes while that report is on its way (held on the output's stopped
// thread), which then finds nothing left to do. Song "10" ends without attacca.
struct SongEndCase {
    const char* name;
    std::function<void(DemoPlayer&)> before;  // before the report; none: the report takes the stop in
};

TEST(MidiPlayerLifecycle, TheEndOfASongIsToldToTheWindowAsOneStopWhoeverTakesItIn)
{
    const SongEndCase cases[] = {
        {"the output's report", nullptr},
        {"a Stop before the report", [](DemoPlayer& player) { player.Stop(); }},
        {"a Pause before the report", [](DemoPlayer& player) { player.Pause(); }},
    };
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("10");
    player.SetTempoScale(2.0);
    const unsigned int lastBeat = harness.Song("10").GetTimeline().GetLastTickIndex() - 480;
    int ends = 0;
    for (const SongEndCase& c : cases) {
        SCOPED_TRACE(c.name);
        player.Seek(lastBeat);
        harness.gui.Clear();
        player.stoppedReport.Arm();
        player.Play();
        ASSERT_TRUE(player.stoppedReport.WaitUntilHeld(20s)) << "the output did not stop";
        if (c.before) {
            c.before(player);
        }
        player.stoppedReport.Release();
        ASSERT_TRUE(player.stoppedReport.WaitUntilLeft(10s)) << "the output's report did not run";

        EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
        EXPECT_TRUE(harness.WaitForStopAtEnd(++ends, 0s));
        EXPECT_EQ(harness.gui.Of(notify::GuiEventKind::PlaybackStopped).size(), 1u) << "the window was not told once";
        EXPECT_TRUE(harness.gui.Of(notify::GuiEventKind::PlaybackPaused).empty());
    }
}

// The clock cannot arm its next timer: playback stops as the operator's Stop would (all notes off, the
// transport told it stopped) and the GUI hears why, instead of the music halting with notes held.
TEST(MidiPlayerLifecycle, AClockTimerThatCannotBeArmedStopsPlaybackCleanly)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(-1, 1));
    harness.gui.Clear();
    const std::size_t before = harness.EventCount();
    winmm_virtual::FailNextCall(winmm_virtual::Call::timeSetEvent, 0);

    ASSERT_TRUE(harness.gui.WaitFor(notify::GuiEventKind::PlaybackError, 5s));
    EXPECT_TRUE(harness.gui.WaitFor(notify::GuiEventKind::PlaybackStopped, 5s));
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
    EXPECT_FALSE(player.GetOutputShouldRun());
    EXPECT_TRUE(harness.WaitUntil([&] { return harness.AllNotesOffSentAfter(before); }, 5s));
    const auto errors = harness.gui.Of(notify::GuiEventKind::PlaybackError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().text.find("timeSetEvent"), std::string::npos) << errors.front().text;

    // The next Play runs again.
    const std::size_t heard = harness.NotesHeard().size();
    player.Play();
    EXPECT_TRUE(harness.WaitForNotes(-1, heard + 2));
    player.Stop();
}

}  // namespace player_lifecycle
