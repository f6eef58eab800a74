#include "PlayerHarness.h"

#include "MidiAppGuiUpdate.h"

#include <brix_player_core/GuiUpdate.h>

#include <gtest/gtest.h>

#include <brix_core/ShowFolder.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// Named, not anonymous: the test sources of this program are compiled together in batches.
namespace player_end_to_end {

using namespace app_test;

constexpr int kPiano = 0;  // track 0: port 0, channel 0
constexpr int kBass = 1;   // track 1: port 0, channel 1
constexpr unsigned int kBar44 = 1920;

std::vector<int> KeysOf(const std::vector<HeardNote>& notes, std::size_t from = 0)
{
    std::vector<int> keys;
    for (std::size_t i = from; i < notes.size(); ++i) {
        keys.push_back(notes[i].key);
    }
    return keys;
}

double SecondsBetween(const HeardNote& a, const HeardNote& b)
{
    return std::chrono::duration<double>(b.at - a.at).count();
}

// How long the heard notes [from, to) took against how long they should take (their ideal times in
// seconds): the slope of the least-squares line through (ideal, heard). 1 is the tempo in force, 1.1
// a tempo 10 % too slow. A single note sent late by a busy machine barely moves it.
double DurationRatio(const std::vector<HeardNote>& heard, const std::vector<double>& ideal, std::size_t from,
                     std::size_t to)
{
    const double n = static_cast<double>(to - from);
    double meanIdeal = 0.0;
    double meanHeard = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        meanIdeal += ideal[i] / n;
        meanHeard += SecondsBetween(heard[from], heard[i]) / n;
    }
    double covariance = 0.0;
    double variance = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        const double x = ideal[i] - meanIdeal;
        covariance += x * (SecondsBetween(heard[from], heard[i]) - meanHeard);
        variance += x * x;
    }
    return covariance / variance;
}

// How far behind its ideal time (seconds from the first heard note) the clock's grid played the
// heard notes [from, to): the least lateness among them. A late clock delays single notes and the clock
// then catches up with its grid; only a clock so late that its timing starts anew moves the grid.
double GridOffset(const std::vector<HeardNote>& heard, const std::vector<double>& ideal, std::size_t from,
                  std::size_t to)
{
    double offset = std::numeric_limits<double>::infinity();
    for (std::size_t i = from; i < to; ++i) {
        offset = std::min(offset, SecondsBetween(heard.front(), heard[i]) - (ideal[i] - ideal.front()));
    }
    return offset;
}

// A busy machine delays single clocks: the tempo heard over a bar or more stays within this of the
// tempo in force, while a wrong tempo (a tempo change or scale not applied) is 10 % off or more.
constexpr double kTempoTolerance = 0.05;

// Repeats a timed run until onTime(its measure) holds, up to kTimedRuns runs, and gives the last run's
// measure. Each run's measure is printed (describe(measure)), so a drift that one run in some shows
// stays in the test's log even when a later run is on time.
// Why three: beside two busy loops on its two cores, a run is spoilt by a clock fired so late that its
// timing starts anew about one time in ten (7 of 100 attacca runs, 9 of 50 tempo-change runs), and
// mostly alone: three runs in a row were spoilt once in those 150. A fault of the player's shows in
// every run and fails all three.
constexpr int kTimedRuns = 3;
template <class Run, class OnTime, class Describe>
auto UntilOnTime(Run run, OnTime onTime, Describe describe)
{
    for (int number = 1;; ++number) {
        auto measure = run();
        const bool onTimeNow = onTime(measure);
        std::cout << "[ timing   ] run " << number << " of up to " << kTimedRuns << ": " << describe(measure)
                  << (onTimeNow ? " (on time)" : " (off)") << std::endl;
        if (onTimeNow || number == kTimedRuns) {
            return measure;
        }
    }
}

// The notes heard since `from` notes had been heard.
std::vector<HeardNote> HeardSince(const PlayerHarness& harness, int channel, std::size_t from)
{
    const auto all = harness.NotesHeard(channel);
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

TEST(MidiPlayerEndToEnd, PlaysTheNotesInOrderAtTheTempoInForceAcrossATempoChange)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    const unsigned int from = 7 * kBar44;  // bar 8 at 120; bar 9 (15360) at 132
    const unsigned int to = 9 * kBar44;
    std::vector<unsigned int> ticks;
    const std::vector<int> expected = harness.SongNotes("1", kPiano, from, to, &ticks);
    ASSERT_GT(expected.size(), 4u);
    std::vector<double> ideal;
    for (const unsigned int tick : ticks) {
        ideal.push_back(player.showControl.ConvertTickIndexToSeconds(tick));
    }
    const auto bar9 = static_cast<std::size_t>(std::find_if(ticks.begin(), ticks.end(),
                                                            [](unsigned int tick) { return tick >= 8 * kBar44; }) -
                                               ticks.begin());
    ASSERT_GE(bar9, 4u);
    ASSERT_GE(ticks.size() - bar9, 4u);

    struct Heard {
        std::vector<int> keys;
        double bar8 = 0.0;  // how long bar 8 took against the tempo map
        double bar9 = 0.0;
    };
    const Heard heard = UntilOnTime(
        [&] {
            const std::size_t before = harness.NotesHeard(kPiano).size();
            player.Seek(from);
            player.Play();
            const bool all = harness.WaitForNotes(kPiano, before + expected.size());
            player.Stop();
            EXPECT_TRUE(all);
            const auto notes = HeardSince(harness, kPiano, before);
            auto keys = KeysOf(notes);
            keys.resize(expected.size());
            if (!all) {
                return Heard{keys};
            }
            return Heard{keys, DurationRatio(notes, ideal, 0, bar9), DurationRatio(notes, ideal, bar9, ticks.size())};
        },
        [](const Heard& h) {
            return std::abs(h.bar8 - 1.0) <= kTempoTolerance && std::abs(h.bar9 - 1.0) <= kTempoTolerance;
        },
        [](const Heard& h) {
            return testing::PrintToString(h.bar8) + " and " + testing::PrintToString(h.bar9) +
                   " of the tempo map's durations of bars 8 and 9";
        });
    EXPECT_EQ(heard.keys, expected);
    // Bar 8 is heard at 120 and bar 9 at 132, as the tempo map says.
    EXPECT_NEAR(heard.bar8, 1.0, kTempoTolerance) << "bar 8";
    EXPECT_NEAR(heard.bar9, 1.0, kTempoTolerance) << "bar 9";
}

