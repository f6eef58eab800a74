/*
 * Checks the engine's public interface against a fresh copy of the demo show. A table of named
 * cases, each a lambda that drives one or a few members, runs as a parameterized test; every case
 * gets its own Engine fixture and observes the engine through that fixture's event log, virtual
 * MIDI output, OSC recorder and the change log files in the show copy. A second table drives each
 * mixer operation on the loaded song and checks that a reset undoes it. Separate tests cover a
 * vocal track under another track's solo, a change log whose format is newer than the engine
 * reads, and the contents of the demo show's own change log.
 */
#include "EngineFixture.h"

#include "BrixMidiError.h"
#include "LearnedCommand.h"
#include "MidiEndPoint.h"
#include "MixerSongChangedError.h"
#include "TimelineSequence.h"

#include <brix_core/Editor.h>

#include <brix_player_core/Player.h>

#include <atomic>
#include <cmath>
#include <set>
#include <fstream>
#include <iterator>

namespace interface_members_test {

using namespace engine_test;
using notify::EngineEvent;

namespace {

using Check = std::function<void(Engine&)>;

// One parameterized case: `member` names what is checked and also becomes the test's name once
// every non-alphanumeric character is turned into an underscore; `check` receives a freshly built
// Engine.
struct MemberCase {
    const char* member;
    Check check;
};

// The tick of beat `beat` of bar `bar` of a song.
unsigned int TickOf(Interface& engine, const std::string& song, const std::string& bar, unsigned int beat = 1)
{
    // Linear scan of the song's beat list; the bar is compared as a string because bar_number()
    // returns one.
    for (const TL::BarsBeats& barBeat : engine.GetBarsBeats(song)) {
        if (barBeat.bar_number() == bar && barBeat.beat == beat) {
            return barBeat.tick;
        }
    }
    // A miss is a non-fatal failure, so the calling case keeps running and its next expectation
    // compares against tick 0.
    ADD_FAILURE() << "song " << song << " has no bar " << bar << " beat " << beat;
    return 0;
}

// A fade's completion as the caller sees it: how often it ran, and a wait for the first run.
struct Completion {
    // Guards `count` and pairs with `ran`.
    std::mutex mutex;
    std::condition_variable ran;
    // How often the completion ran; a second run would show up as a count above 1.
    int count = 0;

