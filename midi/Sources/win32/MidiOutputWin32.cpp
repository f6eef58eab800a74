#include "MidiOutputWin32.h"

#include "BrixMidiError.h"
#include "MidiBufferWin32.h"
#include "MidiClock.h"

#include <brix_core/BrixLog.h>
#include <brix_core/GuiDispatcher.h>
#include <fennic/CoutBuffer.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>
#include <utility>

MidiOutputWin32::MidiOutputWin32(unsigned char portCount, FillCallback fill, DownbeatCallback downbeat,
                                 StoppedCallback stopped, ClockIsActiveCallback clockIsActive,
                                 CheckCaesuraCallback checkCaesura, MidiClock& clock,
                                 std::recursive_mutex* playerLock)
    : MidiOutput(std::move(fill), downbeat, std::move(stopped), std::move(clockIsActive), std::move(checkCaesura),
                 clock, playerLock),
      ports_(portCount),
      delayedGui_(std::make_unique<DelayedGui>(std::move(downbeat), kInitialGuiDelaySeconds))
{
    GetHeardPosition().SetDelaySeconds(kInitialGuiDelaySeconds);
    clock.SetMidiClockCallback([this](double beatsPerMinute) { ProcessMidiClock(beatsPerMinute); });
}

MidiOutputWin32::~MidiOutputWin32()
{
    ExitThreads();
    delayedGui_.reset();
    if (connected_) {
        // A destructor must not throw: a data buffer the driver still holds cannot be unprepared.
        try {
            ports_.DisconnectSynth(*synth_);
        } catch (const std::exception& e) {
            BrixLogException(e.what(), __FILE__, __LINE__);
        }
    }
    synth_.reset();
}

std::unique_ptr<MidiBuffer> MidiOutputWin32::NewMidiBuffer(unsigned char portCount, unsigned short capacity,
                                                           const std::string& name)
{
    return std::unique_ptr<MidiBuffer>(CreateMidiBuffer(portCount, capacity, name));
}

bool MidiOutputWin32::WaitForPlayBuffer(std::unique_lock<std::recursive_mutex>& player, MidiBuffer& buffer)
{
    // Waits without the player lock, so that no transport command waits for the filler, in short
    // slices, so that a disarm (and any re-arming) ends the wait at once. The clock is not let go on:
    // every firing sends one buffer, or the clock's tick and the ring's would part.
    constexpr auto kSlice = std::chrono::milliseconds(5);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool ready = false;
    if (player.owns_lock()) {
        player.unlock();
    }
    if (lateBufferWaitBegan_) {
        lateBufferWaitBegan_();
    }
    while (!ready && std::chrono::steady_clock::now() < deadline && GetClock().FiringIsCurrent() && PlaybackIsActive()) {
        ready = buffer.WaitUntilReadyForOutput(kSlice);
    }
    if (lateBufferWaitEnded_) {
        lateBufferWaitEnded_();
    }
    if (player.mutex() != nullptr) {
        player.lock();
    }
    // Meanwhile the ring may have been disarmed and primed again: then this firing sends nothing.
    return ready && GetClock().FiringIsCurrent() && PlaybackIsActive() && &GetPlayBuffer() == &buffer &&
           buffer.WaitUntilReadyForOutput(std::chrono::seconds(0));
}

void MidiOutputWin32::ProcessMidiClock(double beatsPerMinute)
{
    try {
        std::unique_lock<std::recursive_mutex> player;
        if (GetPlayerLock() != nullptr && !TakePlayerLock_(player)) {
            return;
        }
        // A firing that waited for the player lock while the player disarmed (and maybe re-armed and
        // primed a new ring) is not a clock of the new arming: it sends nothing.
        if (!GetClock().FiringIsCurrent()) {
            return;
        }
        DoClockIsActiveCallback();
        if (!PlaybackIsActive()) {
            return;
        }
        MidiBuffer& buffer = GetPlayBuffer();
        if (!buffer.WaitUntilReadyForOutput(std::chrono::seconds(0)) &&
            !WaitForPlayBuffer(player, buffer)) {
            return;
        }
        std::uint64_t fillNumber = 0;
        if (SendPlayBuffer(buffer, beatsPerMinute, &fillNumber) && DoCheckCaesuraCallback(fillNumber)) {
            DisarmPlayback();
            SignalAsyncStoppedCallback();
        }
    } catch (...) {
        BrixLogCurrentException(__FILE__, __LINE__);
    }
}

