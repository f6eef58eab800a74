#include "MidiPlayer.h"

#include "MidiAppGuiUpdate.h"
#include "MidiBuffer.h"
#include "MidiClock.h"
#include "MidiOutput.h"
#include "MidiShowControl.h"
#include "win32/MidiOutputWin32.h"

#include <brix_player_core/BrixExt.h>
#include <brix_player_core/GuiUpdate.h>

#include <brix_core/BrixLog.h>
#include <brix_core/CallbackDispatcher.h>
#include <brix_core/ChangeLog.h>
#include <brix_core/GuiDispatcher.h>
#include <brix_core/NotifyNames.h>
#include <fennic/Exceptions.h>
#include <fennic/Sleep.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace {
using PlayerGuard = std::lock_guard<std::recursive_mutex>;
using RecursiveLock = std::unique_lock<std::recursive_mutex>;

// A first press of "previous song" further than this into the song goes back to its start.
constexpr unsigned int kPreviousSongWindowTicks = 1920;

// Settles the show control's conductor mode ahead of a priming or an arming, and tells the window that
// the pickup beat is cleared when that switched the mode off. The window is told as this goes: after
// the output's lock, taken after this, is released (a GUI listener never runs under it), and also when
// what followed the settling threw, since a later settling finds the mode off already and tells nothing.
class ConductorModeSettling {
public:
    explicit ConductorModeSettling(MidiShowControl& showControl) : showControl_(showControl) {}
    ~ConductorModeSettling()
    {
        if (!switchedOff_) {
            return;
        }
        try {
            showControl_.TellPickupBeatCleared();
        } catch (...) {
            BrixLogCurrentException(__FILE__, __LINE__);
        }
    }
    ConductorModeSettling(const ConductorModeSettling&) = delete;
    ConductorModeSettling& operator=(const ConductorModeSettling&) = delete;

    void Settle(bool conductor) { switchedOff_ = showControl_.SettleConductorMode(conductor) || switchedOff_; }

private:
    MidiShowControl& showControl_;
    bool switchedOff_ = false;
};
}  // namespace

MidiPlayer::MidiPlayer(const std::string& name) : Player(name), fullFrameTimeCodeCallback([](double) {})
{
    gui::SetGuiUpdate(std::make_unique<gui::MidiAppGuiUpdate>(*this));
    notify::callbackDispatcher.AddCallback(this, notify::names::jumpToCaesura,
                                           [this](void*) { ProcessJumpToCaesura(); });
}

MidiPlayer::~MidiPlayer()
{
    CancelFade();
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
    gui::SetGuiUpdate(std::unique_ptr<gui::GuiUpdate>());
}

void MidiPlayer::CreateMidiOutput(unsigned char portCount)
{
    if (heardPosition) {
        // A second output would replace the first while the clock may still fire into it.
        throw std::logic_error("MidiPlayer::CreateMidiOutput: the output is created once, by the player's constructor");
    }
    MidiClock& clock = GetMidiClock();
    std::unique_ptr<MidiOutput> created = std::make_unique<MidiOutputWin32>(
        portCount, [this](MidiBuffer& buffer) { GetMidiShowControl().FillMidiBuffer(buffer); },
        [](unsigned int tick) {
            if (gui::HasGuiUpdate()) {
                gui::GetGuiUpdate().SendGuiUpdateWithTickIndex(tick);
            }
        },
        [this] { NotifyOutputHasStopped(); }, [this] { SetConductorModeIdle(false); },
        [this](std::uint64_t fillNumber) { return GetMidiShowControl().CheckCaesura(fillNumber); }, clock,
        &playerLock);
    clock.SetClockFailedCallback([this](const std::string& why) { StopOnClockFailure_(why); });
    {
        PlayerGuard base(GetPlayerBaseMutex());
        heardPosition = created->ShareHeardPosition();
        output = std::move(created);
    }
    output->Initialize(portCount);
}

MidiOutput& MidiPlayer::GetMidiOutput()
{
    if (!output) {
        throw std::logic_error("MidiPlayer::GetMidiOutput: the player has no MIDI output");
    }
    return *output;
}

