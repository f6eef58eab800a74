#pragma once

#include "TempoDifference.h"
#include "UserControls.h"

#include <brix_player_core/Player.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class HeardPosition;
class MidiClock;
class MidiOutput;
class MidiShowControl;

// MidiPlayer: the MIDI player engine's transport. Play, pause, stop, continue, seek, song stepping,
// tempo scale, transposition and the per-track mix are carried out on one MidiOutput that the song's
// MidiShowControl fills and a MIDI clock times. The player starts no thread of its own.
//
// Owner: the product's player class, which derives from this (through StandardMidiPlayer), supplies
// the show control (built with GetMidiClock() and this player's operations LoadNextSongAttacca,
// SeekToCaesuraStop and ProcessJumpToCaesura) and, in its destructor, calls PrepareForExit() and
// Shutdown() before its show control goes, so that no output thread reaches a destroyed show control.
// Construction installs this player's GUI updater process-wide; only one player lives at a time.
// Without a song loaded (a show without songs) there is nothing to play or to move in: Play, the song
// steps and the seeks, marker and bar steps throw NoSongLoadedError and change nothing; Stop, Pause,
// Continue and the flow-control exit find nothing playing and do nothing; a tempo scale or
// transposition is kept, and nothing is primed.
// Threads: the transport runs on the GUI and remote-control threads. The five output callbacks run on
// the output's threads: fill (queue thread, or the caller while priming), the GUI tick (delayed-GUI
// thread), stopped (the output's stopped thread), idle off and caesura check (clock thread); the
// clock's failure callback runs on the clock thread.
// Locks: the player lock (recursive) serialises the transport and is handed to the output, whose
// per-clock step holds it; the stopped report and the jump to a caesura take it too, so a stale
// report cannot mark playback armed meanwhile as stopped. The output lock guards arming and priming
// (ArmPlayback, FillBuffers). The base's own lock is taken by Shutdown and, together with the player
// lock, by NextSong. Order: player lock, base lock, the mixer's send lock (TarnwickMixer), output lock,
// buffer lock, show-control lock. The fill path never takes the player lock (a transport call holding
// it waits for the queue thread). A priming holds the ring's buffer locks while it fills, and may load
// an attacca song whose mix the mixer sends under its send lock: a holder of the send lock takes only
// the output's special buffers (one-shot, all notes off), never a ring buffer.
class MidiPlayer : public Player {
public:
    ~MidiPlayer() override;

    void EnsureGuiIsCurrent() override;
    // Throws fennic::NotImplementedError.
    double GetElapsedSeconds() override;
    double GetTotalDurationSeconds() override;
    bool GetOutputShouldRun() override;
    bool GetPlaybackIsArmed();
    void LoadSong(const std::string& songNumber) override;
    bool NextSong() override;
    void Pause() override;
    void PreviousSong() override;
    void Seek(unsigned int tick) override;
    void SeekLeft() override;
    void SeekRight() override;
    void SeekToPreviousMeasure() override;
    void SeekToNextMeasure() override;
    void SetTempoScale(double tempoScale) override;
    void SetTransposition(int semitones) override;
    void IncreaseTempo();
    void DecreaseTempo();
    void PrepareForExit() override;
    // Stops the clock's firings for good (MidiClock::StopFirings), then destroys the output (its
    // threads end first). Called without the player lock, which a firing takes.
    void Shutdown() override;
    void Stop() override;
    void StopAndReset() override;
    void Continue() override;
    void FlowControlExit() override;
    void SetTimeCodeCallback(std::function<void(double, double, double)> callback) override;
    void SetFullFrameTimeCodeCallback(std::function<void(double)> callback) override;
    // What the listener hears, recorded by the output (MidiOutput::GetHeardPosition); null before the
    // output is created. Set once, when the player is built, and kept after Shutdown: any thread may
    // read it without a lock.
    const HeardPosition* GetHeardPosition() const { return heardPosition.get(); }
    // The output's buffer-sent callback (MidiOutput::SetBufferSentCallback); nothing without an output.
    // It runs on the clock path under the player lock: it must not block, nor wait for a lock that any
    // thread holds while it calls the player (a listener that did deadlocked against a transport
    // command, FlowControlExit, waiting for the player lock under that lock).
    void SetBufferSentCallback(std::function<void(unsigned int)> callback);

    void Play() override;
    void ResetPlayer() override;
    void ResetPlayerNoFillBuffers() override;

    virtual MidiShowControl& GetMidiShowControl() = 0;
    virtual MidiClock& GetMidiClock() = 0;
    // The output's stopped report: a caesura stop pauses, the end of the song stops, and the window is
    // told either way (ActOnOutputStop_). Only a stop the output made and nobody took in yet is acted on
    // (MidiOutput::TakeOwnStop): a report that arrives after a command took the stop in, disarmed or
    // armed playback, or stopped playing, is stale and dropped.
    virtual void NotifyOutputHasStopped();

    // The operator's tempo scale and transposition; the product builds its show control with them.
    UserControls& GetUserControls() { return userControls; }
    // Throws std::logic_error when there is no output (before CreateMidiOutput, after Shutdown).
    MidiOutput& GetMidiOutput();
    void AllNotesOff();
    std::vector<std::string> GetTrackManuAndSubType(unsigned short track);
    void SetHighSpeed();

