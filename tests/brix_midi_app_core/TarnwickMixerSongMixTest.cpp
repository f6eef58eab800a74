// The mixer's read of a song's whole mix: every value as a mixer shows it, for the song the player has
// loaded, and a refusal for any other song.

#include "MixedShow.h"

#include "MixerSongChangedError.h"
#include "MixerTypes.h"
#include "TarnwickMixer.h"

#include <brix_core/Directories.h>

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick_mixer_song_mix_test {

using mixer_test::kBassTrack;
using mixer_test::kDrums;
using mixer_test::kPianoTrack;
using mixer_test::kStrings;
using mixer_test::kWinds;
using mixer_test::MixedShow;
using mixer_test::TempShowFolder;

namespace {

std::string Describe(const TrackMix& t)
{
    std::ostringstream text;
    text << t.name << (t.isVocalTrack ? " (vocal)" : "") << ": volume " << int(t.volume) << ", pan " << int(t.pan)
         << ", program " << int(t.programId) << (t.isMuted ? ", muted" : "") << (t.isSoloed ? ", soloed" : "")
         << (t.userChoseProgram ? " (the user's)" : "") << (t.isMutedByOtherSolo ? ", muted by another solo" : "");
    return text.str();
}

// Each value of the read comes from the song's own mix: set values, the program in force (the user's,
// else the one reported, else the track's default), the flags a solo sets, the vocal group's mute.
TEST(TarnwickMixerSongMix, TheReadGivesEveryValueOfTheSongsMixAsAMixerShowsIt)
{
    TempShowFolder folder;
    MixedShow show;
    show.harness.player->LoadSong("1");
    show.mixer.SetTracksAreMuted("1", {kStrings, kWinds}, false);  // the vocal tracks, muted at first
    show.mixer.SetTrackVolume("1", kBassTrack, 77);
    show.mixer.SetTrackPan("1", kBassTrack, 20);
    show.mixer.SetTrackProgramId("1", kPianoTrack, 40);
    mixer_test::Report("1", {{kPianoTrack, 5}, {kBassTrack, 33}});
    show.mixer.SetTracksAreMuted("1", {kDrums}, true);
    show.mixer.SetTracksAreSoloed("1", {kStrings}, true);

    const SongMix mix = show.mixer.GetSongMix("1");

    EXPECT_EQ(mix.songNumber, "1");
    EXPECT_TRUE(mix.vocalTracksAreMuted);  // the group's flag, which no track's mute changes
    const std::map<unsigned short, TrackMix> expected = {
        {kPianoTrack, {"Piano", false, 90, 64, 40, false, false, true, true}},
        {kBassTrack, {"Bass", false, 77, 20, 33, false, false, true}},
        {kStrings, {"Strings", true, 90, 64, show.DefaultProgram("1", kStrings), false, true, false}},
        {kWinds, {"Winds", true, 90, 64, show.DefaultProgram("1", kWinds), false, false, true}},
        {kDrums, {"Drums", false, 90, 64, show.DefaultProgram("1", kDrums), true, false, true}},
    };
    std::vector<unsigned short> ids;
    for (const auto& [id, track] : mix.tracks)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<unsigned short>{kPianoTrack, kBassTrack, kStrings, kWinds, kDrums}));
    for (const auto& [id, track] : expected) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(mix.tracks.contains(id));
        EXPECT_EQ(Describe(mix.tracks.at(id)), Describe(track));
    }
}

// The read is for the song a mixer showed: with another song loaded it is refused naming both songs,
// whether or not the show has the song asked for, and the mix of the loaded song is read as before.
TEST(TarnwickMixerSongMix, TheReadOfASongThePlayerHasNotLoadedIsRefused)
{
    TempShowFolder folder;
    MixedShow show;
    show.harness.player->LoadSong("2");
    const SongMix song2 = show.mixer.GetSongMix("2");
    for (const std::string asked : {"1", "10", "99", ""}) {
        SCOPED_TRACE(asked);
        try {
            show.mixer.GetSongMix(asked);
            ADD_FAILURE() << "read";
        } catch (const MixerSongChangedError& error) {
            EXPECT_EQ(error.what(),
                      "The mixer could not read the mix of song " + asked + ": song 2 was loaded meanwhile.");
            EXPECT_EQ(error.ShownSong(), asked);
            EXPECT_EQ(error.LoadedSong(), "2");
        }
    }
    EXPECT_EQ(show.mixer.GetSongMix("2"), song2);
    EXPECT_TRUE(song2.tracks.contains(0x14));  // the guitar: song "2"'s own
}

}  // namespace

}  // namespace tarnwick_mixer_song_mix_test
