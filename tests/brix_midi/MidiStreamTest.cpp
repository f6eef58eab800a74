/*
 * Tests TarnwickMidiStream, which reads a song built with the stream_songs helpers and writes MIDI
 * events into a VectorMidiBuffer; SentOf turns the recorded messages into comparable tuples. Each
 * test seeks first, then fills with EnqueueEvents, EnqueueEventsWithPersistence or
 * EnqueueInitialEvents, whose end tick bounds the window. The expected status bytes are 0x80
 * note-off, 0x90 note-on, 0xB0 controller, 0xC0 program change and 0xE0 pitch bend, with the
 * channel in the low nibble. The stream remembers what has sounded between fills, so jumps, mutes
 * and releases are checked against that held state, and a buffer without room leaves its excess
 * for the next fill.
 */
#include "TarnwickMidiStream.h"
#include "TestMidiBuffer.h"
#include "StreamSongs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace midi_stream_test {
namespace {

using namespace stream_songs;

// High data byte of a centred pitch bend; in these tests each held-state send includes one centred
// bend for every channel it touches.
constexpr int kCentre = 0x40;

// Two tracks: 0 holds notes 60 and 67 from the start, then 64 and 67 from bar 2, nothing from bar 4,
// with volume and sustain from tick 2000; 1 (channel 1) plays a note per bar.
brix_midi::SongData JumpSong()
{
    // Note 60 sounds over ticks 0..3840, 67 over 0..7680 and 64 over 3840..7680. So tick 1000
    // holds 60 and 67, tick 5000 holds 64 and 67 plus the controllers set at tick 2000, and tick
    // 9000 holds only those controllers.
    Track melody{0, {On(0, 0, 60, 100), On(0, 0, 67, 90), CC(2000, 0, 7, 90), CC(2000, 0, 64, 127), Off(3840, 0, 60),
                     On(3840, 0, 64, 80), Off(7680, 0, 64), Off(7680, 0, 67)}};
    return MakeSong({melody}, 6);
}

// [GIVEN] a stream at `from` with `previous` in force [WHEN] it jumps to `to` with `transposition`
// [THEN] exactly the releases and strikes that change what sounds are sent.
TEST(MidiStreamTransition, SendsOnlyTheReleasesAndStrikesTheJumpNeeds)
{
    // afterJump false skips the second Seek, so the persistence fill happens where the first fill
    // left the stream and only the transposition can differ.
    struct Case {
        std::string name;
        unsigned int from;
        unsigned int to;
        int previous;
        int transposition;
        bool afterJump;
        std::vector<Sent> expected;
    };
    const Sent pbCentre{0, 0xE0, 0, kCentre};
    // In every case the order is releases, then controllers by number, then the centred bend, then
    // strikes, with notes ascending inside each group. First case: 60 is not held at 5000, so it
    // is released; 67 is held on both sides, so it is neither released nor struck; 64 is struck
    // with its own velocity 80. Going back from 5000 to 1000 resets volume to 100 and the pedal to
    // 0.
    const std::vector<Case> cases{
        {"held before and after stays, held only before is released, only after is struck",
         1000, 5000, 0, 0, true,
         {{0, 0x80, 60, 100}, {0, 0xB0, 7, 90}, {0, 0xB0, 64, 127}, pbCentre, {0, 0x90, 64, 80}}},
        {"changed transposition releases every note at its old pitch and strikes the new ones",
         1000, 5000, 0, 2, true,
         {{0, 0x80, 60, 100}, {0, 0x80, 67, 90}, {0, 0xB0, 7, 90}, {0, 0xB0, 64, 127}, pbCentre, {0, 0x90, 66, 80},
          {0, 0x90, 69, 90}}},
        {"releases use the transposition that struck the notes",
         1000, 9000, 5, 5, true,
         {{0, 0x80, 65, 100}, {0, 0x80, 72, 90}, {0, 0xB0, 7, 90}, {0, 0xB0, 64, 127}, pbCentre}},
        {"controllers held only before return to their defaults",
         5000, 1000, 0, 0, true,
         {{0, 0x80, 64, 80}, {0, 0xB0, 7, 100}, {0, 0xB0, 64, 0}, pbCentre, {0, 0x90, 60, 100}}},
        {"nothing held before: only strikes",
         9000, 1000, 0, 0, true,
         {{0, 0xB0, 7, 100}, {0, 0xB0, 64, 0}, pbCentre, {0, 0x90, 60, 100}, {0, 0x90, 67, 90}}},
        {"transposition change in place re-strikes every held note",
         1000, 1000, 0, 3, false,
         {{0, 0x80, 60, 100}, {0, 0x80, 67, 90}, pbCentre, {0, 0x90, 63, 100}, {0, 0x90, 70, 90}}},
        {"same position and transposition re-sends controllers and pitch bend but strikes no note again",
         5000, 5000, 0, 0, false,
         {{0, 0xB0, 7, 90}, {0, 0xB0, 64, 127}, pbCentre}},
    };
    for (const auto& c : cases) {
        // A new stream per case, so held state from one case cannot reach the next.
        TarnwickMidiStream stream(JumpSong());
        stream.Seek(c.from);
        VectorMidiBuffer before;
        // Filling at `from` is what makes its notes count as sounding; the transposition is cast
        // to the signed char the stream takes.
        stream.EnqueueEvents(c.from, static_cast<signed char>(c.previous), before, false);
        if (c.afterJump) {
            stream.Seek(c.to);
        }
        VectorMidiBuffer buffer;
        // `previous` is passed so releases hit the pitches that were struck: with +5, note 60 is
        // released as 65.
        stream.EnqueueEventsWithPersistence(c.to, static_cast<signed char>(c.transposition),
                                            static_cast<signed char>(c.previous), buffer, c.afterJump);
        EXPECT_EQ(SentOf(buffer.added), c.expected) << c.name;
        // One done call per persistence fill, however many events it carried.
        EXPECT_EQ(buffer.doneCalls, 1) << c.name;
    }
}

TEST(MidiStreamTransition, ASecondSeekBeforeAnyFillStillReleasesWhatSoundedBeforeTheFirst)
{
    TarnwickMidiStream stream(JumpSong());
    stream.Seek(1000);
    VectorMidiBuffer before;
    stream.EnqueueEvents(1000, 0, before, false);  // 60 and 67 sound
    stream.Seek(5000);                            // never filled: 64 and 67 never sounded
    stream.Seek(9000);
    VectorMidiBuffer buffer;
    // Releases come from the fill at 1000 (60 and 67), not from the skipped 5000. Tick 9000 still
    // gets the controllers set at tick 2000, since nothing later changes them.
    stream.EnqueueEventsWithPersistence(9000, 0, 0, buffer, true);
    const std::vector<Sent> expected{{0, 0x80, 60, 100}, {0, 0x80, 67, 90}, {0, 0xB0, 7, 90}, {0, 0xB0, 64, 127},
                                     {0, 0xE0, 0, kCentre}};
    EXPECT_EQ(SentOf(buffer.added), expected);
}

TEST(MidiStreamTransition, ControllersHeldOnBothSidesAreSentWithTheTargetValueNotReset)
{
    // The pedal is 127 from tick 0 and 40 from bar 2, so bar 3 sends the target value 40 rather
    // than the 0 a reset would bring.
    Track track{0, {CC(0, 0, 64, 127), CC(kBar * 2, 0, 64, 40)}};
    TarnwickMidiStream stream(MakeSong({track}));
    stream.Seek(100);
    stream.Seek(kBar * 3);
    VectorMidiBuffer buffer;
    stream.EnqueueEventsWithPersistence(kBar * 3, 0, 0, buffer, true);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0xB0, 64, 40}, {0, 0xE0, 0, kCentre}}));
}