bool MidiOutputWin32::TakePlayerLock_(std::unique_lock<std::recursive_mutex>& player)
{
    // A transport command holds the player lock while it disarms, seeks and primes a new ring; a
    // firing of the arming it ended is let go at once instead of waiting for the priming.
    constexpr auto kRetry = std::chrono::microseconds(200);
    std::unique_lock<std::recursive_mutex> taken(*GetPlayerLock(), std::try_to_lock);
    while (!taken.owns_lock()) {
        if (!GetClock().FiringIsCurrent()) {
            return false;
        }
        std::this_thread::sleep_for(kRetry);
        taken.try_lock();
    }
    player = std::move(taken);
    return true;
}

bool MidiOutputWin32::SendPlayBuffer(MidiBuffer& buffer, double beatsPerMinute, std::uint64_t* fillNumber)
{
    std::unique_lock<std::recursive_mutex> output(GetMutex(), std::defer_lock);
    std::unique_lock<std::recursive_mutex> bufferLock(buffer.GetMutex(), std::defer_lock);
    std::lock(output, bufferLock);
    if (!PlaybackIsActive()) {
        return false;
    }
    const int clockNumber = buffer.GetClockNumber();
    if (buffer.GetIsLastBuffer()) {
        bufferLock.unlock();
        output.unlock();
        // A caesura that the filler found only once the buffer before it had been checked ends the
        // ring here, however late the filler was: the clock runs on to the caesura's clock (it holds
        // there only for a conductor) and this step waits for the buffer the filler marks last. That
        // stop is the caesura's, and is reported as one: the player silences the output when it
        // pauses there, as at every caesura. Only the song's end is silenced here. (The check runs
        // with only the player lock held, as after a buffer sent.)
        if (!DoCheckCaesuraCallback(GetLastSentFillNumber())) {
            AllNotesOff();
        }
        DisarmPlayback();
        SignalAsyncStoppedCallback();
        return false;
    }
    if (buffer.GetShouldSendAllNotesOff()) {
        AllNotesOff();
    } else if (buffer.GetShouldSendAllCCsOff()) {
        AllCCsOff();
    }
    ApplyChosenPrograms(buffer);
    try {
        GetPorts().SendMidiBuffer(buffer);
    } catch (const InvalidVoiceEvent&) {
        fennic::CoutBuffer() << "InvalidVoiceEvent " << "MidiOutputWin32::ProcessMidiClock" << fennic::endl;
    }
    buffer.SendProgramChanges();
    const unsigned int tick = buffer.GetTickIndex();
    *fillNumber = buffer.GetFillNumber();
    SetBpmAtTickIndex(beatsPerMinute, tick);
    RecordSentFillNumber(*fillNumber);
    // Recorded first: whoever the callback wakes (the cue thread) finds the buffer among those sent.
    GetHeardPosition().Sent(tick, buffer.GetIsFirstBuffer());
    DoBufferSentCallback(tick);
    if (clockNumber == 0) {
        delayedGui_->SignalDelayedCallback(tick);
    }
    buffer.SetHasData(false);
    IncrementPlayBufferIndex();
    return true;
}

void MidiOutputWin32::CreateSynthOutput(const std::string&)
{
    auto synth = std::make_unique<WinSynth>();
    if (connected_) {
        connected_ = false;
        // The previous stream goes away whatever its headers say; the new one prepares its own.
        try {
            ports_.DisconnectSynth(*synth_);
        } catch (const std::exception& e) {
            BrixLogException(e.what(), __FILE__, __LINE__);
        }
    }
    synth_.reset();
    // On failure the ports are left unbound and the new synth is closed.
    ports_.ConnectSynth(*synth);
    synth_ = std::move(synth);
    connected_ = true;
}

void MidiOutputWin32::DisarmPlayback()
{
    MidiOutput::DisarmPlayback();
    if (synth_) {
        ports_.CleanUpQuarantinedDataBuffers(synth_->GetOutputHandle());
    }
    delayedGui_->Reset();
}

void MidiOutputWin32::ResetMidiOutput()
{
    std::lock_guard guard(GetMutex());
    delayedGui_->Reset();
}

void MidiOutputWin32::SetGuiDelay(double seconds)
{
    delayedGui_->SetSecondsDelay(seconds);
    GetHeardPosition().SetDelaySeconds(seconds);
    notify::guiDispatcher.SendGuiDelayMessage(static_cast<int>(std::lround(seconds * 1000.0)));
}

void MidiOutputWin32::DecreaseGuiDelay()
{
    SetGuiDelay(std::max(0.0, delayedGui_->GetSecondsDelay() - kGuiDelayStepSeconds));
}

void MidiOutputWin32::IncreaseGuiDelay()
{
    SetGuiDelay(std::min(kMaxGuiDelaySeconds, delayedGui_->GetSecondsDelay() + kGuiDelayStepSeconds));
}
