// The engine of a show without songs (the demo show with its song list emptied) and of a show whose
// one song has no tracks: every transport member, as the window, the remote control and OSC call it,
// either refuses with NoSongLoadedError or does nothing, and the engine goes on answering.
#include "EngineFixture.h"
#include "ShowWithoutSongs.h"

#include <brix_core/BrixLog.h>
#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>

#include <brix_player_core/Player.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <stdexcept>

namespace show_without_songs_test {

using namespace engine_test;
using notify::EngineEvent;

namespace {

// The demo show with its song list emptied; its change log, with the logs of the songs that are gone,
// stays.
void EmptyTheDemo(const ShowCopy& show)
{
    // The copied change log keeps the logs of songs that are no longer listed, so the engine must
    // cope with entries that name no current song.
    std::filesystem::copy(std::filesystem::path(BRIX_DEMO_SHOW_DIR) / "lanterns_on_the_quay-1.0.logdata",
                          show.Folder());
    brix_test::EmptyTheSongList(show.Folder());
}

// The demo show with one song "1" only, whose MIDI file holds one track chunk with nothing but its end.
void LeaveOneSongWithoutTracks(const ShowCopy& show)
{
    const std::string header{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, static_cast<char>(0xE0)};
    const std::string track{'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, static_cast<char>(0xFF), 0x2F, 0};
    // show.json is truncated and rewritten, so the show lists only the one song, and that song
    // points at empty.mid.
    std::ofstream(show.Folder() / "empty.mid", std::ios::binary) << header + track;
    std::ofstream(show.Folder() / "show.json", std::ios::trunc)
        << R"({"format": 1, "name": "Silence", "customer": "Us",)"
        << R"( "songs": [{"number": "1", "name": "Nothing", "midi": "empty.mid"}]})";
}

// The engine on a show folder as the program makes it, on a virtual output device.
struct EngineOn {
    // The members are initialised in declaration order: the virtual device and the event log exist
    // before the engine is built, so the engine finds the output and its start-up events are
    // recorded.
    explicit EngineOn(const ShowCopy& show)
        : device(u"engine test output"),
          engine(std::make_unique<brix::Tarnwick2Interface>(show.Folder().string(), show.DataFolder().string(),
                                                            nullptr))
    {
    }
    winmm_virtual::VirtualMidiOutput device;
    EngineEventLog events;
    std::unique_ptr<brix::Tarnwick2Interface> engine;
};

// A call of the engine and the refusal it meets without a song: the text of the NoSongLoadedError it
// throws, or none when it does nothing.
struct TransportCase {
    const char* call;
    std::function<void(brix::Tarnwick2Interface&)> run;
    // std::nullopt means the call must return normally; a text means it must throw
    // NoSongLoadedError with exactly that what().
    std::optional<std::string> refusal;
};

// Seek is tried at 0, one bar in and a value near the unsigned limit, so the refusal must not
// depend on the position. SeekToBar and UpdateHeardPosition must also return false inside their
// lambdas.
const std::vector<TransportCase> kTransportCases = {
    {"Play", [](brix::Tarnwick2Interface& e) { e.Play(); }, "Play was refused: no song is loaded."},
    {"Pause", [](brix::Tarnwick2Interface& e) { e.Pause(false); }, std::nullopt},
    {"Pause after a fade", [](brix::Tarnwick2Interface& e) { e.Pause(true); }, std::nullopt},
    {"Stop", [](brix::Tarnwick2Interface& e) { e.Stop(); }, std::nullopt},
    {"Continue", [](brix::Tarnwick2Interface& e) { e.Continue(); }, std::nullopt},
    {"FlowControlExit", [](brix::Tarnwick2Interface& e) { e.FlowControlExit(); }, std::nullopt},
    {"NextSong", [](brix::Tarnwick2Interface& e) { e.NextSong(); }, "The next song was refused: no song is loaded."},
    {"PrevSong", [](brix::Tarnwick2Interface& e) { e.PrevSong(); },
     "The previous song was refused: no song is loaded."},
    {"Seek to the start", [](brix::Tarnwick2Interface& e) { e.Seek(0); }, "The seek was refused: no song is loaded."},
    {"Seek into a bar", [](brix::Tarnwick2Interface& e) { e.Seek(1920); }, "The seek was refused: no song is loaded."},
    {"Seek to a wrapped position", [](brix::Tarnwick2Interface& e) { e.Seek(0xFFFFFF00u); },
     "The seek was refused: no song is loaded."},
    {"SeekRight", [](brix::Tarnwick2Interface& e) { e.SeekRight(); },
     "The marker step was refused: no song is loaded."},
    {"SeekLeft", [](brix::Tarnwick2Interface& e) { e.SeekLeft(); }, "The marker step was refused: no song is loaded."},
    {"SeekToNextMeasure", [](brix::Tarnwick2Interface& e) { e.SeekToNextMeasure(); },
     "The bar step was refused: no song is loaded."},
    {"SeekToPreviousMeasure", [](brix::Tarnwick2Interface& e) { e.SeekToPreviousMeasure(); },
     "The bar step was refused: no song is loaded."},
    {"SeekToBar", [](brix::Tarnwick2Interface& e) { EXPECT_FALSE(e.SeekToBar("1")); }, std::nullopt},
    {"SetTempoScale", [](brix::Tarnwick2Interface& e) { e.SetTempoScale(1.5); }, std::nullopt},
    {"SetTransposition", [](brix::Tarnwick2Interface& e) { e.SetTransposition(-3); }, std::nullopt},
    {"Fade", [](brix::Tarnwick2Interface& e) { e.Fade({}, 0.01f); }, std::nullopt},
    {"CancelFade", [](brix::Tarnwick2Interface& e) { e.CancelFade(); }, std::nullopt},
    {"LoadNewChangeLog", [](brix::Tarnwick2Interface& e) { e.LoadNewChangeLog(); }, std::nullopt},
    {"LoadChangeLogEditor", [](brix::Tarnwick2Interface& e) { e.LoadChangeLogEditor(); }, std::nullopt},
    {"UpdateOnce", [](brix::Tarnwick2Interface& e) { e.UpdateOnce(); }, std::nullopt},
    {"UpdateHeardPosition", [](brix::Tarnwick2Interface& e) { EXPECT_FALSE(e.UpdateHeardPosition()); }, std::nullopt},
};

// The engine after a call: stopped, where it was, with no note sent.
void ExpectStillStopped(EngineOn& on, const char* call)
{
    EXPECT_TRUE(on.engine->IsStopped()) << call;
    EXPECT_FALSE(on.engine->GetIsPlaying()) << call;
    // An empty song number shows that no call loaded a song as a side effect.
    EXPECT_EQ(on.engine->GetCurrentSongNumber(), "") << call;
    EXPECT_EQ(on.engine->GetTickIndex(), 0u) << call;
    for (const auto& event : on.device.GetEvents()) {
        // Masking with 0xF0 keeps the message kind and drops the channel. A note-on with velocity
        // 0 counts as a note-off, so only a positive velocity fails.
        EXPECT_FALSE((event.status & 0xF0) == 0x90 && event.data2 > 0) << call << ": a note was sent";
    }
}

TEST(ShowWithoutSongs, EveryTransportCallIsRefusedOrDoesNothingAndTheEngineGoesOn)
{
    ShowCopy show;
    EmptyTheDemo(show);
    for (const TransportCase& c : kTransportCases) {
        SCOPED_TRACE(c.call);
        // Each case gets a fresh engine, so the state left by one call cannot hide or cause the
        // result of the next.
        EngineOn on(show);
        // Guards the precondition: with any song listed, the cases would test something else.
        ASSERT_TRUE(on.engine->GetSongNamesBySongNumber().empty());
        try {
            c.run(*on.engine);
            // Reaching here means nothing was thrown, which only the cases without a refusal text
            // allow.
            EXPECT_FALSE(c.refusal) << "not refused";
        } catch (const NoSongLoadedError& refused) {
            // Comparing optionals fails both an unexpected throw and a refusal with a different
            // text.
            EXPECT_EQ(std::optional<std::string>(refused.what()), c.refusal);
        }
        ExpectStillStopped(on, c.call);
        // Every call goes on working after it, the refused ones among them.
        EXPECT_THROW(on.engine->Play(), NoSongLoadedError);
        EXPECT_NO_THROW(on.engine->Stop());
        ExpectStillStopped(on, c.call);
    }
}

TEST(ShowWithoutSongs, TheSongStepsOfTheRemoteControlAreLoggedAsRefused)
{
    ShowCopy show;
    EmptyTheDemo(show);
    EngineOn on(show);
    const struct {
        const char* command;
        const char* logged;
    } cases[] = {
        {notify::names::midiCommandPlay, "MIDI command midiCommandPlay: Play was refused: no song is loaded."},
        {notify::names::midiCommandNextSong,
         "MIDI command midiCommandNextSong: The next song was refused: no song is loaded."},
        {notify::names::midiCommandPreviousSong,
         "MIDI command midiCommandPreviousSong: The previous song was refused: no song is loaded."},
        {notify::names::midiCommandNextMarker,
         "MIDI command midiCommandNextMarker: The marker step was refused: no song is loaded."},
        {notify::names::midiCommandPreviousMarker,
         "MIDI command midiCommandPreviousMarker: The marker step was refused: no song is loaded."},
        {notify::names::midiCommandPause, nullptr},
        {notify::names::midiCommandStop, nullptr},
        {notify::names::midiCommandContinue, nullptr},
        {notify::names::midiCommandConductBeat, nullptr},
        {notify::names::midiCommandContinuousMode, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Records are cleared for each command, so each command's log lines are checked on their
        // own.
        ClearBrixLogRecords();
        // Sending the command name straight through the dispatcher reaches the engine's handler
        // without any MIDI input.
        notify::callbackDispatcher.Notify(c.command, nullptr);
        std::vector<std::string> logged;
        for (const BrixLogRecord& record : GetBrixLogRecords()) {
            logged.push_back(record.message);
        }
        // Exactly one matching record is expected, or none for the commands that quietly do
        // nothing without a song. A refusal logged twice, or any record from a quiet command,
        // fails.
        EXPECT_EQ(logged, c.logged != nullptr ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
        ExpectStillStopped(on, c.command);
    }
}

// A song without tracks plays to its end in silence, and the song steps stay in it.
TEST(ShowWithASongWithoutTracks, PlaysToItsEndAndEveryTransportCallGoesOn)
{
    ShowCopy show;
    LeaveOneSongWithoutTracks(show);
    EngineOn on(show);
    ASSERT_EQ(on.engine->GetCurrentSongNumber(), "1");
    std::mutex mutex;
    std::condition_variable ended;
    bool stoppedAtEnd = false;
    // owner exists only for its address, the key under which the callback is added and later
    // removed.
    const int owner = 0;
    notify::callbackDispatcher.AddCallback(&owner, notify::names::stopped_at_end_of_song, [&](void*) {
        std::lock_guard lock(mutex);
        stoppedAtEnd = true;
        ended.notify_all();
    });
    // If the end arrives before wait_for starts, the flag set under the mutex still lets the
    // wait's predicate succeed at once.
    on.engine->Play();
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(ended.wait_for(lock, 20s, [&] { return stoppedAtEnd; }));
    }
    // Removed before mutex, flag and condition variable go out of scope, since the lambda refers
    // to them.
    notify::callbackDispatcher.RemoveCallbacksForTarget(&owner);
    EXPECT_TRUE(on.engine->IsStopped());
    // With only one song, NextSong and PrevSong have nowhere to go, so every call must neither
    // throw nor leave song "1".
    const std::vector<std::pair<const char*, std::function<void(Interface&)>>> calls = {
        {"Seek", [](Interface& e) { e.Seek(960); }},
        {"SeekToNextMeasure", [](Interface& e) { e.SeekToNextMeasure(); }},
        {"SeekToPreviousMeasure", [](Interface& e) { e.SeekToPreviousMeasure(); }},
        {"SeekRight", [](Interface& e) { e.SeekRight(); }},
        {"SeekLeft", [](Interface& e) { e.SeekLeft(); }},
        {"NextSong", [](Interface& e) { e.NextSong(); }},
        {"PrevSong", [](Interface& e) { e.PrevSong(); }},
        {"Play", [](Interface& e) { e.Play(); }},
        {"Pause", [](Interface& e) { e.Pause(false); }},
        {"Continue", [](Interface& e) { e.Continue(); }},
        {"FlowControlExit", [](Interface& e) { e.FlowControlExit(); }},
        {"SetTempoScale", [](Interface& e) { e.SetTempoScale(0.5); }},
        {"SetTransposition", [](Interface& e) { e.SetTransposition(2); }},
        {"Stop", [](Interface& e) { e.Stop(); }},
    };
    for (const auto& [name, call] : calls) {
        EXPECT_NO_THROW(call(*on.engine)) << name;
        EXPECT_EQ(on.engine->GetCurrentSongNumber(), "1") << name;
    }
    // The song has no notes, so any note-on with a positive velocity sent during the test fails.
    for (const auto& event : on.device.GetEvents()) {
        EXPECT_FALSE((event.status & 0xF0) == 0x90 && event.data2 > 0) << "a note was sent";
    }
}

}  // namespace

}  // namespace show_without_songs_test
