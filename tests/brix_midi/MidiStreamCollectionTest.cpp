/*
 * Tests the stream collection's background loader and its mute operations. ScriptedCollection
 * overrides CreateMidiStream so that one song blocks at a gate and another throws, and it records
 * each start and build in a LoaderLog that outlives the collection. Tests ask for streams from
 * several threads through GetStreamAsync, then check which songs were answered or refused, what
 * was logged and what was built before destruction. The later tests compare how mutes behave in
 * the Tarnwick and Gantrymere variants.
 */
#include "GantrymereMidiStreamCollection.h"

#include <brix_core/Directories.h>
#include "MidiStreamCollection.h"
#include "StreamSongs.h"
#include "TarnwickMidiStream.h"
#include "TarnwickMidiStreamCollection.h"
#include "TestMidiBuffer.h"

#include <brix_core/BrixLog.h>
#include <brix_core/ShowFolder.h>

#include <fennic/ThreadNames.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace midi_stream_collection_test {
namespace {

using namespace stream_songs;
using namespace std::chrono_literals;

// A bound for waits that would otherwise hang a broken build; never reached by a working one.
constexpr auto kHangGuard = 10s;

// Four songs "1", "2", "2A", "10", each with one track holding note 60 from the start.
brix_midi::ShowData SmallShow()
{
    brix_midi::ShowData show;
    for (const char* number : {"1", "2", "2A", "10"}) {
        show.AddSong(std::make_shared<brix_midi::SongData>(MakeSong({Track{0, {On(0, 0, 60)}}}, 4, number)));
    }
    brix_midi::Groups groups;
    // Group 0 holds only track 0, the one track of every song, so muting that group silences each
    // song entirely.
    groups.AddGroup("Instruments", {0});
    show.SetGroups(groups);
    return show;
}

// What the loader did, kept apart from the collection so it can be read after its destruction.
struct LoaderLog {
    // Guards every field below; CreateMidiStream also locks it directly, so the gate wait and the
    // push onto built happen under the same lock.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> started;
    std::vector<std::string> built;
    std::string threadName;
    // Set only by OpenGate and never cleared, so once the gate opens every later gated build
    // passes straight through.
    bool gateOpen = false;

    void Started(const std::string& song)
    {
        std::lock_guard<std::mutex> guard(mutex);
        started.push_back(song);
        // Each call overwrites this, so it names the thread of the most recent build start.
        threadName = fennic::threadNames.GetNameOfCurrentThread();
        changed.notify_all();
    }
    bool WaitUntilStarted(const std::string& song)
    {
        std::unique_lock<std::mutex> held(mutex);
        // Returns false when the song has not started within kHangGuard, so the test fails instead
        // of hanging.
        return changed.wait_for(held, kHangGuard,
                                [&] { return std::find(started.begin(), started.end(), song) != started.end(); });
    }
    void OpenGate()
    {
        std::lock_guard<std::mutex> guard(mutex);
        gateOpen = true;
        changed.notify_all();
    }
    std::vector<std::string> Built()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return built;
    }
};

// Builds Tarnwick streams; building `gatedSong` waits until the gate opens, building `failingSong`
// throws. Its destructor asks the loader to stop before it opens the gate, so the song being built
// is the last one.
class ScriptedCollection : public MidiStreamCollection {
public:
    ScriptedCollection(const brix_midi::ShowData& show, LoaderLog& loaderLog, std::string gated, std::string failing)
        : MidiStreamCollection(show), log(loaderLog), gatedSong(std::move(gated)), failingSong(std::move(failing))
    {
        // Started in the body rather than the initializer list, because the loader calls
        // CreateMidiStream, which reads log, gatedSong and failingSong.
        StartLoadStreamsThread();
    }
    ~ScriptedCollection() override
    {
        RequestStopLoading();
        // The gate must open before the join; otherwise a build waiting at the gate never returns
        // and JoinLoadStreamsThread blocks forever.
        log.OpenGate();
        JoinLoadStreamsThread();
    }

protected:
    MidiStream* CreateMidiStream(const brix_midi::SongData& song) override
    {
        const std::string& number = song.GetSongNumber();
        // Recorded before the throw, so a failing song appears in started but never in built.
        log.Started(number);
        if (number == failingSong) {
            throw std::runtime_error("cannot build song " + number);
        }
        // While blocked, wait releases this lock so that OpenGate and Started can run on other
        // threads.
        std::unique_lock<std::mutex> held(log.mutex);
        if (number == gatedSong) {
            log.changed.wait(held, [&] { return log.gateOpen; });
        }
        log.built.push_back(number);
        return new TarnwickMidiStream(song);
    }

private:
    LoaderLog& log;
    std::string gatedSong;
    std::string failingSong;
};

