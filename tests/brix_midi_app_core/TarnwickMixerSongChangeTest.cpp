// What a song load in the middle of a mixer's step leaves: the click volume on the song it was found
// for only, the programs reported for a song shown only in that song's mix, and a send that fails
// followed by the loaded song's mix, so that the device and the mixer agree.

#include "Fixtures.h"
#include "MixedShow.h"
#include "MixerRoadRace.h"

#include "MixerTypes.h"
#include "TarnwickMixer.h"

#include <brix_core/GuiDispatcher.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tarnwick_mixer_song_change_test {

using namespace mixer_test;

namespace {

// Port 1, channel 9: the click track's id in every song of the show, and the id another track has
// in a song without a click.
constexpr unsigned short kClickId = (1 << 4) | 9;

// A song of the click show: the piano of app_test::MakeSong and, under kClickId, a track of that name
// (none when empty).
std::shared_ptr<brix_midi::SongData> ClickShowSong(const std::string& number, const std::string& trackAtClickId)
{
    auto song = app_test::MakeSong(number, 8);
    if (!trackAtClickId.empty()) {
        song->SetVoiceTrack(std::make_shared<brix_midi::VoiceTrack>(
            kClickId, trackAtClickId, std::vector<brix_midi::VoiceEvent>{}, 0, brix_midi::VoiceTrack::kNoNoteRange));
    }
    return song;
}

// Song "A" has a click track; song "B" a guitar (heard from the start) under the click's id; song "C"
// nothing under it.
brix_midi::LoadedShow ClickShow()
{
    brix_midi::LoadedShow show;
    show.show.AddSong(ClickShowSong("A", TarnwickMixer::kClickTrackName));
    show.show.AddSong(ClickShowSong("B", "Guitar"));
    show.show.AddSong(ClickShowSong("C", ""));
    return show;
}

// The volume the device last got on the output channel of port 1, where only the track under the
// click's id sounds in the click show.
std::optional<int> Port1Volume(MixedShow& show)
{
    return MixedShow::LastValue(show.Settled(), 0xB0 | kPort1Channel, 7);
}

// The click volume is set while a song load comes between the step's start and its store: the
// step's send waits behind a change held at its send, and the load switches songs meanwhile (its own
// send waits there too). Whichever of them sends first, the click volume goes only to a track named
// for it: the song loaded keeps whatever it has under the click's id, nothing is refused, and the song
// with the click gets the volume at its next load.
TEST(TarnwickMixerClickVolume, ASongLoadedDuringTheStepNeverTakesTheClickVolumeOnAnotherTrack)
{
    const struct {
        const char* what;
        const char* next;
    } cases[] = {
        {"the next song has another track under the click's id", "B"},
        {"the next song has no track under the click's id", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempShowFolder folder;
        MixedShow show(ClickShow());
        show.Player().LoadSong("A");
        const SongMix before = [&] {
            show.Player().LoadSong(c.next);
            const SongMix mix = show.LoadedMix();
            show.Player().LoadSong("A");
            return mix;
        }();
        {
            RoadRace race(show.mixer);
            ASSERT_TRUE(race.Hold([&] { show.mixer.SetTrackVolume("A", kPianoTrack, 50); }));
            race.Start([&] { show.mixer.SetClickVolume(33); });
            ASSERT_TRUE(race.WaitUntilRoadsWait(1)) << "the click volume did not come to the send lock";
            std::thread loader([&] { show.Player().LoadSong(c.next); });
            const bool loadWaited = race.WaitUntilRoadsWait(2);
            race.Finish();
            loader.join();
            ASSERT_TRUE(loadWaited) << "the load did not come to the send lock";
            EXPECT_FALSE(race.FirstError());
            EXPECT_FALSE(race.SecondError()) << "the click volume was refused";
        }
        ASSERT_EQ(show.Player().GetActiveSongNumber().Get(), c.next);
        const SongMix after = show.LoadedMix();
        if (before.tracks.contains(kClickId)) {
            EXPECT_EQ(after.tracks.at(kClickId).volume, before.tracks.at(kClickId).volume)
                << "the track under the click's id took the click volume";
        }
        EXPECT_TRUE(after == before) << "the loaded song's mix changed";
        EXPECT_EQ(show.mixer.GetClickVolume(), 33);
        if (after.tracks.contains(kClickId)) {
            EXPECT_EQ(Port1Volume(show), after.tracks.at(kClickId).volume) << "the device and the mix differ";
        }
        show.Player().LoadSong("A");
        EXPECT_EQ(show.LoadedTrack(kClickId).volume, 33) << "the song with the click did not get it at its load";
    }
}

// The click volume's send keeps its place among the sends of the same track: held at its send while
// a change of the click track's volume comes, or the other way round, the device ends with the one
// stored last.
TEST(TarnwickMixerClickVolume, TheClickVolumeAndAChangeOfTheClickTrackReachTheDeviceInTheOrderStored)
{
    const struct {
        const char* what;
        std::function<void(TarnwickMixer&)> held;
        std::function<void(TarnwickMixer&)> newer;
        int volume;
    } cases[] = {
        {"the click volume, then the track's volume", [](TarnwickMixer& m) { m.SetClickVolume(33); },
         [](TarnwickMixer& m) { m.SetTrackVolume("A", kClickId, 44); }, 44},
        {"the track's volume, then the click volume", [](TarnwickMixer& m) { m.SetTrackVolume("A", kClickId, 44); },
         [](TarnwickMixer& m) { m.SetClickVolume(33); }, 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempShowFolder folder;
        MixedShow show(ClickShow());
        show.Player().LoadSong("A");
        show.mixer.SetTracksAreMuted("A", {kClickId}, false);  // a click track starts muted
        {
            RoadRace race(show.mixer);
            ASSERT_TRUE(race.Hold([&] { c.held(show.mixer); }));
            EXPECT_TRUE(race.Meanwhile([&] { c.newer(show.mixer); })) << "the newer change did not wait";
            race.Finish();
            EXPECT_FALSE(race.FirstError());
            EXPECT_FALSE(race.SecondError());
        }
        EXPECT_EQ(show.LoadedTrack(kClickId).volume, c.volume);
        EXPECT_EQ(Port1Volume(show), c.volume);
    }
}

// A load switches songs before its send: a mixer that reads the new song's mix in between (here
// while a change holds the send lock, so the load's send waits) sees none of the programs reported
// for the song left.
TEST(TarnwickMixerReportedPrograms, AReadBetweenTheSwitchAndTheLoadsSendShowsNoProgramOfTheSongLeft)
{
    const TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("2");
    Report("2", {{kPianoTrack, 5}, {kBassTrack, 7}});
    ASSERT_EQ(show.LoadedTrack(kPianoTrack).programId, 5);
    {
        RoadRace race(show.mixer);
        ASSERT_TRUE(race.Hold([&] { show.mixer.SetTrackVolume("2", kStrings, 50); }));
        ASSERT_TRUE(race.Meanwhile([&] { show.Player().LoadSong("1"); })) << "the load did not wait to send";
        const SongMix song1 = show.mixer.GetSongMix("1");
        EXPECT_EQ(song1.tracks.at(kPianoTrack).programId, show.DefaultProgram("1", kPianoTrack));
        EXPECT_EQ(song1.tracks.at(kBassTrack).programId, show.DefaultProgram("1", kBassTrack));
        race.Finish();
        EXPECT_FALSE(race.FirstError());
        EXPECT_FALSE(race.SecondError());
    }
}

// The last buffers of the song left go out after the load: their report is dropped. It neither
// reaches the GUI nor takes the place of the programs reported for the loaded song.
TEST(TarnwickMixerReportedPrograms, AReportOfTheSongLeftArrivingAfterTheLoadIsDropped)
{
    const TempShowFolder folder;
    MixedShow show;
    show.Player().LoadSong("2");
    show.Player().LoadSong("1");
    Report("1", {{kPianoTrack, 5}});
    show.harness.gui.Clear();

    Report("2", {{kPianoTrack, 9}, {kBassTrack, 7}});

    EXPECT_TRUE(show.harness.gui.Of(notify::GuiEventKind::ProgramChange).empty());
    EXPECT_EQ(show.LoadedTrack(kPianoTrack).programId, 5);
    EXPECT_EQ(show.LoadedTrack(kBassTrack).programId, show.DefaultProgram("1", kBassTrack));
}

// The bass notes heard while the loaded song plays on (at twice the tempo) until the piano sounded
// eight more notes: in songs "1" and "2" the bass plays twice in that time.
std::size_t BassNotesWhileThePianoPlays(MixedShow& show)
{
    const std::size_t bass = show.harness.NotesHeard(kBassChannel).size();
    const std::size_t piano = show.harness.NotesHeard(kPianoTrack).size();
    show.Player().SetTempoScale(2.0);
    show.Player().Play();
    EXPECT_TRUE(show.harness.WaitForNotes(kPianoTrack, piano + 8)) << "the piano did not play";
    show.Player().Stop();
    return show.harness.NotesHeard(kBassChannel).size() - bass;
}

// A send fails after its change was stored (the device refuses it: the stored hook throws where the
// player would hear the copy). The failure passes to the caller, and the device still ends with the
// mix the mixer holds and shows: the loaded song's mix was sent again.
TEST(TarnwickMixerFailedSend, ASendThatFailsAfterItsStoreLeavesTheDeviceWithTheMixersMix)
{
    const struct {
        const char* what;
        std::function<void(TarnwickMixer&)> setUp;  // sent before the failure
        std::function<void(TarnwickMixer&)> change;
    } cases[] = {
        {"a volume", [](TarnwickMixer&) {}, [](TarnwickMixer& m) { m.SetTrackVolume("2", kBassTrack, 33); }},
        {"a mute", [](TarnwickMixer&) {}, [](TarnwickMixer& m) { m.SetTracksAreMuted("2", {kBassTrack}, true); }},
        {"an unmute", [](TarnwickMixer& m) { m.SetTracksAreMuted("2", {kBassTrack}, true); },
         [](TarnwickMixer& m) { m.SetTracksAreMuted("2", {kBassTrack}, false); }},
        {"a reset", [](TarnwickMixer& m) { m.SetTrackPan("2", kPianoTrack, 5); },
         [](TarnwickMixer& m) { m.ResetToDefaultSettings("2"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempShowFolder folder;
        MixedShow show;
        show.Player().LoadSong("2");
        c.setUp(show.mixer);
        bool refuse = true;
        show.mixer.SetChangeStoredHook([&] {
            if (std::exchange(refuse, false)) {
                throw std::runtime_error("the device refused the message");
            }
        });
        EXPECT_THROW(c.change(show.mixer), std::runtime_error);
        show.mixer.SetChangeStoredHook(nullptr);
        ExpectTheDeviceEndsWithTheEnginesMix(show);
        const TrackMix bass = show.LoadedTrack(kBassTrack);
        if (bass.isMuted) {
            EXPECT_EQ(BassNotesWhileThePianoPlays(show), 0u) << "the mixer shows the bass muted, the device plays it";
        }
    }
}

}  // namespace
}  // namespace tarnwick_mixer_song_change_test