void MidiPlayer::Shutdown()
{
    std::unique_ptr<MidiOutput> taken;
    {
        RecursiveLock player(playerLock, std::defer_lock);
        RecursiveLock base(GetPlayerBaseMutex(), std::defer_lock);
        std::lock(player, base);
        taken = std::move(output);
    }
    if (taken) {
        taken->PrepareForExit();
        // The clock must not fire into an output being destroyed. A firing may be waiting for a late
        // buffer without the player lock, and takes it again before it leaves: stopped without it.
        GetMidiClock().StopFirings();
    }
    // Destroyed without the locks: its threads end first, and one of them may be reporting a stop.
    taken.reset();
}

void MidiPlayer::PrepareForExit()
{
    SetPlayerState(PlayerState::Stopped);
    if (output) {
        output->PrepareForExit();
    }
}

void MidiPlayer::EnsureGuiIsCurrent()
{
    if (!IsPlaying() || GetMidiShowControl().GetConductorModeIdle()) {
        gui::GetGuiUpdate().UpdateOnce();
    }
}

double MidiPlayer::GetElapsedSeconds()
{
    throw fennic::NotImplementedError("GetElapsedSeconds is not implemented");
}

double MidiPlayer::GetTotalDurationSeconds()
{
    throw fennic::NotImplementedError("GetTotalDurationSeconds is not implemented");
}

bool MidiPlayer::GetOutputShouldRun()
{
    return GetMidiOutput().PlaybackIsActive();
}

bool MidiPlayer::GetPlaybackIsArmed()
{
    return GetOutputShouldRun();
}

void MidiPlayer::Play()
{
    PlayerGuard lock(playerLock);
    RefuseWithoutSong_("Play");
    if (GetPlayerState() != PlayerState::Playing) {
        MidiShowControl& showControl = GetMidiShowControl();
        // Settled before anything of this playing is filled, and by the same rule as a ring primed
        // ahead of it (FillBuffers).
        const bool conductor = hasConductBeat && !showControl.GetHitCaesuraInAutoPilot();
        SetPlayerState(PlayerState::Playing);
        showControl.ReleaseHeldCaesura();
        ArmPlayback(conductor);
        if (conductor) {
            // The conductor's beats start the clock.
            showControl.SendExpectsPickupBeat(0);
            gui::GetGuiUpdate().UpdateOnce();
            notify::guiDispatcher.SendPlaybackStarted();
            return;
        }
        GetMidiClock().ContinuousMode();
    }
    notify::guiDispatcher.SendPlaybackStarted();
}

bool MidiPlayer::PlayWaitsForConductor_()
{
    return hasConductBeat && !GetMidiShowControl().HitCaesuraInAutoPilot();
}

void MidiPlayer::StartContinuousMode_()
{
    MidiShowControl& showControl = GetMidiShowControl();
    showControl.SetConductorMode(false);
    showControl.SetConductorModeIdle(false);
    GetMidiClock().ContinuousMode();
}

void MidiPlayer::ArmPlayback(bool conductor)
{
    MidiOutput& out = GetMidiOutput();
    MidiShowControl& showControl = GetMidiShowControl();
    ConductorModeSettling settling(showControl);
    RecursiveLock lock(out.GetMutex());
    if (out.PlaybackIsActive()) {
        return;
    }
    while (out.GetPrimeBuffersInProgress()) {
        lock.unlock();
        fennic::Sleep(1);
        lock.lock();
    }
    // Settled here first, so that the window is told even when the arming or the priming throws; the
    // show control's arming then finds the mode settled.
    settling.Settle(conductor);
    showControl.ArmPlayback(conductor);
    if (!out.ArmPlayback()) {
        // Nothing primed the ring since it was last disarmed (a stop, the song's end): prime it here,
        // or playback would stay silent.
        PrimeRing_(lock);
        out.ArmPlayback();
    }
}

void MidiPlayer::FillBuffers()
{
    PlayerGuard player(playerLock);
    if (!HasSong_()) {
        return;  // nothing to prime
    }
    MidiShowControl& showControl = GetMidiShowControl();
    ConductorModeSettling settling(showControl);
    RecursiveLock lock(GetMidiOutput().GetMutex());
    if (GetMidiOutput().PlaybackIsActive()) {
        return;
    }
    settling.Settle(IsPlaying() ? showControl.GetConductorMode() : PlayWaitsForConductor_());
    PrimeRing_(lock);
}

