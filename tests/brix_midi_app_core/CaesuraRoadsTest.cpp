// A caesura a few clocks ahead holds however playback was started: primed by a seek and played,
// played at once again after a stop or a pause, sought to while playing (also back from later in the
// song after the tempo scale and transposition changed), continued from an earlier caesura, started by
// a conductor's first beat. Every road pauses on the caesura's tick, reports it once, silences the
// output once, sends nothing at or past it, and Continue plays on from it. A road's Stop, Pause or seek
// runs while the clock's firings are held, so it meets the ring it names whatever the machine's load;
// the other order, the output stopped at the caesura before the Stop or Pause, has rows of its own.
// A command whose priming fails leaves no stop behind for a later Stop or Pause to report, and still
// tells the window of a conductor mode it switched off.

#include "PlayerHarness.h"

#include <brix_player_core/GuiUpdate.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Named, not anonymous: the test sources of this program are compiled together in batches.
namespace caesura_roads {

using namespace app_test;

constexpr int kPiano = 0;  // track 0: port 0, channel 0
constexpr unsigned int kBar44 = 1920;
constexpr unsigned int kTicksPerClock = kBar44 / 4 / 24;
// Song "1" of the demo show, 4/4 throughout: the caesura at bar 11.
constexpr unsigned int kCaesura = 10 * kBar44;
// Where a road plays before it goes to its start: far enough before the caesura that its buffers are
// told apart from the road's own.
constexpr unsigned int kElsewhere = kCaesura - 4 * kBar44;
// Where the road that seeks back plays first, past the caesura (the song ends a bar later), and what it
// changes while playing there.
constexpr unsigned int kLater = kCaesura + kBar44 / 2;
constexpr double kLaterTempoScale = 1.5;
constexpr int kLaterSemitones = -3;
constexpr double kTempoScale = 2.0;

enum class Road {
    Seek,
    PlayAfterStop,
    PlayAtOnceAfterStop,
    PauseThenPlay,
    SeekWhilePlaying,
    SeekBackAfterChanges,
    ContinueFromACaesura,
    ConductorsFirstBeat
};

struct RoadCase {
    const char* name;
    Road road;
};

const RoadCase kRoads[] = {
    {"primed by a seek, then Play", Road::Seek},
    {"Play elsewhere, Stop, the position put at the start without priming, Play", Road::PlayAfterStop},
    {"Seek, Play, Stop and Play at once", Road::PlayAtOnceAfterStop},
    {"Seek, Play, Pause and Play at once", Road::PauseThenPlay},
    {"a seek while playing elsewhere", Road::SeekWhilePlaying},
    {"transposed, playing later, the tempo scale changed while playing, a seek back while playing and Play at once",
     Road::SeekBackAfterChanges},
    {"Continue from a caesura at the start", Road::ContinueFromACaesura},
    {"Play waiting for a conductor, then the conductor's first beat", Road::ConductorsFirstBeat},
};

// Ticks before the caesura where the road starts: from inside its clock to six clocks ahead, on the
// clock's grid and off it.
const unsigned int kOffsets[] = {5, 10, 20, 30, 40, 60, 85, 120};

// The ticks of the buffers the output sent.
class SentBuffers {
public:
    explicit SentBuffers(DemoPlayer& player)
    {
        player.SetBufferSentCallback([this](unsigned int tick) {
            std::lock_guard lock(mutex_);
            ticks_.push_back(tick);
        });
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        ticks_.clear();
    }
    std::vector<unsigned int> Ticks()
    {
        std::lock_guard lock(mutex_);
        return ticks_;
    }

private:
    std::mutex mutex_;
    std::vector<unsigned int> ticks_;
};

std::size_t CountAllNotesOff(const std::vector<winmm_virtual::CapturedEvent>& events, std::size_t from)
{
    return static_cast<std::size_t>(std::count_if(events.begin() + static_cast<std::ptrdiff_t>(from), events.end(),
                                                  [](const auto& e) { return e.status == 0xB0 && e.data1 == 123; }));
}

// The index of the first all-notes-off on the piano's channel at or after from (events.size() if none).
std::size_t FirstAllNotesOff(const std::vector<winmm_virtual::CapturedEvent>& events, std::size_t from)
{
    for (std::size_t i = from; i < events.size(); ++i) {
        if (events[i].status == 0xB0 && events[i].data1 == 123) {
            return i;
        }
    }
    return events.size();
}

// A player of the demo show with the caesura at kCaesura (and one at start for ContinueFromACaesura),
// the buffers it sends recorded, and the clock's firings passing a gate the test can close.
struct Rig {
    Rig(Road road, unsigned int start) : harness({Log(road, start)}), sent(*harness.player), hooks(*harness.player)
    {
        hooks.beforeStep = [this](unsigned int) { firings.Pass(); };
        harness.player->SetHasConductBeat(road == Road::ConductorsFirstBeat);
        harness.player->LoadSong("1");
        harness.player->SetTempoScale(kTempoScale);
    }
    static CL::SongLog Log(Road road, unsigned int start)
    {
        CL::SongLog log("1", "Overture");
        log.AddCaesura(CL::Caesura(kCaesura, "N1", 0));
        if (road == Road::ContinueFromACaesura) {
            log.AddCaesura(CL::Caesura(start, "N0", 0));
        }
        return log;
    }

