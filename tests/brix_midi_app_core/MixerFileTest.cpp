/*
 * Tests the mixer's settings file: writing it byte for byte, loading every field, rejecting
 * damaged or cut-short files, reporting load errors, keeping only the songs that still match the
 * show, and saves that fail. Golden bytes are spelled out inline, while damaged files are
 * assembled from the encoders below, which mirror the same layout. Each test builds a
 * TarnwickMixer on the fixture's temporary show folder. The constructor reads the file found
 * there, and destroying the mixer writes the file, which is why mixers are scoped in braces before
 * the file is read back.
 */
#include "MixerFixtures.h"
#include "PlayerHarness.h"

#include "MixerIoError.h"
#include "MixerTypes.h"
#include "TarnwickMixer.h"

#include <brix_player_core/ActiveSongNumber.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace mixer_file_test {

using namespace std::string_literals;
using mixer_test::MakeShow;
using mixer_test::SongSpec;
using mixer_test::TempShowFolder;

namespace {

// Encoders for damaged files (the golden tests below spell the bytes out instead).
std::string Str(const std::string& text)
{
    // A one-byte length prefix followed by the text, e.g. "1" becomes "\x01" "1"; only texts of up
    // to 255 bytes are encoded correctly.
    return std::string(1, static_cast<char>(text.size())) + text;
}

// Two bytes, low byte first: 16 gives "\x10\x00" and 0xFFFF gives "\xFF\xFF".
std::string U16(unsigned int value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// One track record of a section; the defaults match what the mixer writes for an untouched piano
// in the golden test (volume 90 as 0x5A, pan 64 as 0x40, program -1 as 0xFFFF).
struct TrackRecord {
    unsigned short id = 0;
    std::string name = "Piano";
    unsigned int volume = 90;
    unsigned int pan = 64;
    int program = -1;
    unsigned int defaultProgram = 0;
};

std::string Encode(const TrackRecord& t)
{
    // The program is masked to 16 bits, so -1 gives 0xFFFF, -2 gives 0xFFFE and 128 gives 0x0080;
    // volume and pan are single bytes, so 128 and 200 go out as 0x80 and 0xC8. The three trailing
    // flag bytes are always zero.
    return U16(t.id) + Str(t.name) + static_cast<char>(t.volume) + static_cast<char>(t.pan) +
           U16(static_cast<unsigned int>(t.program) & 0xFFFF) + static_cast<char>(t.defaultProgram) + "\x00\x00\x00"s;
}

// trackCount lets the header claim more tracks than follow, and tag lets the section carry a wrong
// tag; both build damaged sections.
std::string Section(const std::string& number, const std::vector<TrackRecord>& tracks,
                    std::optional<unsigned int> trackCount = std::nullopt, const std::string& tag = "TarnwickSongMixer")
{
    // The byte after the number is written as 1 here, as the mixer writes it for defaults; the
    // stored golden file has 0 there and loads with vocalTracksAreMuted false.
    std::string bytes = Str(tag) + Str(number) + "\x01"s + U16(trackCount.value_or(tracks.size()));
    for (const TrackRecord& track : tracks) {
        bytes += Encode(track);
    }
    return bytes;
}

// songCount and tag likewise let the file header lie about its sections or carry a wrong tag.
std::string File(const std::vector<std::string>& sections, std::optional<unsigned int> songCount = std::nullopt,
                 const std::string& tag = "TarnwickMixerSettings")
{
    std::string bytes = Str(tag) + U16(songCount.value_or(sections.size()));
    for (const std::string& section : sections) {
        bytes += section;
    }
    return bytes;
}

// The show of the file tests: songs "1" and "2", each with a piano and a vocal track.
const std::vector<SongSpec> kTwoSongs = {{"1", {{0, "Piano", 0}, {16, "Vocal Lead", 53}}},
                                         {"2", {{0, "Piano", 0}, {16, "Vocal Lead", 53}}}};

// A stored mix: the piano at volume 100 (the default is 90).
constexpr unsigned int kStoredVolume = 100;
const TrackRecord kStoredPiano{0, "Piano", kStoredVolume, 64, -1, 0};
const TrackRecord kVocal{16, "Vocal Lead", 90, 64, -1, 53};

// Both songs hold the stored piano volume 100, so KeptSongs reports true for each when the file is
// accepted.
std::string IntactFile()
{
    return File({Section("1", {kStoredPiano, kVocal}), Section("2", {kStoredPiano, kVocal})});
}

// The harness supplies the player every mixer needs, folder is the show directory the file lives
// in, and activeSong is the song number each mixer follows.
class MixerFileTest : public ::testing::Test {
protected:
    // Which songs of the show kept the stored mix (true) or got the defaults (false).
    std::map<std::string, bool> KeptSongs(TarnwickMixer& mixer, const brix_midi::ShowData& show)
    {
        std::map<std::string, bool> kept;
        for (const auto& [number, song] : show.GetSongs()) {
            // Each song is made the active one before its mix is read, as the tests here do before
            // every GetSongMix.
            activeSong.Set(number);
            // Track 0 (the piano of every show used with this) reads 100 only if the stored mix
            // survived; the defaults give 90.
            kept[number] = mixer.GetSongMix(number).tracks.at(0).volume == kStoredVolume;
        }
        return kept;
    }

    app_test::PlayerHarness harness;
    TempShowFolder folder;
    ActiveSongNumber activeSong;
};

TEST_F(MixerFileTest, WritesTheFileByteForByte)
{
    const struct {
        const char* what;
        std::vector<SongSpec> songs;
        std::string bytes;
    } cases[] = {
        {"an empty show", {}, "\x15" "TarnwickMixerSettings" "\x00\x00"s},
        {"one song's defaults",
         {{"1", {{16, "Vocal Lead", 53}, {0, "Piano", 0}}}},
         "\x15" "TarnwickMixerSettings" "\x01\x00"
         "\x11" "TarnwickSongMixer" "\x01" "1" "\x01" "\x02\x00"
         "\x00\x00" "\x05" "Piano" "\x5A" "\x40" "\xFF\xFF" "\x00" "\x00" "\x00" "\x00"
         "\x10\x00" "\x0A" "Vocal Lead" "\x5A" "\x40" "\xFF\xFF" "\x35" "\x01" "\x00" "\x00"s},
        {"songs in byte-wise order of their numbers",
         {{"2", {}}, {"10", {}}},
         "\x15" "TarnwickMixerSettings" "\x02\x00"
         "\x11" "TarnwickSongMixer" "\x02" "10" "\x01" "\x00\x00"
         "\x11" "TarnwickSongMixer" "\x01" "2" "\x01" "\x00\x00"s},
    };
    // The file is removed first so that each mixer starts from defaults and its destructor writes
    // a fresh file.
    for (const auto& c : cases) {
        std::filesystem::remove(folder.File());
        const brix_midi::ShowData show = MakeShow(c.songs);
        { TarnwickMixer mixer(activeSong, show, *harness.player, folder.path.string()); }
        EXPECT_EQ(folder.ReadFile(), c.bytes) << c.what;
    }
}

TEST_F(MixerFileTest, LoadsEveryFieldOfAStoredMixAndWritesItBackUnchanged)
{
    // Every byte differs from the defaults somewhere (volume 100, pan 10, program 5, flags set),
    // so a round trip that dropped or reset any field would change the bytes.
    const std::string stored =
        "\x15" "TarnwickMixerSettings" "\x01\x00"
        "\x11" "TarnwickSongMixer" "\x01" "1" "\x00" "\x02\x00"
        "\x00\x00" "\x05" "Piano" "\x64" "\x0A" "\x05\x00" "\x00" "\x01" "\x01" "\x00"
        "\x10\x00" "\x0A" "Vocal Lead" "\x7F" "\x00" "\xFF\xFF" "\x35" "\x00" "\x00" "\x01"s;
    folder.WriteFile(stored);
    const brix_midi::ShowData show = MakeShow({{"1", {{0, "Piano", 0}, {16, "Vocal Lead", 53}}}});
    {
        TarnwickMixer mixer(activeSong, show, *harness.player, folder.path.string());
        activeSong.Set("1");
        const SongMix mix = mixer.GetSongMix("1");
        EXPECT_FALSE(mix.vocalTracksAreMuted);
        // name, vocal, volume, pan, program in force, muted, soloed, muted by another solo, user's program
        EXPECT_EQ(mix.tracks.at(0), (TrackMix{"Piano", false, 100, 10, 5, true, true, false, true}));
        // No choice and no report: the default program.
        EXPECT_EQ(mix.tracks.at(16), (TrackMix{"Vocal Lead", true, 127, 0, 53, false, false, true, false}));
        EXPECT_NO_THROW(mixer.TestSerialization());
    }
    // The destructor rewrote the file from the loaded mix, and it must equal the stored bytes
    // exactly.
    EXPECT_EQ(folder.ReadFile(), stored);
}

TEST_F(MixerFileTest, ADamagedFileGivesTheDefaultsOrKeepsTheIntactSongs)
{
    // Out-of-range values for one field: volume and pan above 127, program 128, and program -2
    // below the -1 that means no program chosen.
    TrackRecord loudPiano = kStoredPiano;
    loudPiano.volume = 128;
    TrackRecord widePiano = kStoredPiano;
    widePiano.pan = 200;
    TrackRecord program128 = kStoredPiano;
    program128.program = 128;
    TrackRecord programMinus2 = kStoredPiano;
    programMinus2.program = -2;
    const std::string song2 = Section("2", {kStoredPiano, kVocal});
    // Structural damage (a tag, a count, or a repeated id or number) discards the whole file,
    // while a bad field value discards only its own song. "pan 200" puts the bad song second to
    // show that the order of songs does not matter.
    const struct {
        const char* what;
        std::string bytes;
        std::map<std::string, bool> kept;
    } cases[] = {
        {"intact", IntactFile(), {{"1", true}, {"2", true}}},
        {"empty", "", {{"1", false}, {"2", false}}},
        {"wrong file tag", File({Section("1", {kStoredPiano, kVocal}), song2}, std::nullopt, "TarnwickMixerSetting"),
         {{"1", false}, {"2", false}}},
        {"wrong section tag",
         File({Section("1", {kStoredPiano, kVocal}), Section("2", {kStoredPiano, kVocal}, std::nullopt, "SongMixer")}),
         {{"1", false}, {"2", false}}},
        {"huge song count", File({Section("1", {kStoredPiano, kVocal}), song2}, 0xFFFF), {{"1", false}, {"2", false}}},
        {"huge track count", File({Section("1", {kStoredPiano, kVocal}, 0xFFFF), song2}),
         {{"1", false}, {"2", false}}},
        {"repeated track id", File({Section("1", {kStoredPiano, kStoredPiano}), song2}),
         {{"1", false}, {"2", false}}},
        {"repeated song number", File({Section("1", {kStoredPiano, kVocal}), Section("1", {kStoredPiano, kVocal})}),
         {{"1", false}, {"2", false}}},
        {"volume 128", File({Section("1", {loudPiano, kVocal}), song2}), {{"1", false}, {"2", true}}},
        {"pan 200", File({song2, Section("1", {widePiano, kVocal})}), {{"1", false}, {"2", true}}},
        {"program 128", File({Section("1", {program128, kVocal}), song2}), {{"1", false}, {"2", true}}},
        {"program -2", File({Section("1", {programMinus2, kVocal}), song2}), {{"1", false}, {"2", true}}},
    };
    const brix_midi::ShowData show = MakeShow(kTwoSongs);
    for (const auto& c : cases) {
        folder.WriteFile(c.bytes);
        // A new mixer per case reads the file freshly written for that case; its destructor's
        // write is overwritten by the next case.
        TarnwickMixer mixer(activeSong, show, *harness.player, folder.path.string());
        EXPECT_EQ(KeptSongs(mixer, show), c.kept) << c.what;
    }
}

TEST_F(MixerFileTest, AFileCutShortAnywhereGivesTheDefaultsForTheWholeShow)
{
    const std::string intact = IntactFile();
    const brix_midi::ShowData show = MakeShow(kTwoSongs);
    const std::map<std::string, bool> defaults = {{"1", false}, {"2", false}};
    // Every proper prefix, from the empty file up to one byte short, must be rejected as a whole;
    // none may keep song 1 alone.
    for (std::size_t length = 0; length < intact.size(); ++length) {
        folder.WriteFile(intact.substr(0, length));
        TarnwickMixer mixer(activeSong, show, *harness.player, folder.path.string());
        EXPECT_EQ(KeptSongs(mixer, show), defaults) << "cut to " << length << " bytes";
    }
}

// The mixer first loads the intact file. Each failed LoadFromFile must then throw the expected
// error and message, yet leave that stored mix in force (the final check).
TEST_F(MixerFileTest, LoadingReportsWhatIsWrongWithTheFileAndKeepsTheMixInForce)
{
    const struct {
        const char* what;
        std::optional<std::string> bytes;  // none: no file
        bool invalid;                      // MixerInvalidFileError rather than a plain MixerIoError
        const char* message;
    } cases[] = {
        {"no file", std::nullopt, false, "Unable to read from mixer settings file."},
        {"cut short", IntactFile().substr(0, 40), false, "Error occurred while reading mixer settings from file."},
        {"wrong file tag", File({}, std::nullopt, "MixerSettings"), true, "Not a valid mixer settings file."},
        {"wrong section tag", File({Section("1", {kVocal}, std::nullopt, "TarnwickSong")}), true,
         "Found invalid SongMixer section."},
        {"repeated track id", File({Section("1", {kVocal, kVocal})}), true, "Found two tracks with the same trackId"},
        {"repeated song number", File({Section("1", {kVocal}), Section("1", {kVocal})}), true,
         "Found two SongMixers with the same songNumber"},
    };
    const brix_midi::ShowData show = MakeShow(kTwoSongs);
    folder.WriteFile(IntactFile());
    TarnwickMixer mixer(activeSong, show, *harness.player, folder.path.string());
    for (const auto& c : cases) {
        // The file is removed in every case so that "no file" really has none; the other cases
        // write their bytes again.
        std::filesystem::remove(folder.File());
        if (c.bytes) {
            folder.WriteFile(*c.bytes);
        }
        // The MixerInvalidFileError handler comes before the MixerIoError one, so an invalid-file
        // error is matched by it first. "cut short" ends at byte 40: the file header takes 24
        // bytes and song 1's section tag spans bytes 24 to 41, so the read fails inside the tag
        // and is a read error, not an invalid file.
        try {
            mixer.LoadFromFile();
            ADD_FAILURE() << c.what << ": loaded";
        } catch (const MixerInvalidFileError& error) {
            EXPECT_TRUE(c.invalid) << c.what;
            EXPECT_STREQ(error.what(), c.message) << c.what;
        } catch (const MixerIoError& error) {
            EXPECT_FALSE(c.invalid) << c.what;
            EXPECT_STREQ(error.what(), c.message) << c.what;
        }
        EXPECT_EQ(KeptSongs(mixer, show), (std::map<std::string, bool>{{"1", true}, {"2", true}})) << c.what;
    }
}

TEST_F(MixerFileTest, KeepsTheMixOfEverySongThatStillMatchesTheShow)
{
    const std::vector<mixer_test::TrackSpec> unchanged = {{0, "Piano", 0}, {16, "Vocal Lead", 53}};
    const struct {
        const char* change;
        std::vector<SongSpec> songs;
        std::map<std::string, bool> kept;
    } cases[] = {
        {"none", kTwoSongs, {{"1", true}, {"2", true}}},
        {"a track of song 1 renamed", {{"1", {{0, "Piano", 0}, {16, "Vocal Solo", 53}}}, {"2", unchanged}},
         {{"1", false}, {"2", true}}},
        {"a track added to song 1", {{"1", {{0, "Piano", 0}, {16, "Vocal Lead", 53}, {1, "Bass", 32}}}, {"2", unchanged}},
         {{"1", false}, {"2", true}}},
        {"a track removed from song 1", {{"1", {{0, "Piano", 0}}}, {"2", unchanged}},
         {{"1", false}, {"2", true}}},
        {"a default program of song 1 changed", {{"1", {{0, "Piano", 1}, {16, "Vocal Lead", 53}}}, {"2", unchanged}},
         {{"1", false}, {"2", true}}},
        {"song 1 left the show", {{"2", unchanged}}, {{"2", true}}},
        {"song 3 joined the show", {{"1", unchanged}, {"2", unchanged}, {"3", unchanged}},
         {{"1", true}, {"2", true}, {"3", false}}},
    };
    // First loop: a mixer loaded for the stored show compares itself against each variant, and
    // only the unchanged show matches.
    folder.WriteFile(IntactFile());
    const brix_midi::ShowData stored = MakeShow(kTwoSongs);
    {
        TarnwickMixer mixer(activeSong, stored, *harness.player, folder.path.string());
        for (const auto& c : cases) {
            // Only the show the file was written for matches it as a whole.
            EXPECT_EQ(mixer.ShowDataMatchesMixerData(MakeShow(c.songs)), std::string(c.change) == "none") << c.change;
        }
    }
    // Second loop: a mixer built on each variant keeps the songs whose tracks (ids, names, default
    // programs and the set of tracks) still match. It gives new songs the defaults, drops songs
    // that left, and afterwards matches the show it was built on.
    for (const auto& c : cases) {
        folder.WriteFile(IntactFile());
        const brix_midi::ShowData show = MakeShow(c.songs);
        TarnwickMixer mixer(activeSong, show, *harness.player, folder.path.string());
        EXPECT_TRUE(mixer.ShowDataMatchesMixerData(show)) << c.change;
        EXPECT_EQ(KeptSongs(mixer, show), c.kept) << c.change;
        // Only when song 1 left the show is it absent from the mixer, whose GetSongMix then
        // throws.
        if (!c.kept.contains("1")) {
            activeSong.Set("1");
            EXPECT_THROW(mixer.GetSongMix("1"), std::out_of_range) << c.change;
        }
    }
}

TEST_F(MixerFileTest, AMixWithATrackNameTooLongForTheFileIsSavedAndKept)
{
    const std::string longName(300, 'x');
    // A 300-byte name does not fit the one-byte length of the file.
    const brix_midi::ShowData show = MakeShow({{"1", {{5, longName, 0}}}});
    activeSong.Set("1");
    {
        TarnwickMixer mixer(activeSong, show, *harness.player, folder.path.string());
        ASSERT_TRUE(mixer.GetSongMix("1").tracks.at(5).isMuted);  // a vocal track: its volume is only stored
        mixer.SetTrackVolume("1", 5, 33);
    }
    ASSERT_TRUE(folder.HasFile());
    // The saved name is cut to 255 bytes with length byte 0xFF.
    EXPECT_NE(folder.ReadFile().find("\xFF"s + std::string(255, 'x')), std::string::npos);
    // Reloading against the same show, whose name is still 300 bytes, keeps the song's mix, so the
    // cut name is accepted as matching it.
    TarnwickMixer mixer(activeSong, show, *harness.player, folder.path.string());
    const TrackMix track = mixer.GetSongMix("1").tracks.at(5);
    EXPECT_EQ(track.volume, 33);
    EXPECT_EQ(track.name, std::string(255, 'x'));
}

// Saves go through mixersettings.tmp in the show folder; whichever step fails, the existing
// settings file must stay byte for byte as it was.
TEST_F(MixerFileTest, ASaveThatCannotCompleteLeavesThePreviousFileWhole)
{
    const struct {
        const char* what;
        std::vector<SongSpec> songs;
        bool blockTemporaryFile;
        const char* message;
    } cases[] = {
        {"the file cannot be written", kTwoSongs, true, "Unable to write to mixer settings file."},
        {"a song number too long for the file", {{std::string(256, '7'), {{0, "Piano", 0}}}}, false,
         "Error occurred while writing mixer settings to file."},
    };
    for (const auto& c : cases) {
        folder.WriteFile(IntactFile());
        // remove_all clears the directory left by an earlier case, so only the blocking case has
        // one.
        std::filesystem::remove_all(folder.path / "mixersettings.tmp");
        if (c.blockTemporaryFile) {
            // A directory in the temporary file's place makes writing it fail. The second case
            // fails later instead: a 256-byte song number cannot take a one-byte length.
            std::filesystem::create_directory(folder.path / "mixersettings.tmp");
        }
        const brix_midi::ShowData show = MakeShow(c.songs);
        {
            TarnwickMixer mixer(activeSong, show, *harness.player, folder.path.string());
            try {
                mixer.SaveToFile();
                ADD_FAILURE() << c.what << ": saved";
            } catch (const MixerIoError& error) {
                EXPECT_STREQ(error.what(), c.message) << c.what;
            }
        }  // the destructor's save fails the same way and is dropped
        // Neither the explicit save nor the destructor's save touched the previous file.
        EXPECT_EQ(folder.ReadFile(), IntactFile()) << c.what;
    }
}

}  // namespace
}  // namespace mixer_file_test