TEST(MidiStreamFill, SendsEachTracksEventsBeforeTheWindowEndInTrackOrder)
{
    // Track 0 strikes 60 at 0, strikes 62 at 480 and releases 60 at 960; track 1 sets two
    // controllers at 480; the empty track adds nothing.
    Track first{0, {On(0, 0, 60), On(480, 0, 62), Off(960, 0, 60)}};
    Track second{1, {CC(480, 1, 7, 90), CC(480, 1, 10, 30)}};
    Track empty{2, {}};
    TarnwickMidiStream stream(MakeSong({first, second, empty}));
    stream.Seek(0);

    VectorMidiBuffer buffer;
    // The window end is exclusive, so only the tick-0 strike goes out.
    stream.EnqueueEvents(480, 0, buffer, false);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0x90, 60, 100}}));  // 480 is the next window's

    buffer.Clear();
    // Ending at 961 takes in the release at 960. All of track 0's events still precede track 1's,
    // even though its controllers at 480 come before that release in time; a release taken from
    // the song keeps its velocity 0.
    stream.EnqueueEvents(961, 0, buffer, false);
    EXPECT_EQ(SentOf(buffer.added),
              (std::vector<Sent>{{0, 0x90, 62, 100}, {0, 0x80, 60, 0}, {0, 0xB1, 7, 90}, {0, 0xB1, 10, 30}}));
    // One done call per EnqueueEvents.
    EXPECT_EQ(buffer.doneCalls, 2);
}

