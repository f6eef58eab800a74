/*
 * Tests how the show control fills MIDI buffers one clock at a time: resolutions refused at load,
 * tick stamps, song ends and attacca hand-offs, cuts, caesuras with and without a conductor,
 * transposition, vamps and the pickup beat. The fixture builds a show control over a show, an
 * active song number, user controls and a recording clock. Each test calls SetUpShow, then Load,
 * then Fill repeatedly. It then reads back what each buffer holds and what the clock was told. The
 * fixture owns every filled buffer, so a reference returned by Fill stays usable for the rest of
 * the test.
 */
#include "Fixtures.h"

#include "HowToPlayException.h"
#include "TestMidiBuffer.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>

#include <gtest/gtest.h>

#include <functional>

#include <algorithm>
#include <memory>
#include <vector>

// Named, not anonymous: the test sources of this program are compiled together in batches.
namespace show_control_test {

using namespace app_test;

// MIDI sends 24 clocks per quarter note, so a clock spans 480 / 24 = 20 ticks; the tests that use
// this constant build their songs at 480.
constexpr unsigned int kClock = 20;  // 480 ticks per quarter note

// A show control over a show of the given songs with a recording clock; "loads" counts the attacca
// callback's calls.
class ShowControlFixture : public ::testing::Test {
protected:
    // Must run before Load or Fill, since showControl stays null until then; the logs carry the
    // cuts, caesuras and vamps that the change log applies to the songs.
    void SetUpShow(std::vector<std::shared_ptr<brix_midi::SongData>> songs, std::vector<CL::SongLog> logs = {})
    {
        for (auto& song : songs) {
            show.AddSong(song);
        }
        SetActiveChangeLog(show, logs);
        // The attacca callback uses showControl, which this statement assigns; it runs only later,
        // from inside a fill. When nextSong is set, it switches the song number, reloads and
        // returns true. When nextSong is empty, it returns false and the song ends with no
        // follower. The last two callbacks always answer false and do nothing.
        showControl = std::make_unique<DemoShowControl>(
            songNumber, show, userControls, clock,
            [this] {
                ++attaccaCalls;
                if (!nextSong.empty()) {
                    songNumber.Set(nextSong);
                    showControl->LoadSong();
                    return true;
                }
                return false;
            },
            [] { return false; }, [] {});
    }
    void Load(const std::string& number)
    {
        // The number is set first because LoadSong loads whatever the shared song number holds; a
        // refused song throws from here.
        songNumber.Set(number);
        showControl->LoadSong();
    }
    // Fills one buffer as the output would (reset, first flag).
    VectorMidiBuffer& Fill(bool first = false)
    {
        // Each buffer is owned through a unique_ptr, so growing the vector does not move the
        // buffers that earlier references point to.
        buffers.push_back(std::make_unique<VectorMidiBuffer>(1));
        VectorMidiBuffer& buffer = *buffers.back();
        if (first) {
            buffer.SetIsFirstBuffer();
        }
        // Each fill advances the show control's tick index by one clock: 48 fills leave it at 960.
        showControl->FillMidiBuffer(buffer);
        return buffer;
    }
    // Masking with 0xF0 drops the channel; a note-on with velocity 0 counts as a note-off in MIDI,
    // so only struck keys are returned, in buffer order.
    static std::vector<int> NoteOns(const VectorMidiBuffer& buffer)
    {
        std::vector<int> keys;
        for (const auto& [port, event] : buffer.added) {
            if ((event.message.status & 0xF0) == 0x90 && event.message.data2 > 0) {
                keys.push_back(event.message.data1);
            }
        }
        return keys;
    }

