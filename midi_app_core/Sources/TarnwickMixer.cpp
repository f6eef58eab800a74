#include "TarnwickMixer.h"

#include "MidiPlayer.h"
#include "MidiShowControl.h"
#include "MixerIoError.h"
#include "MixerSongChangedError.h"
#include "MixerStreamReader.h"
#include "SettingsFileWriter.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/GuiDispatcher.h>
#include <brix_core/NotifyNames.h>
#include <brix_player_core/ActiveSongNumber.h>

#include <exception>
#include <set>
#include <utility>

namespace {
const char* const kMixerSettingsTag = "TarnwickMixerSettings";
}  // namespace

TarnwickMixer::TarnwickMixer(ActiveSongNumber& activeSongNumber, const brix_midi::ShowData& showData,
                             MidiPlayer& player, const std::string& showDirectory)
    : Mixer(showDirectory), activeSongNumber(activeSongNumber), player(player)
{
    {
        const Lock lock(mixerLock);
        try {
            LoadFromFile();
        } catch (const MixerIoError&) {
            // Nothing was kept from the file: every song gets the defaults below.
        }
        if (!ShowDataMatchesMixerData(showData)) {
            MatchToShowData(showData);
        }
    }
    notify::callbackDispatcher.AddCallback(this, notify::names::currentProgramIds, [this](void* data) {
        OnReportCurrentProgramIds(*static_cast<const std::map<unsigned short, unsigned char>*>(data));
    });
    AcceptSongLoaded_();
}

TarnwickMixer::~TarnwickMixer()
{
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
    try {
        SaveToFile();
    } catch (const std::exception&) {
        // The previous file stays whole; the next load reads it.
    }
}

bool TarnwickMixer::ShowDataMatchesMixerData(const brix_midi::ShowData& showData)
{
    const Lock lock(mixerLock);
    if (songMixers.size() != showData.GetSongs().size()) {
        return false;
    }
    for (const auto& [songNumber, song] : showData.GetSongs()) {
        const auto mixer = songMixers.find(songNumber);
        if (mixer == songMixers.end() || !mixer->second.MatchesVoiceData(song->GetVoiceData())) {
            return false;
        }
    }
    return true;
}

void TarnwickMixer::MatchToShowData(const brix_midi::ShowData& showData)
{
    std::map<std::string, SongMixer> matched;
    for (const auto& [songNumber, song] : showData.GetSongs()) {
        const auto loaded = songMixers.find(songNumber);
        if (loaded != songMixers.end() && loaded->second.MatchesVoiceData(song->GetVoiceData())) {
            matched.emplace(songNumber, std::move(loaded->second));
        } else {
            matched.emplace(songNumber, SongMixer(songNumber, song->GetVoiceData()));
        }
    }
    songMixers = std::move(matched);
}

void TarnwickMixer::LoadFromStream(std::istream& in)
{
    MixerStreamReader reader(in);
    if (reader.ReadString() != kMixerSettingsTag) {
        throw MixerInvalidFileError("Not a valid mixer settings file.");
    }
    const std::uint16_t songCount = reader.ReadU16();
    std::set<std::string> songNumbers;
    std::map<std::string, SongMixer> loaded;
    for (std::uint16_t i = 0; i < songCount; ++i) {
        SongMixer section(in);
        if (!songNumbers.insert(section.GetSongNumber()).second) {
            throw MixerInvalidFileError("Found two SongMixers with the same songNumber");
        }
        if (section.GetValuesAreInRange()) {
            loaded.emplace(section.GetSongNumber(), std::move(section));
        }
    }
    const Lock lock(mixerLock);
    songMixers = std::move(loaded);
}

