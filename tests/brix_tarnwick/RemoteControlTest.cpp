/*
 * Drives the engine's remote control and start-up from outside the engine. A virtual MIDI input is
 * chosen as the engine's source, learns a note for each command, and the injected note-on messages
 * must then produce the expected engine events and state. The Engine fixture bundles the engine,
 * its output device and its event log. The helpers build a one-song log with two markers and
 * search the collected events. Further tests cover a shut-down engine that must ignore a command,
 * start-up without an ALSA sequencer, the folder the mixer settings are saved into, and reloading
 * the score archive into the stream the engine already handed out.
 */
#include "DeviceWait.h"
#include "EngineFixture.h"

#include "MidiEndPoint.h"
#include "MidiPlayer.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/Directories.h>
#include <brix_core/NotifyNames.h>
#include <brix_tarnwick/TarnwickInterface.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <iterator>
#include <unistd.h>

namespace remote_control_test {

using namespace engine_test;
using notify::EngineEvent;

namespace {

// Song "1" at 120 quarters a minute: bar 6 begins 10 seconds in, bar 9 15 seconds in.
constexpr unsigned int kMarkerBar6 = 5 * 1920, kMarkerBar9 = 8 * 1920;

// The two markers give Next Marker and Previous Marker fixed targets: from tick 0 the next marker
// is bar 6 at tick 9600, and from there the test expects Previous Marker to land on the song
// start, tick 0.
std::vector<CL::SongLog> MarkedSongOne()
{
    CL::SongLog log("1", "Overture");
    log.AddMarker(CL::Marker(kMarkerBar6, "Verse", "E1"));
    log.AddMarker(CL::Marker(kMarkerBar9, "Chorus", "E2"));
    return {log};
}

// An empty text matches every text, so a caller that cares only about the kind of event leaves it
// out.
bool Has(const std::vector<Received>& events, EngineEvent event, const std::string& text = {})
{
    return std::any_of(events.begin(), events.end(),
                       [&](const Received& r) { return r.event == event && (text.empty() || r.text == text); });
}

TEST(EngineRemoteControl, EachLearnedCommandActsWhenItsMessageArrives)
{
    Engine e(MarkedSongOne());
    winmm_virtual::VirtualMidiInput input(u"remote test input");
    ChooseSource(e, "remote test input");

    // The name is used only in failure messages; commandId is what Learn binds the note to; done
    // is polled over the events received since the case began.
    const struct {
        const char* name;
        std::uint8_t commandId;
        BYTE note;
        std::function<bool(Engine&, const std::vector<Received>&)> done;
    } cases[] = {
        {"Play", 2, 60,
         [](Engine& en, const auto& events) { return Has(events, EngineEvent::PlaybackStarted) && en.engine->GetIsPlaying(); }},
        {"Pause", 3, 61,
         [](Engine& en, const auto& events) { return Has(events, EngineEvent::PlaybackPaused) && en.engine->GetIsPaused(); }},
        {"Continue", 9, 62,
         [](Engine& en, const auto& events) { return Has(events, EngineEvent::PlaybackStarted) && en.engine->GetIsPlaying(); }},
        {"Stop", 4, 63,
         [](Engine& en, const auto& events) { return Has(events, EngineEvent::PlaybackStopped) && en.engine->IsStopped(); }},
        {"Next Marker", 7, 64, [](Engine& en, const auto&) { return en.engine->GetTickIndex() == kMarkerBar6; }},
        {"Previous Marker", 8, 65, [](Engine& en, const auto&) { return en.engine->GetTickIndex() == 0; }},
        {"Next Song", 5, 66, [](Engine&, const auto& events) { return Has(events, EngineEvent::SongLoaded, "2"); }},
        {"Previous Song", 6, 67, [](Engine&, const auto& events) { return Has(events, EngineEvent::SongLoaded, "1"); }},
    };
    // Every command is learned before any is fired, so each note is injected while all the other
    // bindings are in place too.
    for (const auto& c : cases) {
        Learn(e, input, c.commandId, c.note);
    }
    // The order of the cases matters: each one starts where the previous left the engine. Pause
    // needs playing, Continue needs the pause, Previous Marker needs the tick that Next Marker
    // reached, and Previous Song needs the song that Next Song loaded.
    for (const auto& c : cases) {
        // Without clearing, the PlaybackStarted left over from Play would satisfy Continue at
        // once.
        e.events.Clear();
        // 0x90 is a note-on on the first channel; a velocity of 100 keeps it from reading as a
        // note-off, which a velocity of 0 would.
        input.Inject(0x90, c.note, 100);
        EXPECT_TRUE(e.events.WaitUntil([&](const std::vector<Received>& events) { return c.done(e, events); }))
            << c.name;
    }
    // Next Song followed by Previous Song must leave song "1" current again.
    EXPECT_EQ(e.engine->GetCurrentSongNumber(), "1");
}

TEST(EngineRemoteControl, PlaybackWaitingForTheConductorStartsOnABeatOrOnContinuousMode)
{
    Engine e;
    winmm_virtual::VirtualMidiInput input(u"conductor test input");
    ChooseSource(e, "conductor test input");
    Learn(e, input, 0, 70);  // "Conduct Beat": from now on Play waits for the conductor
    Learn(e, input, 1, 71);  // "Continuous Mode"
    ASSERT_TRUE(e.engine->GetHasConductBeat());

    // Both notes are tried in turn, each after a fresh Play, because either one must release a
    // Play that is waiting for the conductor.
    for (const BYTE note : {70, 71}) {
        e.engine->Play();
        EXPECT_TRUE(e.engine->IsWaitingForConductor()) << int(note);
        // Counting note-ons only from this index keeps the notes of the previous round from
        // passing the check.
        const std::size_t from = e.device.GetEvents().size();
        input.Inject(0x90, note, 100);
        EXPECT_TRUE(WaitForDevice(e.device, [&](const CapturedEvents& events) { return NoteOnCount(events, from) >= 5; }))
            << int(note);
        EXPECT_FALSE(e.engine->IsWaitingForConductor()) << int(note);
        // Stopping lets the next round's Play begin waiting again.
        e.engine->Stop();
    }
}

TEST(EngineRemoteControl, NoCommandReachesTheEngineOnceItIsShutDown)
{
    Engine e;
    winmm_virtual::VirtualMidiInput input(u"shutdown test input");
    ChooseSource(e, "shutdown test input");
    Learn(e, input, 2, 60);
    // The binding was learned before the shutdown, so the note is still mapped to Play; only the
    // engine's reaction must be gone.
    e.engine->Shutdown();

    // A listener of our own hears the command after the engine would have.
    std::mutex mutex;
    std::condition_variable heard;
    bool fired = false;
    // The address of fired is the owner key that RemoveCallbacksForTarget uses below.
    notify::callbackDispatcher.AddCallback(&fired, notify::names::midiCommandPlay, [&](void*) {
        std::lock_guard lock(mutex);
        fired = true;
        heard.notify_all();
    });
    ::testing::internal::CaptureStderr();
    // Checking the returned 1 keeps a failed injection from passing as silence.
    EXPECT_EQ(input.Inject(0x90, 60, 100), 1u);
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(heard.wait_for(lock, 10s, [&] { return fired; }));
    }
    // Removed before the test's locals go out of scope, so the dispatcher cannot later call a
    // lambda holding dangling references.
    notify::callbackDispatcher.RemoveCallbacksForTarget(&fired);
    const std::string output = ::testing::internal::GetCapturedStderr();
    // A handled command would log a line starting with "MIDI command", as the refusals in
    // ShowWithoutSongsTest show.
    EXPECT_EQ(output.find("MIDI command"), std::string::npos) << output;
    EXPECT_FALSE(e.engine->GetIsPlaying());
}

TEST(EngineStartUp, WithoutASequencerTheEnginePlaysIntoTheNullDeviceAfterOneWarning)
{
    // The engine reaches its null-device fallback only where /dev/snd/seq is absent, so the test
    // runs only on such machines.
    if (access("/dev/snd/seq", F_OK) == 0) {
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    }
    ShowCopy show;
    EngineEventLog events;
    ::testing::internal::CaptureStderr();
    std::unique_ptr<brix::Tarnwick2Interface> engine;
    ASSERT_NO_THROW(engine = std::make_unique<brix::Tarnwick2Interface>(show.Folder().string(),
                                                                        show.DataFolder().string(), nullptr));
    const std::string output = ::testing::internal::GetCapturedStderr();
    std::size_t warnings = 0;
    // Every occurrence is counted, so a warning that repeats fails the check for exactly one.
    for (std::size_t at = output.find("null device"); at != std::string::npos; at = output.find("null device", at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 1u) << output;
    engine->Play();
    // Reaching bar 1, beat 2 shows that the clock runs even though nothing can be heard.
    EXPECT_TRUE(events.WaitFor(EngineEvent::BarBeat, "0001|02"));
    engine->Stop();
    EXPECT_TRUE(engine->IsStopped());
}

TEST(EngineShowFolder, TheMixerSavesIntoItsOwnShowFolderWhateverShowWasOpenedSince)
{
    Engine e;
    // SetTrackVolume is reached through TarnwickInterface, hence the cast.
    auto& engine = static_cast<TarnwickInterface&>(*e.engine);
    // Track 0 of the current song gets volume 33, the value looked for after reopening the show.
    engine.SetTrackVolume(engine.GetCurrentSongNumber(), 0, 33);
    const std::filesystem::path other = e.show.DataFolder() / "another show";
    std::filesystem::create_directories(other);
    directories.SetShowDirectory(other.string());  // the process opened another show meanwhile
    // Destroying the engine is what writes mixersettings. It must write into the folder it was
    // created with, not into the process-wide show directory that was changed just before.
    e.engine.reset();
    EXPECT_TRUE(std::filesystem::exists(e.show.Folder() / "mixersettings"));
    EXPECT_FALSE(std::filesystem::exists(other / "mixersettings"));
    // The global directory is reset so it does not leak into later tests.
    directories.SetShowDirectory("");

    // The next engine of the show finds its mix.
    brix::Tarnwick2Interface again(e.show.Folder().string(), e.show.DataFolder().string(), nullptr);
    EXPECT_EQ(again.GetSongMix(again.GetCurrentSongNumber()).tracks.at(0).volume, 33);
}

TEST(EngineShowFolder, LoadShowDataReadsTheScoreArchiveAgainIntoTheSameStream)
{
    Engine e;
    // The reference is kept so the test can check that LoadShowData refills this same stream
    // rather than handing out another.
    std::istream& score = e.engine->GetScoreTar();
    const std::string before{std::istreambuf_iterator<char>(score), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(before.empty()) << "the demo show has a score archive";
    std::ofstream(e.show.Folder() / "score.tar", std::ios::binary | std::ios::trunc) << "a new archive";
    e.engine->LoadShowData();
    EXPECT_EQ(&e.engine->GetScoreTar(), &score);
    // This read leaves the stream at its end; the next comparison relies on LoadShowData making it
    // readable from the start again.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(score), std::istreambuf_iterator<char>()), "a new archive");
    std::filesystem::remove(e.show.Folder() / "score.tar");
    e.engine->LoadShowData();
    // With the file removed, the same stream must read as empty rather than keep the old archive.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(score), std::istreambuf_iterator<char>()), "");
}

}  // namespace

}  // namespace remote_control_test