    // The closure captures `this`, so the Completion must outlive every call the engine makes to
    // it. `also` runs first and outside the lock, so a completion that calls back into the engine
    // (such as Stop) does not hold the mutex meanwhile.
    std::function<void()> Callback(std::function<void()> also = {})
    {
        return [this, also] {
            if (also) {
                also();
            }
            // Notified under the lock: the waiter may destroy this object as soon as it sees the count.
            std::lock_guard lock(mutex);
            ++count;
            ran.notify_all();
        };
    }
    // True once the completion has run at least once; false if it has not run within 10 s.
    bool WaitForRun()
    {
        std::unique_lock lock(mutex);
        return ran.wait_for(lock, 10s, [&] { return count > 0; });
    }
};

// The editor adds to whichever song log is selected, so the song is selected first. Returns the
// event as the editor stored it, which lets a case compare its EventId with what the engine later
// reports.
cmn::BrixEvent AddToSong(CL::Editor& editor, const std::string& song, const cmn::BrixEvent& event)
{
    editor.SelectSongLogForEditing(song);
    return editor.AddEvent(event);
}

// Reads raw characters to the end of the stream, so binary content such as a tar archive comes
// through byte for byte.
std::string ReadAll(std::istream& in)
{
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each case starts on a new demo show copy with no change log file and song 1 loaded.
const std::vector<MemberCase> kMemberCases = {
    // Transport.
    {"Play",
     [](Engine& e) {
         // Play changes the state before it returns, but the started event, the MIDI output and
         // the banner arrive from the engine's threads, hence the waits that follow.
         e.engine->Play();
         EXPECT_TRUE(e.engine->GetIsPlaying()) << "playing when Play returns";
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::PlaybackStarted));
         EXPECT_TRUE(e.device.WaitForEventCount(1, 10s));
         // Banner text is the bar in four digits and the beat in two, so "0001|02" is bar 1, beat
         // 2: playback has moved past its first beat.
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::BarBeat, "0001|02"));
     }},
    {"Stop",
     [](Engine& e) {
         e.engine->Play();
         // Stopping after a beat has sounded means notes may be sounding; NoNoteHeld then checks
         // every captured note-on was later released.
         ASSERT_TRUE(e.events.WaitFor(EngineEvent::BarBeat, "0001|02"));
         e.engine->Stop();
         EXPECT_TRUE(e.engine->IsStopped());
         EXPECT_FALSE(e.engine->GetIsPlaying());
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::PlaybackStopped));
         EXPECT_TRUE(e.NoNoteHeld());
     }},
    {"Pause, GetIsPaused, Continue",
     [](Engine& e) {
         e.engine->Play();
         ASSERT_TRUE(e.events.WaitFor(EngineEvent::BarBeat, "0001|02"));
         e.engine->Pause(false);
         EXPECT_TRUE(e.engine->GetIsPaused());
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::PlaybackPaused));
         EXPECT_TRUE(e.NoNoteHeld());
         // Counts note-ons before Continue, so the wait below needs a new note and not just any
         // new event such as a controller.
         const std::size_t heard = e.NoteOns().size();
         e.engine->Continue();
         EXPECT_TRUE(e.engine->GetIsPlaying());
         EXPECT_TRUE(e.device.WaitForEventCount(e.device.GetEvents().size() + 1, 10s));
         // The predicate ignores the event list and reads the device; since the log wakes only on
         // engine events, it is rechecked whenever an engine event arrives and once more at the 10
         // s timeout.
         EXPECT_TRUE(e.events.WaitUntil([&](const auto&) { return e.NoteOns().size() > heard; }, 10s));
     }},
    {"NextSong and at the show's end",
     [](Engine& e) {
         // Shows run 1, 2, 2A, 10, so NextSong from song 1 loads song 2.
         e.engine->NextSong();
         EXPECT_EQ(e.engine->GetCurrentSongNumber(), "2");
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::SongLoaded, "2"));
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::SongTitle, "Harbour Lights"));
         e.engine->LoadSong("10");
         // At the last song NextSong neither throws nor wraps round; song 10 stays loaded.
         EXPECT_NO_THROW(e.engine->NextSong());
         EXPECT_EQ(e.engine->GetCurrentSongNumber(), "10");
     }},
    {"PrevSong and at the show's start",
     [](Engine& e) {
         e.engine->LoadSong("2");
         e.engine->PrevSong();
         EXPECT_EQ(e.engine->GetCurrentSongNumber(), "1");
         // At the first song PrevSong likewise does nothing.
         EXPECT_NO_THROW(e.engine->PrevSong());
         EXPECT_EQ(e.engine->GetCurrentSongNumber(), "1");
     }},
    {"FlowControlExit outside any region",
     [](Engine& e) {
         // Tick 1920 lies in no flow-control region, so exiting must leave the position untouched.
         e.engine->Seek(1920);
         EXPECT_NO_THROW(e.engine->FlowControlExit());
         EXPECT_EQ(e.engine->GetTickIndex(), 1920u);
     }},
    {"IsStopped, GetIsPlaying, GetIsPaused at start",
     [](Engine& e) {
         EXPECT_TRUE(e.engine->IsStopped());
         EXPECT_FALSE(e.engine->GetIsPlaying());
         EXPECT_FALSE(e.engine->GetIsPaused());
         EXPECT_FALSE(e.engine->GetIsFaded());
     }},
    // Fades.
    {"Fade, GetIsFaded, CancelFade",
     [](Engine& e) {
         e.engine->Play();
         Completion done;
         // The fade must report PlaybackFading and run its completion once; CancelFade then clears
         // the faded state without running the completion again.
         e.engine->Fade(done.Callback(), 0.05f);
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::PlaybackFading));
         ASSERT_TRUE(done.WaitForRun());
         EXPECT_TRUE(e.engine->GetIsFaded());
         e.engine->CancelFade();
         EXPECT_FALSE(e.engine->GetIsFaded());
         // `count` is read under the Completion's lock because the engine writes it from its own
         // thread.
         std::lock_guard lock(done.mutex);
         EXPECT_EQ(done.count, 1);
     }},
    {"Fade whose completion stops the engine",
     [](Engine& e) {
         e.engine->Play();
         Completion done;
         // The completion stops the engine from inside the engine's own callback; the engine must
         // end up stopped with every note released.
         e.engine->Fade(done.Callback([&] { e.engine->Stop(); }), 0.02f);
         ASSERT_TRUE(done.WaitForRun());
         EXPECT_TRUE(e.engine->IsStopped());
         EXPECT_TRUE(e.NoNoteHeld());
     }},
    {"FadeTo a linear gain, playing or not",
     [](Engine& e) {
         Completion done;
         // FadeTo works while stopped too: once done, the output gain is the target 0.5, and
         // CancelFade brings it back to 1.0.
         e.engine->FadeTo(done.Callback(), 0.02f, 0.5f);
         ASSERT_TRUE(done.WaitForRun());
         EXPECT_DOUBLE_EQ(e.engine->GetPlayer().GetOutputGain(0.0), 0.5);
         e.engine->CancelFade();
         EXPECT_DOUBLE_EQ(e.engine->GetPlayer().GetOutputGain(0.0), 1.0);
     }},
    // Position.
    {"Seek, GetTickIndex",
     [](Engine& e) {
         e.engine->Seek(1920);
         EXPECT_EQ(e.engine->GetTickIndex(), 1920u);
     }},
    {"Seek past the song's ends (a wrapped negative position)",
     [](Engine& e) {
         e.engine->LoadSong("2A");
         e.engine->Seek(1920);
         // At tick 1920, subtracting 5000 wraps the unsigned value round to 2^32 − 3080, a tick
         // far past the song's end; the engine must treat it as before the start and seek to 0.
         e.engine->Seek(e.engine->GetTickIndex() - 5000u);
         EXPECT_EQ(e.engine->GetTickIndex(), 0u);
         // Past the end the position is clamped into the song's second half rather than wrapped to
         // its start, and no other song is loaded.
         e.engine->Seek(e.engine->GetSongLength("2A") + 5000u);
         EXPECT_LE(e.engine->GetTickIndex(), e.engine->GetSongLength("2A"));
         EXPECT_GT(e.engine->GetTickIndex(), e.engine->GetSongLength("2A") / 2);
         EXPECT_EQ(e.engine->GetCurrentSongNumber(), "2A");
     }},
    {"SeekToBar",
     [](Engine& e) {
         EXPECT_TRUE(e.engine->SeekToBar("3"));
         EXPECT_EQ(e.engine->GetTickIndex(), TickOf(*e.engine, "1", "3"));
         // A bar the song lacks, an empty string, text, a fraction and a negative number are all
         // refused, and none of them moves the position off bar 3.
         for (const char* junk : {"99", "", "x", "3.5", "-1"}) {
             EXPECT_FALSE(e.engine->SeekToBar(junk)) << junk;
         }
         EXPECT_EQ(e.engine->GetTickIndex(), TickOf(*e.engine, "1", "3"));
     }},
    {"SeekToNextMeasure, SeekToPreviousMeasure",
     [](Engine& e) {
         // From tick 0 the next measure is bar 2; next and then previous comes back to bar 2.
         e.engine->SeekToNextMeasure();
         EXPECT_EQ(e.engine->GetTickIndex(), TickOf(*e.engine, "1", "2"));
         e.engine->SeekToNextMeasure();
         e.engine->SeekToPreviousMeasure();
         EXPECT_EQ(e.engine->GetTickIndex(), TickOf(*e.engine, "1", "2"));
     }},
    {"SeekRight, SeekLeft over the markers and past the last",
     [](Engine& e) {
         const unsigned int bar3 = TickOf(*e.engine, "1", "3");
         // The marker is played only after LoadNewChangeLog, so the reload must come before
         // SeekRight can find it.
         AddToSong(*e.engine->GetChangeLogEditor(), "1", CL::Marker(bar3, "Verse", ""));
         e.engine->LoadNewChangeLog();
         e.engine->SeekRight();
         EXPECT_EQ(e.engine->GetTickIndex(), bar3);
         // No marker lies to the right of bar 3, so a second SeekRight must not throw.
         EXPECT_NO_THROW(e.engine->SeekRight());
         e.engine->Seek(bar3 + 960);
         // From half a bar past the marker, SeekLeft goes back to the marker.
         e.engine->SeekLeft();
         EXPECT_EQ(e.engine->GetTickIndex(), bar3);
     }},
    {"LoadSongAtTime",
     [](Engine& e) {
         e.engine->LoadSongAtTime("2A", 1920);
         EXPECT_EQ(e.engine->GetCurrentSongNumber(), "2A");
         EXPECT_EQ(e.engine->GetTickIndex(), 1920u);
     }},
    {"LookupPage",
     [](Engine& e) {
         // Page 4 of the score lies in song 2 at bar 8; page 1 is the very start of song 1; a page
         // the score lacks throws out_of_range.
         const auto [song, tick] = e.engine->LookupPage(4);
         EXPECT_EQ(song, "2");
         EXPECT_EQ(tick, TickOf(*e.engine, "2", "8"));
         EXPECT_EQ(e.engine->LookupPage(1), std::make_pair(std::string("1"), 0u));
         EXPECT_THROW(e.engine->LookupPage(99), std::out_of_range);
     }},
    // Songs.
    {"GetCurrentSongNumber, LoadSong",
     [](Engine& e) {
         EXPECT_EQ(e.engine->GetCurrentSongNumber(), "1");
         e.engine->LoadSong("2A");
         EXPECT_EQ(e.engine->GetCurrentSongNumber(), "2A");
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::SongLoaded, "2A"));
         // Loading a song the show lacks throws and keeps the current song loaded.
         EXPECT_THROW(e.engine->LoadSong("3"), std::out_of_range);
         EXPECT_EQ(e.engine->GetCurrentSongNumber(), "2A");
     }},
    {"SongExists, GetActualSongNumber",
     [](Engine& e) {
         EXPECT_TRUE(e.engine->SongExists("2A"));
         EXPECT_FALSE(e.engine->SongExists("3"));
         // Case, leading zeros and surrounding spaces are ignored when matching a song; a number
         // no song has, such as "7", comes back unchanged.
         EXPECT_EQ(e.engine->GetActualSongNumber("2a"), "2A");
         EXPECT_EQ(e.engine->GetActualSongNumber("02"), "2");
         EXPECT_EQ(e.engine->GetActualSongNumber(" 10 "), "10");
         EXPECT_EQ(e.engine->GetActualSongNumber("7"), "7");
     }},
    {"GetSongNamesBySongNumber",
     [](Engine& e) {
         std::vector<std::string> numbers;
         for (const auto& [number, name] : e.engine->GetSongNamesBySongNumber()) {
             numbers.push_back(number);
         }
         // The map keeps the show's order, unlike the byte-wise order of the change-log panel map
         // checked further down.
         EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "2A", "10"}));
         EXPECT_EQ(e.engine->GetSongNamesBySongNumber().at("10"), "Finale");
     }},
    {"GetAttacca, SetAttacca",
     [](Engine& e) {
         // The demo show sets attacca 1 on song 1 and 0 on song 2; setting it for a song the show
         // lacks throws out_of_range.
         EXPECT_EQ(e.engine->GetAttacca("1"), 1);
         EXPECT_EQ(e.engine->GetAttacca("2"), 0);
         e.engine->SetAttacca("2", 2);
         EXPECT_EQ(e.engine->GetAttacca("2"), 2);
         e.engine->SetAttacca("1", 0);
         EXPECT_EQ(e.engine->GetAttacca("1"), 0);
         EXPECT_THROW(e.engine->SetAttacca("3", 1), std::out_of_range);
     }},
    {"GetMinStartTickIndex, GetCurrentStartTickIndex with a cut over the start",
     [](Engine& e) {
         EXPECT_EQ(e.engine->GetMinStartTickIndex(), 0u);
         EXPECT_EQ(e.engine->GetCurrentStartTickIndex(), 0u);
         // A cut over ticks 0 to 1920 moves the current start to the cut's end after the reload,
         // while the minimum start stays at 0.
         AddToSong(*e.engine->GetChangeLogEditor(), "1", CL::Cut(0, 1920, "", 0));
         e.engine->LoadNewChangeLog();
         EXPECT_EQ(e.engine->GetMinStartTickIndex(), 0u);
         EXPECT_EQ(e.engine->GetCurrentStartTickIndex(), 1920u);
     }},
    {"GetSongLength, GetSongStartTickIndex, GetSongAudioStartTick, GetSongAudioEndTick",
     [](Engine& e) {
         // The song runs past its last beat; for the demo's song 10 the audio span starts at 0 and
         // covers the whole length.
         const unsigned int last = e.engine->GetBarsBeats("10")[e.engine->GetBarsBeats("10").size() - 1].tick;
         EXPECT_GT(e.engine->GetSongLength("10"), last);
         EXPECT_EQ(e.engine->GetSongStartTickIndex("10"), 0u);
         EXPECT_EQ(e.engine->GetSongAudioStartTick("10"), 0u);
         EXPECT_EQ(e.engine->GetSongAudioEndTick("10"), e.engine->GetSongLength("10"));
         EXPECT_THROW(e.engine->GetSongLength("3"), std::out_of_range);
     }},
    // Bars.
    {"GetBarsBeats",
     [](Engine& e) {
         const auto beats = e.engine->GetBarsBeats("1");
         ASSERT_GT(beats.size(), 1u);
         EXPECT_EQ(beats[0].bar_number(), "1");
         EXPECT_EQ(beats[0].beat, 1u);
         for (std::size_t i = 1; i < beats.size(); ++i) {
             // Beats are strictly increasing in tick.
             EXPECT_LT(beats[i - 1].tick, beats[i].tick);
         }
     }},
    {"GetBarBeatByTick, GetBarBeatLeftByTick, GetBarString",
     [](Engine& e) {
         const unsigned int beat2 = TickOf(*e.engine, "1", "1", 2);
         // GetBarBeatByTick rounds up to the next beat: tick 1 gives beat 2, while a tick exactly
         // on a beat gives that beat.
         EXPECT_EQ(e.engine->GetBarBeatByTick(1).tick, beat2);
         EXPECT_EQ(e.engine->GetBarBeatByTick(beat2).tick, beat2);
         // GetBarBeatLeftByTick rounds down: one tick before beat 2 gives the first beat, at tick
         // 0.
         EXPECT_EQ(e.engine->GetBarBeatLeftByTick(beat2 - 1).tick, 0u);
         // The bar string is "bar:beat" of the beat at or before the tick; the second form names
         // the song explicitly.
         EXPECT_EQ(e.engine->GetBarString(beat2 + 1), "1:2");
         EXPECT_EQ(e.engine->GetBarString("2A", TickOf(*e.engine, "2A", "9")), "9:1");
         // A tick far past the end gives the beat at index 47 of song 1's list.
         EXPECT_EQ(e.engine->GetBarBeatByTick(1u << 30).tick, e.engine->GetBarsBeats("1")[47].tick);
     }},
    {"GetAvailableShiftAfterBarBeat",
     [](Engine& e) {
         const unsigned int beat2 = TickOf(*e.engine, "1", "1", 2);
         // With the flag set, a shift after the first beat is bounded by the next beat (one tick
         // short of it); without it, by the song's last tick.
         EXPECT_EQ(e.engine->GetAvailableShiftAfterBarBeat(0, true), beat2 - 1);
         EXPECT_EQ(e.engine->GetAvailableShiftAfterBarBeat(0, false), e.engine->GetSongLength("1") - 1);
         const auto beats = e.engine->GetBarsBeats("1");
         // At the song's last beat no later beat exists, so the bounded shift is 0.
         EXPECT_EQ(e.engine->GetAvailableShiftAfterBarBeat(beats[beats.size() - 1].tick, true), 0u);
     }},
    {"GetClickValues",
     [](Engine& e) {
         // Click values count 32nd notes (sixteen is a half note), so in 4/4 a bar is 32 and every
         // power of two up to it is allowed; in 6/8 a bar is 24 and the divisors 3, 6, 12 and 24
         // join in.
         EXPECT_EQ(e.engine->GetClickValues(0, 1920), (std::vector<int>{1, 2, 4, 8, 16, 32})) << "4/4";
         e.engine->LoadSong("2A");
         EXPECT_EQ(e.engine->GetClickValues(0, 1440), (std::vector<int>{1, 2, 3, 4, 6, 8, 12, 24})) << "6/8";
     }},
    {"GetTimeline, GetSongLog",
     [](Engine& e) {
         e.engine->LoadSong("2");
         // The timeline and song log follow the loaded song, here song 2.
         EXPECT_EQ(e.engine->GetTimeline().GetLastTickIndex(), e.engine->GetSongLength("2"));
         EXPECT_EQ(e.engine->GetSongLog().GetSongNumber(), "2");
     }},
    // Change log.
    {"SaveChangelog, GetLogVersion, GetChangelogFilename",
     [](Engine& e) {
         // The copy holds no change log file, so the filename is empty and the version starts at
         // 1.0.
         EXPECT_EQ(e.engine->GetChangelogFilename(), "");
         EXPECT_EQ(e.engine->GetLogVersion(), "1.0");
         AddToSong(*e.engine->GetChangeLogEditor(), "2", CL::Marker(0, "Top", ""));
         // Saving as version 1.1 writes demo-1.1.logdata into the show folder, returns that name,
         // and makes the file current under its full path.
         const std::string name = e.engine->SaveChangelog(1, 1);
         EXPECT_EQ(name, "demo-1.1.logdata");
         EXPECT_EQ(e.engine->GetLogVersion(), "1.1");
         EXPECT_EQ(e.engine->GetChangelogFilename(), (e.show.Folder() / name).string());
         const CL::ChangeLog saved = CL::ReadLogDataFile(e.show.Folder() / name);
         EXPECT_EQ(saved.GetVersion(), cmn::BRIXVersion(1, 1));
         EXPECT_EQ(saved.GetSongLog("2").GetMarkers().GetMarkers().size(), 1u);
     }},
    {"LoadNewChangeLog, GetChangeLogEditor",
     [](Engine& e) {
         ASSERT_NE(e.engine->GetChangeLogEditor(), nullptr);
         AddToSong(*e.engine->GetChangeLogEditor(), "1", CL::Marker(1920, "Verse", ""));
         // The edit is in the editor but not yet in the played song log; only the reload moves it
         // across.
         EXPECT_TRUE(e.engine->GetSongLog().GetMarkers().GetMarkers().empty()) << "played only after a reload";
         e.engine->LoadNewChangeLog();
         EXPECT_EQ(e.engine->GetSongLog().GetMarkers().GetMarkers().size(), 1u);
     }},
    {"SetChangelogFilename",
     [](Engine& e) {
         CL::ChangeLog log;
         CL::SongLog song("2", "Harbour Lights");
         song.AddMarker(CL::Marker(0, "From file", "M1"));
         log.AddSongLog(song);
         log.SetVersion(cmn::BRIXVersion(3, 0));
         const auto path = CL::WriteLogDataFile(e.show.Folder(), "other", log);
         // Switching files reads that file's version (3.0) and events, so song 2 now carries
         // marker M1.
         e.engine->SetChangelogFilename(path.string());
         EXPECT_EQ(e.engine->GetChangelogFilename(), path.string());
         EXPECT_EQ(e.engine->GetLogVersion(), "3.0");
         e.engine->LoadSong("2");
         ASSERT_EQ(e.engine->GetMarkers().size(), 1u);
         EXPECT_EQ(e.engine->GetMarkers()[0]->EventId(), "M1");
         // A missing file throws fennic::IoError and keeps the previously loaded version.
         EXPECT_THROW(e.engine->SetChangelogFilename((e.show.Folder() / "missing-1.0.logdata").string()),
                      fennic::IoError);
         EXPECT_EQ(e.engine->GetLogVersion(), "3.0");
     }},
    {"LoadChangeLogEditor",
     [](Engine& e) {
         CL::ChangeLog log;
         CL::SongLog song("1", "Overture");
         song.AddMarker(CL::Marker(0, "Newest", "M9"));
         log.AddSongLog(song);
         log.SetVersion(cmn::BRIXVersion(4, 2));
         // Writing under the name "demo" makes this file the one LoadChangeLogEditor picks up; its
         // returned path must match the engine's filename afterwards.
         const auto path = CL::WriteLogDataFile(e.show.Folder(), "demo", log);
         // The old editor is compared by address only, since it may be gone after the reload.
         const CL::Editor* before = e.engine->GetChangeLogEditor();
         e.engine->LoadChangeLogEditor();
         EXPECT_NE(e.engine->GetChangeLogEditor(), before);
         EXPECT_EQ(e.engine->GetLogVersion(), "4.2");
         EXPECT_EQ(e.engine->GetChangelogFilename(), path.string());
         // Unlike an edit through the editor, a reloaded editor is played at once, with no
         // LoadNewChangeLog.
         EXPECT_EQ(e.engine->GetSongLog().GetMarkers().GetMarkers().size(), 1u) << "played at once";
     }},
    {"GetTempoScaleWarnings",
     [](Engine& e) {
         EXPECT_EQ(e.engine->GetTempoScaleWarnings(), "");
         // A file may hold factors the editor would refuse.
         CL::ChangeLog log;
         CL::SongLog song("2A", "Harbour Lights (Reprise)");
         // Bars of 6/8 are 1440 ticks, so tick 2880 begins bar 3 and tick 4320 bar 4; scale 1.5
         // raises no warning, while 3.0 is reported as playing at 2.00 and 0.25 at 0.50.
         song.AddTempoScale(CL::TempoScale(0, 1440, "T1", 1.5));
         song.AddTempoScale(CL::TempoScale(2880, 4320, "T2", 3.0));
         song.AddTempoScale(CL::TempoScale(4320, 5760, "T3", 0.25));
         log.AddSongLog(song);
         e.engine->SetChangelogFilename(CL::WriteLogDataFile(e.show.Folder(), "demo", log).string());
         EXPECT_EQ(e.engine->GetTempoScaleWarnings(),
                   "Song 2A, bar 3: the tempo scale 3.00 plays as 2.00.\n"
                   "Song 2A, bar 4: the tempo scale 0.25 plays as 0.50.\n");
     }},
    {"GetChangeLogPanelEvents, GetMarkers",
     [](Engine& e) {
         // The panel lists the cut but not the marker; markers come from GetMarkers, which reads
         // the editor's state without a reload.
         AddToSong(*e.engine->GetChangeLogEditor(), "1", CL::Marker(0, "Top", ""));
         const auto cut = AddToSong(*e.engine->GetChangeLogEditor(), "1", CL::Cut(1920, 3840, "", 0));
         const auto panel = e.engine->GetChangeLogPanelEvents();
         ASSERT_EQ(panel.size(), 1u);
         EXPECT_EQ(panel[0]->EventId(), cut.EventId());
         EXPECT_EQ(e.engine->GetMarkers().size(), 1u);
     }},
    {"GetChangeLogPanelEventsForAllSongs, GetMarkersForAllSongs",
     [](Engine& e) {
         AddToSong(*e.engine->GetChangeLogEditor(), "10", CL::Cut(0, 1920, "", 0));
         AddToSong(*e.engine->GetChangeLogEditor(), "2", CL::Marker(0, "Top", ""));
         const auto events = e.engine->GetChangeLogPanelEventsForAllSongs();
         std::vector<std::string> order;
         for (const auto& [song, list] : events) {
             order.push_back(song);
         }
         // Here the map orders songs byte-wise, so "10" sorts before "2".
         EXPECT_EQ(order, (std::vector<std::string>{"1", "10", "2", "2A"})) << "byte-wise";
         EXPECT_EQ(events.at("10").size(), 1u);
         // Song 2 has an entry even though its only event, a marker, does not appear in the panel.
         EXPECT_EQ(events.at("2").size(), 0u);
         EXPECT_EQ(e.engine->GetMarkersForAllSongs().at("2").size(), 1u);
     }},
    // Mixing and audio.
    {"SetTempoScale, UpdateOnce",
     [](Engine& e) {
         // The tempo scale is reported as a percentage followed by a newline, starting at 100%.
         ASSERT_TRUE(e.events.WaitFor(EngineEvent::TempoScale, "100%\n"));
         e.engine->SetTempoScale(1.5);
         e.engine->UpdateOnce();
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::TempoScale, "150%\n"));
         // A tempo of 180.00 is 1.5 times 120, the tempo song 1 is playing at.
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::Tempo, "180.00"));
     }},
    {"SetTransposition, UpdateOnce",
     [](Engine& e) {
         e.engine->SetTransposition(2);
         e.engine->UpdateOnce();
         // The transposition event carries the semitone count as its value.
         EXPECT_TRUE(e.events.WaitUntil([](const auto& events) {
             return std::any_of(events.begin(), events.end(), [](const Received& r) {
                 return r.event == EngineEvent::Transposition && r.value == 2;
             });
         }));
         EXPECT_TRUE(e.events.WaitFor(EngineEvent::Key, "D major"));
     }},
    {"SetVolume, GetVolume (master and user, linear gains)",
     [](Engine& e) {
         e.engine->SetVolume(0.5);
         EXPECT_DOUBLE_EQ(e.engine->GetVolume(), 0.5);
         // The volume event reports the gain in thousandths: master 0.5 gives 500.
         EXPECT_TRUE(e.events.WaitUntil([](const auto& events) {
             return !events.empty() && events.back().event == EngineEvent::StatusVolume && events.back().value == 500;
         }));
         e.engine->SetVolume(0.4, brix_audio::VolumeType::User);
         EXPECT_DOUBLE_EQ(e.engine->GetVolume(brix_audio::VolumeType::User), 0.4);
         // The reported value is master times user: 0.5 × 0.4 × 1000 = 200.
         EXPECT_EQ(e.events.All().back().value, 200);
         e.engine->SetVolume(3.0, brix_audio::VolumeType::User);
         // A user gain above 1.0 is clamped to 1.0.
         EXPECT_DOUBLE_EQ(e.engine->GetVolume(brix_audio::VolumeType::User), 1.0);
         // NaN is refused with invalid_argument and leaves the master gain at 0.5.
         EXPECT_THROW(e.engine->SetVolume(std::nan("")), std::invalid_argument);
         EXPECT_DOUBLE_EQ(e.engine->GetVolume(), 0.5);
     }},
    {"SetOutputDeviceUid, GetOutputDeviceUid",
     [](Engine& e) {
         e.engine->SetOutputDeviceUid("hw:1,0");
         EXPECT_EQ(e.engine->GetOutputDeviceUid(), "hw:1,0");
     }},
    {"GetOutputPathMap, onAddOutputhPath, onRemoveOutputhPath",
     [](Engine& e) {
         EXPECT_TRUE(e.engine->GetOutputPathMap().empty());
         e.engine->onAddOutputhPath(CL::OutputPath("p1", "Band", "dev", "Device"));
         e.engine->onAddOutputhPath(CL::OutputPath("p2", "Click", "", ""));
         // Adding a path under an existing id (p1) replaces it; removal matches by id alone, as
         // the blank fields of p2 show.
         e.engine->onAddOutputhPath(CL::OutputPath("p1", "Band renamed", "dev", "Device"));
         e.engine->onRemoveOutputhPath(CL::OutputPath("p2", "", "", ""));
         const auto paths = e.engine->GetOutputPathMap();
         ASSERT_EQ(paths.size(), 1u);
         EXPECT_EQ(paths.at("p1").GetName(), "Band renamed");
         // Output paths are saved into the change log file along with the songs.
         const auto saved = CL::ReadLogDataFile(e.show.Folder() / e.engine->SaveChangelog(1, 1));
         ASSERT_EQ(saved.GetOutputPaths().size(), 1u);
         EXPECT_EQ(saved.GetOutputPaths().at("p1").GetName(), "Band renamed");
     }},
    // MIDI remote control.
    {"GetMidiSources, HasMidiSource, SetMidiSource, GetConnectedSourceIndex",
     [](Engine& e) {
         // The virtual input must stay alive while the engine lists and opens it, so it lives for
         // the whole case.
         winmm_virtual::VirtualMidiInput input(u"engine test input");
         const auto sources = e.engine->GetMidiSources();
         const auto row = std::find_if(sources.begin(), sources.end(), [](const MidiEndPoint& source) {
             return source.GetSourceName() == "engine test input";
         });
         ASSERT_NE(row, sources.end());
         EXPECT_FALSE(e.engine->HasMidiSource());
         e.engine->SetMidiSource(static_cast<int>(row - sources.begin()));
         EXPECT_TRUE(e.engine->HasMidiSource());
         // The connected index is the row passed to SetMidiSource.
         EXPECT_EQ(e.engine->GetConnectedSourceIndex(), row - sources.begin());
         // One past the last row throws MidiPortError, while -2 throws out_of_range.
         EXPECT_THROW(e.engine->SetMidiSource(static_cast<int>(sources.size())), MidiPortError);
         EXPECT_THROW(e.engine->SetMidiSource(-2), std::out_of_range);
     }},
    {"LearnMidiCommand, IsMidiCommandLearning, GetLearnedCommands, GetHasConductBeat",
     [](Engine& e) {
         winmm_virtual::VirtualMidiInput input(u"engine test input");
         const auto sources = e.engine->GetMidiSources();
         for (std::size_t row = 0; row < sources.size(); ++row) {
             if (sources[row].GetSourceName() == "engine test input") {
                 e.engine->SetMidiSource(static_cast<int>(row));
             }
         }
         ASSERT_TRUE(e.engine->HasMidiSource());
         EXPECT_FALSE(e.engine->GetHasConductBeat());
         // Command 0 is "Conduct Beat"; after learning it the engine reports a conduct beat.
         e.engine->LearnMidiCommand(0);
         EXPECT_TRUE(e.engine->IsMidiCommandLearning(0));
         // A note-on on the fourth channel (status 0x93), note 40, velocity 100.
         input.Inject(0x93, 40, 100);
         // The learned event packs command, status and first data byte: (0 << 16) | (0x93 << 8) |
         // 40 = 0x9328.
         const int packed = (0 << 16) | (0x93 << 8) | 40;
         EXPECT_TRUE(e.events.WaitUntil([&](const auto& events) {
             return std::any_of(events.begin(), events.end(), [&](const Received& r) {
                 return r.event == EngineEvent::LearnedMIDICommand && r.value == packed;
             });
         }));
         // Learning ends with the first message received.
         EXPECT_FALSE(e.engine->IsMidiCommandLearning(0));
         // The learned command stores the kind (0x90) and a zero-based channel (3) separately.
         EXPECT_EQ(e.engine->GetLearnedCommands().at(0), (midi_commands::LearnedCommand{0, 0x90, 3, 40}));
         EXPECT_TRUE(e.engine->GetHasConductBeat());
         EXPECT_TRUE(e.engine->GetPlayer().GetName().size() > 0);
     }},
    {"SetMidiCommand, GetCommandNames, GetAllowedCommandStatuses",
     [](Engine& e) {
         e.engine->SetMidiCommand(2, 0xB0, 1, 64);
         EXPECT_EQ(e.engine->GetLearnedCommands().at(2), (midi_commands::LearnedCommand{2, 0xB0, 1, 64}));
         EXPECT_TRUE(e.events.WaitUntil([](const auto& events) {
             return std::any_of(events.begin(), events.end(), [](const Received& r) {
                 // Set with kind 0xB0 and channel 1, the learned event reports status 0xB1: the
                 // kind ORed with the channel, giving (2 << 16) | (0xB1 << 8) | 64.
                 return r.event == EngineEvent::LearnedMIDICommand && r.value == ((2 << 16) | (0xB1 << 8) | 64);
             });
         }));
         // The same message for another command takes it away from the first.
         e.engine->SetMidiCommand(3, 0xB0, 1, 64);
         EXPECT_TRUE(e.events.WaitUntil([](const auto& events) {
             return std::any_of(events.begin(), events.end(), [](const Received& r) {
                 // The cancel event's value is the id of the command that lost its message, 2.
                 return r.event == EngineEvent::MIDICommandCanceled && r.value == 2;
             });
         }));
         const auto names = e.engine->GetCommandNames();
         EXPECT_EQ(names.at(0), "Conduct Beat");
         EXPECT_EQ(names.at(2), "Play");
         // Only note-on, control change and program change can be learned.
         EXPECT_EQ(e.engine->GetAllowedCommandStatuses(), (std::vector<int>{0x90, 0xB0, 0xC0}));
     }},
    // OSC.
    {"SetOscControlDefaultPort, DoOscProcessing",
     [](Engine& e) {
         e.engine->SetOscControlDefaultPort(53000);
         // The port goes straight to the OSC callback through SetDefaultPort.
         EXPECT_EQ(e.osc->defaultPort, 53000);
         AddToSong(*e.engine->GetChangeLogEditor(), "1", CL::Osc(960, "Q1", CL::OscProperties("/go", "n1")));
         e.engine->LoadNewChangeLog();
         e.engine->DoOscProcessing(true);
         // The cue sits at tick 960; doubling the tempo reaches it sooner.
         e.engine->SetTempoScale(2.0);
         e.engine->Play();
         EXPECT_TRUE(e.osc->WaitForExecuted(1));
     }},
    {"GetNetworks, GetNetwork",
     [](Engine& e) {
         const CL::NetworkPath lights("Lights", "n1", "127.0.0.1", 53000, false);
         e.engine->GetChangeLogEditor()->UpdateNetworks({lights});
         // Networks set through the editor show at once, while GetNetwork by id sees them only
         // after the reload.
         EXPECT_EQ(e.engine->GetNetworks(), CL::NetworkPathVectorT{lights});
         e.engine->LoadNewChangeLog();
         EXPECT_EQ(e.engine->GetNetwork("n1"), lights);
         // An unknown id gives a default-constructed NetworkPath.
         EXPECT_EQ(e.engine->GetNetwork("gone"), CL::NetworkPath());
     }},
    // Life and score.
    {"Shutdown",
     [](Engine& e) {
         e.engine->Play();
         ASSERT_TRUE(e.events.WaitFor(EngineEvent::BarBeat, "0001|02"));
         e.engine->Shutdown();
         EXPECT_TRUE(e.engine->IsStopped());
         // A second Shutdown must not throw.
         EXPECT_NO_THROW(e.engine->Shutdown());
         // A use count of 1 means only the fixture still holds the OSC recorder.
         EXPECT_EQ(e.osc.use_count(), 1) << "the engine lets go of its OSC callback";
         const std::size_t after = e.device.GetEvents().size();
         // After Shutdown no further MIDI reaches the device, even with 200 ms to spare.
         EXPECT_FALSE(e.device.WaitForEventCount(after + 1, 200ms));
     }},
    {"GetScoreTar",
     [](Engine& e) {
         std::ifstream file(e.show.Folder() / "score.tar", std::ios::binary);
         // The expectation is the show's score.tar byte for byte, or empty when the show has none.
         const std::string expected = file.is_open() ? ReadAll(file) : std::string();
         EXPECT_EQ(ReadAll(e.engine->GetScoreTar()), expected);
     }},
};

