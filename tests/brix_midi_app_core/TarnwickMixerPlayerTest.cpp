#include "MixedShow.h"

#include "MixerSongChangedError.h"
#include "TarnwickMixer.h"
#include "TestWatchdog.h"

#include <brix_core/GuiDispatcher.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick_mixer_player_test {

using namespace std::chrono_literals;
using app_test::PlayerHarness;
using namespace mixer_test;

namespace {

TEST(TarnwickMixerWithPlayer, LoadingASongSendsThatSongsOwnMix)
{
    TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("2");
    show.mixer.SetTrackVolume("2", kBassTrack, 77);
    show.mixer.SetTrackPan("2", kBassTrack, 20);
    show.mixer.SetTrackProgramId("2", kBassTrack, 40);

    const std::size_t beforeSong1 = show.harness.EventCount();
    show.Player().LoadSong("1");
    ASSERT_TRUE(show.WaitForMessage(beforeSong1, {0xB1, 7, 90}));
    const std::size_t beforeSong2 = show.harness.EventCount();
    show.Player().LoadSong("2");
    ASSERT_TRUE(show.WaitForMessage(beforeSong2, {0xB1, 7, 77}));
    const auto song1 = show.Messages(beforeSong1, beforeSong2);
    const auto song2 = show.Messages(beforeSong2);

    // Song "1" has the defaults: the bass centred, with no program of the user's.
    EXPECT_TRUE(Contains(song1, {0xB1, 10, 64}));
    EXPECT_FALSE(Contains(song1, {0xC1, 40, 0}));
    // Song "2" gets the bass's mix and the defaults of the other tracks that sound; a muted track gets
    // nothing (the strings, whose name is not an instrument's, start muted).
    EXPECT_TRUE(Contains(song2, {0xB1, 10, 20}));
    EXPECT_TRUE(Contains(song2, {0xC1, 40, 0}));
    EXPECT_TRUE(Contains(song2, {0xB0, 7, 90}));
    EXPECT_TRUE(Contains(song2, {0xB0 | kPort1Channel, 7, 90}));  // the guitar
    EXPECT_FALSE(HasController(song2, 2, 7));
}

TEST(TarnwickMixerWithPlayer, MuteSoloAndTheVocalMuteChangeWhatIsHeard)
{
    const struct {
        const char* what;
        std::function<void(TarnwickMixer&)> mix;
        std::vector<int> heard;   // channels that must sound
        std::vector<int> silent;  // channels that must not
    } cases[] = {
        // The strings (2) and winds (3) count as vocal tracks by their names: muted with the vocals.
        {"the defaults", [](TarnwickMixer&) {}, {0, 1, 9, kPort1Channel}, {2, 3}},
        {"the drums muted", [](TarnwickMixer& m) { m.SetTracksAreMuted("10", {kDrums}, true); }, {0, kPort1Channel},
         {9}},
        {"the drums muted and unmuted",
         [](TarnwickMixer& m) {
             m.SetTracksAreMuted("10", {kDrums}, true);
             m.SetTracksAreMuted("10", {kDrums}, false);
         },
         {9},
         {}},
        {"the guitar soloed", [](TarnwickMixer& m) { m.SetTracksAreSoloed("10", {kGuitar}, true); }, {kPort1Channel},
         {0, 1, 2, 3, 9}},
        {"the vocal tracks muted, the guitar muted",
         [](TarnwickMixer& m) { m.SetTracksAreMuted("10", {kGuitar}, true); },
         {0, 9},
         {2, 3, kPort1Channel}},
        {"the vocal tracks unmuted, the guitar muted",
         [](TarnwickMixer& m) {
             m.SetTracksAreMuted("10", {kGuitar}, true);
             m.SetTracksAreMuted("10", VocalTracks(m, "10"), false);
         },
         {2, 3, kPort1Channel},
         {}},
    };
    for (const auto& c : cases) {
        const TempShowFolder folder;  // no mix stored by an earlier case
        MixedShow show;
        show.Player().LoadSong("10");
        c.mix(show.mixer);
        show.Player().SetTempoScale(2.0);
        show.Player().Play();
        for (int channel : c.heard) {
            EXPECT_TRUE(show.harness.WaitForNotes(channel, 3)) << c.what << ": channel " << channel;
        }
        show.Player().Stop();
        for (int channel : c.silent) {
            EXPECT_TRUE(show.harness.NotesHeard(channel).empty()) << c.what << ": channel " << channel;
        }
    }
}

TEST(TarnwickMixerWithPlayer, ReportedProgramsReachTheGuiUnlessTheUserChoseOne)
{
    TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("10");
    show.mixer.SetTrackProgramId("10", kWinds, 40);  // muted by default: stored only
    show.harness.gui.Clear();

    // Keyed as a buffer keys them, (port << 8) | channel: the guitar is channel 4 of port 1.
    constexpr unsigned short kGuitarReported = (1 << 8) | 4;
    Report("10", {{kPianoTrack, 5}, {kWinds, 71}, {99, 7}, {kGuitarReported, 25}, {(1 << 8) | 12, 3}});
    using notify::GuiEvent;
    using notify::GuiEventKind;
    EXPECT_EQ(show.harness.gui.Of(GuiEventKind::ProgramChange),
              (std::vector<GuiEvent>{{GuiEventKind::ProgramChange, kPianoTrack, 5, ""},
                                     {GuiEventKind::ProgramChange, kGuitar, 25, ""}}));
    EXPECT_EQ(show.LoadedTrack(kPianoTrack).programId, 5);  // reported
    EXPECT_EQ(show.LoadedTrack(kGuitar).programId, 25);     // reported on port 1
    EXPECT_EQ(show.LoadedTrack(kWinds).programId, 40);  // the user's
    EXPECT_EQ(show.LoadedTrack(kBassTrack).programId, 32);   // neither: the default

    show.harness.gui.Clear();
    show.mixer.NotifyGuiProgramIds();
    EXPECT_EQ(show.harness.gui.Of(GuiEventKind::ProgramChange),
              (std::vector<GuiEvent>{{GuiEventKind::ProgramChange, kPianoTrack, 5, ""},
                                     {GuiEventKind::ProgramChange, kWinds, 71, ""},
                                     {GuiEventKind::ProgramChange, kGuitar, 25, ""}}));

    show.Player().LoadSong("10");  // a loaded song forgets the reports of the one before
    EXPECT_EQ(show.LoadedTrack(kPianoTrack).programId, 0);
}

TEST(TarnwickMixerWithPlayer, PlayingASongRelaysTheProgramsItsStreamsReport)
{
    TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("10");
    show.harness.gui.Clear();
    show.Player().Play();
    ASSERT_TRUE(show.harness.gui.WaitFor(notify::GuiEventKind::ProgramChange, 20s));
    show.Player().Stop();
    const auto& tracks = show.harness.Song("10").GetVoiceData();
    for (const auto& event : show.harness.gui.Of(notify::GuiEventKind::ProgramChange)) {
        const auto track = tracks.find(static_cast<unsigned short>(event.value));
        ASSERT_NE(track, tracks.end()) << "track " << event.value;
        EXPECT_EQ(event.second, track->second->GetDefaultProgramChange()) << "track " << event.value;
    }
}

// The attacca song is loaded on the queue thread; the stop right after its first mix message races
// the rest of the mix being sent from there, which must not wait for the lock the stop holds.
TEST(TarnwickMixerWithPlayer, AnAttaccaSongGetsItsMixAndAStopRightAfterDoesNotHang)
{
    TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("2");
    show.mixer.SetTrackVolume("2", kBassTrack, 77);
    show.Player().LoadSong("1");  // attacca: song "2" follows at once
    const std::size_t before = show.harness.EventCount();
    show.Player().Seek(11 * 1920);  // the last bar
    show.Player().SetTempoScale(2.0);
    show.Player().Play();
    EXPECT_TRUE(show.WaitForMessage(before, {0xB1, 7, 77}));
    show.Player().Stop();
    EXPECT_EQ(show.Player().GetActiveSongNumber().Get(), "2");
}

// A change for the song a mixer showed is made only while the player has that song loaded: for
// another song it is refused naming both, and neither song's mix changes.
TEST(TarnwickMixerWithPlayer, AChangeForASongIsMadeOnlyWhileThePlayerHasThatSongLoaded)
{
    TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("2");
    const std::size_t before = show.harness.EventCount();
    show.mixer.SetTrackVolume("2", kBassTrack, 77);
    EXPECT_TRUE(show.WaitForMessage(before, {0xB1, 7, 77}));

    const struct {
        const char* what;
        std::function<void()> change;
    } refused[] = {
        {"volume", [&] { show.mixer.SetTrackVolume("1", kBassTrack, 20); }},
        {"pan", [&] { show.mixer.SetTrackPan("1", kBassTrack, 20); }},
        {"program", [&] { show.mixer.SetTrackProgramId("1", kBassTrack, 20); }},
        {"mute", [&] { show.mixer.SetTracksAreMuted("1", {kPianoTrack, kBassTrack}, true); }},
        {"solo", [&] { show.mixer.SetTracksAreSoloed("1", {kBassTrack}, true); }},
        {"reset", [&] { show.mixer.ResetToDefaultSettings("1"); }},
        {"a track the loaded song lacks", [&] { show.mixer.SetTrackVolume("1", kWinds, 20); }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        try {
            c.change();
            ADD_FAILURE() << "made";
        } catch (const MixerSongChangedError& error) {
            EXPECT_STREQ(error.what(), "The mixer change was not made: song 2 was loaded while the mixer showed song 1.");
            EXPECT_EQ(error.ShownSong(), "1");
            EXPECT_EQ(error.LoadedSong(), "2");
        }
    }
    const TrackMix bass2 = show.LoadedTrack(kBassTrack);
    EXPECT_EQ(bass2.volume, 77);
    EXPECT_EQ(bass2.pan, 64);
    EXPECT_FALSE(bass2.isMuted);
    EXPECT_FALSE(bass2.isSoloed);
    show.Player().LoadSong("1");
    const TrackMix bass1 = show.LoadedTrack(kBassTrack);
    EXPECT_EQ(bass1.volume, 90);
    EXPECT_FALSE(bass1.userChoseProgram);
    EXPECT_FALSE(show.LoadedTrack(kPianoTrack).isMuted);

    // A group change names a track the song lacks: none of its tracks changes.
    EXPECT_THROW(show.mixer.SetTracksAreMuted("1", {kPianoTrack, kGuitar}, true), std::out_of_range);
    EXPECT_FALSE(show.LoadedTrack(kPianoTrack).isMuted);
}

// Songs load on another thread (attaccas, a remote control's steps) while the mixer changes song "2":
// every change is either made on song "2" or refused; song "1" never takes one; and once the loads end,
// the player plays the loaded song's own mix: no change's message reaches it after that song's mix.
TEST(TarnwickMixerWithPlayer, SongsLoadedWhileTheMixerChangesASongNeverTakeItsChanges)
{
    TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("2");
    int made = 0;
    int refusedCount = 0;
    unsigned char lastMade = 0;
    {
        // A deadlock of the loads and the changes ends the program, naming the step each thread was at.
        brix::test::TestWatchdog watchdog;
        std::atomic<bool> loading{true};
        std::thread loader([&] {
            for (int i = 0; i <= 40; ++i) {
                const std::string song = i % 2 == 0 ? "1" : "2";
                watchdog.Step("loader", "LoadSong(\"" + song + "\"), load " + std::to_string(i + 1) + " of 41");
                show.Player().LoadSong(song);
            }
            watchdog.Step("loader", "ended");
            loading = false;
        });
        for (unsigned char volume = 30; loading; volume = volume == 100 ? 30 : volume + 1) {
            const std::string change = " of song 2, change " + std::to_string(made + refusedCount + 1);
            try {
                watchdog.Step("mixer", "SetTrackVolume" + change);
                show.mixer.SetTrackVolume("2", kBassTrack, volume);
                ++made;
                lastMade = volume;
                watchdog.Step("mixer", "SetTracksAreMuted" + change);
                show.mixer.SetTracksAreMuted("2", {kPianoTrack}, volume % 2 == 0);
                ++made;
            } catch (const MixerSongChangedError& error) {
                EXPECT_EQ(error.ShownSong(), "2");
                EXPECT_EQ(error.LoadedSong(), "1");
                ++refusedCount;
            }
        }
        watchdog.Step("mixer", "ended: joins the loader");
        loader.join();
    }
    EXPECT_GT(made + refusedCount, 0);

    ASSERT_EQ(show.Player().GetActiveSongNumber().Get(), "1");
    EXPECT_EQ(show.LoadedTrack(kBassTrack).volume, 90);
    EXPECT_FALSE(show.LoadedTrack(kPianoTrack).isMuted);
    // The last bass volume the device heard, once it received all that was sent, is song "1"'s.
    EXPECT_EQ(MixedShow::LastValue(show.Settled(), 0xB1, 7), 90);
    show.Player().LoadSong("2");
    if (made > 0) {
        EXPECT_EQ(show.LoadedTrack(kBassTrack).volume, lastMade);
    }
}

}  // namespace
}  // namespace tarnwick_mixer_player_test