TEST(MidiPlayerEndToEnd, PauseSilencesEveryPortAndContinuePlaysOnFromThePausedPosition)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.SetTempoScale(2.0);
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(kPiano, 6));
    const std::size_t beforePause = harness.EventCount();
    player.Pause();
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Paused);
    EXPECT_TRUE(harness.AllNotesOffSentAfter(beforePause));
    EXPECT_FALSE(player.GetOutputShouldRun());
    const unsigned int pausedAt = player.GetShowControl().GetLastSeekTickIndex();

    const std::size_t heardBefore = harness.NotesHeard(kPiano).size();
    player.Continue();
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Playing);
    ASSERT_TRUE(harness.WaitForNotes(kPiano, heardBefore + 3));
    player.Stop();
    // Playback went on from where the listener was: the next piano notes of the song from there.
    const std::vector<int> expected = harness.SongNotes("1", kPiano, pausedAt, 23040);
    const auto heard = KeysOf(harness.NotesHeard(kPiano), heardBefore);
    ASSERT_GE(heard.size(), 3u);
    const std::vector<int> next(expected.begin(), expected.begin() + 3);
    const std::vector<int> got(heard.begin(), heard.begin() + 3);
    const bool heldThenNext = got == next || std::vector<int>(heard.begin() + 1, heard.begin() + 3) ==
                                                 std::vector<int>(expected.begin(), expected.begin() + 2);
    EXPECT_TRUE(heldThenNext) << "pausedAt " << pausedAt;
}

TEST(MidiPlayerEndToEnd, StopSendsAllNotesOffOnEveryPortAndPlayStartsAgain)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("2A");
    player.SetTempoScale(2.0);
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(-1, 4));
    const std::size_t beforeStop = harness.EventCount();
    player.Stop();
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
    EXPECT_TRUE(harness.AllNotesOffSentAfter(beforeStop));

    const std::size_t heard = harness.NotesHeard().size();
    player.Play();
    EXPECT_TRUE(harness.WaitForNotes(-1, heard + 2));
    player.Stop();
}

TEST(MidiPlayerEndToEnd, SeekSoundsTheNotesHeldAtTheNewPositionWhetherPlayingOrStopped)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    constexpr int kStrings = 2;
    player.LoadSong("1");
    player.SetTempoScale(2.0);
    // A tick in the middle of a bar, where the strings hold a chord.
    const unsigned int targets[] = {4 * kBar44 + 700, 9 * kBar44 + 700};
    for (const bool playing : {true, false}) {
        for (const unsigned int target : targets) {
            SCOPED_TRACE(testing::Message() << (playing ? "playing" : "stopped") << " seek to " << target);
            std::vector<int> held = harness.NotesHeldAt("1", kStrings, target);
            ASSERT_FALSE(held.empty());
            if (playing) {
                player.Play();
                ASSERT_TRUE(harness.WaitForNotes(kPiano, harness.NotesHeard(kPiano).size() + 1));
            }
            // The seek silences every channel before the new position sounds; a buffer of the old
            // position may still be going out now, and ends before that.
            const std::size_t before = harness.EventCount();
            player.Seek(target);
            if (!playing) {
                player.Play();
            }
            ASSERT_TRUE(harness.WaitUntil(
                [&] { return harness.NotesHeardAfterAllNotesOff(kStrings, before).size() >= held.size(); }));
            auto first = KeysOf(harness.NotesHeardAfterAllNotesOff(kStrings, before));
            first.resize(held.size());
            std::sort(first.begin(), first.end());
            std::sort(held.begin(), held.end());
            EXPECT_EQ(first, held);
            player.Stop();
        }
    }
}

TEST(MidiPlayerEndToEnd, NextAndPreviousSongFollowTheChangeLogOrder)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    EXPECT_FALSE(player.NextSong());
    EXPECT_EQ(player.GetActiveSongNumber().Get(), "2");
    const auto loaded = harness.gui.Of(notify::GuiEventKind::SongLoaded);
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded.back().text, "2");

    // At the start of a song "previous" goes to the song before; further in, back to the start.
    struct Case {
        unsigned int guiTickAfterStart;
        std::string song;
    };
    const Case cases[] = {{1920, "1"}, {1921, "2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.guiTickAfterStart);
        player.LoadSong("2");
        const unsigned int start = player.GetMidiShowControl().GetStartTickIndex();
        gui::GetGuiUpdate().SendGuiUpdateWithoutCaesura(start + c.guiTickAfterStart);
        player.PreviousSong();
        EXPECT_EQ(player.GetActiveSongNumber().Get(), c.song);
        EXPECT_EQ(player.GetShowControl().GetTickIndex() >= player.GetMidiShowControl().GetStartTickIndex(), true);
        EXPECT_EQ(gui::GetGuiUpdate().GetTickIndex(), player.GetMidiShowControl().GetStartTickIndex());
    }

    player.LoadSong("1");
    player.PreviousSong();  // the first song: stays, at its start
    EXPECT_EQ(player.GetActiveSongNumber().Get(), "1");
    player.LoadSong("10");
    player.Seek(kBar44 * 4);
    EXPECT_TRUE(player.NextSong());  // the last song: back to its start
    EXPECT_EQ(player.GetActiveSongNumber().Get(), "10");
    EXPECT_EQ(gui::GetGuiUpdate().GetTickIndex(), 0u);

    // Stepping while playing stops and plays on in the new song when asked.
    player.LoadSong("2");
    player.SetTempoScale(2.0);
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(-1, 2));
    EXPECT_FALSE(player.NextSong());
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
    const std::size_t heard = harness.NotesHeard().size();
    player.Play();
    EXPECT_TRUE(harness.WaitForNotes(-1, heard + 2));
    player.Stop();
}