    brix_midi::ShowData show;
    // Shared with the show control, which reads it on LoadSong; the attacca callback changes it.
    ActiveSongNumber songNumber;
    UserControls userControls;
    // Records what the show control tells it: ticks per clock, arming, the armed tick, tick index
    // calls and caesuras.
    RecordingClock clock;
    // Declared after the members it is built over, so it is destroyed before them; buffers,
    // declared later, are destroyed before it.
    std::unique_ptr<DemoShowControl> showControl;
    std::vector<std::unique_ptr<VectorMidiBuffer>> buffers;
    std::string nextSong;
    int attaccaCalls = 0;
};

TEST_F(ShowControlFixture, ResolutionsThatAreNotWholeTicksPerClockAreRefusedAtLoad)
{
    struct Case {
        std::uint16_t resolution;
        bool accepted;
        unsigned int ticksPerClock;
    };
    // A resolution is accepted only when it divides by 24: 480/24 = 20, 96/24 = 4, 24/24 = 1,
    // while 12, 100 and 500 give 0.5, 4.17 and 20.83 ticks.
    const Case cases[] = {{480, true, 20}, {96, true, 4}, {24, true, 1}, {12, false, 0}, {100, false, 0}, {500, false, 0}};
    std::vector<std::shared_ptr<brix_midi::SongData>> songs;
    for (const Case& c : cases) {
        songs.push_back(MakeSong(std::to_string(c.resolution), 2, c.resolution));
    }
    SetUpShow(songs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        if (c.accepted) {
            Load(std::to_string(c.resolution));
            EXPECT_EQ(showControl->GetTicksPerClock(), c.ticksPerClock);
            // The loaded ticks per clock is also handed to the clock.
            EXPECT_EQ(clock.ticksPerClock, c.ticksPerClock);
        } else {
            EXPECT_THROW(Load(std::to_string(c.resolution)), HowToPlayException);
        }
    }
}

TEST_F(ShowControlFixture, EachBufferHoldsOneClockOfTheSongStampedWithItsStart)
{
    SetUpShow({MakeSong("1", 2)});
    Load("1");
    std::vector<unsigned int> ticks;
    std::vector<int> keys;
    // Buffer i is stamped i * 20, and the two beats strike keys 60 and 61 in the buffers of ticks
    // 0 and 480.
    for (int i = 0; i < 48; ++i) {  // two beats
        VectorMidiBuffer& buffer = Fill(i == 0);
        EXPECT_FALSE(buffer.GetIsLastBuffer());
        ticks.push_back(buffer.GetTickIndex());
        const auto on = NoteOns(buffer);
        keys.insert(keys.end(), on.begin(), on.end());
    }
    for (unsigned int i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i], i * kClock);
    }
    EXPECT_EQ(keys, (std::vector<int>{60, 61}));
    // The index points at the start of the next unfilled clock, 48 * 20 = 960.
    EXPECT_EQ(showControl->GetTickIndex(), 48 * kClock);
}

TEST_F(ShowControlFixture, TheSongEndMarksTheBufferLastAndItStillCarriesData)
{
    SetUpShow({MakeSong("1", 1)});
    Load("1");
    int buffersBeforeEnd = 0;
    // The cap of 200 keeps the loop bounded should no buffer ever be marked last.
    for (; buffersBeforeEnd < 200; ++buffersBeforeEnd) {
        VectorMidiBuffer& buffer = Fill(buffersBeforeEnd == 0);
        if (buffer.GetIsLastBuffer()) {
            // Even the last buffer is made ready for output, so the output can send it.
            EXPECT_TRUE(buffer.WaitUntilReadyForOutput());
            break;
        }
    }
    // Four beats, then the clock of the song's last tick (its end of track).
    EXPECT_EQ(buffersBeforeEnd, 4 * 480 / static_cast<int>(kClock) + 1);
    // A song without attacca never asks for a follower.
    EXPECT_EQ(attaccaCalls, 0);
}

