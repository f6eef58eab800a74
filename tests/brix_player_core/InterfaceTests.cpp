#include "Fixtures.h"

#include "MockInterface.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace interface_tests {
namespace {

using namespace player_test;

class TestInterface : public engine_test::MockInterface<> {
public:
    TestInterface(Player& player) : MockInterface("/shows/demo", "demo.logdata"), player_(player) {}
    std::istream& GetScoreTar() override { return scoreTar_; }
    bool GetHasConductBeat() override { return GetMidiSource() >= 0; }
    Player& GetPlayer() override { return player_; }

private:
    Player& player_;
    std::istringstream scoreTar_;
};

TEST(Interface, VolumesAndTheOutputDeviceGoToThePlayer) {
    brix_midi::ShowData show;
    TestPlayer player(show);
    TestInterface engine(player);
    EXPECT_EQ(engine.GetShowDirectory(), "/shows/demo");
    EXPECT_EQ(engine.GetChangelogFilename(), "demo.logdata");

    engine.SetVolume(0.7);
    engine.SetVolume(0.3, brix_audio::VolumeType::User);
    engine.SetOutputDeviceUid("port-3");
    EXPECT_EQ(player.GetVolume(), 0.7);
    EXPECT_EQ(player.GetVolume(brix_audio::VolumeType::User), 0.3);
    EXPECT_EQ(engine.GetVolume(), 0.7);
    EXPECT_EQ(engine.GetVolume(brix_audio::VolumeType::User), 0.3);
    EXPECT_EQ(engine.GetOutputDeviceUid(), "port-3");
}

TEST(Interface, MidiSourceIsKeptAndAnIndexBelowNoneIsRefused) {
    brix_midi::ShowData show;
    TestPlayer player(show);
    TestInterface engine(player);
    EXPECT_EQ(engine.GetMidiSource(), -1);
    engine.SetMidiSource(2);
    EXPECT_EQ(engine.GetMidiSource(), 2);
    EXPECT_THROW(engine.SetMidiSource(-2), std::out_of_range);
    EXPECT_EQ(engine.GetMidiSource(), 2);
    engine.SetMidiSource(-1);
    EXPECT_EQ(engine.GetMidiSource(), -1);
}

// A player whose Stop fails, after it has stopped or before.
class FailingStopPlayer : public TestPlayer {
public:
    using TestPlayer::TestPlayer;
    void Stop() override {
        if (stopsFirst) {
            TestPlayer::Stop();
        }
        throw std::runtime_error("MIDI port failed");
    }
    bool stopsFirst = true;
};

// A stop that fails while the notes are turned off has stopped the player all the same: the stop is
// announced, and the failure still reaches the caller. One that fails before the player stopped
// announces nothing.
TEST(Interface, AStopThatFailsAfterThePlayerStoppedIsStillAnnounced) {
    for (const bool stopsFirst : {true, false}) {
        brix_midi::ShowData show;
        FailingStopPlayer player(show);
        player.stopsFirst = stopsFirst;
        TestInterface engine(player);
        engine.Play();
        GuiRecorder gui;
        EXPECT_THROW(engine.Stop(), std::runtime_error);
        EXPECT_EQ(engine.IsStopped(), stopsFirst);
        EXPECT_EQ(gui.Take(notify::GuiEventKind::PlaybackStopped).size(), stopsFirst ? 1u : 0u) << stopsFirst;
    }
}

}  // namespace
}  // namespace interface_tests