TEST(MidiPlayerEndToEnd, AnAttaccaSongFollowsWithoutAGapAndTheLastSongStopsAtItsEnd)
{
    constexpr std::size_t kSong2NotesTimed = 8;  // the first notes of "2", whose keys and grid are checked
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    std::vector<unsigned int> ticks1;
    std::vector<unsigned int> ticks2;
    std::vector<int> expected = harness.SongNotes("1", kPiano, 11 * kBar44, 23040, &ticks1);
    const std::vector<int> song2 = harness.SongNotes("2", kPiano, 0, 29280, &ticks2);
    ASSERT_FALSE(ticks1.empty());
    ASSERT_GE(ticks2.size(), kSong2NotesTimed);
    expected.insert(expected.end(), song2.begin(), song2.begin() + kSong2NotesTimed);

    struct Heard {
        std::vector<int> keys;     // the last bar of "1", then the first notes of "2"
        std::optional<double> gap;  // how much later than the grid of "1" the grid of "2" was heard
    };
    // Plays from the last bar of "1", which is attacca, into "2".
    const auto playIntoSong2 = [&]() -> Heard {
        const std::size_t before = harness.NotesHeard(kPiano).size();
        player.LoadSong("1");
        player.SetTempoScale(2.0);
        player.Seek(11 * kBar44);
        player.Play();
        const bool heardSong2 = harness.WaitForNotes(kPiano, before + expected.size());
        EXPECT_TRUE(heardSong2);
        EXPECT_EQ(player.GetActiveSongNumber().Get(), "2");
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Playing);
        const auto heard = HeardSince(harness, kPiano, before);
        player.Stop();
        Heard h{KeysOf(heard), std::nullopt};
        h.keys.resize(expected.size());
        if (!heardSong2) {
            return h;
        }
        // Each note's ideal time from the seek, at twice the tempo: the rest of "1" at 132, then "2"
        // from its start, lead-in included.
        const double secondsPerTick = 60.0 / (132.0 * 480.0);
        const double song1Rest =
            (harness.Song("1").GetTimeline().GetLastTickIndex() - 11 * kBar44) * secondsPerTick;
        std::vector<double> ideal;
        for (const unsigned int tick : ticks1) {
            ideal.push_back((tick - 11 * kBar44) * secondsPerTick / 2.0);
        }
        for (std::size_t i = 0; i < kSong2NotesTimed; ++i) {
            ideal.push_back((song1Rest + player.GetMidiShowControl().ConvertTickIndexToSeconds(ticks2[i])) / 2.0);
        }
        h.gap = GridOffset(heard, ideal, ticks1.size(), ideal.size()) - GridOffset(heard, ideal, 0, ticks1.size());
        return h;
    };
    // Within a tenth of a second either way (less than half a beat there): a gap of a beat or more, a
    // lead-in dropped or cut short, is not. A busy machine only makes notes late, which moves the
    // grid of "2" later, never earlier.
    constexpr double kLatest = 0.1;
    constexpr double kEarliest = -0.1;
    const Heard heard = UntilOnTime(
        playIntoSong2, [](const Heard& h) { return h.gap.has_value() && *h.gap > kEarliest && *h.gap < kLatest; },
        [](const Heard& h) {
            return h.gap.has_value() ? "the grid of \"2\" " + testing::PrintToString(*h.gap) + " s after that of \"1\""
                                     : std::string("\"2\" not heard");
        });
    EXPECT_EQ(heard.keys, expected) << "the last bar of \"1\", then the first notes of \"2\"";
    ASSERT_TRUE(heard.gap.has_value());
    EXPECT_LT(*heard.gap, kLatest) << "a gap before \"2\"";
    EXPECT_GT(*heard.gap, kEarliest) << "\"2\" heard early: its lead-in dropped or cut short";

    player.LoadSong("10");
    player.SetTempoScale(2.0);
    player.Seek(32640 - 1440);
    player.Play();
    EXPECT_TRUE(harness.WaitForStopAtEnd());
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
}

