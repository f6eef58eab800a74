/*
 * Keeps each song's mix in songMixers under the recursive mixerLock, loads it while constructing
 * and saves it on destruction. Every road that sends goes through StoreAndSend_, which takes the
 * send lock and lets a store callback change the mix under mixerLock; ChangeSong_ checks that
 * callback against the active song. The callback returns a Send closure holding a copy, which runs
 * after mixerLock is released, and the player's ring is refilled only after the send lock is let
 * go. A throwing send is followed by ResendMix_ before the exception is rethrown. Program reports
 * from the clock thread are kept in reportedSong_ and reportedPrograms_, read by GetSongMix
 * through ProgramInForce_ and relayed to the GUI.
 */
#include "TarnwickMixer.h"

#include "MidiPlayer.h"
#include "MidiShowControl.h"
#include "MixerIoError.h"
#include "MixerSongChangedError.h"
#include "MixerStreamReader.h"
#include "SettingsFileWriter.h"

#include <brix_core/BrixLog.h>
#include <brix_core/CallbackDispatcher.h>
#include <brix_core/GuiDispatcher.h>
#include <brix_core/NotifyNames.h>
#include <brix_player_core/ActiveSongNumber.h>

#include <exception>
#include <set>
#include <utility>

namespace {
// The first string of the file: WriteToStream writes it first, and LoadFromStream rejects a stream
// that does not begin with it.
const char* const kMixerSettingsTag = "TarnwickMixerSettings";
}  // namespace

TarnwickMixer::TarnwickMixer(ActiveSongNumber& activeSongNumber, const brix_midi::ShowData& showData,
                             MidiPlayer& player, const std::string& showDirectory)
    : Mixer(showDirectory), activeSongNumber(activeSongNumber), player(player)
{
    {
        // Held across loading and matching; ShowDataMatchesMixerData takes mixerLock again, which
        // nests because the mutex is recursive.
        const Lock lock(mixerLock);
        try {
            LoadFromFile();
        } catch (const MixerIoError&) {
            // Nothing was kept from the file: every song gets the defaults below.
        }
        // A mix that holds exactly the show is kept as loaded; otherwise MatchToShowData rebuilds
        // the map song by song.
        if (!ShowDataMatchesMixerData(showData)) {
            MatchToShowData(showData);
        }
    }
    // Registered only once the mix is whole; the callback casts its data to ProgramReport, so this
    // notice name must carry that type.
    notify::callbackDispatcher.AddCallback(this, notify::names::currentProgramIds, [this](void* data) {
        OnReportCurrentProgramIds(*static_cast<const MidiBuffer::ProgramReport*>(data));
    });
    AcceptSongLoaded_();
}

TarnwickMixer::~TarnwickMixer()
{
    // Removed before saving, so no program report runs while the map is written or after the
    // object is torn down.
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
    // Sizes are compared first: with equal counts and every show song found below, the map cannot
    // hold an extra song. Example: show songs "1","2" against a map of "1","2","3" gives 2 against
    // 3, so false.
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
    // Built fresh, so songs the show no longer has are dropped; a stored mix that still matches is
    // moved in, not copied.
    std::map<std::string, SongMixer> matched;
    for (const auto& [songNumber, song] : showData.GetSongs()) {
        const auto loaded = songMixers.find(songNumber);
        if (loaded != songMixers.end() && loaded->second.MatchesVoiceData(song->GetVoiceData())) {
            matched.emplace(songNumber, std::move(loaded->second));
        } else {
            // Defaults from the show's voice data, for a song the file lacks or whose tracks
            // differ.
            matched.emplace(songNumber, SongMixer(songNumber, song->GetVoiceData()));
        }
    }
    songMixers = std::move(matched);
}