void MidiPlayer::PrimeRing_(RecursiveLock& lock)
{
    MidiOutput& out = GetMidiOutput();
    out.Seek(GetShowControl().GetTickIndex());
    out.PrimeBuffers(lock);
}

void MidiPlayer::Pause()
{
    PlayerGuard lock(playerLock);
    TakeInOutputStop_();
    if (!IsPlaying()) {
        return;
    }
    SetPlayerState(PlayerState::Paused);
    MidiOutput& out = GetMidiOutput();
    MidiShowControl& showControl = GetMidiShowControl();
    out.DisarmPlayback();
    showControl.ClearExpectsPickupBeat();
    showControl.Seek(gui::GetGuiUpdate().GetTickIndex());
    out.AllNotesOff();
    out.DisarmPlayback();
    FillBuffers();
    notify::guiDispatcher.SendPlaybackPaused();
}

void MidiPlayer::Stop()
{
    PlayerGuard lock(playerLock);
    TakeInOutputStop_();
    if (GetPlayerState() == PlayerState::Stopped) {
        return;
    }
    SetPlayerState(PlayerState::Stopped);
    if (!GetOutputShouldRun()) {
        return;
    }
    MidiOutput& out = GetMidiOutput();
    out.DisarmPlayback();
    if (!TakeStopKeepsPosition()) {
        GetMidiShowControl().Seek(gui::GetGuiUpdate().GetTickIndex());
    }
    out.AllNotesOff();
}

void MidiPlayer::StopAndReset()
{
    PlayerGuard lock(playerLock);
    TakeInOutputStop_();
    if (GetPlayerState() == PlayerState::Stopped) {
        return;
    }
    SetPlayerState(PlayerState::Stopped);
    if (GetOutputShouldRun()) {
        GetMidiOutput().DisarmPlayback();
        GetMidiOutput().AllNotesOff();
    }
    ResetPlayer();
}

void MidiPlayer::Continue()
{
    PlayerGuard lock(playerLock);
    Player::Continue();
}

void MidiPlayer::FlowControlExit()
{
    // The state, the held caesura and the Continue that may follow are read and acted on as one: an
    // Exit meant for a vamp while playing never releases a caesura the output stops at meanwhile.
    PlayerGuard lock(playerLock);
    Player::FlowControlExit();
}

void MidiPlayer::LoadSong(const std::string& songNumber)
{
    PlayerGuard lock(playerLock);
    Stop();
    DoLoadSongAndGetIsFinished_(songNumber);
    ResetPlayer();
}

bool MidiPlayer::NextSong()
{
    {
        PlayerGuard lock(playerLock);
        RefuseWithoutSong_("The next song");
        Stop();
        notify::guiDispatcher.SendPlaybackStopped();
    }
    RecursiveLock player(playerLock, std::defer_lock);
    RecursiveLock base(GetPlayerBaseMutex(), std::defer_lock);
    std::lock(player, base);
    std::string next;
    try {
        next = GetNextSong();
    } catch (const brix_ext::EndOfShow&) {
        base.unlock();
        Seek(0);
        return true;
    }
    base.unlock();
    DoLoadSongAndGetIsFinished_(next);
    ResetPlayer();
    return false;
}

void MidiPlayer::PreviousSong()
{
    PlayerGuard lock(playerLock);
    RefuseWithoutSong_("The previous song");
    Stop();
    notify::guiDispatcher.SendPlaybackStopped();
    const unsigned int start = GetMidiShowControl().GetStartTickIndex();
    if (gui::GetGuiUpdate().GetTickIndex() > start + kPreviousSongWindowTicks) {
        Seek(start);
        return;
    }
    std::string previous;
    try {
        previous = GetPreviousSong();
    } catch (const brix_ext::StartOfShow&) {
        Seek(start);
        return;
    }
    DoLoadSongAndGetIsFinished_(previous);
    ResetPlayer();
}

void MidiPlayer::Seek(unsigned int tick)
{
    PlayerGuard lock(playerLock);
    RefuseWithoutSong_("The seek");
    MidiShowControl& showControl = GetMidiShowControl();
    showControl.ResetCaesuraState(tick);
    showControl.ReceivedSeekFromUser();
    DoSeek_(tick);
}

void MidiPlayer::SeekLeft()
{
    PlayerGuard lock(playerLock);
    RefuseWithoutSong_("The marker step");
    Seek(GetMidiShowControl().GetSeekLeft());
}