// Plays the song's last two bars to its end and checks that every note and controller of port 0's
// tracks in them reached the device before the all-notes-off that ends the song.
void ExpectEveryEventOfTheLastBarsBeforeTheFinalAllNotesOff(PlayerHarness& harness, const std::string& song)
{
    DemoPlayer& player = *harness.player;
    const brix_midi::SongData& data = harness.Song(song);
    const unsigned int lastTick = data.GetTimeline().GetLastTickIndex();
    const unsigned int from = lastTick - 2 * kBar44;

    // (status, data1, data2); a note-on of velocity 0 is a note-off, a note-off's velocity is ignored.
    const auto normalise = [](int status, int data1, int data2) {
        if (((status & 0xF0) == 0x90 && data2 == 0) || (status & 0xF0) == 0x80) {
            return std::tuple<int, int, int>(0x80 | (status & 0x0F), data1, 0);
        }
        return std::tuple<int, int, int>(status, data1, data2);
    };
    std::vector<std::tuple<int, int, int>> expected;
    for (const auto& [id, track] : data.GetVoiceData()) {
        for (const auto& event : track->GetEvents()) {
            const int kind = event.message.status & 0xF0;
            if (id < 16 && event.tick >= from && (kind == 0x80 || kind == 0x90 || kind == 0xB0)) {
                expected.push_back(normalise(event.message.status, event.message.data1, event.message.data2));
            }
        }
    }
    ASSERT_FALSE(expected.empty());

    player.LoadSong(song);
    player.SetTempoScale(2.0);
    player.Seek(from);
    const std::size_t start = harness.EventCount();
    player.Play();
    ASSERT_TRUE(harness.WaitForStopAtEnd());

    const auto events = harness.device.GetEvents();
    std::vector<std::tuple<int, int, int>> heard;
    for (std::size_t i = start; i < events.size(); ++i) {
        if (events[i].status == 0xB0 && events[i].data1 == 123) {
            break;  // the all-notes-off that ends the song (channel 0 first)
        }
        heard.push_back(normalise(events[i].status, events[i].data1, events[i].data2));
    }
    // The first buffer also sends the state held at the seek, so the heard events may hold more.
    for (const auto& event : expected) {
        const auto found = std::find(heard.begin(), heard.end(), event);
        EXPECT_NE(found, heard.end()) << "status " << std::get<0>(event) << " data " << std::get<1>(event) << " "
                                      << std::get<2>(event);
        if (found != heard.end()) {
            heard.erase(found);
        }
    }
}

TEST(MidiPlayerEndToEnd, EveryEventOfADemoSongsLastBarsIsSent)
{
    PlayerHarness harness;
    ExpectEveryEventOfTheLastBarsBeforeTheFinalAllNotesOff(harness, "10");
}

TEST(MidiPlayerEndToEnd, TheNoteOffsAndControllersAtASongsLastTickAreSent)
{
    // Four bars whose last note-offs and a controller sit at the song's last tick (its end of track).
    auto song = MakeSong("1", 4);
    auto events = song->GetVoiceData().at(0)->GetEvents();
    const unsigned int lastTick = 4 * kBar44;
    events.emplace_back(lastTick - 240, 0x90, 72, 90);
    events.emplace_back(lastTick, 0xB0, 64, 0);
    events.emplace_back(lastTick, 0x80, 72, 0);
    song->SetVoiceTrack(std::make_shared<brix_midi::VoiceTrack>(0, "Piano", events, 0,
                                                                brix_midi::VoiceTrack::kNoNoteRange));
    brix_midi::LoadedShow show;
    show.show.AddSong(song);
    PlayerHarness harness(std::move(show));
    ExpectEveryEventOfTheLastBarsBeforeTheFinalAllNotesOff(harness, "1");
}

TEST(MidiPlayerEndToEnd, ACaesuraStopsPlaybackThereAndContinuePlaysOn)
{
    const unsigned int caesura = 10 * kBar44;
    CL::SongLog log("1", "Overture");
    log.AddCaesura(CL::Caesura(caesura, "N1", 0));
    PlayerHarness harness({log});
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.SetTempoScale(2.0);
    player.Seek(9 * kBar44);
    player.Play();
    ASSERT_TRUE(harness.gui.WaitFor(notify::GuiEventKind::Caesura, 10s));
    ASSERT_TRUE(harness.gui.WaitFor(notify::GuiEventKind::PlaybackPaused, 10s));
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Paused);
    EXPECT_EQ(harness.gui.Of(notify::GuiEventKind::Caesura).front().value, caesura);
    // The playhead is put at the caesura right after the pause is announced.
    EXPECT_TRUE(harness.WaitUntil([&] { return gui::GetGuiUpdate().GetTickIndex() == caesura; }, 10s))
        << "the playhead stands at " << gui::GetGuiUpdate().GetTickIndex() << ", not at the caesura";
    const std::vector<int> beforeCaesura = harness.SongNotes("1", kPiano, 9 * kBar44, caesura);
    EXPECT_EQ(KeysOf(harness.NotesHeard(kPiano)), beforeCaesura);

    const std::size_t heard = harness.NotesHeard(kPiano).size();
    player.Continue();
    ASSERT_TRUE(harness.WaitForNotes(kPiano, heard + 2));
    const std::vector<int> afterCaesura = harness.SongNotes("1", kPiano, caesura, 23040);
    const auto resumed = KeysOf(harness.NotesHeard(kPiano), heard);
    EXPECT_EQ(std::vector<int>(resumed.begin(), resumed.begin() + 2),
              std::vector<int>(afterCaesura.begin(), afterCaesura.begin() + 2));
    player.Stop();
}

