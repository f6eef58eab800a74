/*
 * Streams a song's MIDI with channel-volume CCs passed through the volume scaler, and adds the
 * held channel volume again for tracks whose scale changed recently.
 */
#include "GantrymereMidiStream.h"
#include "MidiStatus.h"

namespace {

// The channel volume the track holds in the state, or null.
const brix_midi::VoiceEvent* HeldChannelVolume(const MidiStream::TrackStates& states, unsigned short trackId)
{
    const auto track = states.find(trackId);
    if (track == states.end()) {
        return nullptr;
    }
    const auto volume = track->second.GetCCs().find(midi_status::kChannelVolume);
    return volume == track->second.GetCCs().end() ? nullptr : &volume->second;
}
}  // namespace

GantrymereMidiStream::GantrymereMidiStream(const brix_midi::SongData& song, MidiVolumeScaler& scaler)
    : MidiStream(song), volumeScaler(&scaler)
{
    for (const auto& [id, track] : song.GetVoiceData()) {
        SetTrackName(id, track->GetTrackName());
        // Each voice track starts with its song-data name and program 0 before the persistence
        // data is set up.
        SetCurrentProgram(id, 0);
    }
    InitializePersistenceData();
}

void GantrymereMidiStream::ScaleVolumeCc(unsigned short trackId, brix_midi::VoiceEvent* event)
{
    // The channel bits are masked off, so a channel-volume CC on any channel is scaled; other
    // events pass unchanged.
    if ((event->message.status & 0xF0) == midi_status::kControlChange &&
        event->message.data1 == midi_status::kChannelVolume) {
        event->message.data2 = volumeScaler->GetScaledMidiValue(trackId, event->message.data2);
    }
}

void GantrymereMidiStream::SendPersistentVolumeForScaledTracks_(MidiBuffer& buffer)
{
    if (!volumeScaler->GetHasRecentlyAffectedTrackIds()) {
        return;
    }
    for (unsigned short id : volumeScaler->GetRecentlyAffectedTrackIds()) {
        if (const brix_midi::VoiceEvent* held = HeldChannelVolume(GetCurrentState(), id)) {
            // A copy is scaled, so the held state keeps its unscaled value.
            brix_midi::VoiceEvent scaled = *held;
            ScaleVolumeCc(id, &scaled);
            AddHeldEvent(id, scaled, buffer);
        } else {
            // A track with no held channel volume gets a channel-volume CC built with the scaler's
            // scale for that track.
            AddHeldEvent(id,
                         brix_midi::VoiceEvent(0, midi_status::kControlChange, id, midi_status::kChannelVolume,
                                               volumeScaler->GetScale(id)),
                         buffer);
        }
    }
}
