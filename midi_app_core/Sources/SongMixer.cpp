/*
 * Reads, writes and edits one song's mix section. The stream constructor reads the section tag,
 * the song number, the vocal flag and a track count, then one track record per count from the same
 * stream. Write emits the same fields in the same order, which lets TestSerialization write the
 * section to a string stream, read it back and compare. Both constructors add tracks through
 * AddTrack, so the name map and the settings map always hold the same ids. Track lookups throw
 * std::out_of_range rather than inserting a default entry.
 */
#include "SongMixer.h"

#include "MixerIoError.h"
#include "MixerStreamReader.h"
#include "SettingsFileWriter.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace {
const char* const kSongMixerTag = "TarnwickSongMixer";

// The track's entry in one of the song's maps; std::out_of_range naming the song and the track when
// the song does not have it.
template <class Map>
auto& TrackEntry(Map& map, const std::string& songNumber, unsigned short trackId)
{
    // find, not operator[], so a missing track throws instead of adding an empty entry, and the
    // lookup also works on the const maps.
    const auto found = map.find(trackId);
    if (found == map.end()) {
        throw std::out_of_range("Song " + songNumber + " has no track " + std::to_string(trackId) + ".");
    }
    return found->second;
}
}  // namespace

SongMixer::SongMixer(std::istream& in)
{
    MixerStreamReader reader(in);
    if (reader.ReadString() != kSongMixerTag) {
        throw MixerInvalidFileError("Found invalid SongMixer section.");
    }
    songNumber = reader.ReadString();
    vocalTracksAreMuted = reader.ReadBool();
    const std::uint16_t trackCount = reader.ReadU16();
    for (std::uint16_t i = 0; i < trackCount; ++i) {
        TarnwickTrackSettings settings(in, cmn::FileVersion{});
        // A repeated id must be refused here: AddTrack's emplace would keep the first record and
        // silently drop the second.
        if (trackSettings.contains(settings.GetTrackId())) {
            throw MixerInvalidFileError("Found two tracks with the same trackId");
        }
        AddTrack(std::move(settings));
    }
}

SongMixer::SongMixer(const std::string& songNumber, const brix_midi::VoiceData& voiceData) : songNumber(songNumber)
{
    for (const auto& [trackId, track] : voiceData) {
        AddTrack(TarnwickTrackSettings(trackId, track->GetTrackName(), track->GetDefaultProgramChange()));
    }
}

void SongMixer::AddTrack(TarnwickTrackSettings settings)
{
    const unsigned short trackId = settings.GetTrackId();
    // emplace leaves an existing entry as it is, so with a repeated id both maps keep only the
    // first track's data.
    trackNames.emplace(trackId, settings.GetTrackName());
    trackSettings.emplace(trackId, std::move(settings));
}

void SongMixer::WriteToStream(std::ostream& out) const
{
    SettingsFileWriter writer;
    Write(writer);
    // The whole section is built in the writer first and then put to the stream with one write
    // call.
    out.write(writer.GetBytes().data(), static_cast<std::streamsize>(writer.GetBytes().size()));
}

void SongMixer::Write(SettingsFileWriter& writer) const
{
    writer.WriteString(kSongMixerTag);
    writer.WriteString(songNumber);
    // The flag goes out as one byte, 1 or 0, which the stream constructor reads back with
    // ReadBool.
    writer.WriteU8(vocalTracksAreMuted ? 1 : 0);
    writer.WriteU16(static_cast<std::uint16_t>(trackSettings.size()));
    // The map is ordered, so track records go out in ascending track id.
    for (const auto& [trackId, settings] : trackSettings) {
        settings.Write(writer);
    }
}

void SongMixer::TestSerialization() const
{
    std::stringstream stream;
    WriteToStream(stream);
    // Reading back throws by itself (MixerInvalidFileError, std::ios_base::failure) when the
    // written bytes do not parse as a section.
    const SongMixer read(stream);
    if (read.songNumber != songNumber) {
        throw MixerIoError("Bad song number.");
    }
    if (read.vocalTracksAreMuted != vocalTracksAreMuted) {
        throw MixerIoError("Bad vocalTracksAreMuted_");
    }
    if (read.trackSettings.size() != trackSettings.size()) {
        throw MixerIoError("Bad track count.");
    }
    // Only the ids are compared here; each track's own TestSerialization checks its record.
    for (const auto& [trackId, settings] : trackSettings) {
        if (!read.GetHasTrackId(trackId)) {
            throw MixerIoError("Bad track id.");
        }
        settings.TestSerialization();
    }
}

TarnwickTrackSettings& SongMixer::GetTrackSettings(unsigned short trackId)
{
    return TrackEntry(trackSettings, songNumber, trackId);
}

const TarnwickTrackSettings& SongMixer::GetTrackSettings(unsigned short trackId) const
{
    return TrackEntry(trackSettings, songNumber, trackId);
}

const std::string& SongMixer::GetTrackName(unsigned short trackId) const
{
    return TrackEntry(trackNames, songNumber, trackId);
}

void SongMixer::SetVocalTracksAreMuted(bool muted)
{
    vocalTracksAreMuted = muted;
    for (auto& [trackId, settings] : trackSettings) {
        if (settings.GetIsVocalTrack()) {
            settings.SetIsMuted(muted);
        }
    }
}

void SongMixer::ToggleVocalTracksAreMuted()
{
    SetVocalTracksAreMuted(!vocalTracksAreMuted);
}

void SongMixer::ResetToDefaultSettings()
{
    // Only the flag is set; the tracks' mute states come from their own defaults and are not
    // forced to match it.
    vocalTracksAreMuted = true;
    for (auto& [trackId, settings] : trackSettings) {
        settings.ResetToDefaultSettings();
    }
}

bool SongMixer::MatchesVoiceData(const brix_midi::VoiceData& voiceData) const
{
    // Checking the sizes first means that, once every voice track id is found below, the two id
    // sets are identical.
    if (voiceData.size() != trackSettings.size()) {
        return false;
    }
    for (const auto& [trackId, track] : voiceData) {
        const auto found = trackSettings.find(trackId);
        if (found == trackSettings.end() ||
            found->second.GetTrackName() != TrackSettings::StoredTrackName(track->GetTrackName()) ||
            found->second.GetDefaultProgramId() != track->GetDefaultProgramChange()) {
            return false;
        }
    }
    return true;
}

bool SongMixer::GetValuesAreInRange() const
{
    for (const auto& [trackId, settings] : trackSettings) {
        if (!settings.GetValuesAreInRange()) {
            return false;
        }
    }
    return true;
}