// However late the filler acts on a caesura against the clock, playback pauses on the caesura's tick:
// the buffer before it is the last one sent, the stop silences the output once, the GUI is told of the
// caesura and the pause, and Continue plays on from the caesura. The filler is held where it finds the
// caesura (before anything is marked, so for the output and the clock as if it had not found it yet)
// and let go at a chosen step of the real clock and output: right after the output's check of the
// buffer before the caesura, before the clock steps onto the caesura's tick (the filler then acts on
// it while that step is pending); once the clock stands on the caesura's tick; and once the clock went
// past it (the output's wait for the caesura's buffer timed out). BRIX_CAESURA_ORDER_TRIALS runs more
// trials of each.
TEST(MidiPlayerEndToEnd, ACaesuraHoldsWhicheverStepTheFillerActsOnItAt)
{
    enum class HeldUntil { TheBufferBeforeItWasChecked, TheClockStandsOnIt, TheClockWentPastIt };
    const struct {
        const char* name;
        HeldUntil heldUntil;
    } cases[] = {
        {"held until the buffer before the caesura was checked", HeldUntil::TheBufferBeforeItWasChecked},
        {"held until the clock stands on the caesura's tick", HeldUntil::TheClockStandsOnIt},
        {"held until the clock went past the caesura", HeldUntil::TheClockWentPastIt},
    };
    const unsigned int caesura = 10 * kBar44;
    constexpr unsigned int kTicksPerClock = kBar44 / 4 / 24;
    const unsigned int before = caesura - kTicksPerClock;  // the last buffer that sounds
    CL::SongLog log("1", "Overture");
    log.AddCaesura(CL::Caesura(caesura, "N1", 0));
    const char* setting = std::getenv("BRIX_CAESURA_ORDER_TRIALS");
    const int trials = setting != nullptr ? std::max(1, std::atoi(setting)) : 2;
    const unsigned int start = caesura - kBar44 / 2;

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerHarness harness({log});
        const std::vector<int> beforeIt = harness.SongNotes("1", kPiano, start, caesura);
        const std::vector<int> afterIt = harness.SongNotes("1", kPiano, caesura, caesura + kBar44);
        ASSERT_FALSE(afterIt.empty());
        DemoPlayer& player = *harness.player;
        MidiOutput& output = player.GetMidiOutput();
        CaesuraFoundGate gate;
        FiringHooks hooks(player);
        std::atomic<int> stepsAfterIt{0};
        std::atomic<bool> released{false};
        std::atomic<bool> markedBeforeTheStep{false};
        // A loaded machine may keep the filler from reaching the caesura before the clock does: the
        // step waits for it to be held there first.
        const auto release = [&] {
            if (gate.WaitUntilHeld(10s)) {
                released = true;
                gate.Release();
            }
        };
        hooks.afterStep = [&](unsigned int sentBefore, unsigned int sentAfter) {
            if (c.heldUntil == HeldUntil::TheBufferBeforeItWasChecked && sentAfter == before && sentBefore != before &&
                gate.Held()) {
                release();
                // The filler acts on the caesura (and marks its buffer) while the clock's step onto the
                // caesura's tick is still to come.
                markedBeforeTheStep = output.GetPlayBuffer().WaitUntilReadyForOutput(5s);
            }
        };
        hooks.beforeStep = [&](unsigned int sentBefore) {
            if (c.heldUntil == HeldUntil::TheBufferBeforeItWasChecked && sentBefore + kTicksPerClock == before) {
                gate.WaitUntilHeld(10s);  // the buffer before the caesura is checked while the filler is held
            }
            if (sentBefore != before) {
                return;
            }
            const int steps = ++stepsAfterIt;
            if ((c.heldUntil == HeldUntil::TheClockStandsOnIt && steps == 1) ||
                (c.heldUntil == HeldUntil::TheClockWentPastIt && steps == 2)) {
                release();
            }
        };
        player.LoadSong("1");
        player.SetTempoScale(2.0);
        for (int trial = 0; trial < trials; ++trial) {
            SCOPED_TRACE(testing::Message() << "trial " << trial);
            player.Seek(start);
            stepsAfterIt = 0;
            released = false;
            markedBeforeTheStep = false;
            harness.gui.Clear();
            const std::size_t from = harness.EventCount();
            gate.Arm();
            player.Play();
            ASSERT_TRUE(gate.WaitUntilHeld(10s)) << "the filler never found the caesura";
            const bool paused = harness.gui.WaitFor(notify::GuiEventKind::PlaybackPaused, 10s);
            gate.Release();
            ASSERT_TRUE(released) << "the filler was not let go at its step; the output last sent " << output.GetTickIndex();
            if (c.heldUntil == HeldUntil::TheBufferBeforeItWasChecked) {
                ASSERT_TRUE(markedBeforeTheStep) << "the filler did not act on the caesura before the clock's step";
            }
            ASSERT_TRUE(paused) << "playback stands still before the caesura, playing and unreported";
            EXPECT_EQ(player.GetPlayerState(), PlayerState::Paused);
            const auto reported = harness.gui.Of(notify::GuiEventKind::Caesura);
            ASSERT_EQ(reported.size(), 1u);
            EXPECT_EQ(reported.front().value, caesura);

            // Once a command has taken the player lock, everything the stop's report sends was handed to
            // the device; a marker sent now arrives after it.
            player.GetHasConductBeat();
            EXPECT_EQ(output.GetTickIndex(), caesura) << "the ring is primed at the caesura for Continue";
            output.SetTrackPan(15, 1);
            const auto isMarker = [](const auto& e) { return e.status == 0xBF && e.data1 == 10 && e.data2 == 1; };
            ASSERT_TRUE(harness.WaitUntil([&] {
                const auto events = harness.device.GetEvents();
                return std::any_of(events.begin() + static_cast<std::ptrdiff_t>(from), events.end(), isMarker);
            }));
            auto events = harness.device.GetEvents();
            events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(from));
            events.erase(std::find_if(events.begin(), events.end(), isMarker), events.end());
            EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                    [](const auto& e) { return e.status == 0xB0 && e.data1 == 123; }),
                      1)
                << "the stop at the caesura silences the output once";
            std::vector<int> heardBeforeIt;
            for (const auto& e : events) {
                if (e.status == 0x90 && e.data2 > 0) {
                    heardBeforeIt.push_back(e.data1);
                }
            }
            EXPECT_EQ(heardBeforeIt, beforeIt) << "the notes up to the caesura, and none after it";

            const std::size_t heard = harness.NotesHeard(kPiano).size();
            player.Continue();
            ASSERT_TRUE(harness.WaitForNotes(kPiano, heard + 1));
            EXPECT_EQ(KeysOf(harness.NotesHeard(kPiano), heard).front(), afterIt.front());
            EXPECT_EQ(player.GetPlayerState(), PlayerState::Playing);
            player.Stop();
            if (HasFailure()) {
                break;
            }
        }
    }
}