    bool GetConductorMode();
    bool GetConductorModeIdle();
    bool IsWaitingForConductor();
    void SetConductorMode(bool on);
    void SetConductorModeIdle(bool idle);
    bool GetHasConductBeat();
    void SetHasConductBeat(bool hasConductBeat);
    // The conductor's beat (a learned "Conduct Beat"): posts statusPulse (the pickup beat counts down),
    // then as ContinuousMode: this clock runs only continuously, so a beat starts it.
    void ConductBeat();
    // When playback was armed to wait for the conductor: the clock starts and runs on its own.
    // Otherwise nothing.
    void ContinuousMode();

    // The per-track mix. Volumes go out scaled by the show control's channel-volume gain. None takes the
    // player lock: the mixer calls them under its send lock, which may be waited for by a loader that
    // holds the player lock, and by the queue thread loading an attacca song. A mute reaches what is
    // already in the ring only through RefillRingAfterMixChange. A program is sent at once, and a
    // program change of the track already in the ring goes out as the chosen program
    // (MidiOutput::ApplyChosenPrograms); a song load forgets the choices, and the song's mix brings
    // its own.
    void SetTrackVolume(unsigned short track, unsigned char volume);
    void SetTrackPan(unsigned short track, unsigned char pan);
    void SetTrackProgramId(unsigned short track, unsigned char program);
    void SetTrackIsMuted(unsigned short track, bool muted);
    void SetAllTracksVolume(const std::map<unsigned short, unsigned char>& volumes);
    void SetAllTracksPan(const std::map<unsigned short, unsigned char>& pans);
    void SetAllTracksProgramId(const std::map<unsigned short, unsigned char>& programs);
    void SetMutedTracks(const std::map<unsigned short, bool>& muted);
    // When not playing, re-seeks to the position the GUI shows, so the ring is primed again with the
    // mutes and programs in force. Takes the player lock: never call it under the mixer's send lock.
    void RefillRingAfterMixChange();

    // The show control's callbacks (see the owner note above). LoadNextSongAttacca runs inside buffer
    // filling and takes no lock.
    bool LoadNextSongAttacca();
    bool SeekToCaesuraStop();
    void ProcessJumpToCaesura();

protected:
    explicit MidiPlayer(const std::string& name);

    void DoSeek_(unsigned int tick) override;
    // Builds the output on GetMidiClock() with the five callbacks and initialises it. Only the
    // concrete player's constructor calls it, once, before the clock can run: nothing here stops the
    // clock, so a later output would replace one the clock may be firing into. A second call throws
    // std::logic_error and changes nothing.
    void CreateMidiOutput(unsigned char portCount);
    // Arms the show control's clock and the output for a conductor or without one (who stops at a
    // caesura is settled first); primes the ring first when it is not primed. A conductor mode switched
    // off is told to the window once the output's lock is released, also when the priming throws.
    void ArmPlayback(bool conductor);
    // Primes the ring at the show control's position when playback is not active, by the rule the
    // ring's arming plays by: while playing, the conductor mode in force; else the one the next Play
    // settles (PlayWaitsForConductor_), so that a ring primed ahead of a Play holds its caesuras as that
    // Play does. Without a song there is nothing to prime: nothing is done.
    void FillBuffers();
    bool DoLoadSongAndGetIsFinished_(const std::string& songNumber);
    std::string GetNextSong();
    std::string GetPreviousSong();

private:
    // Primes the ring at the show control's position; lock holds the output lock.
    void PrimeRing_(std::unique_lock<std::recursive_mutex>& lock);
    // Re-seeks to the position the GUI shows, so a change made while not playing refills the ring;
    // without a song there is no position: nothing is done.
    void ReseekToGuiTickIndex_();
    // Whether a song is loaded: the active song number is set by every load and only by a load (put
    // back when it fails). Under the player lock, which every load but an attacca's holds; an attacca
    // follows a loaded song.
    bool HasSong_();
    // Throws NoSongLoadedError naming the action when no song is loaded. Under the player lock.
    void RefuseWithoutSong_(const char* action);
    // The output stopped on its own (at a caesura, at the song's end) and its report has not run yet:
    // Stop and Pause take that stop in first, under the player lock, so that they act on the state it
    // leaves (held at the caesura, reported once) whichever thread came first. A command that disarmed
    // playback and failed before arming it again left no such stop: nothing is taken in after it.
    void TakeInOutputStop_();
    // Acts on a stop of playing at a caesura (paused there, reported) or at the song's end (stopped,
    // reported to the window as a playback stop, then stopped_at_end_of_song). Either is reported once,
    // here, whichever thread takes the stop in. Under the player lock, playing, the output disarmed.
    void ActOnOutputStop_();
    // The conductor's first beat: conductor mode and idle off, the clock running.
    void StartContinuousMode_();
    // Whether Play waits for the conductor's beats: the source gives them, and playing did not stop at a
    // caesura without a conductor (a seek onto one). Under the player lock.
    bool PlayWaitsForConductor_();
    // The clock's failure callback (clock thread): playback stops as the operator's Stop stops it
    // (all notes off, the position kept where the GUI shows it), the GUI is told it stopped and why.
    void StopOnClockFailure_(const std::string& why);

    UserControls userControls;
    std::unique_ptr<MidiOutput> output;
    std::shared_ptr<const HeardPosition> heardPosition;
    bool hasConductBeat = false;
    TempoDifference tempoDifference;
    std::recursive_mutex playerLock;
    std::function<void(double)> fullFrameTimeCodeCallback;
};