void TarnwickMixer::WriteToStream(std::ostream& out)
{
    SettingsFileWriter writer;
    {
        const Lock lock(mixerLock);
        writer.WriteString(kMixerSettingsTag);
        writer.WriteU16(static_cast<std::uint16_t>(songMixers.size()));
        for (const auto& [songNumber, songMixer] : songMixers) {
            songMixer.Write(writer);
        }
    }
    out.write(writer.GetBytes().data(), static_cast<std::streamsize>(writer.GetBytes().size()));
}

SongMixer& TarnwickMixer::GetActiveSongMixer()
{
    return songMixers.at(activeSongNumber.Get());
}

TarnwickTrackSettings& TarnwickMixer::GetActiveTrack(unsigned short trackId)
{
    return GetActiveSongMixer().GetTrackSettings(trackId);
}

unsigned char TarnwickMixer::GetTrackVolume(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return GetActiveTrack(trackId).GetVolume();
}

unsigned char TarnwickMixer::GetTrackPan(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return GetActiveTrack(trackId).GetPan();
}

unsigned char TarnwickMixer::ProgramInForce_(unsigned short trackId, const TarnwickTrackSettings& track) const
{
    if (track.GetHasProgramId()) {
        return track.GetProgramId();
    }
    const auto reported = currentProgramIds.find(trackId);
    return reported != currentProgramIds.end() ? reported->second : track.GetDefaultProgramId();
}

unsigned char TarnwickMixer::GetTrackProgramId(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return ProgramInForce_(trackId, GetActiveTrack(trackId));
}

unsigned char TarnwickMixer::GetTrackDefaultProgramId(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return GetActiveTrack(trackId).GetDefaultProgramId();
}

bool TarnwickMixer::GetTrackHasProgramId(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return GetActiveTrack(trackId).GetHasProgramId();
}

bool TarnwickMixer::GetTrackIsMuted(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return GetActiveTrack(trackId).GetIsMuted();
}

bool TarnwickMixer::GetTrackIsSoloed(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return GetActiveTrack(trackId).GetIsSoloed();
}

bool TarnwickMixer::GetTrackIsMutedByOtherSolo(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return GetActiveTrack(trackId).GetIsMutedByOtherSolo();
}

bool TarnwickMixer::GetTrackIsVocalTrack(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return GetActiveTrack(trackId).GetIsVocalTrack();
}

std::string TarnwickMixer::GetTrackName(unsigned short trackId)
{
    const Lock lock(mixerLock);
    return GetActiveSongMixer().GetTrackName(trackId);
}

std::map<unsigned short, std::string> TarnwickMixer::GetTrackNamesByTrackId()
{
    const Lock lock(mixerLock);
    return GetActiveSongMixer().GetTrackNamesByTrackId();
}

bool TarnwickMixer::GetVocalTracksAreMuted()
{
    const Lock lock(mixerLock);
    return GetActiveSongMixer().GetVocalTracksAreMuted();
}

SongMix TarnwickMixer::GetSongMix(const std::string& songNumber)
{
    const Lock lock(mixerLock);
    const auto guard = activeSongNumber.Lock();
    const std::string& active = activeSongNumber.GetLocked(guard);
    if (active != songNumber) {
        throw MixerSongChangedError(songNumber, active, MixerSongChangedError::Refused::Read);
    }
    const SongMixer& song = songMixers.at(songNumber);
    SongMix mix{songNumber, {}, song.GetVocalTracksAreMuted()};
    for (const auto& [trackId, track] : song.GetTrackSettingsByTrackId()) {
        mix.tracks.emplace(trackId, TrackMix{song.GetTrackName(trackId), track.GetIsVocalTrack(), track.GetVolume(),
                                             track.GetPan(), ProgramInForce_(trackId, track), track.GetIsMuted(),
                                             track.GetIsSoloed(), track.GetIsMutedByOtherSolo()});
    }
    return mix;
}

TarnwickMixer::SendLock TarnwickMixer::TakeSendLock_()
{
    SendLock send(sendLock_, std::try_to_lock);
    if (!send.owns_lock()) {
        if (sendWaitsHook_) {
            sendWaitsHook_();
        }
        send.lock();
    }
    return send;
}