TEST_F(ShowControlFixture, EveryEventUpToTheSongsLastTickGoesOutInTheBufferOfItsClock)
{
    // The song's last events sit at its last tick, on and off the clock grid.
    for (const std::uint32_t lastTick : {1920u, 1930u, 1939u}) {
        SCOPED_TRACE(lastTick);
        auto song = MakeSong("1", 1);
        auto events = song->GetVoiceData().at(0)->GetEvents();
        // A note on at 1900 and its off at the last tick, next to a controller event, test that
        // events at the very last tick are not lost.
        events.emplace_back(1900, 0x90, 72, 90);
        events.emplace_back(lastTick, 0xB0, 7, 80);
        events.emplace_back(lastTick, 0x80, 72, 0);
        song->SetVoiceTrack(std::make_shared<brix_midi::VoiceTrack>(0, "Piano", events, 0,
                                                                    brix_midi::VoiceTrack::kNoNoteRange));
        TL::Timeline timeline = song->GetTimeline();
        timeline.SetLastTickIndex(lastTick);
        song->SetTimeline(std::move(timeline));
        // The show control is destroyed before the show it was built over is replaced.
        buffers.clear();
        showControl.reset();
        show = brix_midi::ShowData();
        SetUpShow({song});
        Load("1");

        std::vector<std::pair<unsigned int, brix_midi::VoiceEvent>> sent;  // (buffer tick, event)
        bool ended = false;
        for (int i = 0; i < 200 && !ended; ++i) {
            VectorMidiBuffer& buffer = Fill(i == 0);
            ended = buffer.GetIsLastBuffer();
            // Only buffers before the one marked last are counted, so each event must have gone
            // out in one of them.
            if (!ended) {
                for (const auto& [port, event] : buffer.added) {
                    sent.emplace_back(buffer.GetTickIndex(), event);
                }
            }
        }
        ASSERT_TRUE(ended);
        // Every song event was sent once, in the buffer whose clock holds its tick.
        for (const auto& event : events) {
            // An event belongs to the buffer stamped s when s <= tick < s + 20: tick 1939 falls in
            // the buffer stamped 1920, and so does 1930.
            const auto inItsClock = std::count_if(sent.begin(), sent.end(), [&](const auto& s) {
                return s.second.message.status == event.message.status && s.second.message.data1 == event.message.data1 &&
                       s.second.message.data2 == event.message.data2 && s.first <= event.tick &&
                       event.tick < s.first + kClock;
            });
            EXPECT_EQ(inItsClock, 1) << "event at tick " << event.tick << " status " << int(event.message.status)
                                     << " data " << int(event.message.data1);
        }
    }
}

TEST_F(ShowControlFixture, AnAttaccaSongWithoutANextSongReleasesItsHeldNotesInItsLastBuffer)
{
    // An attacca song with nextSong empty: the callback is asked once, returns false, and the
    // song's last buffer must still release key 63.
    SetUpShow({MakeSong("1", 1, 480, true, true)});
    Load("1");
    VectorMidiBuffer* last = nullptr;
    for (int i = 0; i < 200 && last == nullptr; ++i) {
        VectorMidiBuffer& buffer = Fill(i == 0);
        if (buffer.GetIsLastBuffer()) {
            last = &buffer;
        }
    }
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(attaccaCalls, 1);
    const bool released = std::any_of(last->added.begin(), last->added.end(), [](const auto& added) {
        const auto& message = added.second.message;
        // A release is either a note-off status or a note-on with velocity 0.
        const bool noteOff = (message.status & 0xF0) == 0x80 || ((message.status & 0xF0) == 0x90 && message.data2 == 0);
        return noteOff && message.data1 == 63;
    });
    EXPECT_TRUE(released);
}