// Returns "stream" on success or the out_of_range message; any other exception reaches the caller
// through get(). The collection is captured by reference and a future from std::async blocks in
// its destructor, so each future must be destroyed before the collection.
std::future<std::string> GetStreamAsync(MidiStreamCollection& collection, const std::string& song)
{
    return std::async(std::launch::async, [&collection, song] {
        try {
            collection.GetStream(song);
            return std::string("stream");
        } catch (const std::out_of_range& e) {
            return std::string(e.what());
        }
    });
}

TEST(MidiStreamCollection, HandsOutASongAsSoonAsItsOwnStreamIsBuilt)
{
    const auto show = SmallShow();
    LoaderLog log;
    ScriptedCollection collection(show, log, "2", "");
    // The loader is held at song "2"; song "1" does not wait for it.
    MidiStream& first = collection.GetStream("1");
    // A successful GetStream makes that stream the current one.
    EXPECT_EQ(&collection.GetCurrentStream(), &first);
    EXPECT_TRUE(log.WaitUntilStarted("2"));
    // The test expects the loader to run on a thread with this name.
    EXPECT_EQ(log.threadName, "run_load_streams");

    // Several callers wait for later songs; every one of them is answered.
    auto second = GetStreamAsync(collection, "2");
    auto third = GetStreamAsync(collection, "2A");
    auto last = GetStreamAsync(collection, "10");
    // "99" is not in the show, so this request must be refused even while the loader is still
    // busy.
    auto unknown = GetStreamAsync(collection, "99");
    // Opened only after all four requests are made, so they are all waiting at the same time.
    log.OpenGate();
    for (auto* answer : {&second, &third, &last}) {
        ASSERT_EQ(answer->wait_for(kHangGuard), std::future_status::ready);
        EXPECT_EQ(answer->get(), "stream");
    }
    ASSERT_EQ(unknown.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(unknown.get(), "invalid map<K, T> key");
}

TEST(MidiStreamCollection, ALoaderFailureIsLoggedAndAnswersRequestsForUnbuiltSongs)
{
    ClearBrixLogRecords();
    const auto show = SmallShow();
    LoaderLog log;
    // Song "2" throws, so "2", "2A" and "10" are never built; requests for them must be refused
    // rather than left waiting.
    ScriptedCollection collection(show, log, "", "2");
    EXPECT_NO_THROW(collection.GetStream("1"));
    for (const char* missing : {"2", "2A", "10"}) {
        auto answer = GetStreamAsync(collection, missing);
        ASSERT_EQ(answer.wait_for(kHangGuard), std::future_status::ready) << missing;
        EXPECT_EQ(answer.get(), "invalid map<K, T> key") << missing;
    }
    const auto records = GetBrixLogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "cannot build song 2");
    EXPECT_EQ(records[0].file, "midi_stream_collection");
    // This pins the exact location the collection reports for the record, so moving its logging
    // call breaks the test.
    EXPECT_EQ(records[0].line, 152);
}

TEST(MidiStreamCollection, DestructionWhileLoadingFinishesTheSongBeingBuiltAndStops)
{
    const auto show = SmallShow();
    LoaderLog log;
    // Held by a unique_ptr so that destruction happens while the loader is blocked at "2".
    auto collection = std::make_unique<ScriptedCollection>(show, log, "2", "");
    ASSERT_TRUE(log.WaitUntilStarted("2"));
    collection.reset();
    // "1" was built before the gate; "2" finishes once the destructor opens the gate; "2A" and
    // "10" never start because the stop was requested first.
    EXPECT_EQ(log.Built(), (std::vector<std::string>{"1", "2"}));
}

TEST(MidiStreamCollection, MuteOperationsNeedACurrentStream)
{
    const auto show = SmallShow();
    TarnwickMidiStreamCollection collection(show);
    EXPECT_THROW(collection.MuteTrack(0), std::out_of_range);
    EXPECT_THROW(collection.UnmuteAll(), std::out_of_range);
    EXPECT_THROW(collection.GetCurrentStream(), std::out_of_range);
    EXPECT_THROW(collection.GetStream("99"), std::out_of_range);
    EXPECT_THROW(collection.MuteTrack(0), std::out_of_range);  // a failed GetStream leaves no current stream
}