    PlayerHarness harness;
    SentBuffers sent;
    PassGate firings;
    // Declared last: its end waits for a firing inside the gate, which is open by then.
    FiringHooks hooks;
};

// Opens the gate when the scope ends, however it ends.
struct OpenAtEnd {
    PassGate& gate;
    ~OpenAtEnd() { gate.Open(); }
};

int Trials()
{
    const char* setting = std::getenv("BRIX_CAESURA_ROAD_TRIALS");  // trials of each table
    return setting != nullptr ? std::max(1, std::atoi(setting)) : 1;
}

// The keys as the player sends them transposed by semitones.
std::vector<int> Transposed(std::vector<int> keys, int semitones)
{
    for (int& key : keys) {
        key += semitones;
    }
    return keys;
}

class CaesuraRoads : public testing::Test {
protected:
    // Runs one road to the caesura from start and checks the pause there and Continue after it.
    void RunRow(Rig& rig, Road road, unsigned int start)
    {
        PlayerHarness& harness = rig.harness;
        DemoPlayer& player = *harness.player;
        PassGate& firings = rig.firings;
        const OpenAtEnd open{firings};
        std::size_t from = 0;  // the events from the road's own silencing command on
        // A command that meets a running clock runs while its firings are held (holdFirings, or a gate
        // closed before Play): nothing of the ring it meets, nor of the ring it starts, is sent before its
        // effects are recorded.
        const auto silence = [&](const std::function<void()>& command) {
            harness.gui.Clear();
            from = harness.EventCount();
            command();
            rig.sent.Clear();
            harness.gui.Clear();
        };
        // Holds the next firing of the clock (and the ones after it) before it sends anything.
        const auto holdFirings = [&] {
            firings.Close();
            ASSERT_TRUE(firings.WaitUntilHeld(10s)) << "the clock does not fire";
        };
        const auto playAt = [&](unsigned int tick) {
            player.Seek(tick);
            const std::size_t heard = harness.NotesHeard(kPiano).size();
            player.Play();
            ASSERT_TRUE(harness.WaitForNotes(kPiano, heard + 1)) << "nothing played before the road";
        };
        int semitones = 0;
        switch (road) {
        case Road::Seek:
            silence([&] { player.Seek(start); });
            player.Play();
            break;
        case Road::PlayAfterStop:
            playAt(kElsewhere);
            holdFirings();
            silence([&] { player.Stop(); });
            firings.Open();
            // Where a stop leaves the position: the show control is put there, nothing is primed.
            player.GetMidiShowControl().Seek(start);
            player.Play();
            break;
        case Road::PlayAtOnceAfterStop:
        case Road::PauseThenPlay:
            player.Seek(start);
            firings.Close();
            player.Play();
            ASSERT_TRUE(firings.WaitUntilHeld(10s)) << "Play did not start the clock";
            silence([&] {
                if (road == Road::PauseThenPlay) {
                    player.Pause();
                } else {
                    player.Stop();
                }
            });
            firings.Open();
            player.Play();
            break;
        case Road::SeekWhilePlaying:
            playAt(kElsewhere);
            holdFirings();
            silence([&] { player.Seek(start); });
            break;
        case Road::SeekBackAfterChanges:
            // Playing there, held at the clock's first firing, so that it never reaches the song's end.
            semitones = kLaterSemitones;
            player.SetTransposition(semitones);
            player.Seek(kLater);
            firings.Close();
            player.Play();
            ASSERT_TRUE(firings.WaitUntilHeld(10s)) << "Play did not start the clock";
            player.SetTempoScale(kLaterTempoScale);
            silence([&] { player.Seek(start); });
            player.Play();
            break;
        case Road::ContinueFromACaesura:
            // The log holds a caesura at start as well: playing pauses there first.
            player.Seek(start - kBar44);
            silence([&] {
                player.Play();
                ASSERT_TRUE(harness.gui.WaitFor(notify::GuiEventKind::PlaybackPaused, 10s))
                    << "playing did not pause at the caesura at the start";
            });
            from = FirstAllNotesOff(harness.device.GetEvents(), from);
            player.Continue();
            break;
        case Road::ConductorsFirstBeat:
            // The source gives conductor beats: Play waits for the first, which starts the clock.
            silence([&] { player.Seek(start); });
            player.Play();
            player.ConductBeat();
            break;
        }
        if (HasFatalFailure()) {
            return;
        }
        firings.Open();

        const bool paused = harness.gui.WaitFor(notify::GuiEventKind::PlaybackPaused, 10s);
        // Once a command has taken the player lock, the stop's report is complete.
        player.GetHasConductBeat();
        const auto ticks = rig.sent.Ticks();
        const unsigned int last = ticks.empty() ? 0 : *std::max_element(ticks.begin(), ticks.end());
        ASSERT_TRUE(paused) << "playing stands still or plays on: the output last sent " << last;
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Paused);
        const auto reported = harness.gui.Of(notify::GuiEventKind::Caesura);
        ASSERT_EQ(reported.size(), 1u) << "the caesura is reported once";
        EXPECT_EQ(reported.front().value, kCaesura);
        EXPECT_EQ(gui::GetGuiUpdate().GetTickIndex(), kCaesura) << "the listener stands at the caesura";
        EXPECT_LT(last, kCaesura) << "a buffer at or past the caesura was sent";
        EXPECT_GE(last + kTicksPerClock, kCaesura) << "the buffer before the caesura was not sent";