TEST_F(ShowControlFixture, AnAttaccaSongFollowsInTheNextBufferFromTheNextSongsStart)
{
    SetUpShow({MakeSong("1", 1, 480, true), MakeSong("2", 1)});
    nextSong = "2";
    Load("1");
    // Song 1 is four beats of 24 clocks and the clock of its last tick (1920).
    constexpr int kSong1Buffers = 4 * 24 + 1;
    std::vector<unsigned int> ticks;
    for (int i = 0; i < kSong1Buffers + 2; ++i) {
        VectorMidiBuffer& buffer = Fill(i == 0);
        // With a follower, no buffer is marked last: the ring goes straight on into song 2.
        ASSERT_FALSE(buffer.GetIsLastBuffer());
        ticks.push_back(buffer.GetTickIndex());
        if (i == kSong1Buffers) {
            EXPECT_EQ(NoteOns(buffer), (std::vector<int>{60}));  // song 2's first note at once
        }
    }
    EXPECT_EQ(songNumber.Get(), "2");
    EXPECT_EQ(ticks[kSong1Buffers - 1], 1920u);
    // After the 97 buffers of song 1 (the last stamped 1920), the next buffer restarts at song 2's
    // tick 0 and then advances by 20.
    EXPECT_EQ(ticks[kSong1Buffers], 0u);
    EXPECT_EQ(ticks[kSong1Buffers + 1], kClock);
}

TEST_F(ShowControlFixture, ACutInsideAWindowStampsTheBufferWithTheJumpTarget)
{
    CL::SongLog log("1", "Song 1");
    // Buffers 0 to 23 cover ticks 0 to 479, the first beat. The 25th buffer reaches the cut's
    // start at 480 and is stamped with the target 1920.
    log.AddCut(CL::Cut(480, 1920, "B1", 0));  // beats 2 to 4 of bar 1
    SetUpShow({MakeSong("1", 2)}, {log});
    Load("1");
    std::vector<unsigned int> ticks;
    std::vector<int> keys;
    for (int i = 0; i < 26; ++i) {
        VectorMidiBuffer& buffer = Fill(i == 0);
        ticks.push_back(buffer.GetTickIndex());
        const auto on = NoteOns(buffer);
        keys.insert(keys.end(), on.begin(), on.end());
    }
    EXPECT_EQ(ticks[23], 23 * kClock);
    EXPECT_EQ(ticks[24], 1920u);
    EXPECT_EQ(ticks[25], 1920u + kClock);
    EXPECT_EQ(keys, (std::vector<int>{60, 60}));  // beat 1 of bar 1, then beat 1 of bar 2
    ASSERT_FALSE(clock.tickIndexCalls.empty());
    // The clock is told that tick 1920 holds from the point where the cut was taken, tick 480.
    EXPECT_EQ(clock.tickIndexCalls.back().tick, 1920u);
    EXPECT_EQ(clock.tickIndexCalls.back().validAt, 480u);
}

TEST_F(ShowControlFixture, ACaesuraStopsTheOutputAfterTheBufferBeforeItAndPlaybackResumesAtIt)
{
    CL::SongLog log("1", "Song 1");
    // 970 / 20 = 48.5, so the caesura falls in the clock that starts at 48 * 20 = 960.
    log.AddCaesura(CL::Caesura(970, "N1", 0));  // off the clock grid: aligned to 960
    SetUpShow({MakeSong("1", 2)}, {log});
    Load("1");
    std::vector<unsigned int> ticks;
    std::vector<std::uint64_t> fills;
    bool caesurasBufferIsLast = false;
    // Fills until the caesura is pending; the last buffer filled is the one at 960, so the one
    // before is 940.
    for (int i = 0; i < 60 && !showControl->ShouldStopForCaesura(); ++i) {
        VectorMidiBuffer& buffer = Fill(i == 0);
        ticks.push_back(buffer.GetTickIndex());
        fills.push_back(buffer.GetFillNumber());
        caesurasBufferIsLast = buffer.GetIsLastBuffer();
    }
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_TRUE(showControl->ShouldStopForCaesura());
    EXPECT_EQ(ticks.at(ticks.size() - 2), 940u);
    // CheckCaesura matches fill numbers: only the buffer just before the caesura stops the output.
    EXPECT_TRUE(showControl->CheckCaesura(fills.at(fills.size() - 2))) << "the output stops after the buffer of 940";
    EXPECT_FALSE(showControl->CheckCaesura(fills.at(fills.size() - 3)));
    // The buffer that reached the caesura never sounds: the output stops after 940, or, should 940
    // have gone before the caesura was found, at this buffer as at a song's end.
    EXPECT_TRUE(caesurasBufferIsLast);
    EXPECT_TRUE(Fill().GetIsLastBuffer()) << "nothing is filled past a pending caesura";

    // Taking the stop clears the pending caesura and leaves the position on the caesura, so the
    // next ring starts at 960 and the clock is armed there.
    showControl->OnCaesuraStop();
    EXPECT_FALSE(showControl->HasPendingCaesura());
    EXPECT_EQ(showControl->GetTickIndex(), 960u);
    VectorMidiBuffer& resumed = Fill(true);
    EXPECT_EQ(resumed.GetTickIndex(), 960u);
    showControl->ArmPlayback(false);
    EXPECT_EQ(clock.armedAt, 960u);
}