void MidiPlayer::SeekRight()
{
    PlayerGuard lock(playerLock);
    RefuseWithoutSong_("The marker step");
    unsigned int tick = 0;
    try {
        tick = GetMidiShowControl().GetSeekRight();
    } catch (const brix_ext::NoNextMarker&) {
        return;
    }
    Seek(tick);
}

void MidiPlayer::SeekToPreviousMeasure()
{
    PlayerGuard lock(playerLock);
    RefuseWithoutSong_("The bar step");
    Player::SeekToPreviousMeasure();
}

void MidiPlayer::SeekToNextMeasure()
{
    PlayerGuard lock(playerLock);
    RefuseWithoutSong_("The bar step");
    Player::SeekToNextMeasure();
}

void MidiPlayer::SetTempoScale(double tempoScale)
{
    userControls.SetTempoScale(tempoScale);
    if (IsPlaying()) {
        GetMidiClock().SetClockTime(GetMidiShowControl().GetClockTime(), 0);
    } else {
        ReseekToGuiTickIndex_();
    }
}

void MidiPlayer::SetTransposition(int semitones)
{
    userControls.SetTransposition(semitones);
    if (!IsPlaying()) {
        ReseekToGuiTickIndex_();
    }
}

void MidiPlayer::IncreaseTempo()
{
    userControls.IncreaseTempo();
    gui::GetGuiUpdate().UpdateOnce();
}

void MidiPlayer::DecreaseTempo()
{
    userControls.DecreaseTempo();
    gui::GetGuiUpdate().UpdateOnce();
}

void MidiPlayer::ReseekToGuiTickIndex_()
{
    PlayerGuard lock(playerLock);
    if (HasSong_()) {
        Seek(gui::GetGuiUpdate().GetTickIndex());
    }
}

bool MidiPlayer::HasSong_()
{
    return !GetActiveSongNumber().Get().empty();
}

void MidiPlayer::RefuseWithoutSong_(const char* action)
{
    if (!HasSong_()) {
        throw NoSongLoadedError(action);
    }
}

void MidiPlayer::SetTimeCodeCallback(std::function<void(double, double, double)> callback)
{
    GetMidiOutput().SetTimeCodeCallback(std::move(callback));
}

void MidiPlayer::SetBufferSentCallback(std::function<void(unsigned int)> callback)
{
    PlayerGuard lock(playerLock);
    if (output) {
        output->SetBufferSentCallback(std::move(callback));
    }
}

void MidiPlayer::SetFullFrameTimeCodeCallback(std::function<void(double)> callback)
{
    PlayerGuard lock(playerLock);
    fullFrameTimeCodeCallback = std::move(callback);
}

void MidiPlayer::DoSeek_(unsigned int tick)
{
    PlayerGuard lock(playerLock);
    MidiShowControl& showControl = GetMidiShowControl();
    MidiOutput& out = GetMidiOutput();
    // Playing without a conductor, the ring and the clock restart at the new position: the queue thread
    // is parked before the stream moves, the first buffer sounds the held state there, and the clock
    // is armed at the new tick, so tempo changes after it fall on their ticks.
    const bool restart = IsPlaying() && !showControl.GetConductorMode();
    if (restart) {
        out.DisarmPlayback();
        out.AllNotesOff();
    }
    showControl.Seek(tick);
    const double seconds = showControl.ConvertTickIndexToSeconds(tick);
    if (!IsPlaying()) {
        // Not playing. A restart that stopped at a caesura there was primed by the stop already.
        if (!restart) {
            FillBuffers();
        }
        fullFrameTimeCodeCallback(seconds);
        out.AllNotesOff();
    } else if (showControl.GetConductorMode()) {
        out.DisarmPlayback();
        FillBuffers();
        ArmPlayback(true);
        showControl.SendExpectsPickupBeat(0);
        fullFrameTimeCodeCallback(seconds);
        out.AllNotesOff();
    } else {
        FillBuffers();
        ArmPlayback(false);
        GetMidiClock().ContinuousMode();
        fullFrameTimeCodeCallback(seconds);
    }
    EnsureGuiIsCurrent();
}

void MidiPlayer::ResetPlayer()
{
    PlayerGuard lock(playerLock);
    ResetPlayerNoFillBuffers();
    FillBuffers();
    EnsureGuiIsCurrent();
}