template <class Store>
void TarnwickMixer::StoreAndSend_(Store store)
{
    bool refill = false;
    {
        const SendLock send = TakeSendLock_();
        Send copy;
        {
            const Lock lock(mixerLock);
            copy = store(lock);
        }
        if (changeStoredHook_) {
            changeStoredHook_();
        }
        refill = copy();
    }
    if (refill) {
        player.RefillRingAfterMixChange();
    }
}

template <class Change>
auto TarnwickMixer::ChangeSong_(const Lock& /*mixerHeld*/, const std::string* songNumber, Change change)
{
    if (songNumber == nullptr) {
        return change(GetActiveSongMixer());
    }
    const auto guard = activeSongNumber.Lock();
    const std::string& active = activeSongNumber.GetLocked(guard);
    if (active != *songNumber) {
        throw MixerSongChangedError(*songNumber, active);
    }
    return change(songMixers.at(*songNumber));
}

template <class Set, class SendValue>
void TarnwickMixer::ChangeSoundingTrack_(const std::string* songNumber, unsigned short trackId, Set set,
                                         SendValue send)
{
    StoreAndSend_([&](const Lock& lock) -> Send {
        const TarnwickTrackSettings track = ChangeSong_(lock, songNumber, [&](SongMixer& song) {
            TarnwickTrackSettings& settings = song.GetTrackSettings(trackId);
            set(settings);
            return settings;
        });
        return [track, send] { return track.GetIsMutedByMuteOrSolo() ? false : send(track); };
    });
}

template <class Change>
void TarnwickMixer::ChangeTracks_(const std::string* songNumber, Change change)
{
    StoreAndSend_([&](const Lock& lock) -> Send {
        std::vector<TarnwickTrackSettings> tracks = ChangeSong_(lock, songNumber, change);
        return [this, tracks = std::move(tracks)] {
            for (const TarnwickTrackSettings& track : tracks) {
                SendTrackDataToPlayer_(track);
            }
            return true;
        };
    });
}

template <class Change>
void TarnwickMixer::ChangeMix_(const std::string* songNumber, Change change)
{
    StoreAndSend_([&](const Lock& lock) -> Send {
        ChangeSong_(lock, songNumber, [&](SongMixer& song) { change(song); });
        return CopyMix_(lock, false);
    });
}

TarnwickMixer::Send TarnwickMixer::CopyMix_(const Lock& /*mixerHeld*/, bool songWasJustLoaded)
{
    return [this, tracks = GetActiveSongMixer().GetTrackSettingsByTrackId(), songWasJustLoaded] {
        SendMixerDataToPlayer_(tracks);
        // Right after a load the loader refills the ring itself.
        return !songWasJustLoaded;
    };
}

void TarnwickMixer::ChangeVolume_(const std::string* songNumber, unsigned short trackId, unsigned char volume)
{
    ChangeSoundingTrack_(songNumber, trackId, [volume](TarnwickTrackSettings& track) { track.SetVolume(volume); },
                         [this](const TarnwickTrackSettings& track) {
                             player.SetTrackVolume(track.GetTrackId(), track.GetVolume());
                             return false;
                         });
}

void TarnwickMixer::ChangePan_(const std::string* songNumber, unsigned short trackId, unsigned char pan)
{
    ChangeSoundingTrack_(songNumber, trackId, [pan](TarnwickTrackSettings& track) { track.SetPan(pan); },
                         [this](const TarnwickTrackSettings& track) {
                             player.SetTrackPan(track.GetTrackId(), track.GetPan());
                             return false;
                         });
}

void TarnwickMixer::ChangeProgram_(const std::string* songNumber, unsigned short trackId, unsigned char program)
{
    ChangeSoundingTrack_(songNumber, trackId, [program](TarnwickTrackSettings& track) { track.SetProgramId(program); },
                         [this](const TarnwickTrackSettings& track) {
                             player.SetTrackProgramId(track.GetTrackId(), track.GetProgramId());
                             return true;
                         });
}