TEST_F(ShowControlFixture, ACaesuraFilledForAConductorHoldsTheClockThereWhileTheBuffersPlayOn)
{
    CL::SongLog log("1", "Song 1");
    log.AddCaesura(CL::Caesura(970, "N1", 0));  // aligned to 960
    SetUpShow({MakeSong("1", 2)}, {log});
    Load("1");
    // In conductor mode the caesura is handed to the clock, at 960, instead of ending the window.
    showControl->SetConductorMode(true);
    std::vector<unsigned int> ticks;
    std::vector<std::uint64_t> fills;
    for (int i = 0; i < 60; ++i) {
        VectorMidiBuffer& buffer = Fill(i == 0);
        EXPECT_FALSE(buffer.GetIsLastBuffer()) << "at " << buffer.GetTickIndex();
        ticks.push_back(buffer.GetTickIndex());
        fills.push_back(buffer.GetFillNumber());
    }
    EXPECT_EQ(clock.caesuras, (std::vector<unsigned int>{960}));
    const auto before = std::find(ticks.begin(), ticks.end(), 940u);
    ASSERT_NE(before, ticks.end());
    const std::uint64_t beforeFill = fills.at(static_cast<std::size_t>(before - ticks.begin()));
    EXPECT_FALSE(showControl->CheckCaesura(beforeFill)) << "the conductor takes the caesura over, not the output";
    EXPECT_NE(std::find(ticks.begin(), ticks.end(), 980u), ticks.end()) << "the buffers play on past it";
    // Should playing go on without the conductor, the output stops after the buffer before the caesura.
    showControl->SetConductorMode(false);
    // Leaving conductor mode with the caesura still pending makes the same buffer stop the output
    // again.
    EXPECT_TRUE(showControl->CheckCaesura(beforeFill));
}

TEST_F(ShowControlFixture, ACaesuraInTheFirstBufferOfARingPrimedJustBeforeItStopsTheOutputAfterThatBuffer)
{
    CL::SongLog log("1", "Song 1");
    log.AddCaesura(CL::Caesura(970, "N1", 0));  // aligned to 960
    SetUpShow({MakeSong("1", 2)}, {log});
    Load("1");
    std::uint64_t earlierRoad = 0;
    for (int i = 0; i < 10; ++i) {
        // Fill numbers from before the seek must not match the new caesura.
        earlierRoad = Fill(i == 0).GetFillNumber();  // an earlier road, whose last buffer must not count
    }
    showControl->ResetCaesuraState(955);
    showControl->Seek(955);
    // A buffer stamped 955 covers ticks 955 to 974, so the caesura at 960 is found while filling
    // the first buffer of the new ring.
    VectorMidiBuffer& first = Fill(true);
    ASSERT_TRUE(showControl->ShouldStopForCaesura());
    EXPECT_FALSE(first.GetIsLastBuffer());
    EXPECT_EQ(first.GetTickIndex(), 955u);
    EXPECT_TRUE(showControl->CheckCaesura(first.GetFillNumber())) << "the output stops once the first buffer was sent";
    EXPECT_FALSE(showControl->CheckCaesura(earlierRoad));
    EXPECT_TRUE(Fill().GetIsLastBuffer()) << "the clock path finds data, never an empty buffer, past the caesura";
}