// A caesura right where a vamp or a repeat ends is reached on the loop's last pass only, by the road
// that jumped back before: playback plays every pass, sends the loop's last clock on the last pass
// and pauses on the caesura, as at any caesura; Continue plays on after it. A loop of one or two
// clocks is shorter than the ring: buffers of its earlier passes, with the same ticks, are still on
// their way when the caesura is found, and none of them may stand for the last pass.
TEST(MidiPlayerEndToEnd, ACaesuraWhereAVampOrRepeatEndsPausesThereAfterTheLastPass)
{
    const unsigned int caesura = 10 * kBar44;
    constexpr unsigned int kTicksPerClock = kBar44 / 4 / 24;
    const struct {
        const char* name;
        bool vamp;
        unsigned int length;
    } cases[] = {
        {"vamp of a bar", true, kBar44},
        {"repeat of a bar", false, kBar44},
        {"vamp of a clock", true, kTicksPerClock},
        {"repeat of a clock", false, kTicksPerClock},
        {"vamp of two clocks", true, 2 * kTicksPerClock},
        {"repeat of two clocks", false, 2 * kTicksPerClock},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned int loopStart = caesura - c.length;
        CL::SongLog log("1", "Overture");
        if (c.vamp) {
            log.AddVamp(CL::Vamp(loopStart, caesura, "V1", 2));
        } else {
            log.AddRepeat(CL::Repeat(loopStart, caesura, "R1", 2));
        }
        log.AddCaesura(CL::Caesura(caesura, "N1", 0));
        PlayerHarness harness({log});
        DemoPlayer& player = *harness.player;
        std::mutex sentMutex;
        std::vector<unsigned int> sent;
        player.SetBufferSentCallback([&](unsigned int tick) {
            std::lock_guard lock(sentMutex);
            sent.push_back(tick);
        });
        player.LoadSong("1");
        player.SetTempoScale(2.0);
        player.Seek(loopStart);
        player.Play();
        ASSERT_TRUE(harness.gui.WaitFor(notify::GuiEventKind::PlaybackPaused, 20s));
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Paused);
        const auto reported = harness.gui.Of(notify::GuiEventKind::Caesura);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported.front().value, caesura);
        {
            std::lock_guard lock(sentMutex);
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.back(), caesura - kTicksPerClock) << "the loop's last clock is sent on its last pass";
            for (unsigned int tick = loopStart; tick < caesura; tick += kTicksPerClock) {
                EXPECT_EQ(std::count(sent.begin(), sent.end(), tick), 2) << "once a pass: the clock at " << tick;
            }
        }
        // Each pass strikes again what the song holds where the loop starts (the ring's first buffer,
        // then the jump back), then the loop's notes.
        std::vector<int> pass = harness.NotesHeldAt("1", kPiano, loopStart);
        const std::vector<int> struck = harness.SongNotes("1", kPiano, loopStart, caesura);
        pass.insert(pass.end(), struck.begin(), struck.end());
        std::vector<int> twice = pass;
        twice.insert(twice.end(), pass.begin(), pass.end());
        EXPECT_EQ(KeysOf(harness.NotesHeard(kPiano)), twice);

        const std::size_t heardBefore = harness.NotesHeard(kPiano).size();
        player.Continue();
        ASSERT_TRUE(harness.WaitForNotes(kPiano, heardBefore + 1));
        EXPECT_EQ(KeysOf(harness.NotesHeard(kPiano), heardBefore).front(),
                  harness.SongNotes("1", kPiano, caesura, caesura + kBar44).front());
        player.Stop();
    }
}

// The controllers (sustain and pan) of every channel of port 0 that the song sets: from the song's
// events before a tick, or from what the device received, where a reset of all controllers releases
// the sustain.
using Controllers = std::map<int, std::map<int, int>>;

Controllers SongControllersBefore(const brix_midi::SongData& song, unsigned int tick)
{
    Controllers held;
    for (const auto& [id, track] : song.GetVoiceData()) {
        for (const auto& event : track->GetEvents()) {
            const int controller = event.message.data1;
            if ((id >> 4) == 0 && event.tick < tick && (event.message.status & 0xF0) == 0xB0 &&
                (controller == 64 || controller == 10)) {
                held[id & 0x0F][controller] = event.message.data2;
            }
        }
    }
    return held;
}

Controllers ReceivedControllers(const std::vector<winmm_virtual::CapturedEvent>& events, const Controllers& asked)
{
    Controllers held;
    for (const auto& event : events) {
        const int channel = event.status & 0x0F;
        if ((event.status & 0xF0) != 0xB0 || asked.count(channel) == 0) {
            continue;
        }
        if (event.data1 == 121) {
            held[channel][64] = 0;
        } else if (asked.at(channel).count(event.data1) != 0) {
            held[channel][event.data1] = event.data2;
        }
    }
    for (auto& [channel, controllers] : held) {
        std::erase_if(controllers, [&](const auto& c) { return asked.at(channel).count(c.first) == 0; });
    }
    return held;
}