TEST(MidiStreamFill, TransposesPitchedTracksButNeverTrackNine)
{
    Track piano{0, {On(0, 0, 60), Off(100, 0, 60)}};
    Track drums{9, {On(0, 9, 36), Off(100, 9, 36)}};
    TarnwickMidiStream stream(MakeSong({piano, drums}));
    stream.Seek(0);
    VectorMidiBuffer buffer;
    // Transposing by -2 moves 60 to 58 and its release with it, while the drum note 36 on channel
    // 9 stays as written.
    stream.EnqueueEvents(200, -2, buffer, false);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0x90, 58, 100}, {0, 0x80, 58, 0}, {0, 0x99, 36, 100},
                                                        {0, 0x89, 36, 0}}));
}

TEST(MidiStreamFill, AFullPortLeavesTheRestForTheNextBufferWithoutLosingEvents)
{
    Track first{0, {On(0, 0, 60), On(1, 0, 62), On(2, 0, 64)}};
    Track second{1, {On(0, 1, 50)}};
    TarnwickMidiStream stream(MakeSong({first, second}));
    stream.Seek(0);
    std::vector<Sent> all;
    // Each fill here takes at most two events, so the four due strikes need several fills; the
    // concatenated output must list each one once, in track order.
    VectorMidiBuffer buffer(1, 2);
    for (int fill = 0; fill < 3; ++fill) {
        buffer.Clear();
        stream.EnqueueEvents(100, 0, buffer, false);
        const auto sent = SentOf(buffer.added);
        all.insert(all.end(), sent.begin(), sent.end());
    }
    EXPECT_EQ(all, (std::vector<Sent>{{0, 0x90, 60, 100}, {0, 0x90, 62, 100}, {0, 0x90, 64, 100}, {0, 0x91, 50, 100}}));
}

TEST(MidiStreamPrograms, UserProgramKeepsTheSongsProgramChangesAwayUntilFollowed)
{
    // Program 5 at tick 0 and 6 at kBar; ResetProgramChanges later returns to 5, the value this
    // track was built with.
    Track track{0, {PC(0, 0, 5), PC(kBar, 0, 6)}, {0, 127}, 5};
    TarnwickMidiStream stream(MakeSong({track}));
    stream.Seek(0);
    // With a user program on track 0, the song's program changes are kept out of the buffer but
    // still tracked, so the current program still moves on to 6.
    stream.SetUserProgramChange(0, 40);
    VectorMidiBuffer buffer;
    stream.EnqueueEvents(kBar + 1, 0, buffer, false);
    EXPECT_TRUE(buffer.added.empty());
    EXPECT_EQ(stream.GetCurrentProgramChangesByTrackId().at(0), 6);

    // Following again sends the tracked program 6 at the next fill, even though its event lies
    // before that window.
    stream.FollowMidiProgramChanges();
    buffer.Clear();
    stream.EnqueueEvents(kBar + 2, 0, buffer, false);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0xC0, 6, 0}}));

    stream.ResetProgramChanges();
    EXPECT_EQ(stream.GetCurrentProgramChangesByTrackId().at(0), 5);
}