// The buffer marked for a caesura stands for that caesura only: once it is no longer pending, however
// that came about (a conductor took it over, a reset, a skip's exit), a caesura pending later is not
// stopped at by that buffer, which a loop may send again before the filler reaches the new caesura.
TEST_F(ShowControlFixture, ABufferMarkedForACaesuraThatEndedDoesNotStopTheOutputAtALaterOne)
{
    CL::SongLog log("1", "Song 1");
    log.AddCaesura(CL::Caesura(960, "N1", 0));
    log.AddCaesura(CL::Caesura(1920, "N2", 0));
    SetUpShow({MakeSong("1", 2)}, {log});
    Load("1");
    // Each case ends the caesura at 960 in a different way before the one at 1920 is reached.
    const struct {
        const char* name;
        std::function<void(DemoShowControl&)> end;
    } ends[] = {
        {"a conductor took it over", [](DemoShowControl& sc) { sc.ClearPendingCaesura(); }},
        {"the control state was reset", [](DemoShowControl& sc) { sc.ResetControlVariables(); }},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        showControl->Seek(900);
        std::vector<std::uint64_t> fills;
        for (int i = 0; i < 10 && !showControl->ShouldStopForCaesura(); ++i) {
            fills.push_back(Fill(i == 0).GetFillNumber());
        }
        std::uint64_t marked = 0;
        // Keeps the last fill number that CheckCaesura accepts, the buffer marked for 960.
        for (const std::uint64_t fill : fills) {
            if (showControl->CheckCaesura(fill)) {
                marked = fill;
            }
        }
        ASSERT_NE(marked, 0u) << "no buffer was marked for the caesura at 960";
        end.end(*showControl);
        ASSERT_FALSE(showControl->HasPendingCaesura());
        // The caesura at 1920 becomes pending before any buffer is marked for it.
        showControl->ShowControl::Seek(1920);
        ASSERT_TRUE(showControl->ShouldStopForCaesura());
        EXPECT_FALSE(showControl->CheckCaesura(marked)) << "the output stops at a buffer of the caesura that ended";
    }
}

TEST_F(ShowControlFixture, TheFirstBufferUsesThePreviousTranspositionAndAChangeTakesTheNewOne)
{
    SetUpShow({MakeSong("1", 2)});
    Load("1");
    // This first buffer covers ticks 0 to 19, so the key 60 at tick 0 is already out before the
    // change.
    Fill(true);  // the pair's previous value is 0 here
    userControls.SetTransposition(2);
    std::vector<int> keys;
    for (int i = 0; i < 24; ++i) {
        // These 24 fills cover ticks 20 to 499, so only beat 2's note at 480 is struck: 61 + 2 =
        // 63.
        const auto on = NoteOns(Fill());
        keys.insert(keys.end(), on.begin(), on.end());
    }
    EXPECT_EQ(keys, (std::vector<int>{63}));  // beat 2's note, transposed by 2
}