void MidiPlayer::ResetPlayerNoFillBuffers()
{
    Player::ResetPlayerNoFillBuffers();
    GetMidiOutput().ResetMidiOutput();
}

void MidiPlayer::NotifyOutputHasStopped()
{
    PlayerGuard lock(playerLock);
    TakeInOutputStop_();
}

void MidiPlayer::TakeInOutputStop_()
{
    // Not a stop of the output's own (a command took it in, or disarmed or armed playback since), or
    // playing already ended: nothing to act on.
    if (IsPlaying() && output && output->TakeOwnStop()) {
        ActOnOutputStop_();
    }
}

void MidiPlayer::ActOnOutputStop_()
{
    MidiShowControl& showControl = GetMidiShowControl();
    if (showControl.HasPendingCaesura()) {
        showControl.OnCaesuraStop();
        SetPlayerState(PlayerState::Paused);
        gui::GetGuiUpdate().UpdateOnce();
        notify::guiDispatcher.SendCaesura(showControl.GetCaesuraTickIndex());
        notify::guiDispatcher.SendPlaybackPaused();
        // The buffers after the last one heard were never sent: once paused, the listener stands at
        // the caesura, where playing goes on (and where a stop puts the position back).
        gui::GetGuiUpdate().SendGuiUpdateWithoutCaesura(showControl.GetCaesuraTickIndex());
        GetMidiOutput().AllNotesOff();
        FillBuffers();
        return;
    }
    SetPlayerState(PlayerState::Stopped);
    // The output made this stop, not a command: the window is told here.
    notify::guiDispatcher.SendPlaybackStopped();
    notify::callbackDispatcher.Notify(notify::names::stopped_at_end_of_song, nullptr);
}

void MidiPlayer::StopOnClockFailure_(const std::string& why)
{
    try {
        {
            PlayerGuard lock(playerLock);
            if (!IsPlaying()) {
                return;  // the operator stopped or paused meanwhile
            }
            Stop();
        }
        notify::guiDispatcher.SendPlaybackStopped();
        notify::guiDispatcher.SendPlaybackError(why);
    } catch (...) {
        // On the clock thread: nothing may pass out of here.
        BrixLogCurrentException(__FILE__, __LINE__);
    }
}

bool MidiPlayer::SeekToCaesuraStop()
{
    PlayerGuard lock(playerLock);
    if (!IsPlaying()) {
        return false;
    }
    GetMidiOutput().DisarmPlayback();
    ActOnOutputStop_();
    return true;
}

void MidiPlayer::ProcessJumpToCaesura()
{
    PlayerGuard lock(playerLock);
    GetMidiOutput().DisarmPlayback();
    GetMidiShowControl().ResetGuiUpdate();
    FillBuffers();
    if (IsPlaying()) {
        // Not while stopped or paused: the primed ring waits for Play.
        ArmPlayback(true);
    }
}

bool MidiPlayer::DoLoadSongAndGetIsFinished_(const std::string& songNumber)
{
    const std::string previous = GetActiveSongNumber().Get();
    SetActiveSongNumber(songNumber);
    try {
        GetMidiShowControl().LoadSong();
    } catch (...) {
        // The show control kept the previous song: so does the active song number.
        SetActiveSongNumber(previous);
        throw;
    }
    // The new song's stream follows its own programs until the song's mix is sent.
    GetMidiOutput().ForgetChosenPrograms();
    if (GetActiveSongNumber().Get() == songNumber) {
        notify::callbackDispatcher.Notify(notify::names::songLoaded, nullptr);
        notify::guiDispatcher.SendSongLoaded(songNumber);
    }
    return true;
}

std::string MidiPlayer::GetNextSong()
{
    const std::string songNumber = GetActiveSongNumber().Get();
    return brix_ext::get_song_after(*ActiveChangeLogShared::Get(), songNumber);
}

std::string MidiPlayer::GetPreviousSong()
{
    const std::string songNumber = GetActiveSongNumber().Get();
    return brix_ext::get_song_before(*ActiveChangeLogShared::Get(), songNumber);
}

bool MidiPlayer::LoadNextSongAttacca()
{
    std::string next;
    try {
        next = GetNextSong();
    } catch (const brix_ext::EndOfShow&) {
        return false;
    }
    DoLoadSongAndGetIsFinished_(next);
    return true;
}