class EveryInterfaceMember : public ::testing::TestWithParam<MemberCase> {};

TEST_P(EveryInterfaceMember, WorksOnTheDemoShow)
{
    // A new fixture per case, so no case sees another's engine state, edits or files.
    Engine e;
    GetParam().check(e);
}

// Test names may only hold letters, digits and underscores, so "Pause, GetIsPaused, Continue"
// becomes "Pause__GetIsPaused__Continue"; the cast to unsigned char keeps isalnum defined for
// every byte.
INSTANTIATE_TEST_SUITE_P(Engine, EveryInterfaceMember, ::testing::ValuesIn(kMemberCases),
                         [](const ::testing::TestParamInfo<MemberCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.member)) {
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace

namespace {

// The mixer of the loaded song, reached as the mixer window reaches it: through TarnwickInterface, for
// the song it shows.
struct MixerCase {
    const char* operation;
    // Applies one change to one track of the given song.
    std::function<void(TarnwickInterface&, const std::string& song, std::uint16_t track)> set;
    // True when the track's mix shows that change.
    std::function<bool(const TrackMix&)> changed;
};

// Each value differs from the demo's default, which the test asserts before setting it.
const std::vector<MixerCase> kMixerCases = {
    {"volume", [](TarnwickInterface& m, const std::string& s, std::uint16_t t) { m.SetTrackVolume(s, t, 33); },
     [](const TrackMix& t) { return t.volume == 33; }},
    {"pan", [](TarnwickInterface& m, const std::string& s, std::uint16_t t) { m.SetTrackPan(s, t, 10); },
     [](const TrackMix& t) { return t.pan == 10; }},
    {"program", [](TarnwickInterface& m, const std::string& s, std::uint16_t t) { m.SetTrackProgramId(s, t, 42); },
     [](const TrackMix& t) { return t.programId == 42; }},
    {"mute", [](TarnwickInterface& m, const std::string& s, std::uint16_t t) { m.SetTracksAreMuted(s, {t}, true); },
     [](const TrackMix& t) { return t.isMuted; }},
    {"solo", [](TarnwickInterface& m, const std::string& s, std::uint16_t t) { m.SetTracksAreSoloed(s, {t}, true); },
     [](const TrackMix& t) { return t.isSoloed; }},
};

TEST(EngineMixer, KeepsEverySettingOfTheCurrentSongUntilReset)
{
    Engine e;
    TarnwickInterface& mixer = *e.engine;
    // Mixer calls name the song, and here it must be the loaded one.
    const std::string song = mixer.GetCurrentSongNumber();
    const SongMix defaults = mixer.GetSongMix(song);
    ASSERT_FALSE(defaults.tracks.empty());
    // Works on whichever track sorts first in the song's mix.
    const std::uint16_t track = defaults.tracks.begin()->first;
    for (const MixerCase& c : kMixerCases) {
        SCOPED_TRACE(c.operation);
        ASSERT_FALSE(c.changed(mixer.GetSongMix(song).tracks.at(track)));
        c.set(mixer, song, track);
        EXPECT_TRUE(c.changed(mixer.GetSongMix(song).tracks.at(track)));
        // Resets after each operation, so each one is checked against the defaults on its own.
        mixer.ResetMixerToDefaultSettings(song);
        EXPECT_EQ(mixer.GetSongMix(song), defaults);
    }
    // A track number the song lacks throws out_of_range.
    EXPECT_THROW(mixer.SetTrackVolume(song, 0x7FFF, 33), std::out_of_range);
    // The mix of a song the player has not loaded is not read.
    ASSERT_NE(song, "2");
    // Only the loaded song's mix can be read; any other song throws MixerSongChangedError.
    EXPECT_THROW(mixer.GetSongMix("2"), MixerSongChangedError);
}

TEST(EngineMixer, AVocalTrackMutedByAnotherSoloFallsSilent)
{
    Engine e;
    TarnwickInterface& mixer = *e.engine;
    SongMix mix;
    // Loads each song in show order until one has a track 16, leaving that song loaded for
    // playback.
    for (const auto& [song, name] : mixer.GetSongNamesBySongNumber()) {
        mixer.LoadSong(song);
        mix = mixer.GetSongMix(mixer.GetCurrentSongNumber());
        if (mix.tracks.contains(16)) {
            break;
        }
    }
    ASSERT_TRUE(mix.tracks.contains(16));
    EXPECT_TRUE(mix.tracks.at(16).isVocalTrack);
    EXPECT_FALSE(mix.tracks.at(0).isVocalTrack);
    // Soloing track 1 mutes every other track, vocal track 16 among them.
    mixer.SetTracksAreSoloed(mix.songNumber, {1}, true);
    // Doubling the tempo reaches bar 2 sooner.
    mixer.SetTempoScale(2.0);
    mixer.Play();
    ASSERT_TRUE(e.events.WaitFor(EngineEvent::BarBeat, "0002|01"));
    mixer.Stop();
    for (const auto& note : e.NoteOns()) {
        // The low nibble of the status is the zero-based channel, so 0 is channel 1.
        EXPECT_NE(note.status & 0x0F, 0) << "track 0 (port 0, channel 1) is silent";
    }
    // Something must still have played, otherwise the check above proves nothing.
    EXPECT_FALSE(e.NoteOns().empty());
}

TEST(EngineLife, AChangeLogOfANewerFormatFailsTheConstructionWithItsOwnError)
{
    ShowCopy show;
    winmm_virtual::VirtualMidiOutput device(u"engine test output");
    // The file holds the change log magic followed by a format number one above what the engine
    // reads, written in the machine's own byte order.
    std::string bytes(CL::kLogDataMagic);
    const std::uint32_t format = CL::kLogDataFormat + 1;
    bytes.append(reinterpret_cast<const char*>(&format), sizeof format);
    std::ofstream(show.Folder() / "demo-9.0.logdata", std::ios::binary) << bytes;
    // The error comes from the constructor itself, so no engine object is left to shut down.
    EXPECT_THROW(brix::Tarnwick2Interface(show.Folder().string(), show.DataFolder().string(), nullptr),
                 CL::ChangeLogVersionError);
    // The show still opens once the file is gone.
    std::filesystem::remove(show.Folder() / "demo-9.0.logdata");
    brix::Tarnwick2Interface engine(show.Folder().string(), show.DataFolder().string(), nullptr);
    // The show opens as usual, with song 1 loaded.
    EXPECT_EQ(engine.GetCurrentSongNumber(), "1");
}

TEST(EngineChangeLog, TheDemoShowStartsWithItsOwnChangeLogVersion)
{
    ShowCopy show;
    // ShowCopy leaves out the demo's own change log, so it is copied back in for this test.
    std::filesystem::copy(std::filesystem::path(BRIX_DEMO_SHOW_DIR) / "lanterns_on_the_quay-1.0.logdata", show.Folder());
    winmm_virtual::VirtualMidiOutput device(u"engine test output");
    brix::Tarnwick2Interface engine(show.Folder().string(), show.DataFolder().string(), nullptr);

    EXPECT_EQ(engine.GetLogVersion(), "1.0");
    std::set<std::string> ids;
    for (const auto& [song, events] : engine.GetChangeLogPanelEventsForAllSongs()) {
        for (const auto& event : events) {
            // Null entries in the panel lists are skipped.
            if (event) {
                ids.insert(song + ":" + event->EventId());
            }
        }
    }
    // Each id is prefixed with its song number, since ids are only unique within a song.
    for (const char* id : {"1:@1", "1:B1", "1:N1", "2:A1", "2:C1", "2:F1", "2:L1", "2:S1"}) {
        EXPECT_TRUE(ids.contains(id)) << id;
    }
    const auto networks = engine.GetNetworks();
    ASSERT_EQ(networks.size(), 1u);
    EXPECT_EQ(networks.front().NetworkId(), "lights");
    // Stops the engine's threads before the engine, device and show copy leave scope.
    engine.Shutdown();
}

}  // namespace

}  // namespace interface_members_test
