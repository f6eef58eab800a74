#pragma once

#include "MidiBuffer.h"
#include "Mixer.h"
#include "MixerTypes.h"
#include "SongMixer.h"

#include <brix_core/SongData.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ActiveSongNumber;
class MidiPlayer;

// TarnwickMixer: the show's mixer. Keeps every song's mix (SongMixer), loads it from the show folder's
// "mixersettings" file at construction and saves it there at destruction, pushes the active song's
// mix to the MidiPlayer when a song is loaded (notify::names::songLoaded) or a setting changes, keeps
// the click volume for every song, and relays the programs the MIDI streams report as in force
// (notify::names::currentProgramIds) to the GUI.
//
// One road: the mix is read and changed only for the song a mixer showed (GetSongMix and the
// song-checked changes), each checked against the song the player has loaded; the click volume is
// found and stored on the loaded song in the same step as that check.
//
// Owner: the product library above the MIDI player library, which destroys it before the player.
// Threads: the changes and the read run on the GUI and remote-control threads; OnSongLoaded on the
// thread that loads a song (the GUI thread for LoadSong, the output's queue thread for an attacca
// song); OnReportCurrentProgramIds on the MIDI engine's clock thread.
// Locks: the send lock orders what reaches the player. Every road that sends mix data (a change, the
// click volume, a reset, a song load's send) takes it before mixerLock, stores the change and copies
// what it sends under mixerLock, and sends the copy before it lets the send lock go: copies reach the
// player in the order their changes were stored, so none reaches it after a newer one for the same
// track, and a load's send, waiting for the send lock, comes after every change stored before the load
// switched songs. A send that fails (throws) is followed, under the same hold of the send lock, by the
// loaded song's whole mix sent again, so the player ends with the mix the mixer holds; then the
// failure passes to the caller. mixerLock (recursive) guards songMixers, the click volume and the
// reported programs; the player is never called under it (the clock thread takes it under the player
// lock, the output lock and a ring buffer's lock to relay the programs in force). GUI notices are sent
// under it, never under the active song number's guard (GUI listeners must not block).
// Order: player lock, send lock, mixerLock, the active song number's guard (the song-checked changes,
// the click volume, a load's send and GetSongMix take both; a song load takes the guard to switch
// songs, and mixerLock only after releasing it). The send, after mixerLock is released, takes the
// player's output lock, its special buffers' locks (never a ring buffer's), the show-control and the
// stream locks, and nothing else: a holder of the send lock never waits for the player lock nor for
// the queue thread. The refill of the ring that a mute or a program change needs while the player is
// not playing (MidiPlayer::RefillRingAfterMixChange) takes the player lock: it runs after the send
// lock is released. So a loader may wait for the send lock while it holds the
// player lock (LoadSong on the GUI thread; a priming that reaches an attacca song, which also holds
// the ring's buffers), and the queue thread, loading an attacca song with no lock held, may wait for
// it while a transport call holding the player lock waits for that thread to park.
// Reported programs belong to their song: a report carries the song whose buffer held it, and is
// dropped unless that song is the one loaded; the programs kept are those of one song, shown only in
// that song's mix, and a song load forgets them.
//
// Loading keeps the file's mix as it is when it matches the show (ShowDataMatchesMixerData).
// Otherwise it keeps the stored mix of every song whose tracks (ids, names, default programs) still
// match the show and whose values are in range, so a change to one song does not lose the mix of the
// others; every other song of the show gets the defaults; songs the show no longer has are dropped.
// A file that cannot be read at all gives the defaults for the whole show. Opening a show never fails
// because of the file.
// songLoaded (registered by the base) is accepted and currentProgramIds registered last in the
// constructor, and both are removed first in the destructor, so neither reaches a mixer that is not
// whole.
class TarnwickMixer : public Mixer {
public:
    // The name of a song's click track (SetClickVolume).
    static constexpr const char* kClickTrackName = "Click";