void MidiPlayer::AllNotesOff()
{
    GetMidiOutput().AllNotesOff();
}

std::vector<std::string> MidiPlayer::GetTrackManuAndSubType(unsigned short track)
{
    return GetMidiOutput().GetTrackManuAndSubType(track);
}

void MidiPlayer::SetHighSpeed()
{
    GetMidiShowControl().SetHighSpeed();
}

bool MidiPlayer::GetConductorMode()
{
    return GetMidiShowControl().GetConductorMode();
}

bool MidiPlayer::GetConductorModeIdle()
{
    return GetMidiShowControl().GetConductorModeIdle();
}

bool MidiPlayer::IsWaitingForConductor()
{
    return GetMidiShowControl().IsWaitingForConductor();
}

void MidiPlayer::SetConductorMode(bool on)
{
    GetMidiShowControl().SetConductorMode(on);
}

void MidiPlayer::SetConductorModeIdle(bool idle)
{
    GetMidiShowControl().SetConductorModeIdle(idle);
}

bool MidiPlayer::GetHasConductBeat()
{
    PlayerGuard lock(playerLock);
    return hasConductBeat;
}

void MidiPlayer::ConductBeat()
{
    notify::callbackDispatcher.Notify(notify::names::statusPulse, nullptr);
    ContinuousMode();
}

void MidiPlayer::ContinuousMode()
{
    PlayerGuard lock(playerLock);
    if (IsPlaying() && GetMidiShowControl().IsWaitingForConductor()) {
        StartContinuousMode_();
    }
}

void MidiPlayer::SetHasConductBeat(bool has)
{
    PlayerGuard lock(playerLock);
    const bool changed = hasConductBeat != has;
    hasConductBeat = has;
    if (changed && !IsPlaying()) {
        // The ring primed for the next Play holds its caesuras by the rule of that Play.
        ReseekToGuiTickIndex_();
    }
}

void MidiPlayer::SetTrackVolume(unsigned short track, unsigned char volume)
{
    GetMidiOutput().SetTrackVolume(track, GetMidiShowControl().ScaleChannelVolume(track, volume));
}

void MidiPlayer::SetTrackPan(unsigned short track, unsigned char pan)
{
    GetMidiOutput().SetTrackPan(track, pan);
}

void MidiPlayer::SetTrackProgramId(unsigned short track, unsigned char program)
{
    // The output first: from here on, a program change of the track that the stream put in a buffer
    // before it knows of the choice goes out as the chosen program.
    GetMidiOutput().SetTrackProgramId(track, program);
    GetMidiShowControl().SetUserProgramChange(track, program);
}

void MidiPlayer::SetTrackIsMuted(unsigned short track, bool muted)
{
    MidiShowControl& showControl = GetMidiShowControl();
    showControl.SetTrackIsMuted(track, muted);
    if (muted) {
        GetMidiOutput().SendAllNotesOff(track);
        if (IsPlaying()) {
            showControl.SendAllNotesOffForMutedTracks();
        }
    }
}

void MidiPlayer::SetAllTracksVolume(const std::map<unsigned short, unsigned char>& volumes)
{
    MidiShowControl& showControl = GetMidiShowControl();
    std::map<unsigned short, unsigned char> scaled;
    for (const auto& [track, volume] : volumes) {
        scaled.emplace(track, showControl.ScaleChannelVolume(track, volume));
    }
    GetMidiOutput().SetAllTracksVolume(scaled);
}

void MidiPlayer::SetAllTracksPan(const std::map<unsigned short, unsigned char>& pans)
{
    GetMidiOutput().SetAllTracksPan(pans);
}

void MidiPlayer::SetAllTracksProgramId(const std::map<unsigned short, unsigned char>& programs)
{
    // The output first, as for one track: a track whose choice this drops is followed by the stream only
    // once the output no longer gives its program changes the dropped program.
    GetMidiOutput().SetAllTracksProgramId(programs);
    GetMidiShowControl().SetUserProgramChanges(programs);
}

void MidiPlayer::SetMutedTracks(const std::map<unsigned short, bool>& muted)
{
    GetMidiShowControl().SetMutedTracks(muted);
}

void MidiPlayer::RefillRingAfterMixChange()
{
    PlayerGuard lock(playerLock);
    if (!IsPlaying()) {
        ReseekToGuiTickIndex_();
    }
}