        // What sounded since the road's silence: the song from where the ring was primed up to the
        // caesura, then one silencing at the stop.
        const auto events = harness.device.GetEvents();
        const std::size_t silenced = FirstAllNotesOff(events, from);
        ASSERT_LT(silenced, events.size()) << "the road's command did not silence the output";
        EXPECT_EQ(CountAllNotesOff(events, silenced + 1), 1u) << "the stop at the caesura silences the output once";
        unsigned int primedAt = kCaesura;
        for (const unsigned int tick : ticks) {
            if (tick + kTicksPerClock > start) {
                primedAt = std::min(primedAt, tick);
            }
        }
        std::vector<int> heard;
        for (std::size_t i = silenced; i < events.size(); ++i) {
            if (events[i].status == 0x90 && events[i].data2 > 0) {
                heard.push_back(events[i].data1);
            }
        }
        // The ring's first buffer strikes again what the song holds where it starts.
        std::vector<int> song = harness.NotesHeldAt("1", kPiano, primedAt);
        const std::vector<int> struck = harness.SongNotes("1", kPiano, primedAt, kCaesura);
        song.insert(song.end(), struck.begin(), struck.end());
        EXPECT_EQ(heard, Transposed(song, semitones)) << "from tick " << primedAt;

        const std::size_t before = harness.NotesHeard(kPiano).size();
        player.Continue();
        if (road == Road::ConductorsFirstBeat) {
            player.ConductBeat();
        }
        ASSERT_TRUE(harness.WaitForNotes(kPiano, before + 1)) << "Continue did not play on";
        EXPECT_EQ(harness.NotesHeard(kPiano).at(before).key,
                  harness.SongNotes("1", kPiano, kCaesura, kCaesura + kBar44).front() + semitones);
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Playing);
        player.Stop();
        player.SetTempoScale(kTempoScale);
        player.SetTransposition(0);
    }
};

TEST_F(CaesuraRoads, EveryRoadIntoPlayingPausesOnACaesuraAFewClocksAheadAndContinuePlaysOn)
{
    const int trials = Trials();
    int rows = 0;
    for (const RoadCase& c : kRoads) {
        for (const unsigned int offset : kOffsets) {
            const unsigned int start = kCaesura - offset;
            Rig rig(c.road, start);
            for (int trial = 0; trial < trials; ++trial) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << offset << " ticks before the caesura, trial " << trial);
                ++rows;
                RunRow(rig, c.road, start);
                rig.harness.player->Stop();
            }
        }
    }
    std::cout << rows << " rows\n";
}