// Playing on to a caesura holds there what the song holds: a seek to a few clocks before it (or to the
// song's start) and Play stop at the caesura with the song's sustain and pan on every channel, and the
// stop silences the output once, with nothing between the song's last events and that silence. The
// caesuras lie right after a sustain comes on again. A seek off the clock's grid puts the caesura inside
// a buffer's window, whose events before it still sound; a seek a ring ahead or more lets the filler
// find the caesura, and on a loaded machine the clock may reach it first. BRIX_CAESURA_TRIALS runs
// more trials (the 25th and every 25th after it from the song's start).
TEST(MidiPlayerEndToEnd, PlayingToACaesuraHoldsWhatTheSongHoldsThereAndSilencesOnceAtTheStop)
{
    const std::string kSong = "10";
    const unsigned int caesuras[] = {16100, 9700, 5800, 12000};
    CL::SongLog log(kSong, "Finale");
    for (const unsigned int caesura : caesuras) {
        log.AddCaesura(CL::Caesura(caesura, "C" + std::to_string(caesura), 0));
    }
    PlayerHarness harness({log});
    DemoPlayer& player = *harness.player;
    MidiOutput& output = player.GetMidiOutput();
    player.LoadSong(kSong);
    player.SetTempoScale(2.0);
    const char* setting = std::getenv("BRIX_CAESURA_TRIALS");
    // Ticks before the caesura (20 ticks a clock): inside its clock, a ring ahead and further, on the
    // clock's grid and off it, with the caesura's clock holding a sustain that comes on (15 from 5800).
    const unsigned int offsets[] = {1, 8, 15, 20, 21, 35, 81, 95, 141, 221};
    const int trials = setting != nullptr ? std::atoi(setting) : static_cast<int>(std::size(caesuras) * std::size(offsets)) + 1;
    const unsigned int start = player.GetMidiShowControl().GetStartTickIndex();
    for (int trial = 0; trial < trials; ++trial) {
        const unsigned int caesura = caesuras[static_cast<std::size_t>(trial) % std::size(caesuras)];
        // Every 25th trial plays from the song's start to its first caesura.
        const bool fromStart = trial % 25 == 24;
        const unsigned int target = fromStart ? 5800u : caesura;
        const unsigned int from =
            fromStart ? start : caesura - offsets[static_cast<std::size_t>(trial) / std::size(caesuras) % std::size(offsets)];
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": from " << from << " to the caesura at " << target);
        const std::size_t pausesBefore = harness.gui.Of(notify::GuiEventKind::PlaybackPaused).size();
        player.Seek(from);
        const std::size_t first = harness.EventCount();
        player.Play();
        ASSERT_TRUE(harness.gui.WaitFor(notify::GuiEventKind::PlaybackPaused, pausesBefore + 1, 60s));
        // The stop's report runs under the player lock; once a command has taken it, everything the
        // stop sends was handed to the device, and a marker sent now arrives after it.
        player.Stop();
        output.SetTrackPan(15, 1);
        ASSERT_TRUE(harness.WaitUntil([&] {
            const auto events = harness.device.GetEvents();
            return std::any_of(events.begin() + static_cast<std::ptrdiff_t>(first), events.end(),
                               [](const auto& e) { return e.status == 0xBF && e.data1 == 10 && e.data2 == 1; });
        }));
        auto events = harness.device.GetEvents();
        events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(first));
        events.erase(std::find_if(events.begin(), events.end(),
                                  [](const auto& e) { return e.status == 0xBF && e.data1 == 10 && e.data2 == 1; }),
                     events.end());
        // The silence at the stop: the run of all-notes-off and controller resets that ends what was sent.
        auto silence = events.end();
        while (silence != events.begin() && ((silence - 1)->status & 0xF0) == 0xB0 &&
               ((silence - 1)->data1 == 123 || (silence - 1)->data1 == 121)) {
            --silence;
        }
        const auto silences = std::count_if(silence, events.end(), [](const auto& e) { return e.status == 0xB0 && e.data1 == 123; });
        EXPECT_EQ(silences, 1) << "the stop at the caesura silences the output once";
        events.erase(silence, events.end());
        const Controllers song = SongControllersBefore(harness.Song(kSong), target);
        ASSERT_TRUE(song.count(0) != 0 && song.at(0).count(64) != 0) << "the song sets the piano's sustain";
        EXPECT_EQ(ReceivedControllers(events, song), song);
        if (HasFailure()) {
            break;
        }
    }
}

// A transposition changed while playing switches all notes off, which also resets the controllers:
// the song's held sustain and pan come back at once, before the notes that follow, not only at the
// song's next change of them.
TEST(MidiPlayerEndToEnd, ATranspositionChangedWhilePlayingKeepsTheSongsControllersSounding)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");  // the piano's sustain comes on 30 ticks into every bar
    player.SetTempoScale(2.0);
    player.Seek(3 * kBar44 + 200);
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(kPiano, 1));
    const std::size_t changed = harness.EventCount();
    player.SetTransposition(2);
    const auto onPiano = [](const winmm_virtual::CapturedEvent& e, int kind, int data1) {
        return e.status == kind && (data1 < 0 || e.data1 == data1);
    };
    std::size_t reset = 0;
    ASSERT_TRUE(harness.WaitUntil([&] {
        const auto events = harness.device.GetEvents();
        for (std::size_t i = changed; i < events.size(); ++i) {
            if (onPiano(events[i], 0xB0, 121)) {
                reset = i;
                return std::any_of(events.begin() + static_cast<std::ptrdiff_t>(i), events.end(),
                                   [&](const auto& e) { return onPiano(e, 0x90, -1) && e.data2 > 0; });
            }
        }
        return false;
    }));
    player.Stop();
    const auto events = harness.device.GetEvents();
    const auto noteOn = std::find_if(events.begin() + static_cast<std::ptrdiff_t>(reset), events.end(),
                                     [&](const auto& e) { return onPiano(e, 0x90, -1) && e.data2 > 0; });
    for (const int controller : {64, 10}) {
        SCOPED_TRACE(controller);
        EXPECT_TRUE(std::any_of(events.begin() + static_cast<std::ptrdiff_t>(reset), noteOn,
                                [&](const auto& e) { return onPiano(e, 0xB0, controller); }))
            << "the piano's controller comes back after the reset, before its next note";
    }
}

