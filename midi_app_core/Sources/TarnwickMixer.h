#pragma once

#include "Mixer.h"
#include "MixerTypes.h"
#include "SongMixer.h"

#include <brix_core/SongData.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class ActiveSongNumber;
class MidiPlayer;

// TarnwickMixer: the show's mixer. Keeps every song's mix (SongMixer), loads it from the show folder's
// "mixersettings" file at construction and saves it there at destruction, pushes the active song's
// mix to the MidiPlayer when a song is loaded (notify::names::songLoaded) or a setting changes, and
// relays the programs the MIDI streams report as in force (notify::names::currentProgramIds) to the GUI.
//
// Owner: the product library above the MIDI player library, which destroys it before the player.
// Threads: the setters and getters run on the GUI and remote-control threads; OnSongLoaded on the
// thread that loads a song (the GUI thread for LoadSong, the output's queue thread for an attacca
// song); OnReportCurrentProgramIds on the MIDI engine's clock thread.
// Locks: the send lock orders what reaches the player. Every road that sends mix data (a change with
// or without its song, the vocal group, a reset, a song load's send) takes it before mixerLock, stores
// the change and copies what it sends under mixerLock, and sends the copy before it lets the send lock
// go: copies reach the player in the order their changes were stored, so none reaches it after a
// newer one for the same track, and a load's send, waiting for the send lock, comes after every change
// stored before the load switched songs. mixerLock (recursive) guards songMixers and
// currentProgramIds; the player is never called under it (the clock thread takes it under the player
// lock, the output lock and a ring buffer's lock to relay the programs in force). GUI notices are sent
// under it (GUI listeners must not block).
// Order: player lock, send lock, mixerLock, the active song number's guard (the song-checked changes
// and GetSongMix take both; a song load takes the guard to switch songs, and mixerLock only after
// releasing it). The send, after mixerLock is released, takes the player's output lock, its special
// buffers' locks (never a ring buffer's), the show-control and the stream locks, and nothing else: a
// holder of the send lock never waits for the player lock nor for the queue thread. The refill of the ring that a mute or a program change
// needs while the player is not playing (MidiPlayer::RefillRingAfterMixChange) takes the player lock:
// it runs after the send lock is released. So a loader may wait for the send lock while it holds the
// player lock (LoadSong on the GUI thread; a priming that reaches an attacca song, which also holds
// the ring's buffers), and the queue thread, loading an attacca song with no lock held, may wait for
// it while a transport call holding the player lock waits for that thread to park.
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
    // showDirectory: the show's folder, where its "mixersettings" file lives.
    TarnwickMixer(ActiveSongNumber& activeSongNumber, const brix_midi::ShowData& showData, MidiPlayer& player,
                  const std::string& showDirectory);
    // Saves the file; a failed save is dropped (the previous file stays whole).
    ~TarnwickMixer() override;

    // The active song's mix back to the defaults, then sent to the player.
    void ResetToDefaultSettings() override;
    // Replaces every song's mix with the file's sections (see Mixer::LoadFromStream). A section whose
    // values are out of range is left out, so its song gets the defaults.
    void LoadFromStream(std::istream& in) override;
    // Forgets the programs reported for the previous song and sends the active song's mix.
    void OnSongLoaded() override;

    // The active song's track settings. All throw std::out_of_range for a track id the active song
    // does not have, or when there is no mix for the active song.
    unsigned char GetTrackVolume(unsigned short trackId);
    unsigned char GetTrackPan(unsigned short trackId);
    // The user's program when set, else the program the streams last reported for the track, else
    // the track's default program.
    unsigned char GetTrackProgramId(unsigned short trackId);
    unsigned char GetTrackDefaultProgramId(unsigned short trackId);
    bool GetTrackHasProgramId(unsigned short trackId);
    bool GetTrackIsMuted(unsigned short trackId);
    bool GetTrackIsSoloed(unsigned short trackId);
    bool GetTrackIsMutedByOtherSolo(unsigned short trackId);
    bool GetTrackIsVocalTrack(unsigned short trackId);
    std::string GetTrackName(unsigned short trackId);
    std::map<unsigned short, std::string> GetTrackNamesByTrackId();
    bool GetVocalTracksAreMuted();

    // The whole mix of the song a mixer shows, read in one step while the player has that song loaded:
    // under the mixer lock and the active song number's guard, which a song load takes to switch songs,
    // so every value is that song's as it stood at one moment. For another song it throws
    // MixerSongChangedError (Refused::Read) and reads nothing.
    SongMix GetSongMix(const std::string& songNumber);

    // Store the value (clamped to 0-127); the player hears it only when the track is not muted.
    void SetTrackVolume(unsigned short trackId, unsigned char volume);
    void SetTrackPan(unsigned short trackId, unsigned char pan);
    void SetTrackProgramId(unsigned short trackId, unsigned char program);
    // Store the flag, then send the track's mute and, when it sounds, its volume, pan and program.
    void SetTrackIsMuted(unsigned short trackId, bool muted);
    void SetTrackIsMutedByOtherSolo(unsigned short trackId, bool muted);
    // Stores the flag only; the caller sets the other tracks' muted-by-other-solo flags.
    void SetTrackIsSoloed(unsigned short trackId, bool soloed);
    // Change the active song's vocal tracks, then send the whole mix.
    void SetVocalTracksAreMuted(bool muted);
    void ToggleVocalTracksAreMuted();

    // Changes of the mix of the song a mixer showed, made only while the player has that song loaded.
    // Each checks the song and stores the change under the mixer lock and the active song number's
    // guard, which a song load takes to switch songs: so a change either comes before the switch (and
    // the load then sends the new song's own mix), or it throws MixerSongChangedError and changes
    // nothing. A track id the song does not have throws std::out_of_range, also before anything is
    // changed. The player hears the change before the load's send (both under the send lock), so the
    // player never keeps a value of the song that was left.
    void SetTracksAreMuted(const std::string& songNumber, const std::vector<unsigned short>& trackIds, bool muted);
    // Sets the tracks' solo flags, then the muted-by-other-solo flag of every track of the song: set
    // while any track of the song is soloed and the track is not.
    void SetTracksAreSoloed(const std::string& songNumber, const std::vector<unsigned short>& trackIds, bool soloed);
    void SetTrackVolume(const std::string& songNumber, unsigned short trackId, unsigned char volume);
    void SetTrackPan(const std::string& songNumber, unsigned short trackId, unsigned char pan);
    void SetTrackProgramId(const std::string& songNumber, unsigned short trackId, unsigned char program);
    void ResetToDefaultSettings(const std::string& songNumber);
    // For tests that hold a road at its step. Set them while no other thread uses the mixer.
    // The stored hook runs on every road that sends (every change, a reset, a load's send) after the
    // change was stored and its copy made, the mixer lock released, the send lock held, before the
    // player hears the copy. It must not change the mix nor load a song on its own thread.
    void SetChangeStoredHook(std::function<void()> hook) { changeStoredHook_ = std::move(hook); }
    // Runs on a road that finds the send lock held by another road, before it waits for it.
    void SetSendWaitsHook(std::function<void()> hook) { sendWaitsHook_ = std::move(hook); }

    // Sends the GUI the reported program of every track of the active song, in ascending track id.
    void NotifyGuiProgramIds();
    // Round-trips every song's section and track record through a string stream; throws MixerIoError
    // naming the first field that differs.
    void TestSerialization();

    // The streams' report of the programs in force: each track of the active song takes the reported
    // program, and the GUI hears it when the user chose no program for the track. Other tracks, and a
    // report while no song with a mix is active, are ignored.
    void OnReportCurrentProgramIds(const std::map<unsigned short, unsigned char>& programIds);

    // The file: tag "TarnwickMixerSettings", song count, the sections in byte-wise order of the song
    // numbers.
    void WriteToStream(std::ostream& out) override;

    // Whether the mix holds exactly the show: a mix for every song with every voice track under its
    // id, name and default program, and nothing for songs or tracks the show does not have.
    bool ShowDataMatchesMixerData(const brix_midi::ShowData& showData);