// The other order: the output sends the buffer before the caesura and stops there, and the operator's
// Stop or Pause takes the player lock while the output's report of that stop is still on its way (held
// on the output's stopped thread). The command takes the stop in first: playing is held at the caesura
// and reported once, the command acts on that, the late report finds nothing left to do, and the next
// Play plays on from the caesura without sending the buffer before it again.
struct CommandCase {
    const char* name;
    std::function<void(DemoPlayer&)> command;
    PlayerState after;
};

TEST_F(CaesuraRoads, AStopOrPauseAfterTheOutputStoppedAtACaesuraFindsPlayingHeldThereAndPlayPlaysOn)
{
    const CommandCase commands[] = {
        {"Stop", [](DemoPlayer& player) { player.Stop(); }, PlayerState::Stopped},
        {"Pause", [](DemoPlayer& player) { player.Pause(); }, PlayerState::Paused},
    };
    const int trials = Trials();
    for (const CommandCase& c : commands) {
        for (const unsigned int offset : kOffsets) {
            const unsigned int start = kCaesura - offset;
            Rig rig(Road::Seek, start);
            PlayerHarness& harness = rig.harness;
            DemoPlayer& player = *harness.player;
            for (int trial = 0; trial < trials; ++trial) {
                SCOPED_TRACE(testing::Message() << c.name << ", " << offset << " ticks before the caesura, trial " << trial);
                player.Seek(start);
                rig.sent.Clear();
                harness.gui.Clear();
                player.stoppedReport.Arm();
                player.Play();
                ASSERT_TRUE(player.stoppedReport.WaitUntilHeld(10s)) << "the output did not stop";
                const auto sentBefore = rig.sent.Ticks();
                ASSERT_FALSE(sentBefore.empty());
                const unsigned int last = *std::max_element(sentBefore.begin(), sentBefore.end());
                ASSERT_LT(last, kCaesura) << "a buffer at or past the caesura was sent";
                ASSERT_GE(last + kTicksPerClock, kCaesura) << "the output stopped before the caesura";

                c.command(player);
                EXPECT_EQ(player.GetPlayerState(), c.after);
                EXPECT_EQ(harness.gui.Of(notify::GuiEventKind::Caesura).size(), 1u)
                    << "the command did not take the caesura's stop in";
                EXPECT_EQ(gui::GetGuiUpdate().GetTickIndex(), kCaesura) << "the listener stands at the caesura";
                player.stoppedReport.Release();
                ASSERT_TRUE(player.stoppedReport.WaitUntilLeft(10s)) << "the output's report did not run";
                EXPECT_EQ(player.GetPlayerState(), c.after) << "the late report changed the state";

                rig.sent.Clear();
                const std::size_t heard = harness.NotesHeard(kPiano).size();
                player.Play();
                ASSERT_TRUE(harness.WaitForNotes(kPiano, heard + 1)) << "Play did not play on from the caesura";
                player.GetHasConductBeat();  // the player lock: the step that sent the note has recorded its buffer
                EXPECT_EQ(harness.NotesHeard(kPiano).at(heard).key,
                          harness.SongNotes("1", kPiano, kCaesura, kCaesura + kBar44).front());
                const auto sentAfter = rig.sent.Ticks();
                ASSERT_FALSE(sentAfter.empty());
                EXPECT_GE(*std::min_element(sentAfter.begin(), sentAfter.end()), kCaesura)
                    << "the buffer before the caesura was sent again";
                const auto reported = harness.gui.Of(notify::GuiEventKind::Caesura);
                ASSERT_EQ(reported.size(), 1u) << "the caesura is reported once";
                EXPECT_EQ(reported.front().value, kCaesura);
                player.Stop();
            }
        }
    }
}

// A player whose clock only records what it is told: it never fires, so nothing is sent and the ring
// stays as it was primed.
class RecordingClockPlayer : public MidiPlayer {
public:
    explicit RecordingClockPlayer(brix_midi::ShowData& show)
        : MidiPlayer("recording clock player"),
          showControl(
              GetActiveSongNumber(), show, GetUserControls(), clock, [this] { return LoadNextSongAttacca(); },
              [this] { return SeekToCaesuraStop(); }, [this] { ProcessJumpToCaesura(); })
    {
        showControl.beforeBufferReady = [this] {
            if (std::this_thread::get_id() == primingFailsOn.load()) {
                throw std::runtime_error("the stream failed");
            }
        };
        CreateMidiOutput(2);
    }
    ~RecordingClockPlayer() override
    {
        PrepareForExit();
        Shutdown();
    }
    RecordingClockPlayer(const RecordingClockPlayer&) = delete;
    RecordingClockPlayer& operator=(const RecordingClockPlayer&) = delete;