TEST(MidiStreamPrograms, HeldStateLeavesOutTheProgramOfAUserProgrammedTrack)
{
    Track track{0, {PC(0, 0, 5)}, {0, 127}, 5};
    TarnwickMidiStream stream(MakeSong({track}));
    stream.Seek(10);
    stream.SetUserProgramChange(0, 40);
    VectorMidiBuffer buffer;
    // Held state at tick 10 would include program 5; with the user program set, only the centred
    // bend goes out, because no note is held yet.
    stream.EnqueueInitialEvents(10, 0, buffer);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0xE0, 0, kCentre}}));
}

// Track 1 holds note 50 in bars 0-1 and note 52 from bar 2; track 0 holds note 60 throughout.
brix_midi::SongData MuteSong()
{
    Track lead{0, {On(0, 0, 60)}};
    Track pad{1, {On(0, 1, 50), Off(kBar * 2, 1, 50), On(kBar * 2, 1, 52), CC(kBar * 2, 1, 11, 90)}};
    return MakeSong({lead, pad});
}

TEST(MidiStreamMute, MutedTrackStaysSilentAndItsUnmuteStrikesWhatItHoldsNow)
{
    TarnwickMidiStream stream(MuteSong());
    stream.Seek(0);
    VectorMidiBuffer buffer;
    // This fill strikes 60 and 50 before track 1 is muted.
    stream.EnqueueEvents(100, 0, buffer, false);
    stream.MuteTrack(1);
    buffer.Clear();
    // Up to bar 3 track 0 has nothing more to send, and track 1's release of 50, its note 52 and
    // its controller 11 are all muted; muting itself sends no release.
    stream.EnqueueEvents(kBar * 3, 0, buffer, false);
    EXPECT_TRUE(buffer.added.empty());

    stream.UnmuteTrack(1);
    buffer.Clear();
    // UnmuteTrack makes the next fill send track 1's held state at bar 3: expression 90, the
    // centred bend and note 52.
    stream.EnqueueEvents(kBar * 3 + 10, 0, buffer, false);
    EXPECT_EQ(SentOf(buffer.added),
              (std::vector<Sent>{{0, 0xB1, 11, 90}, {0, 0xE1, 0, kCentre}, {0, 0x91, 52, 100}}));

    // The refreshed state is the stream's: a release reaches the note the unmute struck.
    buffer.Clear();
    // Releases carry the strike velocity 100, and controller 11 returns to its default 127.
    stream.AllNotesOff(0, buffer);
    EXPECT_EQ(SentOf(buffer.added),
              (std::vector<Sent>{{0, 0x80, 60, 100}, {0, 0x81, 52, 100}, {0, 0xB1, 11, 127}}));
}

TEST(MidiStreamMute, UnmuteAllResumesWithoutResendingHeldState)
{
    TarnwickMidiStream stream(MuteSong());
    stream.Seek(0);
    stream.MuteTrack(1);
    VectorMidiBuffer buffer;
    // Track 1 is muted from the start, so note 50 never goes out.
    stream.EnqueueEvents(kBar, 0, buffer, false);
    stream.UnmuteAll();
    buffer.Clear();
    // After UnmuteAll the next window passes track 1's events as they come, including the release
    // of a 50 that never sounded, with no held-state catch-up.
    stream.EnqueueEvents(kBar * 2 + 1, 0, buffer, false);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0x81, 50, 0}, {0, 0x91, 52, 100}, {0, 0xB1, 11, 90}}));
}

TEST(MidiStreamMute, ResetsGoOutOnlyForMutedTracksWhenAsked)
{
    TarnwickMidiStream stream(MuteSong());
    stream.Seek(kBar);
    VectorMidiBuffer buffer;
    // With no track muted the request queues nothing, and the window at kBar is empty, so nothing
    // is sent.
    stream.SendAllNotesOffForMutedTracks();
    stream.EnqueueEvents(kBar, 0, buffer, false);
    EXPECT_TRUE(buffer.added.empty());

    stream.MuteTrack(1);
    stream.SendAllNotesOffForMutedTracks();
    stream.EnqueueEvents(kBar, 0, buffer, false);
    // For the muted track 1, controllers 123 (all notes off) and 121 (reset all controllers) go
    // out on its channel at the next fill.
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0xB1, 123, 0}, {0, 0xB1, 121, 0}}));
}