void TarnwickMixer::LoadFromStream(std::istream& in)
{
    MixerStreamReader reader(in);
    // Checked before anything else is read, so a stream with the wrong tag replaces nothing.
    if (reader.ReadString() != kMixerSettingsTag) {
        throw MixerInvalidFileError("Not a valid mixer settings file.");
    }
    const std::uint16_t songCount = reader.ReadU16();
    // Tracks every song number seen, so a duplicate is caught even when its first copy was out of
    // range and left out of loaded.
    std::set<std::string> songNumbers;
    std::map<std::string, SongMixer> loaded;
    for (std::uint16_t i = 0; i < songCount; ++i) {
        // A section that throws leaves songMixers as it was, since the new map is swapped in only
        // at the end.
        SongMixer section(in);
        if (!songNumbers.insert(section.GetSongNumber()).second) {
            throw MixerInvalidFileError("Found two SongMixers with the same songNumber");
        }
        if (section.GetValuesAreInRange()) {
            loaded.emplace(section.GetSongNumber(), std::move(section));
        }
    }
    // Taken only for the swap, so reading the stream never holds mixerLock.
    const Lock lock(mixerLock);
    songMixers = std::move(loaded);
}

void TarnwickMixer::WriteToStream(std::ostream& out)
{
    // The bytes are built in memory under the lock and written to the stream after it is released.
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

unsigned char TarnwickMixer::ProgramInForce_(const std::string& songNumber, unsigned short trackId,
                                             const TarnwickTrackSettings& track) const
{
    // Precedence: the program the user chose, then the one reported for this very song, then the
    // track's default. Example: no user program, reportedSong_ "4" with 12 reported for the track:
    // song "4" gives 12, song "5" gives the default.
    if (track.GetHasProgramId()) {
        return track.GetProgramId();
    }
    if (songNumber == reportedSong_) {
        const auto reported = reportedPrograms_.find(trackId);
        if (reported != reportedPrograms_.end()) {
            return reported->second;
        }
    }
    return track.GetDefaultProgramId();
}

SongMix TarnwickMixer::GetSongMix(const std::string& songNumber)
{
    const Lock lock(mixerLock);
    // Held until return, so a load cannot switch songs between the check and the copy.
    const auto guard = activeSongNumber.Lock();
    const std::string& active = activeSongNumber.GetLocked(guard);
    if (active != songNumber) {
        throw MixerSongChangedError(songNumber, active, MixerSongChangedError::Refused::Read);
    }
    // Throws std::out_of_range when the active song has no mix.
    const SongMixer& song = songMixers.at(songNumber);
    SongMix mix{songNumber, {}, song.GetVocalTracksAreMuted()};
    for (const auto& [trackId, track] : song.GetTrackSettingsByTrackId()) {
        mix.tracks.emplace(trackId,
                           TrackMix{song.GetTrackName(trackId), track.GetIsVocalTrack(), track.GetVolume(),
                                    track.GetPan(), ProgramInForce_(songNumber, trackId, track), track.GetIsMuted(),
                                    track.GetIsSoloed(), track.GetIsMutedByOtherSolo(), track.GetHasProgramId()});
    }
    return mix;
}

TarnwickMixer::SendLock TarnwickMixer::TakeSendLock_()
{
    // try_to_lock first, so the wait hook runs only when another road holds the lock and never on
    // an uncontended take.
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
void TarnwickMixer::StoreAndSend_(bool songWasJustLoaded, Store store)
{
    // refill and failure are decided under the send lock but acted on after it is released,
    // because the refill takes the player lock, which a holder of the send lock must never wait
    // for.
    bool refill = false;
    std::exception_ptr failure;
    {
        const SendLock send = TakeSendLock_();
        // Filled under mixerLock and run after that inner scope closes, so the player is never
        // called with mixerLock held; if store throws, nothing is sent and nothing is resent.
        Send copy;
        {
            const Lock lock(mixerLock);
            copy = store(lock);
        }
        try {
            if (changeStoredHook_) {
                changeStoredHook_();
            }
            // The Send's result says whether the ring must be refilled.
            refill = copy();
        } catch (...) {
            // The player may have taken part of the copy, or none of it: it gets the whole mix again,
            // before any other road sends.
            failure = std::current_exception();
            // ResendMix_ is noexcept and logs its own failure, so the exception rethrown below is
            // always the first one.
            refill = ResendMix_(songWasJustLoaded);
        }
    }
    if (refill) {
        player.RefillRingAfterMixChange();
    }
    if (failure) {
        // Rethrown only after the refill, so the ring follows the resent mix even though the
        // caller sees the failure.
        std::rethrow_exception(failure);
    }
}

bool TarnwickMixer::ResendMix_(bool songWasJustLoaded) noexcept
{
    try {
        Send mix;
        {
            const Lock lock(mixerLock);
            const auto guard = activeSongNumber.Lock();
            // Resends the active song, not the song the failed change named, so the player ends
            // with the mix of what it has loaded. at() may throw, which is caught below.
            mix = CopyMix_(songMixers.at(activeSongNumber.GetLocked(guard)), songWasJustLoaded);
        }
        return mix();
    } catch (...) {
        // A failure of the resend is logged and reported as needing no refill; the caller still
        // rethrows the original failure.
        BrixLogCurrentException(__FILE__, __LINE__);
        return false;
    }
}

template <class Change>
auto TarnwickMixer::ChangeSong_(const Lock& /*mixerHeld*/, const std::string& songNumber, Change change)
{
    // The unused Lock reference makes every caller show it holds mixerLock before the guard is
    // taken, keeping the lock order.
    const auto guard = activeSongNumber.Lock();
    const std::string& active = activeSongNumber.GetLocked(guard);
    if (active != songNumber) {
        throw MixerSongChangedError(songNumber, active);
    }
    // change runs under both locks; the guard ends on return, before any Send runs.
    return change(songMixers.at(songNumber));
}

template <class Set, class SendValue>
void TarnwickMixer::ChangeSoundingTrack_(const std::string& songNumber, unsigned short trackId, Set set,
                                         SendValue send)
{
    StoreAndSend_(false, [&](const Lock& lock) -> Send {
        // The settings are copied out, so the Send can run after mixerLock is released without
        // touching the map.
        const TarnwickTrackSettings track = ChangeSong_(lock, songNumber, [&](SongMixer& song) {
            TarnwickTrackSettings& settings = song.GetTrackSettings(trackId);
            set(settings);
            return settings;
        });
        // A muted or solo-muted track sends nothing and asks for no refill; its stored value
        // reaches the player when it is unmuted, through SendTrackDataToPlayer_.
        return [track, send] { return track.GetIsMutedByMuteOrSolo() ? false : send(track); };
    });
}

template <class Change>
void TarnwickMixer::ChangeTracks_(const std::string& songNumber, Change change)
{
    StoreAndSend_(false, [&](const Lock& lock) -> Send {
        std::vector<TarnwickTrackSettings> tracks = ChangeSong_(lock, songNumber, change);
        // Each track gets its mute and, when it sounds, its values; true asks for the ring refill
        // that a mute or program change needs.
        return [this, tracks = std::move(tracks)] {
            for (const TarnwickTrackSettings& track : tracks) {
                SendTrackDataToPlayer_(track);
            }
            return true;
        };
    });
}

TarnwickMixer::Send TarnwickMixer::CopyMix_(const SongMixer& song, bool songWasJustLoaded)
{
    // The track map is copied into the closure, so the send carries the mix as stored even if
    // another change is stored once mixerLock is free.
    return [this, tracks = song.GetTrackSettingsByTrackId(), songWasJustLoaded] {
        SendMixerDataToPlayer_(tracks);
        // Right after a load the loader refills the ring itself.
        return !songWasJustLoaded;
    };
}

std::vector<TarnwickTrackSettings> TarnwickMixer::StoreClickVolume_(SongMixer& song)
{
    std::vector<TarnwickTrackSettings> clicks;
    // With no click volume set, the click tracks keep their stored volume and nothing is returned.
    if (!clickVolume_) {
        return clicks;
    }
    // Matched by exact track name; a song with several click tracks gets the volume on each of
    // them.
    for (const auto& [trackId, name] : song.GetTrackNamesByTrackId()) {
        if (name == kClickTrackName) {
            TarnwickTrackSettings& track = song.GetTrackSettings(trackId);
            track.SetVolume(*clickVolume_);
            clicks.push_back(track);
        }
    }
    return clicks;
}

void TarnwickMixer::SetClickVolume(unsigned char volume)
{
    StoreAndSend_(false, [&](const Lock& /*mixerHeld*/) -> Send {
        // Stored before the song lookup, so the value is kept for later loads even with no song
        // loaded.
        clickVolume_ = volume;
        std::vector<TarnwickTrackSettings> clicks;
        {
            const auto guard = activeSongNumber.Lock();
            const auto song = songMixers.find(activeSongNumber.GetLocked(guard));
            if (song != songMixers.end()) {
                clicks = StoreClickVolume_(song->second);
            }
        }
        return [this, clicks = std::move(clicks)] {
            for (const TarnwickTrackSettings& click : clicks) {
                if (!click.GetIsMutedByMuteOrSolo()) {
                    player.SetTrackVolume(click.GetTrackId(), click.GetVolume());
                }
            }
            // A volume needs no ring refill.
            return false;
        };
    });
}

std::optional<unsigned char> TarnwickMixer::GetClickVolume()
{
    const Lock lock(mixerLock);
    return clickVolume_;
}

void TarnwickMixer::OnSongLoaded()
{
    StoreAndSend_(true, [this](const Lock& /*mixerHeld*/) {
        // The song left's programs are forgotten before the new song's mix is copied, all under
        // mixerLock.
        reportedSong_.clear();
        reportedPrograms_.clear();
        const auto guard = activeSongNumber.Lock();
        SongMixer& song = songMixers.at(activeSongNumber.GetLocked(guard));
        // The returned click tracks are not needed here: CopyMix_ below sends the whole mix, click
        // volumes included.
        StoreClickVolume_(song);
        // true: the loader refills the ring itself, so this Send asks for no refill.
        return CopyMix_(song, true);
    });
}

std::vector<TarnwickTrackSettings> TarnwickMixer::SetFlag_(SongMixer& song, const std::vector<unsigned short>& trackIds,
                                                          void (TarnwickTrackSettings::*set)(bool), bool value)
{
    std::vector<TarnwickTrackSettings> copies;
    copies.reserve(trackIds.size());
    // Example: ids {3, 99} on a song with no track 99: this loop throws on 99 before track 3 is
    // written.
    for (const unsigned short trackId : trackIds) {
        copies.push_back(song.GetTrackSettings(trackId));  // every id first: an unknown one changes nothing
    }
    // Each copy is changed, then written back, so the returned settings equal what is stored.
    for (TarnwickTrackSettings& copy : copies) {
        (copy.*set)(value);
        song.GetTrackSettings(copy.GetTrackId()) = copy;
    }
    return copies;
}

void TarnwickMixer::SetTracksAreMuted(const std::string& songNumber, const std::vector<unsigned short>& trackIds,
                                      bool muted)
{
    ChangeTracks_(songNumber, [&](SongMixer& song) {
        return SetFlag_(song, trackIds, &TarnwickTrackSettings::SetIsMuted, muted);
    });
}

void TarnwickMixer::SetTracksAreSoloed(const std::string& songNumber, const std::vector<unsigned short>& trackIds,
                                       bool soloed)
{
    ChangeTracks_(songNumber, [&](SongMixer& song) {
        SetFlag_(song, trackIds, &TarnwickTrackSettings::SetIsSoloed, soloed);
        // Computed over every track after the new solo flags are stored. Example: tracks 1, 2, 3
        // with only 2 soloed: 1 and 3 become muted by another solo and 2 does not; unsoloing 2
        // clears the flag on all three.
        bool anySolo = false;
        for (const auto& [trackId, track] : song.GetTrackSettingsByTrackId()) {
            anySolo = anySolo || track.GetIsSoloed();
        }
        std::vector<TarnwickTrackSettings> changed;
        for (const auto& [trackId, track] : song.GetTrackSettingsByTrackId()) {
            TarnwickTrackSettings& settings = song.GetTrackSettings(trackId);
            settings.SetIsMutedByOtherSolo(anySolo && !settings.GetIsSoloed());
            // Every track is returned, since a solo change can change whether any of them sounds.
            changed.push_back(settings);
        }
        return changed;
    });
}

void TarnwickMixer::SetTrackVolume(const std::string& songNumber, unsigned short trackId, unsigned char volume)
{
    ChangeSoundingTrack_(songNumber, trackId, [volume](TarnwickTrackSettings& track) { track.SetVolume(volume); },
                         [this](const TarnwickTrackSettings& track) {
                             player.SetTrackVolume(track.GetTrackId(), track.GetVolume());
                             // A volume needs no ring refill.
                             return false;
                         });
}

void TarnwickMixer::SetTrackPan(const std::string& songNumber, unsigned short trackId, unsigned char pan)
{
    ChangeSoundingTrack_(songNumber, trackId, [pan](TarnwickTrackSettings& track) { track.SetPan(pan); },
                         [this](const TarnwickTrackSettings& track) {
                             player.SetTrackPan(track.GetTrackId(), track.GetPan());
                             return false;
                         });
}

void TarnwickMixer::SetTrackProgramId(const std::string& songNumber, unsigned short trackId, unsigned char program)
{
    ChangeSoundingTrack_(songNumber, trackId,
                         [program](TarnwickTrackSettings& track) { track.SetProgramId(program); },
                         [this](const TarnwickTrackSettings& track) {
                             player.SetTrackProgramId(track.GetTrackId(), track.GetProgramId());
                             // true: a program change needs the ring refilled.
                             return true;
                         });
}

void TarnwickMixer::ResetToDefaultSettings(const std::string& songNumber)
{
    StoreAndSend_(false, [&](const Lock& lock) -> Send {
        return ChangeSong_(lock, songNumber, [this](SongMixer& song) {
            // The reset and the copy run under both locks; the copy sends the whole mix and asks
            // for a refill.
            song.ResetToDefaultSettings();
            return CopyMix_(song, false);
        });
    });
}

void TarnwickMixer::SendMixerDataToPlayer_(const std::map<unsigned short, TarnwickTrackSettings>& tracks)
{
    std::map<unsigned short, bool> muted;
    std::map<unsigned short, unsigned char> volumes;
    std::map<unsigned short, unsigned char> pans;
    std::map<unsigned short, unsigned char> programs;
    for (const auto& [trackId, track] : tracks) {
        // Every track's mute is sent, including muted tracks; volume, pan and program only for
        // tracks that sound.
        muted[trackId] = track.GetIsMutedByMuteOrSolo();
        if (track.GetIsMutedByMuteOrSolo()) {
            continue;
        }
        volumes[trackId] = track.GetVolume();
        pans[trackId] = track.GetPan();
        // A track with no user program gets no entry in the program map.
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
    // The mute always goes out; the values below only for a track that sounds.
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
    // Reports kept for a song other than the active one are not shown.
    if (reportedSong_ != activeSongNumber.Get()) {
        return;
    }
    const SongMixer& song = songMixers.at(reportedSong_);
    for (const auto& [trackId, program] : reportedPrograms_) {
        // Only tracks the active song's mix has are sent to the GUI.
        if (song.GetHasTrackId(trackId)) {
            notify::guiDispatcher.SendProgramChange(trackId, program);
        }
    }
}

void TarnwickMixer::OnReportCurrentProgramIds(const MidiBuffer::ProgramReport& report)
{
    const Lock lock(mixerLock);
    // A buffer of the song left, sent after the load switched songs, reports nothing of this one.
    if (report.songNumber != activeSongNumber.Get()) {
        return;
    }
    const auto song = songMixers.find(report.songNumber);
    if (song == songMixers.end()) {
        return;
    }
    // The first report for a new song replaces the programs kept for the previous one.
    if (reportedSong_ != report.songNumber) {
        reportedSong_ = report.songNumber;
        reportedPrograms_.clear();
    }
    for (const auto& [portChannel, program] : report.programs) {
        // The buffer keys a program by (port << 8) | channel; a track id is (port << 4) | channel.
        const unsigned channel = portChannel & 0xFFu;
        // Example: portChannel 0x0203 gives channel 3 and port 2, so trackId is (2 << 4) | 3 =
        // 0x23.
        const auto trackId = static_cast<unsigned short>(((portChannel >> 8) << 4) | channel);
        // A channel above 15 would spill into the port bits of the track id, so it is skipped.
        if (channel > 0x0F || !song->second.GetHasTrackId(trackId)) {
            continue;
        }
        // The GUI hears only tracks with no user program, but every report is kept for
        // ProgramInForce_.
        if (!song->second.GetTrackSettings(trackId).GetHasProgramId()) {
            notify::guiDispatcher.SendProgramChange(trackId, program);
        }
        reportedPrograms_[trackId] = program;
    }
}

void TarnwickMixer::TestSerialization()
{
    // Held throughout, so no change is stored while the sections are being round-tripped.
    const Lock lock(mixerLock);
    for (const auto& [songNumber, songMixer] : songMixers) {
        songMixer.TestSerialization();
    }
}
