#pragma once

#include "MixerFixtures.h"
#include "PlayerHarness.h"

#include "MidiOutput.h"
#include "MixerTypes.h"
#include "TarnwickMixer.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/Directories.h>
#include <brix_core/NotifyNames.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mixer_test {

// Track ids of the demo show. Port 0's tracks sound on their own channels; port 1's (the guitar, 20,
// and the vocal lead and harmony, 16 and 17) all sound on the output's channel 16.
constexpr int kPort1Channel = 15;
constexpr unsigned short kPianoTrack = 0;
constexpr unsigned short kBassTrack = 1;
constexpr int kBassChannel = 1;
constexpr unsigned short kStrings = 2;
constexpr unsigned short kWinds = 3;
constexpr unsigned short kDrums = 9;
constexpr unsigned short kGuitar = 20;

struct Message {
    int status;
    int data1;
    int data2;
    friend bool operator==(const Message&, const Message&) = default;
};

inline bool Contains(const std::vector<Message>& messages, const Message& message)
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

inline bool HasController(const std::vector<Message>& messages, int channel, int controller)
{
    return std::any_of(messages.begin(), messages.end(),
                       [&](const Message& m) { return m.status == (0xB0 | channel) && m.data1 == controller; });
}

// The demo show's player (or a given show's) on a virtual device, with a mixer of the show.
struct MixedShow {
    MixedShow() = default;
    explicit MixedShow(brix_midi::LoadedShow show) : harness(std::move(show)) {}

    app_test::PlayerHarness harness;
    TarnwickMixer mixer{harness.player->GetActiveSongNumber(), harness.loaded.show, *harness.player,
                        directories.GetShowDirectory()};

    app_test::DemoPlayer& Player() { return *harness.player; }
    // The loaded song's mix and one track of it, read as a mixer reads them.
    SongMix LoadedMix() { return mixer.GetSongMix(Player().GetActiveSongNumber().Get()); }
    TrackMix LoadedTrack(unsigned short trackId) { return LoadedMix().tracks.at(trackId); }
    // The program a track of the song starts with.
    unsigned char DefaultProgram(const std::string& song, unsigned short trackId) const
    {
        return harness.Song(song).GetVoiceData().at(trackId)->GetDefaultProgramChange();
    }

    // The messages the device received, from the first-th on, up to (not including) the last-th.
    std::vector<Message> Messages(std::size_t first, std::size_t last = SIZE_MAX) const
    {
        std::vector<Message> messages;
        const auto events = harness.device.GetEvents();
        for (std::size_t i = first; i < std::min(last, events.size()); ++i) {
            messages.push_back({events[i].status, events[i].data1, events[i].data2});
        }
        return messages;
    }
    // Waits until the device received the message at or after the first-th event.
    bool WaitForMessage(std::size_t first, const Message& message) const
    {
        return harness.WaitUntil([&] { return Contains(Messages(first), message); });
    }
    // Every message sent so far, once the device received them all: a marker (a bank select on port
    // 0's channel 15, which no song of the demo show uses) is sent last and waited for.
    std::vector<Message> Settled()
    {
        constexpr unsigned short kMarkerTrack = 14;
        const Message marker{0xB0 | kMarkerTrack, 0, static_cast<int>(++markers_ % 128)};
        const std::size_t before = harness.EventCount();
        Player().GetMidiOutput().SetTrackBank(kMarkerTrack, static_cast<unsigned char>(marker.data2));
        if (!WaitForMessage(before, marker)) {
            return {};
        }
        return Messages(0);
    }
    // The value of the last message of that status whose first data byte is data1, among messages.
    static std::optional<int> LastValue(const std::vector<Message>& messages, int status, int data1)
    {
        const auto last = std::find_if(messages.rbegin(), messages.rend(),
                                       [&](const Message& m) { return m.status == status && m.data1 == data1; });
        return last == messages.rend() ? std::nullopt : std::optional<int>(last->data2);
    }
    // Whether the bass sounds when the loaded song plays (from where it stands, at twice the tempo).
    bool BassSounds()
    {
        const std::size_t heard = harness.NotesHeard(kBassChannel).size();
        Player().SetTempoScale(2.0);
        Player().Play();
        const bool sounds = harness.WaitForNotes(kBassChannel, heard + 2);
        Player().Stop();
        return sounds;
    }

private:
    int markers_ = 0;
};

// The ids of the song's vocal tracks (those of a mixer's "Vocal Parts" section); the song must be the
// loaded one.
inline std::vector<unsigned short> VocalTracks(TarnwickMixer& mixer, const std::string& song)
{
    std::vector<unsigned short> ids;
    for (const auto& [id, track] : mixer.GetSongMix(song).tracks) {
        if (track.isVocalTrack) {
            ids.push_back(id);
        }
    }
    return ids;
}

// Reports programs in force as a buffer of the song does when the output sends it.
inline void Report(const std::string& song, const MidiBuffer::ProgramChanges& programs)
{
    MidiBuffer::ProgramReport report{song, programs};
    notify::callbackDispatcher.Notify(notify::names::currentProgramIds, &report);
}

// The last program change the device got on the channel.
inline std::optional<int> LastProgram(const std::vector<Message>& messages, int channel)
{
    const auto last = std::find_if(messages.rbegin(), messages.rend(),
                                   [&](const Message& m) { return m.status == (0xC0 | channel); });
    return last == messages.rend() ? std::nullopt : std::optional<int>(last->data1);
}

// The device ends with the mix the engine holds for the loaded song: every sounding track of port 0
// (each on its own channel) last got the engine's volume, pan and user program, and the bass sounds
// when the song plays unless the engine has it muted.
inline void ExpectTheDeviceEndsWithTheEnginesMix(MixedShow& show)
{
    const auto heard = show.Settled();
    ASSERT_FALSE(heard.empty()) << "the device did not settle";
    const SongMix mix = show.LoadedMix();
    for (const auto& [id, track] : mix.tracks) {
        if (id >= 16 || track.isMuted || track.isMutedByOtherSolo) {
            continue;
        }
        SCOPED_TRACE(track.name);
        const int channel = id;
        EXPECT_EQ(MixedShow::LastValue(heard, 0xB0 | channel, 7), int{track.volume});
        EXPECT_EQ(MixedShow::LastValue(heard, 0xB0 | channel, 10), int{track.pan});
        if (track.userChoseProgram) {
            EXPECT_EQ(LastProgram(heard, channel), int{track.programId});
        }
    }
    const TrackMix& bass = mix.tracks.at(kBassTrack);
    if (!bass.isMuted && !bass.isMutedByOtherSolo) {
        EXPECT_TRUE(show.BassSounds()) << "the engine has the bass sounding, the player does not";
    }
}

}  // namespace mixer_test
