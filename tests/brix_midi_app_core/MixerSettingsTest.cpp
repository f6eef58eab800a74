/*
 * Tests for the per-track mix settings and the per-song mixer, each checked only through their
 * getters. A track's settings are made directly from an id, a name and a default program. A
 * SongMixer is made from the voice data of a show that MakeShow builds. Most tests run a table of
 * cases in a loop and stream each case's name or size into its checks, so a failing row names
 * itself.
 */
#include "MixerFixtures.h"

#include "SongMixer.h"
#include "TarnwickTrackSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

using mixer_test::MakeShow;

namespace {

// A name counts as vocal unless it equals an instrument name exactly. So "drums" (lower case),
// "Guitar " (trailing space) and the empty name are vocal. Every vocal track starts muted, both on
// its own flag and through mute-or-solo.
TEST(TarnwickTrackSettings, AVocalTrackIsOneWhoseNameIsNotAnInstrumentsExactlyAndStartsMuted)
{
    const struct {
        std::string name;
        bool vocal;
    } cases[] = {
        {"Drums", false},         {"Drum Kit", false},      {"Piano", false},
        {"Piano/Conductor", false}, {"Guitar", false},      {"Bass", false},
        {"drums", true},          {"Guitar ", true},        {"Vocal Lead", true},
        {"", true},
    };
    for (const auto& c : cases) {
        // The third argument is the default program, as the reset test below shows by reading 54
        // back.
        const TarnwickTrackSettings track(3, c.name, 40);
        EXPECT_EQ(track.GetIsVocalTrack(), c.vocal) << '"' << c.name << '"';
        EXPECT_EQ(track.GetIsMuted(), c.vocal) << '"' << c.name << '"';
        EXPECT_EQ(track.GetIsMutedByMuteOrSolo(), c.vocal) << '"' << c.name << '"';
    }
}

TEST(TarnwickTrackSettings, HasNoProgramUntilTheUserChoosesOneAndAsksForItThrows)
{
    TarnwickTrackSettings track(0, "Piano", 7);
    EXPECT_FALSE(track.GetHasProgramId());
    // The exact message text is checked, so changing the thrown text breaks this test.
    try {
        track.GetProgramId();
        FAIL() << "no program was chosen";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Does not have programId. Cannot return programId.");
    }
    // Program 0 is a real choice, so having a program is kept apart from the program's value.
    track.SetProgramId(0);
    ASSERT_TRUE(track.GetHasProgramId());
    EXPECT_EQ(track.GetProgramId(), 0);
    track.SetNoProgramId();
    EXPECT_FALSE(track.GetHasProgramId());
    EXPECT_THROW(track.GetProgramId(), std::logic_error);
}

TEST(TarnwickTrackSettings, SettersKeepVolumePanAndProgramWithinTheMidiDataRange)
{
    const struct {
        unsigned char given;
        unsigned char stored;
    } cases[] = {{0, 0}, {64, 64}, {127, 127}, {128, 127}, {255, 127}};
    for (const auto& c : cases) {
        TarnwickTrackSettings track(0, "Piano", 0);
        track.SetVolume(c.given);
        track.SetPan(c.given);
        track.SetProgramId(c.given);
        EXPECT_EQ(track.GetVolume(), c.stored) << int(c.given);
        EXPECT_EQ(track.GetPan(), c.stored) << int(c.given);
        EXPECT_EQ(track.GetProgramId(), c.stored) << int(c.given);
        EXPECT_TRUE(track.GetValuesAreInRange()) << int(c.given);
    }
}

TEST(TarnwickTrackSettings, ResetRestoresTheDefaultsButKeepsTheDefaultProgram)
{
    // Runs once for an instrument and once for a vocal track. Reset must give volume 90 and pan 64
    // and drop the chosen program while keeping default 54. It must leave only the vocal track
    // muted.
    for (const std::string name : {"Bass", "Vocal Lead"}) {
        TarnwickTrackSettings track(17, name, 54);
        track.SetVolume(10);
        track.SetPan(0);
        track.SetProgramId(3);
        // The bass is set muted and the vocal track unmuted, the opposite of their defaults, so
        // the reset must flip both back.
        track.SetIsMuted(name == "Bass");
        track.SetIsSoloed(true);
        track.SetIsMutedByOtherSolo(true);
        track.ResetToDefaultSettings();
        EXPECT_EQ(track.GetVolume(), 90) << name;
        EXPECT_EQ(track.GetPan(), 64) << name;
        EXPECT_FALSE(track.GetHasProgramId()) << name;
        EXPECT_EQ(track.GetDefaultProgramId(), 54) << name;
        EXPECT_EQ(track.GetIsMuted(), track.GetIsVocalTrack()) << name;
        EXPECT_FALSE(track.GetIsSoloed()) << name;
        EXPECT_FALSE(track.GetIsMutedByOtherSolo()) << name;
    }
}

TEST(TrackSettings, StoresANameCutTo255BytesWithoutSplittingACharacter)
{
    // With 253 bytes before it, this two-byte character ends at byte 255 and is kept. With 254
    // bytes before it, it would end at byte 256, so the whole character is dropped and 254 bytes
    // remain.
    const std::string e = "\xC3\xA9";  // a two-byte character
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {
        {std::string(255, 'a'), std::string(255, 'a')},
        {std::string(256, 'a'), std::string(255, 'a')},
        {std::string(1000, 'a'), std::string(255, 'a')},
        {std::string(253, 'a') + e + "b", std::string(253, 'a') + e},
        {std::string(254, 'a') + e, std::string(254, 'a')},
    };
    for (const auto& c : cases) {
        // The static helper and the constructor must cut names the same way.
        EXPECT_EQ(TrackSettings::StoredTrackName(c.name), c.stored) << c.name.size() << " bytes";
        EXPECT_EQ(TarnwickTrackSettings(0, c.name, 0).GetTrackName(), c.stored) << c.name.size() << " bytes";
    }
}

class SongMixerTest : public ::testing::Test {
protected:
    // Song "1" has tracks 0, 2 and 16. "Strings" and "Vocal Lead" are not instrument names, so
    // both are vocal.
    brix_midi::ShowData show = MakeShow({{"1", {{0, "Piano", 0}, {2, "Strings", 48}, {16, "Vocal Lead", 53}}}});
    SongMixer song{"1", show.GetSong("1").GetVoiceData()};
};

TEST_F(SongMixerTest, HasOneDefaultTrackPerVoiceTrackWithItsNameAndDefaultProgram)
{
    EXPECT_EQ(song.GetSongNumber(), "1");
    EXPECT_TRUE(song.GetVocalTracksAreMuted());
    ASSERT_EQ(song.GetTrackSettingsByTrackId().size(), 3u);
    const std::map<unsigned short, std::string> names = {{0, "Piano"}, {2, "Strings"}, {16, "Vocal Lead"}};
    EXPECT_EQ(song.GetTrackNamesByTrackId(), names);
    EXPECT_EQ(song.GetTrackSettings(16).GetDefaultProgramId(), 53);
    EXPECT_EQ(song.GetTrackSettings(16).GetVolume(), 90);
    EXPECT_TRUE(song.GetHasTrackId(2));
    EXPECT_FALSE(song.GetHasTrackId(1));
}

// A track the song does not have is refused naming the song and the track (not a bare "map::at").
TEST_F(SongMixerTest, ATrackTheSongLacksIsRefusedNamingTheSongAndTheTrack)
{
    // Calling through a const reference makes the const overloads throw the same named error as
    // the non-const one.
    const SongMixer& constant = song;
    const std::function<void()> lookups[] = {
        [&] { song.GetTrackSettings(1); },
        [&] { constant.GetTrackSettings(1); },
        [&] { constant.GetTrackName(1); },
    };
    for (const auto& lookup : lookups) {
        try {
            lookup();
            ADD_FAILURE() << "track 1 was found";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Song 1 has no track 1.");
        }
    }
}

TEST_F(SongMixerTest, TheVocalMuteChangesOnlyTheVocalTracksAndResetMutesThemAgain)
{
    song.GetTrackSettings(0).SetIsMuted(true);  // an instrument the user muted stays muted
    song.SetVocalTracksAreMuted(false);
    EXPECT_FALSE(song.GetVocalTracksAreMuted());
    // Track 2 is vocal by its name, so lifting the vocal mute unmutes it along with track 16.
    EXPECT_FALSE(song.GetTrackSettings(2).GetIsMuted());
    EXPECT_FALSE(song.GetTrackSettings(16).GetIsMuted());
    EXPECT_TRUE(song.GetTrackSettings(0).GetIsMuted());

    song.ToggleVocalTracksAreMuted();
    EXPECT_TRUE(song.GetVocalTracksAreMuted());
    EXPECT_TRUE(song.GetTrackSettings(16).GetIsMuted());
    EXPECT_TRUE(song.GetTrackSettings(0).GetIsMuted());

    song.SetVocalTracksAreMuted(false);
    song.GetTrackSettings(16).SetVolume(5);
    // Reset turns the vocal mute back on and also clears the user's mute of track 0.
    song.ResetToDefaultSettings();
    EXPECT_TRUE(song.GetVocalTracksAreMuted());
    EXPECT_TRUE(song.GetTrackSettings(16).GetIsMuted());
    EXPECT_EQ(song.GetTrackSettings(16).GetVolume(), 90);
    EXPECT_FALSE(song.GetTrackSettings(0).GetIsMuted());
}

TEST_F(SongMixerTest, MatchesOnlyTheVoiceTracksItWasMadeFor)
{
    // A match needs the same track ids, exactly equal names (case counts), the same default
    // programs and the same number of tracks.
    const struct {
        const char* change;
        std::vector<mixer_test::TrackSpec> tracks;
        bool matches;
    } cases[] = {
        {"none", {{0, "Piano", 0}, {2, "Strings", 48}, {16, "Vocal Lead", 53}}, true},
        {"renamed", {{0, "Piano", 0}, {2, "strings", 48}, {16, "Vocal Lead", 53}}, false},
        {"other default program", {{0, "Piano", 0}, {2, "Strings", 49}, {16, "Vocal Lead", 53}}, false},
        {"added", {{0, "Piano", 0}, {2, "Strings", 48}, {16, "Vocal Lead", 53}, {17, "Vocal Harmony", 54}}, false},
        {"removed", {{0, "Piano", 0}, {16, "Vocal Lead", 53}}, false},
        {"other id", {{0, "Piano", 0}, {3, "Strings", 48}, {16, "Vocal Lead", 53}}, false},
    };
    for (const auto& c : cases) {
        // Each case builds a new show whose song "1" differs from the fixture's in one way.
        const brix_midi::ShowData changed = MakeShow({{"1", c.tracks}});
        EXPECT_EQ(song.MatchesVoiceData(changed.GetSong("1").GetVoiceData()), c.matches) << c.change;
    }
}

}  // namespace
