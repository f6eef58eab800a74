// The player before any song is loaded (as in a show without songs): every transport call either
// refuses with NoSongLoadedError, naming what it refused, or does nothing; nothing is played, primed
// or reported as playing, and the player plays its first song normally afterwards.
#include "PlayerHarness.h"

#include <brix_player_core/Player.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Named, not anonymous: the test sources of this program are compiled together in batches.
namespace player_without_song {

using namespace app_test;

struct PlayerCall {
    const char* call;
    std::function<void(DemoPlayer&)> run;
    // The text of the NoSongLoadedError it throws; none when it does nothing.
    std::optional<std::string> refusal;
};

const std::vector<PlayerCall> kCalls = {
    {"Play", [](DemoPlayer& p) { p.Play(); }, "Play was refused: no song is loaded."},
    {"Pause", [](DemoPlayer& p) { p.Pause(); }, std::nullopt},
    {"Stop", [](DemoPlayer& p) { p.Stop(); }, std::nullopt},
    {"StopAndReset", [](DemoPlayer& p) { p.StopAndReset(); }, std::nullopt},
    {"Continue", [](DemoPlayer& p) { p.Continue(); }, std::nullopt},
    {"FlowControlExit", [](DemoPlayer& p) { p.FlowControlExit(); }, std::nullopt},
    {"NextSong", [](DemoPlayer& p) { p.NextSong(); }, "The next song was refused: no song is loaded."},
    {"PreviousSong", [](DemoPlayer& p) { p.PreviousSong(); }, "The previous song was refused: no song is loaded."},
    {"Seek to the start", [](DemoPlayer& p) { p.Seek(0); }, "The seek was refused: no song is loaded."},
    {"Seek into bar 3", [](DemoPlayer& p) { p.Seek(3840); }, "The seek was refused: no song is loaded."},
    {"SeekLeft", [](DemoPlayer& p) { p.SeekLeft(); }, "The marker step was refused: no song is loaded."},
    {"SeekRight", [](DemoPlayer& p) { p.SeekRight(); }, "The marker step was refused: no song is loaded."},
    {"SeekToPreviousMeasure", [](DemoPlayer& p) { p.SeekToPreviousMeasure(); },
     "The bar step was refused: no song is loaded."},
    {"SeekToNextMeasure", [](DemoPlayer& p) { p.SeekToNextMeasure(); }, "The bar step was refused: no song is loaded."},
    {"SetTempoScale", [](DemoPlayer& p) { p.SetTempoScale(1.5); }, std::nullopt},
    {"SetTransposition", [](DemoPlayer& p) { p.SetTransposition(2); }, std::nullopt},
    {"IncreaseTempo", [](DemoPlayer& p) { p.IncreaseTempo(); }, std::nullopt},
    {"DecreaseTempo", [](DemoPlayer& p) { p.DecreaseTempo(); }, std::nullopt},
    {"SetHasConductBeat", [](DemoPlayer& p) { p.SetHasConductBeat(true); }, std::nullopt},
    {"ConductBeat", [](DemoPlayer& p) { p.ConductBeat(); }, std::nullopt},
    {"ContinuousMode", [](DemoPlayer& p) { p.ContinuousMode(); }, std::nullopt},
    {"RefillRingAfterMixChange", [](DemoPlayer& p) { p.RefillRingAfterMixChange(); }, std::nullopt},
    {"ResetPlayer", [](DemoPlayer& p) { p.ResetPlayer(); }, std::nullopt},
    {"ProcessJumpToCaesura", [](DemoPlayer& p) { p.ProcessJumpToCaesura(); }, std::nullopt},
    {"SeekToCaesuraStop", [](DemoPlayer& p) { EXPECT_FALSE(p.SeekToCaesuraStop()); }, std::nullopt},
};

// Runs the call; what it threw (NoSongLoadedError's text) is checked against the case.
void RunCall(DemoPlayer& player, const PlayerCall& c)
{
    try {
        c.run(player);
        EXPECT_FALSE(c.refusal) << c.call << ": not refused";
    } catch (const NoSongLoadedError& refused) {
        EXPECT_EQ(std::optional<std::string>(refused.what()), c.refusal) << c.call;
    }
}

TEST(MidiPlayerWithoutSong, EveryTransportCallIsRefusedOrDoesNothing)
{
    for (const PlayerCall& c : kCalls) {
        SCOPED_TRACE(c.call);
        PlayerHarness harness;
        DemoPlayer& player = *harness.player;
        RunCall(player, c);
        EXPECT_EQ(player.GetPlayerState(), PlayerState::Stopped);
        EXPECT_FALSE(player.GetPlaybackIsArmed());
        EXPECT_EQ(player.GetActiveSongNumber().Get(), "");
        EXPECT_TRUE(harness.gui.Of(notify::GuiEventKind::PlaybackStarted).empty());
        EXPECT_TRUE(harness.gui.Of(notify::GuiEventKind::SongLoaded).empty());
        EXPECT_TRUE(harness.NotesHeard().empty());
    }
}

TEST(MidiPlayerWithoutSong, AfterEveryCallWasRefusedTheFirstSongPlays)
{
    PlayerHarness harness;
    DemoPlayer& player = *harness.player;
    for (const PlayerCall& c : kCalls) {
        RunCall(player, c);
    }
    player.SetHasConductBeat(false);
    player.LoadSong("1");
    player.Play();
    EXPECT_TRUE(harness.WaitForNotes(-1, 1));
    EXPECT_EQ(player.GetPlayerState(), PlayerState::Playing);
    player.Stop();
}

}  // namespace player_without_song