TEST(MidiStreamCollection, ARefusedSongLeavesTheMutesActingOnTheSongHandedOutBefore)
{
    const auto show = SmallShow();
    TarnwickMidiStreamCollection collection(show);
    MidiStream& current = collection.GetStream("2");
    EXPECT_THROW(collection.GetStream("99"), std::out_of_range);
    EXPECT_EQ(&collection.GetCurrentStream(), &current);
    // Must not throw, because the refused request left "2" as the current stream.
    collection.MuteTrack(0);
}

// The events a stream sends at the start of its song.
std::vector<Sent> FirstFill(MidiStream& stream)
{
    VectorMidiBuffer buffer;
    stream.Seek(0);
    // Enqueues ticks up to 10 with no transposition, which covers the note at tick 0.
    stream.EnqueueEvents(10, 0, buffer, false);
    return SentOf(buffer.added);
}

TEST(MidiStreamCollection, AStreamHandedOutAgainHasLostItsMutes)
{
    const auto show = SmallShow();
    TarnwickMidiStreamCollection collection(show);
    collection.GetStream("2");
    collection.MuteTrack(0);
    collection.MuteGroup(0);  // no mute groups in this variant
    // Track 0 is muted, so nothing is sent.
    EXPECT_TRUE(FirstFill(collection.GetCurrentStream()).empty());
    // Handing out "2" again returns it with no mutes, so note-on 60 is sent at velocity 100.
    EXPECT_EQ(FirstFill(collection.GetStream("2")), (std::vector<Sent>{{0, 0x90, 60, 100}}));
}

TEST(GantrymereMidiStreamCollection, ShowWideMutesFollowEveryStreamHandedOut)
{
    const gm::GantrymereShowData show(SmallShow());
    GantrymereMidiStreamCollection collection(show);
    // The throw comes from having no current stream, yet the muted set below already holds track
    // 0.
    EXPECT_THROW(collection.MuteTrack(0), std::out_of_range);
    EXPECT_EQ(collection.GetMutedTracks(), (std::set<unsigned short>{0}));
    EXPECT_TRUE(FirstFill(collection.GetStream("1")).empty());
    // The show-wide mute is applied to every stream as it is handed out.
    EXPECT_TRUE(FirstFill(collection.GetStream("10")).empty());

    // Group 0 is track 0, so unmuting it empties the set and lets "2A" play.
    collection.UnmuteGroup(0);
    EXPECT_TRUE(collection.GetMutedTracks().empty());
    EXPECT_EQ(FirstFill(collection.GetStream("2A")), (std::vector<Sent>{{0, 0x90, 60, 100}}));
    collection.MuteGroup(0);
    // MuteGroup acts immediately on the stream already handed out.
    EXPECT_TRUE(FirstFill(collection.GetCurrentStream()).empty());
}

TEST(TarnwickMidiStreamCollection, BuildsAStreamForEverySongOfTheDemoShow)
{
    const auto loaded = brix_midi::LoadShowFolder(BRIX_DEMO_SHOW_DIR);
    TarnwickMidiStreamCollection collection(loaded.show);
    for (const auto& [number, song] : loaded.show.GetSongs()) {
        const auto names = collection.GetStream(number).GetTrackNamesByTrackId();
        // Each stream should report one track name for each voice track of its song.
        EXPECT_EQ(names.size(), song->GetVoiceData().size()) << number;
    }
}

TEST(TarnwickMidiStreamCollection, CanBeDestroyedAtAnyMomentOfLoading)
{
    const auto loaded = brix_midi::LoadShowFolder(BRIX_DEMO_SHOW_DIR);
    // Twenty rounds, and even rounds first request a stream, so destruction lands at different
    // points of loading; the test passes as long as destruction neither crashes nor hangs.
    for (int round = 0; round < 20; ++round) {
        TarnwickMidiStreamCollection collection(loaded.show);
        if (round % 2 == 0) {
            collection.GetStream(loaded.show.GetSongs().begin()->first);
        }
    }
}

}  // namespace
}  // namespace midi_stream_collection_test

namespace {
// Exposes the protected static GetMuteSettingsFileName so it can be called without a collection.
struct MuteSettingsPath : GantrymereMidiStreamCollection {
    using GantrymereMidiStreamCollection::GetMuteSettingsFileName;
};
}  // namespace

TEST(GantrymereMidiStreamCollection, TheMuteSettingsFileBelongsInTheShowDirectory)
{
    const std::string before = directories.GetShowDirectory();
    directories.SetShowDirectory("/shows/lanterns");
    EXPECT_EQ(MuteSettingsPath::GetMuteSettingsFileName(), "/shows/lanterns/muteSettings");
    // Restores the show directory so later tests see the original value; EXPECT_EQ does not return
    // early on failure, so this line always runs.
    directories.SetShowDirectory(before);
}