TEST(MidiStreamFullBuffer, ReleasesThatDoNotFitGoOutFirstInTheNextBuffer)
{
    // Four notes sound from tick 0; note 72 starts at kBar.
    Track track{0, {On(0, 0, 60), On(0, 0, 62), On(0, 0, 64), On(0, 0, 65), On(kBar, 0, 72)}};
    TarnwickMidiStream stream(MakeSong({track}));
    stream.Seek(0);
    VectorMidiBuffer unlimited;
    stream.EnqueueEvents(10, 0, unlimited, false);

    VectorMidiBuffer buffer(1, 2);
    // Only two of the four releases fit.
    stream.AllNotesOff(0, buffer);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0x80, 60, 100}, {0, 0x80, 62, 100}}));
    buffer.Clear();
    stream.Seek(kBar);
    // The leftover releases 64 and 65 take the next buffer before anything else, even after a
    // Seek, so note 72, due at kBar, has to wait.
    stream.EnqueueEvents(kBar + 1, 0, buffer, false);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0x80, 64, 100}, {0, 0x80, 65, 100}}));
    buffer.Clear();
    // The same window end again now yields 72, so the window's events were kept while the releases
    // used the room.
    stream.EnqueueEvents(kBar + 1, 0, buffer, false);
    EXPECT_EQ(SentOf(buffer.added), (std::vector<Sent>{{0, 0x90, 72, 100}}));
}

TEST(MidiStreamFullBuffer, HeldStateThatDoesNotFitIsReportedNotDroppedSilently)
{
    Track track{0, {On(0, 0, 60), On(0, 0, 62)}};
    TarnwickMidiStream stream(MakeSong({track}));
    stream.Seek(10);
    // One slot for three held-state events (the centred bend, 60 and 62) leaves two unsent, and
    // the warning counts them.
    VectorMidiBuffer buffer(1, 1);
    testing::internal::CaptureStdout();
    stream.EnqueueInitialEvents(10, 0, buffer);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("WARNING: "), std::string::npos);
    EXPECT_NE(printed.find(" 2 events"), std::string::npos) << printed;
}

// Requests that name a track the song lacks, or a port the output lacks, never reach the buffer's
// storage (which throws for a port beyond its count): the fill goes on with a warning.
TEST(MidiStreamBadTargets, UnknownTracksAndPortsAreIgnoredWithAWarning)
{
    struct Case {
        std::string name;
        std::vector<Track> tracks;
        std::function<void(TarnwickMidiStream&)> request;
    };
    // Every case keeps track 0's note 60, so the first message on port 0 shows that the fill still
    // delivered the known track.
    const Track known{0, {On(0, 0, 60)}};
    const std::vector<Case> cases{
        {"track on a port beyond the output", {known, Track{0x25, {On(0, 0x25, 60)}}}, [](TarnwickMidiStream&) {}},
        {"muted unknown track on a port beyond the output", {known},
         [](TarnwickMidiStream& s) {
             // 0x35 names no track in the song.
             s.MuteTrack(0x35);
             s.SendAllNotesOffForMutedTracks();
         }},
        {"unmuted unknown track", {known},
         [](TarnwickMidiStream& s) {
             // A track that is not in the song is muted and then unmuted.
             s.MuteTrack(0x07);
             s.UnmuteTrack(0x07);
         }},
    };
    for (const auto& c : cases) {
        TarnwickMidiStream stream(MakeSong(c.tracks));
        stream.Seek(0);
        c.request(stream);
        // A single port, so anything aimed past it has to be skipped.
        VectorMidiBuffer buffer(1);
        testing::internal::CaptureStdout();
        EXPECT_NO_THROW(stream.EnqueueEvents(10, 0, buffer, false)) << c.name;
        EXPECT_NO_THROW(stream.AllNotesOff(0, buffer)) << c.name;
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("WARNING: "), std::string::npos) << c.name;
        EXPECT_EQ(buffer.ports[0].front().message.data1, 60) << c.name;
        // One done call across EnqueueEvents and AllNotesOff: the one from the fill.
        EXPECT_EQ(buffer.doneCalls, 1) << c.name;
    }
}

}  // namespace
}  // namespace midi_stream_test