    ShowControl& GetShowControl() override { return showControl; }
    MidiShowControl& GetMidiShowControl() override { return showControl; }
    MidiClock& GetMidiClock() override { return clock; }

    // From now on a buffer filled on this thread, as a priming fills it, throws (as a stream that
    // fails), until PrimingSucceeds. The queue thread's fills go on.
    void PrimingFails() { primingFailsOn = std::this_thread::get_id(); }
    void PrimingSucceeds() { primingFailsOn = std::thread::id(); }

    RecordingClock clock;
    DemoShowControl showControl;

private:
    std::atomic<std::thread::id> primingFailsOn;
};

// Who stops at a caesura is settled before a ring is filled: without a conductor the output alone stops
// there, and the clock is never told of the caesura (a clock that held there too could end its chain
// before the output got to see it, and nothing would report the stop), however the ring that Play arms
// was primed, by Play itself included; nor is the window told of a pickup beat. With a conductor the
// clock is told, and holds there.
struct PrimingCase {
    const char* name;
    bool conductor;
    std::function<void(RecordingClockPlayer&, unsigned int)> road;  // up to the Play that arms the ring
};

TEST(CaesuraRoadsMode, ARingIsFilledByTheRuleOfThePlayThatArmsItWhicheverRoadPrimedIt)
{
    const auto stopThenPutBefore = [](RecordingClockPlayer& player, unsigned int start) {
        player.Play();
        player.Stop();
        player.GetMidiShowControl().Seek(start);
    };
    const PrimingCase cases[] = {
        {"primed by Play after a Stop, the position put before the caesura without priming", false,
         stopThenPutBefore},
        {"primed by a seek while stopped", false,
         [](RecordingClockPlayer& player, unsigned int start) { player.Seek(start); }},
        {"primed by a Pause", false,
         [](RecordingClockPlayer& player, unsigned int start) {
             player.Seek(start);
             player.Play();
             player.Pause();
         }},
        {"primed by Play after a Stop, waiting for a conductor", true, stopThenPutBefore},
    };
    auto loaded = brix_midi::LoadShowFolder(BRIX_DEMO_SHOW_DIR);
    CL::SongLog log("1", "Overture");
    log.AddCaesura(CL::Caesura(kCaesura, "N1", 0));
    SetActiveChangeLog(loaded.show, {log});
    for (const PrimingCase& c : cases) {
        for (const unsigned int offset : {5u, 20u, 60u}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << offset << " ticks before the caesura");
            RecordingClockPlayer player(loaded.show);
            player.SetHasConductBeat(c.conductor);
            player.LoadSong("1");
            c.road(player, kCaesura - offset);
            GuiRecorder gui;
            player.Play();
            const auto statuses = gui.Of(notify::GuiEventKind::StatusFlowControl);
            player.Stop();  // the queue thread parks: what the clock was told is all there
            if (c.conductor) {
                EXPECT_EQ(player.clock.caesuras, std::vector<unsigned int>{kCaesura});
                continue;
            }
            EXPECT_EQ(player.clock.caesuras, std::vector<unsigned int>{}) << "the clock was told of the caesura";
            for (const auto& status : statuses) {
                EXPECT_EQ(status.text.find("PickupBeat"), std::string::npos) << "Play told the window " << status.text;
            }
        }
    }
}

// Counts the stopped-at-end-of-song notices while it lives.
class StopsAtEnd {
public:
    StopsAtEnd()
    {
        notify::callbackDispatcher.AddCallback(this, notify::names::stopped_at_end_of_song, [this](void*) { ++count; });
    }
    ~StopsAtEnd() { notify::callbackDispatcher.RemoveCallbacksForTarget(this); }
    StopsAtEnd(const StopsAtEnd&) = delete;
    StopsAtEnd& operator=(const StopsAtEnd&) = delete;

    std::atomic<int> count{0};
};

// A seek while playing disarms the output, puts the position (and the window's) at its target, then its
// priming fails: playing is left with the output stopped, as the output leaves it when it stops on its
// own, but the output stopped nowhere. The Stop or Pause that follows (the window's recovery) acts on
// the position the window shows: no caesura and no song's end is reported, and the next Play plays from
// there.
struct FailedSeekCase {
    const char* name;
    bool pause;
    unsigned int target;
};