TEST_F(ShowControlFixture, ATranspositionBeyondASignedByteTransposesTheWayItWasAsked)
{
    struct Case {
        int semitones;
        bool up;  // whether the first note (60) must sound above or below where it is written
    };
    // Values past a signed byte's range (127, 200, 1000, -200, -1000) must still move the note in
    // the asked direction and never leave it at 60.
    const Case cases[] = {{12, true}, {127, true}, {200, true}, {1000, true}, {-12, false}, {-200, false}, {-1000, false}};
    SetUpShow({MakeSong("1", 1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.semitones);
        userControls.SetTransposition(c.semitones);
        // Reading the change flag here means the flag was already read by the time the loop's
        // first Fill runs.
        userControls.GetTranspositionChanged();
        Load("1");
        Fill(true);  // the first buffer takes the pair's previous value
        showControl->Seek(0);
        VectorMidiBuffer& buffer = Fill();
        const auto struck = NoteOns(buffer);
        ASSERT_FALSE(struck.empty());
        EXPECT_EQ(struck.front() > 60, c.up) << "key " << struck.front();
        EXPECT_NE(struck.front(), 60);
    }
}

TEST_F(ShowControlFixture, SeekingOntoACaesuraWhileArmedInConductorModeHandsItToTheConductor)
{
    CL::SongLog log("1", "Song 1");
    log.AddCaesura(CL::Caesura(1920, "N1", 0));
    SetUpShow({MakeSong("1", 2)}, {log});
    Load("1");
    GuiRecorder gui;
    int jumps = 0;
    int token = 0;
    notify::callbackDispatcher.AddCallback(&token, notify::names::jumpToCaesura, [&](void*) { ++jumps; });
    // Arming with true puts the show control in conductor mode with the clock armed.
    showControl->ArmPlayback(true);  // conductor mode on, clock armed
    // Seeking onto the caesura in this state returns false and fires jumpToCaesura once. It
    // disarms the clock and leaves no caesura pending. The window is also told to expect a pickup
    // beat of 0.
    EXPECT_FALSE(showControl->Seek(1920));
    // The callback is removed before the checks, so no later notification reaches the local
    // counter.
    notify::callbackDispatcher.RemoveCallbacksForTarget(&token);

    EXPECT_EQ(jumps, 1);
    EXPECT_FALSE(clock.armed);
    EXPECT_FALSE(showControl->HasPendingCaesura());
    const auto status = gui.Of(notify::GuiEventKind::StatusFlowControl);
    const bool pickup = std::any_of(status.begin(), status.end(),
                                    [](const auto& event) { return event.text == "PickupBeat" && event.value == 0; });
    EXPECT_TRUE(pickup);
}

TEST_F(ShowControlFixture, AnEndlessVampShorterThanAClockEndsTheWindowInsteadOfHangingTheFiller)
{
    CL::SongLog log("1", "Song 1");
    // A vamp of 5 ticks, from 485 to 490, fits inside one 20-tick clock.
    log.AddVamp(CL::Vamp(485, 490, "@1", 0));
    SetUpShow({MakeSong("1", 2)}, {log});
    Load("1");
    // From 480, the first buffer covers ticks 480 to 499, which hold the whole vamp.
    showControl->Seek(480);
    VectorMidiBuffer& buffer = Fill(true);  // would walk the vamp for ever
    EXPECT_TRUE(buffer.WaitUntilReadyForOutput());
    EXPECT_GE(showControl->GetTickIndex(), 485u);
    // The fill ends inside the vamp and the buffer is still made ready for output.
    EXPECT_LT(showControl->GetTickIndex(), 490u);
}

TEST_F(ShowControlFixture, TheFirstConductorPulseClearsThePickupBeat)
{
    SetUpShow({MakeSong("1", 1)});
    Load("1");
    GuiRecorder gui;
    // Sends the PickupBeat status first; two pulses then yield one ClearPickupBeat, not one per
    // pulse.
    showControl->SendExpectsPickupBeat(0);
    notify::callbackDispatcher.Notify(notify::names::statusPulse, nullptr);
    notify::callbackDispatcher.Notify(notify::names::statusPulse, nullptr);
    std::vector<std::string> texts;
    for (const auto& event : gui.Of(notify::GuiEventKind::StatusFlowControl)) {
        texts.push_back(event.text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"PickupBeat", "ClearPickupBeat"}));
}

}  // namespace show_control_test