TEST(MidiPlayerEndToEnd, ACutIsSkippedAndAVampRepeatsItsBarAsTheChangeLogSays)
{
    CL::SongLog log("1", "Overture");
    log.AddVamp(CL::Vamp(9 * kBar44, 10 * kBar44, "@1", 2));  // bar 10 twice
    log.AddCut(CL::Cut(10 * kBar44, 11 * kBar44, "B1", 0));   // bar 11 never
    PlayerHarness harness({log});
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.SetTempoScale(2.0);
    player.Seek(9 * kBar44);
    player.Play();
    std::vector<int> expected = harness.SongNotes("1", kPiano, 9 * kBar44, 10 * kBar44);
    const std::vector<int> bar10 = expected;
    expected.insert(expected.end(), bar10.begin(), bar10.end());
    const std::vector<int> bar12 = harness.SongNotes("1", kPiano, 11 * kBar44, 12 * kBar44);
    expected.insert(expected.end(), bar12.begin(), bar12.end());
    ASSERT_TRUE(harness.WaitForNotes(kPiano, expected.size()));
    player.Stop();
    auto heard = KeysOf(harness.NotesHeard(kPiano));
    heard.resize(expected.size());
    EXPECT_EQ(heard, expected);
}

TEST(MidiPlayerEndToEnd, TempoScaleAndTranspositionChangedWhilePlayingApplyToTheNotesThatFollow)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("2A");  // 6/8, 90 quarter notes per minute, steady to bar 15; no piano
    std::vector<unsigned int> ticks;
    const std::vector<int> song = harness.SongNotes("2A", kBass, 0, 23040, &ticks);
    // Heard at 1.5 times the written tempo.
    std::vector<double> ideal;
    for (const unsigned int tick : ticks) {
        ideal.push_back(player.GetMidiShowControl().ConvertTickIndexToSeconds(tick) / 1.5);
    }

    struct Heard {
        std::vector<HeardNote> notes;  // from the song's start
        std::size_t changedAt = 0;     // notes heard before the change
        double ratio = 0.0;            // how long the notes well after the change took against 1.5 times the tempo
    };
    // A few buffers were filled before the change: judge the notes well after it.
    constexpr std::size_t kSettle = 5;
    constexpr std::size_t kJudged = 5;
    const Heard heard = UntilOnTime(
        [&] {
            const std::size_t before = harness.NotesHeard(kBass).size();
            player.SetTempoScale(1.0);
            player.SetTransposition(0);
            player.Seek(0);
            player.Play();
            EXPECT_TRUE(harness.WaitForNotes(kBass, before + 4));
            player.SetTempoScale(1.5);
            player.SetTransposition(2);
            Heard h;
            h.changedAt = harness.NotesHeard(kBass).size() - before;
            const bool all = harness.WaitForNotes(kBass, before + h.changedAt + kSettle + kJudged);
            player.Stop();
            EXPECT_TRUE(all);
            h.notes = HeardSince(harness, kBass, before);
            if (all) {
                h.ratio = DurationRatio(h.notes, ideal, h.changedAt + kSettle, h.changedAt + kSettle + kJudged);
            }
            return h;
        },
        [](const Heard& h) { return std::abs(h.ratio - 1.0) <= kTempoTolerance; },
        [](const Heard& h) {
            return testing::PrintToString(h.ratio) + " of 1.5 times the written durations after the change";
        });
    ASSERT_GE(heard.notes.size(), heard.changedAt + kSettle + kJudged);
    for (std::size_t i = heard.changedAt + kSettle; i < heard.changedAt + kSettle + kJudged; ++i) {
        EXPECT_EQ(heard.notes[i].key, song[i] + 2) << "note " << i;
    }
    EXPECT_NEAR(heard.ratio, 1.0, kTempoTolerance);
    EXPECT_EQ(heard.notes[0].key, song[0]);
}

TEST(MidiPlayerEndToEnd, TheGuiFeedShowsTheStoredTickWhileStoppedAndTheOutputsTickWhilePlaying)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    player.LoadSong("1");
    player.Seek(3 * kBar44);
    auto& feed = dynamic_cast<gui::MidiAppGuiUpdate&>(gui::GetGuiUpdate());
    unsigned int tick = 0;
    EXPECT_TRUE(feed.GetNextTickIndex(&tick));  // the seek asks to show its tick
    EXPECT_EQ(tick, 3 * kBar44);
    feed.Reset();
    EXPECT_FALSE(feed.GetNextTickIndex(&tick));
    EXPECT_EQ(tick, 3 * kBar44);

    // While playing, every answer is a position reached now, and the positions go on past the seek's
    // as the listener hears the output (how soon depends on the machine: the wait is bounded from one
    // side only).
    player.Play();
    ASSERT_TRUE(harness.WaitForNotes(-1, 2));
    feed.Reset();
    bool reachedNow = true;
    EXPECT_TRUE(harness.WaitUntil([&] {
        reachedNow = reachedNow && feed.GetNextTickIndex(&tick);
        return !reachedNow || tick > 3 * kBar44;
    }));
    EXPECT_TRUE(reachedNow) << "a position while playing was not one reached now";
    EXPECT_GT(tick, 3 * kBar44);
    player.Stop();
}

}  // namespace player_end_to_end