TEST(FailedPriming, AStopOrPauseAfterASeekWhosePrimingFailedReportsNoStopTheOutputDidNotMake)
{
    auto loaded = brix_midi::LoadShowFolder(BRIX_DEMO_SHOW_DIR);
    CL::SongLog log("1", "Overture");
    log.AddCaesura(CL::Caesura(kCaesura, "N1", 0));
    SetActiveChangeLog(loaded.show, {log});
    const FailedSeekCase cases[] = {
        {"Pause, the seek 5 ticks before a caesura", true, kCaesura - 5},
        {"Stop, the seek 5 ticks before a caesura", false, kCaesura - 5},
        {"Pause, the seek far from any caesura", true, kElsewhere},
        {"Stop, the seek far from any caesura", false, kElsewhere},
    };
    constexpr unsigned int kHeard = kBar44;  // where playing was when the seek came
    for (const FailedSeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClockPlayer player(loaded.show);
        StopsAtEnd stopsAtEnd;
        player.LoadSong("1");
        player.Seek(kHeard);
        player.Play();
        ASSERT_EQ(gui::GetGuiUpdate().GetTickIndex(), kHeard);
        GuiRecorder gui;
        player.PrimingFails();
        EXPECT_THROW(player.Seek(c.target), std::runtime_error);
        player.PrimingSucceeds();
        if (c.pause) {
            player.Pause();
        } else {
            player.Stop();
        }
        EXPECT_EQ(player.GetPlayerState(), c.pause ? PlayerState::Paused : PlayerState::Stopped);
        EXPECT_TRUE(gui.Of(notify::GuiEventKind::Caesura).empty()) << "a caesura the output never reached was reported";
        EXPECT_EQ(gui.Of(notify::GuiEventKind::PlaybackPaused).size(), c.pause ? 1u : 0u);
        EXPECT_EQ(stopsAtEnd.count, 0) << "the song's end was reported";
        EXPECT_EQ(gui::GetGuiUpdate().GetTickIndex(), c.target) << "the window's position moved";

        player.Play();
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Playing);
        EXPECT_TRUE(player.clock.armed) << "Play did not arm playing";
        EXPECT_EQ(player.clock.armedAt, c.target) << "Play does not play from the position shown";
        player.Stop();
    }
}

// A priming that switches conductor mode off tells the window to clear the pickup beat, also when the
// priming then fails: nothing later would, since the mode is off by then.
struct SwitchOffCase {
    const char* name;
    std::function<void(RecordingClockPlayer&)> before;   // leaves conductor mode on, not playing
    std::function<void(RecordingClockPlayer&)> failing;  // switches it off, then primes
};

TEST(FailedPriming, AConductorModeSwitchedOffByAFailedPrimingIsToldToTheWindow)
{
    const SwitchOffCase cases[] = {
        {"the source stops giving beats while stopped: its re-seek primes",
         [](RecordingClockPlayer& player) {
             player.SetHasConductBeat(true);
             player.Play();
             player.Stop();
         },
         [](RecordingClockPlayer& player) { player.SetHasConductBeat(false); }},
        {"Play after the source stopped giving beats while playing: its arming primes",
         [](RecordingClockPlayer& player) {
             player.SetHasConductBeat(true);
             player.Play();
             player.SetHasConductBeat(false);
             player.Stop();
         },
         [](RecordingClockPlayer& player) { player.Play(); }},
    };
    auto loaded = brix_midi::LoadShowFolder(BRIX_DEMO_SHOW_DIR);
    SetActiveChangeLog(loaded.show);
    for (const SwitchOffCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClockPlayer player(loaded.show);
        player.LoadSong("1");
        player.Seek(kBar44);
        c.before(player);
        ASSERT_TRUE(player.GetConductorMode());
        GuiRecorder gui;
        player.PrimingFails();
        EXPECT_THROW(c.failing(player), std::runtime_error);
        player.PrimingSucceeds();
        EXPECT_FALSE(player.GetConductorMode());
        const auto statuses = gui.Of(notify::GuiEventKind::StatusFlowControl);
        EXPECT_EQ(std::count_if(statuses.begin(), statuses.end(),
                                [](const notify::GuiEvent& status) { return status.text == "ClearPickupBeat"; }),
                  1)
            << "the window still shows the pickup beat";
        player.Stop();
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
    }
}
}  // namespace caesura_roads