private:
    using Lock = std::lock_guard<std::recursive_mutex>;

    // Throws std::out_of_range when there is no mix for the active song. Call with mixerLock held.
    SongMixer& GetActiveSongMixer();
    TarnwickTrackSettings& GetActiveTrack(unsigned short trackId);
    // The track's program in force (see GetTrackProgramId). Call with mixerLock held.
    unsigned char ProgramInForce_(unsigned short trackId, const TarnwickTrackSettings& track) const;
    // Keeps the loaded mix of each song that matches the show, builds the defaults for the others.
    void MatchToShowData(const brix_midi::ShowData& showData);
    using SendLock = std::unique_lock<std::mutex>;
    // A road's copy sent to the player, under the send lock; true when the ring must be refilled after.
    using Send = std::function<bool()>;

    // The send lock; runs the send-waits hook first when another road holds it.
    SendLock TakeSendLock_();
    // The road of every send: under the send lock, store(mixerLock's guard) makes the change and returns
    // its copy's Send under mixerLock; the Send runs once mixerLock is released; the ring is refilled
    // when it asks, after the send lock is released. An exception of store() sends nothing.
    template <class Store>
    void StoreAndSend_(Store store);
    // Returns change(song's mixer), with mixerLock held (mixerHeld). songNumber null: the active song's.
    // Otherwise, under the active song number's guard too, songNumber's when it is the active song,
    // else throws MixerSongChangedError.
    template <class Change>
    auto ChangeSong_(const Lock& mixerHeld, const std::string* songNumber, Change change);
    // The changes of the public setters, of the song (songNumber) or of the active song (null).
    void ChangeVolume_(const std::string* songNumber, unsigned short trackId, unsigned char volume);
    void ChangePan_(const std::string* songNumber, unsigned short trackId, unsigned char pan);
    void ChangeProgram_(const std::string* songNumber, unsigned short trackId, unsigned char program);
    void ChangeMutes_(const std::string* songNumber, const std::vector<unsigned short>& trackIds, bool muted);
    // One track's change (set), then send(track) when the track sounds: true when the ring must be
    // refilled after.
    template <class Set, class SendValue>
    void ChangeSoundingTrack_(const std::string* songNumber, unsigned short trackId, Set set, SendValue send);
    // A change of tracks: change(song's mixer) returns the tracks' settings to send
    // (SendTrackDataToPlayer_).
    template <class Change>
    void ChangeTracks_(const std::string* songNumber, Change change);
    // A change of the song's mixer (change), then its whole mix sent.
    template <class Change>
    void ChangeMix_(const std::string* songNumber, Change change);
    // The active song's whole mix, to send (SendMixerDataToPlayer_), with mixerLock held (mixerHeld).
    // Right after a song was loaded (songWasJustLoaded) the ring is not refilled: the loader refills it.
    Send CopyMix_(const Lock& mixerHeld, bool songWasJustLoaded);
    // Volumes, pans and user programs of the tracks that sound, then every track's mute.
    void SendMixerDataToPlayer_(const std::map<unsigned short, TarnwickTrackSettings>& tracks);
    // One track's mute and, when it sounds, its volume, pan and user program.
    void SendTrackDataToPlayer_(const TarnwickTrackSettings& settings);
    // Sets a flag of the song's tracks with `set` and returns their settings; an id the song lacks
    // throws std::out_of_range before any track is changed.
    static std::vector<TarnwickTrackSettings> SetFlag_(SongMixer& song, const std::vector<unsigned short>& trackIds,
                                                       void (TarnwickTrackSettings::*set)(bool), bool value);

    std::map<std::string, SongMixer> songMixers;
    std::map<unsigned short, unsigned char> currentProgramIds;
    std::mutex sendLock_;
    std::function<void()> changeStoredHook_;
    std::function<void()> sendWaitsHook_;
    ActiveSongNumber& activeSongNumber;
    MidiPlayer& player;
};