void TarnwickMixer::ChangeMutes_(const std::string* songNumber, const std::vector<unsigned short>& trackIds,
                                 bool muted)
{
    ChangeTracks_(songNumber, [&](SongMixer& song) {
        return SetFlag_(song, trackIds, &TarnwickTrackSettings::SetIsMuted, muted);
    });
}

void TarnwickMixer::SetTrackVolume(unsigned short trackId, unsigned char volume)
{
    ChangeVolume_(nullptr, trackId, volume);
}

void TarnwickMixer::SetTrackPan(unsigned short trackId, unsigned char pan)
{
    ChangePan_(nullptr, trackId, pan);
}

void TarnwickMixer::SetTrackProgramId(unsigned short trackId, unsigned char program)
{
    ChangeProgram_(nullptr, trackId, program);
}

void TarnwickMixer::SetTrackIsMuted(unsigned short trackId, bool muted)
{
    ChangeMutes_(nullptr, {trackId}, muted);
}

void TarnwickMixer::SetTrackIsMutedByOtherSolo(unsigned short trackId, bool muted)
{
    ChangeTracks_(nullptr, [&](SongMixer& song) {
        return SetFlag_(song, {trackId}, &TarnwickTrackSettings::SetIsMutedByOtherSolo, muted);
    });
}

void TarnwickMixer::SetTrackIsSoloed(unsigned short trackId, bool soloed)
{
    const Lock lock(mixerLock);
    GetActiveTrack(trackId).SetIsSoloed(soloed);
}

void TarnwickMixer::SetVocalTracksAreMuted(bool muted)
{
    ChangeMix_(nullptr, [muted](SongMixer& song) { song.SetVocalTracksAreMuted(muted); });
}

void TarnwickMixer::ToggleVocalTracksAreMuted()
{
    ChangeMix_(nullptr, [](SongMixer& song) { song.ToggleVocalTracksAreMuted(); });
}

void TarnwickMixer::ResetToDefaultSettings()
{
    ChangeMix_(nullptr, [](SongMixer& song) { song.ResetToDefaultSettings(); });
}

void TarnwickMixer::OnSongLoaded()
{
    StoreAndSend_([this](const Lock& lock) {
        currentProgramIds.clear();
        return CopyMix_(lock, true);
    });
}

std::vector<TarnwickTrackSettings> TarnwickMixer::SetFlag_(SongMixer& song, const std::vector<unsigned short>& trackIds,
                                                          void (TarnwickTrackSettings::*set)(bool), bool value)
{
    std::vector<TarnwickTrackSettings> copies;
    copies.reserve(trackIds.size());
    for (const unsigned short trackId : trackIds) {
        copies.push_back(song.GetTrackSettings(trackId));  // every id first: an unknown one changes nothing
    }
    for (TarnwickTrackSettings& copy : copies) {
        (copy.*set)(value);
        song.GetTrackSettings(copy.GetTrackId()) = copy;
    }
    return copies;
}

void TarnwickMixer::SetTracksAreMuted(const std::string& songNumber, const std::vector<unsigned short>& trackIds,
                                      bool muted)
{
    ChangeMutes_(&songNumber, trackIds, muted);
}

void TarnwickMixer::SetTracksAreSoloed(const std::string& songNumber, const std::vector<unsigned short>& trackIds,
                                       bool soloed)
{
    ChangeTracks_(&songNumber, [&](SongMixer& song) {
        SetFlag_(song, trackIds, &TarnwickTrackSettings::SetIsSoloed, soloed);
        bool anySolo = false;
        for (const auto& [trackId, track] : song.GetTrackSettingsByTrackId()) {
            anySolo = anySolo || track.GetIsSoloed();
        }
        std::vector<TarnwickTrackSettings> changed;
        for (const auto& [trackId, track] : song.GetTrackSettingsByTrackId()) {
            TarnwickTrackSettings& settings = song.GetTrackSettings(trackId);
            settings.SetIsMutedByOtherSolo(anySolo && !settings.GetIsSoloed());
            changed.push_back(settings);
        }
        return changed;
    });
}

