/*
 * Tests that a MIDI interface keeps the player's conductor-beat flag in step with the chosen MIDI
 * source, both when the source is set and when a learned command is announced. It also tests that
 * the score archive is handed over with its exact bytes, or as an empty stream when the file is
 * absent.
 */
#include "PlayerHarness.h"
#include "ScratchFolder.h"

#include "MidiInterface.h"
#include "MockInterface.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>

#include <gtest/gtest.h>

#include <istream>
#include <iterator>
#include <string>

namespace midi_interface_test {

using namespace app_test;

namespace {

// The product's interface: the chosen source gives conductor beats when learnedSources says so.
class DemoInterface : public engine_test::MockInterface<MidiInterface> {
public:
    DemoInterface(const std::string& folder, DemoPlayer& player) : MockInterface(folder, "log"), player(player) {}

    std::map<std::string, std::string, fennic::NumericStringCompare> GetSongNamesBySongNumber() override { return {}; }
    unsigned int GetCurrentStartTickIndex() override { return 0; }
    // True only when the current source equals sourceWithConductBeat: with the default 2, source 2
    // gives true, while 0 or -1 give false.
    bool GetHasConductBeat() override { return GetMidiSource() == sourceWithConductBeat; }
    Player& GetPlayer() override { return player; }

    int sourceWithConductBeat = 2;
    DemoPlayer& player;

protected:
    MidiPlayer& GetMidiPlayer() override { return player; }
};

// Reads up to the end of the stream, keeping any zero bytes.
std::string ReadAll(std::istream& in)
{
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MidiInterface, ThePlayersConductBeatFlagFollowsTheMidiSourceAtOnce)
{
    PlayerHarness harness;
    DemoInterface interface(BRIX_DEMO_SHOW_DIR, *harness.player);
    struct Case {
        int source;
        bool conductBeat;
    };
    // Source 2 comes back after 0 so the flag is shown turning on again, not only off.
    for (const Case c : {Case{2, true}, Case{0, false}, Case{2, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.source);
        interface.SetMidiSource(c.source);
        EXPECT_EQ(harness.player->GetHasConductBeat(), c.conductBeat);
    }
    // A command learned for the chosen source is reported: the flag is read again.
    interface.sourceWithConductBeat = -1;
    // The source is still -1 from the last case, so the flag turns true only if the notification
    // makes the player read it again.
    notify::callbackDispatcher.Notify(notify::names::midiCommandLearned, nullptr);
    EXPECT_TRUE(harness.player->GetHasConductBeat());
}

TEST(MidiInterface, HandsOverTheShowsScoreArchiveOrAnEmptyStream)
{
    PlayerHarness harness;
    const ScratchFolder folder;
    {
        DemoInterface interface(folder.Folder().string(), *harness.player);
        EXPECT_EQ(ReadAll(interface.GetScoreTar()), "");
    }
    // The explicit length of 21 keeps the zero byte and the text after it, which a plain literal
    // would cut off.
    const std::string archive("tar bytes\0with a zero", 21);
    ScratchFolder::WriteBytes(folder.Path(MidiInterface::kScoreArchiveFileName), archive);
    {
        DemoInterface interface(folder.Folder().string(), *harness.player);
        EXPECT_EQ(ReadAll(interface.GetScoreTar()), archive);
    }
}

}  // namespace

}  // namespace midi_interface_test
