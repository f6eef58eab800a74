/*
 * Tests the percentage scalers and GantrymereMidiStream, whose output here has channel volume
 * (controller 7) scaled by a MidiVolumeScaler that the caller keeps changing, while other events
 * pass unchanged. The scaler keeps a trim per track plus a set of tracks whose trim changed. A
 * regular fill reads that set to resend scaled volumes; held-state sends and releases scale what
 * they send without emptying it.
 */
#include "GantrymereMidiStream.h"
#include "MidiScaler.h"
#include "MidiVolumeScaler.h"
#include "StreamSongs.h"
#include "TestMidiBuffer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace midi_volume_scaler_test {
namespace {

using namespace stream_songs;

TEST(MidiScaler, ScalesByAPercentageLimitedTo127)
{
    struct Case {
        int scale;
        int value;
        int expected;
    };
    // The scaled value is value × scale / 100 rounded down and capped at 127. So 127 at 50% is 63
    // (63.5), 100 at 127% is 127 (127 capped) and 90 at 127% is 114 (114.3). A scale above 127 is
    // stored as 127, so 200% acts like 127%.
    const std::vector<Case> cases{
        {100, 127, 127}, {100, 0, 0}, {50, 127, 63}, {50, 1, 0}, {127, 100, 127}, {127, 90, 114},
        {200, 90, 114},  // a trim above 127 is stored as 127
        {0, 127, 0},
    };
    for (const auto& c : cases) {
        MidiScaler scaler;
        scaler.SetScale(static_cast<unsigned char>(c.scale));
        EXPECT_EQ(scaler.GetScaledMidiValue(static_cast<unsigned char>(c.value)), c.expected)
            << c.value << " at " << c.scale << "%";
        EXPECT_LE(scaler.GetScale(), 127);
    }
    // A new scaler sits at 100%, passing values unchanged.
    EXPECT_EQ(MidiScaler().GetScale(), 100);
}

TEST(MidiVolumeScaler, RemembersTrimmedTracksUntilTheyAreRead)
{
    MidiVolumeScaler scaler;
    // A track with no trim scales at 100%.
    EXPECT_EQ(scaler.GetScale(5), 100);
    EXPECT_FALSE(scaler.GetHasRecentlyAffectedTrackIds());

    scaler.SetTrackTrim(5, 50);
    // 255 is capped at 127, as in MidiScaler.
    scaler.SetAllTracksTrim({{1, 80}, {2, 255}});
    EXPECT_EQ(scaler.GetScale(2), 127);
    EXPECT_EQ(scaler.GetScaledMidiValue(5, 127), 63);
    EXPECT_TRUE(scaler.GetHasRecentlyAffectedTrackIds());
    // Reading returns every track trimmed so far and empties the set.
    EXPECT_EQ(scaler.GetRecentlyAffectedTrackIds(), (std::set<unsigned short>{1, 2, 5}));
    EXPECT_FALSE(scaler.GetHasRecentlyAffectedTrackIds());
}

// Track 0 holds channel volume 100 and expression 90 from the start and plays a louder volume in
// bar 1; track 1 never sets its volume.
brix_midi::SongData VolumeSong()
{
    // Track 0 has volume 100 and expression 90 from tick 0 and volume 127 at kBar; track 1 only
    // strikes 48.
    Track strings{0, {CC(0, 0, 7, 100), CC(0, 0, 11, 90), On(0, 0, 60), CC(kBar, 0, 7, 127)}};
    Track brass{1, {On(0, 1, 48)}};
    return MakeSong({strings, brass});
}

TEST(GantrymereMidiStream, SongVolumesAreScaledAndOtherEventsPassUnchanged)
{
    MidiVolumeScaler scaler;
    scaler.SetTrackTrim(0, 50);
    // Reading the set clears the pending trim, so the fill below sends only the song's events,
    // with track 0's volumes scaled: 100 becomes 50 and 127 becomes 63, while expression 90 is
    // untouched.
    scaler.GetRecentlyAffectedTrackIds();
    GantrymereMidiStream stream(VolumeSong(), scaler);
    stream.Seek(0);
    VectorMidiBuffer buffer;
    stream.EnqueueEvents(kBar + 1, 0, buffer, false);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0xB0, 7, 50},
                                                        {0, 0xB0, 11, 90},
                                                        {0, 0x90, 60, 100},
                                                        {0, 0xB0, 7, 63},
                                                        {0, 0x91, 48, 100}}));
}

TEST(GantrymereMidiStream, ATrimChangeResendsTheVolumeAtTheNextRegularFillOnly)
{
    MidiVolumeScaler scaler;
    GantrymereMidiStream stream(VolumeSong(), scaler);
    stream.Seek(10);
    VectorMidiBuffer buffer;
    stream.EnqueueEvents(20, 0, buffer, false);

    // Both trims mark their tracks, so the next regular fill resends those tracks' volumes.
    scaler.SetTrackTrim(0, 50);
    scaler.SetTrackTrim(1, 80);
    buffer.Clear();
    stream.EnqueueEvents(30, 0, buffer, false);
    // the held volume scaled anew; a track without one gets the trim as its volume
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0xB0, 7, 50}, {0, 0xB1, 7, 80}}));

    buffer.Clear();
    // The fill before this one emptied the set, so nothing is resent.
    stream.EnqueueEvents(40, 0, buffer, false);
    EXPECT_TRUE(buffer.added.empty());
}

TEST(GantrymereMidiStream, HeldStatesAndReleasesCarryScaledVolumesWithoutResendingTrims)
{
    MidiVolumeScaler scaler;
    GantrymereMidiStream stream(VolumeSong(), scaler);
    stream.Seek(10);
    // The trim is set after the seek and before the held-state send.
    scaler.SetTrackTrim(0, 50);

    VectorMidiBuffer initial;
    // Held state goes track by track: controllers with the volume scaled to 50, then the centred
    // bend, then notes; track 1 holds no volume to send.
    stream.EnqueueInitialEvents(10, 0, initial);
    EXPECT_EQ(SentOf(initial.added), (std::vector<Sent>{{0, 0xB0, 7, 50},
                                                         {0, 0xB0, 11, 90},
                                                         {0, 0xE0, 0, 0x40},
                                                         {0, 0x90, 60, 100},
                                                         {0, 0xE1, 0, 0x40},
                                                         {0, 0x91, 48, 100}}));
    // The held-state send left the pending set as it was.
    EXPECT_TRUE(scaler.GetHasRecentlyAffectedTrackIds());

    // The released volume returns to the default 100, trimmed like every volume the stream sends.
    VectorMidiBuffer released;
    stream.AllNotesOff(0, released);
    EXPECT_EQ(SentOf(released.added), (std::vector<Sent>{{0, 0x80, 60, 100},
                                                          {0, 0x81, 48, 100},
                                                          {0, 0xB0, 7, 50},
                                                          {0, 0xB0, 11, 127}}));
}

TEST(GantrymereMidiStream, TrimOfATrackOnAPortBeyondTheOutputIsIgnored)
{
    MidiVolumeScaler scaler;
    GantrymereMidiStream stream(VolumeSong(), scaler);
    // Track 0x40 is not in the song; the next fill warns instead of writing its volume to a port
    // the one-port buffer lacks.
    scaler.SetTrackTrim(0x40, 70);
    VectorMidiBuffer buffer(1);
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(stream.EnqueueEvents(10, 0, buffer, false));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("WARNING: "), std::string::npos);
    // The fill still completes with one done call.
    EXPECT_EQ(buffer.doneCalls, 1);
}

}  // namespace
}  // namespace midi_volume_scaler_test