    // showDirectory: the show's folder, where its "mixersettings" file lives.
    TarnwickMixer(ActiveSongNumber& activeSongNumber, const brix_midi::ShowData& showData, MidiPlayer& player,
                  const std::string& showDirectory);
    // Saves the file; a failed save is dropped (the previous file stays whole).
    ~TarnwickMixer() override;

    // Replaces every song's mix with the file's sections (see Mixer::LoadFromStream). A section whose
    // values are out of range is left out, so its song gets the defaults.
    void LoadFromStream(std::istream& in) override;
    // Forgets the programs reported for the previous song, gives the loaded song's click tracks the
    // click volume (when one was set) and sends the loaded song's mix.
    void OnSongLoaded() override;

    // The whole mix of the song a mixer shows, read in one step while the player has that song loaded:
    // under the mixer lock and the active song number's guard, which a song load takes to switch songs,
    // so every value is that song's as it stood at one moment. For another song it throws
    // MixerSongChangedError (Refused::Read) and reads nothing.
    SongMix GetSongMix(const std::string& songNumber);

    // Changes of the mix of the song a mixer showed, made only while the player has that song loaded.
    // Each checks the song and stores the change under the mixer lock and the active song number's
    // guard, which a song load takes to switch songs: so a change either comes before the switch (and
    // the load then sends the new song's own mix), or it throws MixerSongChangedError and changes
    // nothing. A track id the song does not have throws std::out_of_range, also before anything is
    // changed. The player hears the change before the load's send (both under the send lock), so the
    // player never keeps a value of the song that was left. Values are held to 0-127; the player hears a
    // volume, pan or program only while the track is not muted.
    void SetTracksAreMuted(const std::string& songNumber, const std::vector<unsigned short>& trackIds, bool muted);
    // Sets the tracks' solo flags, then the muted-by-other-solo flag of every track of the song: set
    // while any track of the song is soloed and the track is not.
    void SetTracksAreSoloed(const std::string& songNumber, const std::vector<unsigned short>& trackIds, bool soloed);
    void SetTrackVolume(const std::string& songNumber, unsigned short trackId, unsigned char volume);
    void SetTrackPan(const std::string& songNumber, unsigned short trackId, unsigned char pan);
    void SetTrackProgramId(const std::string& songNumber, unsigned short trackId, unsigned char program);
    // The song's mix back to the defaults, then sent whole.
    void ResetToDefaultSettings(const std::string& songNumber);
    // The click volume (0-127), kept for every song: the volume of each track named kClickTrackName of
    // the song loaded now (found and stored under the mixer lock and the active song number's guard, in
    // one step, so no other song's track takes it) and of every song loaded later (its load's send).
    // Heard when the track is not muted. With no song loaded, or none with a click track, it is only kept.
    void SetClickVolume(unsigned char volume);
    // The click volume set last; none before the first SetClickVolume.
    std::optional<unsigned char> GetClickVolume();

    // For tests that hold a road at its step. Set them while no other thread uses the mixer.
    // The stored hook runs on every road that sends (every change, a reset, the click volume, a load's
    // send) after the change was stored and its copy made, the mixer lock released, the send lock
    // held, before the player hears the copy; what it throws fails the send. It must not change the
    // mix nor load a song on its own thread.
    void SetChangeStoredHook(std::function<void()> hook) { changeStoredHook_ = std::move(hook); }
    // Runs on a road that finds the send lock held by another road, before it waits for it.
    void SetSendWaitsHook(std::function<void()> hook) { sendWaitsHook_ = std::move(hook); }

    // Sends the GUI the reported program of every track of the active song, in ascending track id.
    void NotifyGuiProgramIds();
    // Round-trips every song's section and track record through a string stream; throws MixerIoError
    // naming the first field that differs.
    void TestSerialization();

    // The streams' report of the programs in force in a buffer of report.songNumber: kept, and heard by
    // the GUI for a track whose program the user did not choose, only while that song is the one
    // loaded; then each track of the song takes its reported program. Tracks the song lacks are ignored.
    void OnReportCurrentProgramIds(const MidiBuffer::ProgramReport& report);

    // The file: tag "TarnwickMixerSettings", song count, the sections in byte-wise order of the song
    // numbers.
    void WriteToStream(std::ostream& out) override;