void TarnwickMixer::SetTrackVolume(const std::string& songNumber, unsigned short trackId, unsigned char volume)
{
    ChangeVolume_(&songNumber, trackId, volume);
}

void TarnwickMixer::SetTrackPan(const std::string& songNumber, unsigned short trackId, unsigned char pan)
{
    ChangePan_(&songNumber, trackId, pan);
}

void TarnwickMixer::SetTrackProgramId(const std::string& songNumber, unsigned short trackId, unsigned char program)
{
    ChangeProgram_(&songNumber, trackId, program);
}

void TarnwickMixer::ResetToDefaultSettings(const std::string& songNumber)
{
    ChangeMix_(&songNumber, [](SongMixer& song) { song.ResetToDefaultSettings(); });
}

void TarnwickMixer::SendMixerDataToPlayer_(const std::map<unsigned short, TarnwickTrackSettings>& tracks)
{
    std::map<unsigned short, bool> muted;
    std::map<unsigned short, unsigned char> volumes;
    std::map<unsigned short, unsigned char> pans;
    std::map<unsigned short, unsigned char> programs;
    for (const auto& [trackId, track] : tracks) {
        muted[trackId] = track.GetIsMutedByMuteOrSolo();
        if (track.GetIsMutedByMuteOrSolo()) {
            continue;
        }
        volumes[trackId] = track.GetVolume();
        pans[trackId] = track.GetPan();
        if (track.GetHasProgramId()) {
            programs[trackId] = track.GetProgramId();
        }
    }
    player.SetAllTracksVolume(volumes);
    player.SetAllTracksPan(pans);
    player.SetAllTracksProgramId(programs);
    player.SetMutedTracks(muted);
}

void TarnwickMixer::SendTrackDataToPlayer_(const TarnwickTrackSettings& settings)
{
    const unsigned short trackId = settings.GetTrackId();
    const bool muted = settings.GetIsMutedByMuteOrSolo();
    player.SetTrackIsMuted(trackId, muted);
    if (muted) {
        return;
    }
    player.SetTrackVolume(trackId, settings.GetVolume());
    player.SetTrackPan(trackId, settings.GetPan());
    if (settings.GetHasProgramId()) {
        player.SetTrackProgramId(trackId, settings.GetProgramId());
    }
}

void TarnwickMixer::NotifyGuiProgramIds()
{
    const Lock lock(mixerLock);
    const SongMixer& song = GetActiveSongMixer();
    for (const auto& [trackId, program] : currentProgramIds) {
        if (song.GetHasTrackId(trackId)) {
            notify::guiDispatcher.SendProgramChange(trackId, program);
        }
    }
}

void TarnwickMixer::OnReportCurrentProgramIds(const std::map<unsigned short, unsigned char>& programIds)
{
    const Lock lock(mixerLock);
    const auto song = songMixers.find(activeSongNumber.Get());
    if (song == songMixers.end()) {
        return;
    }
    for (const auto& [trackId, program] : programIds) {
        if (!song->second.GetHasTrackId(trackId)) {
            continue;
        }
        if (!song->second.GetTrackSettings(trackId).GetHasProgramId()) {
            notify::guiDispatcher.SendProgramChange(trackId, program);
        }
        currentProgramIds[trackId] = program;
    }
}

void TarnwickMixer::TestSerialization()
{
    const Lock lock(mixerLock);
    for (const auto& [songNumber, songMixer] : songMixers) {
        songMixer.TestSerialization();
    }
}