    // Whether the mix holds exactly the show: a mix for every song with every voice track under its
    // id, name and default program, and nothing for songs or tracks the show does not have.
    bool ShowDataMatchesMixerData(const brix_midi::ShowData& showData);

private:
    using Lock = std::lock_guard<std::recursive_mutex>;
    using SendLock = std::unique_lock<std::mutex>;
    // A road's copy sent to the player, under the send lock; true when the ring must be refilled after.
    using Send = std::function<bool()>;

    // The track's program in force in songNumber's mix (see TrackMix::programId). Call with mixerLock held.
    unsigned char ProgramInForce_(const std::string& songNumber, unsigned short trackId,
                                  const TarnwickTrackSettings& track) const;
    // Keeps the loaded mix of each song that matches the show, builds the defaults for the others.
    void MatchToShowData(const brix_midi::ShowData& showData);

    // The send lock; runs the send-waits hook first when another road holds it.
    SendLock TakeSendLock_();
    // The road of every send: under the send lock, store(mixerLock's guard) makes the change and returns
    // its copy's Send under mixerLock; the Send runs once mixerLock is released; the ring is refilled
    // when it asks, after the send lock is released. An exception of store() sends nothing. A send that
    // throws is followed by the loaded song's mix sent again (ResendMix_), then its exception passes on.
    // songWasJustLoaded: the road of a load's send, whose loader refills the ring itself.
    template <class Store>
    void StoreAndSend_(bool songWasJustLoaded, Store store);
    // After a failed send, with the send lock held: the loaded song's whole mix sent again. Returns
    // whether the ring must be refilled; a failure of its own is logged.
    bool ResendMix_(bool songWasJustLoaded) noexcept;
    // Returns change(songNumber's mixer), with mixerLock held (mixerHeld) and under the active song
    // number's guard; throws MixerSongChangedError when songNumber is not the active song.
    template <class Change>
    auto ChangeSong_(const Lock& mixerHeld, const std::string& songNumber, Change change);
    // One track's change (set), then send(track) when the track sounds: true when the ring must be
    // refilled after.
    template <class Set, class SendValue>
    void ChangeSoundingTrack_(const std::string& songNumber, unsigned short trackId, Set set, SendValue send);
    // A change of tracks: change(song's mixer) returns the tracks' settings to send
    // (SendTrackDataToPlayer_).
    template <class Change>
    void ChangeTracks_(const std::string& songNumber, Change change);
    // The song's whole mix, to send (SendMixerDataToPlayer_). Call with mixerLock held. Right after a
    // song was loaded (songWasJustLoaded) the ring is not refilled: the loader refills it.
    Send CopyMix_(const SongMixer& song, bool songWasJustLoaded);
    // The click volume, when set, on the song's click tracks; returns their settings.
    std::vector<TarnwickTrackSettings> StoreClickVolume_(SongMixer& song);
    // Volumes, pans and user programs of the tracks that sound, then every track's mute.
    void SendMixerDataToPlayer_(const std::map<unsigned short, TarnwickTrackSettings>& tracks);
    // One track's mute and, when it sounds, its volume, pan and user program.
    void SendTrackDataToPlayer_(const TarnwickTrackSettings& settings);
    // Sets a flag of the song's tracks with `set` and returns their settings; an id the song lacks
    // throws std::out_of_range before any track is changed.
    static std::vector<TarnwickTrackSettings> SetFlag_(SongMixer& song, const std::vector<unsigned short>& trackIds,
                                                       void (TarnwickTrackSettings::*set)(bool), bool value);

    std::map<std::string, SongMixer> songMixers;
    std::optional<unsigned char> clickVolume_;
    // The programs reported in force, by track id, and the song they were reported for.
    std::string reportedSong_;
    std::map<unsigned short, unsigned char> reportedPrograms_;
    std::mutex sendLock_;
    std::function<void()> changeStoredHook_;
    std::function<void()> sendWaitsHook_;
    ActiveSongNumber& activeSongNumber;
    MidiPlayer& player;
};
