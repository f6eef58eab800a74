/*
 * Keeps a ring of four MIDI buffers that a queue thread fills ahead of the clock path, and gates
 * playback on that ring. PrimeBuffers fills all four once the queue thread has parked, ArmPlayback
 * refuses until such a priming has succeeded, and DisarmPlayback waits for the queue thread to
 * park again. The queue thread parks through QueueWaitForPlayback, which signals the thread
 * manager and then waits for an arming. Out-of-band sends go through three special buffers, each
 * sent with its buffer lock and the output lock taken together. The output lock guards the flags,
 * ring indexes, tick, tempo table, chosen programs and the replaceable callbacks.
 */
#include "MidiOutput.h"

#include "BrixMidiError.h"
#include "MidiBuffer.h"
#include "MidiClock.h"
#include "MidiOutputPorts.h"
#include "MidiQueueThread.h"

#include <brix_core/BrixLog.h>
#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>
#include <fennic/CoutBuffer.h>
#include <fennic/Exceptions.h>
#include <fennic/Format.h>
#include <fennic/StackTrace.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {
using OutputGuard = std::lock_guard<std::recursive_mutex>;
using RecursiveLock = std::unique_lock<std::recursive_mutex>;
using PlainLock = std::unique_lock<std::mutex>;
}  // namespace

// timeCode_ starts as a no-op, so DoTimeCodeCallback has something to call before
// SetTimeCodeCallback; bufferSent_ starts empty, which DoBufferSentCallback checks for. The
// async-stopped thread is only bound here; Initialize starts it.
MidiOutput::MidiOutput(FillCallback fill, DownbeatCallback downbeat, StoppedCallback stopped,
                       ClockIsActiveCallback clockIsActive, CheckCaesuraCallback checkCaesura, MidiClock& clock,
                       std::recursive_mutex* playerLock)
    : fill_(std::move(fill)),
      downbeat_(std::move(downbeat)),
      stopped_(std::move(stopped)),
      clockIsActive_(std::move(clockIsActive)),
      checkCaesura_(std::move(checkCaesura)),
      timeCode_([](double, double, double) {}),
      clock_(clock),
      playerLock_(playerLock),
      asyncStoppedThread_([this] { DoStoppedCallback(); })
{
}

MidiOutput::~MidiOutput() = default;

// Each buffer is registered with the platform's ports as soon as it is built, before anything can
// be sent through it.
std::shared_ptr<MidiBuffer> MidiOutput::AddBuffer(unsigned char portCount, const std::string& name)
{
    std::shared_ptr<MidiBuffer> buffer = NewMidiBuffer(portCount, kBufferCapacity, name);
    GetPorts().RegisterMidiBuffer(buffer);
    return buffer;
}

void MidiOutput::Initialize(unsigned char portCount)
{
    // The ring slots are named "Main Buffer 0" to "Main Buffer 3"; their positions in ring_ are
    // the values fillIndex_ and playIndex_ take.
    for (std::size_t i = 0; i < kRingSize; ++i) {
        ring_.push_back(AddBuffer(portCount, fennic::format("Main Buffer %d", static_cast<int>(i))));
    }
    // These two buffers are filled once here; AllNotesOff and AllCCsOff later send them unchanged,
    // with an empty build step.
    allNotesOffBuffer_ = AddBuffer(portCount, "allNotesOffBuffer");
    AddAllNotesOff(*allNotesOffBuffer_);
    allCCsOffBuffer_ = AddBuffer(portCount, "allCCsOffBuffer");
    AddAllCCsOff(*allCCsOffBuffer_);
    oneShotBuffer_ = AddBuffer(portCount, "oneShotBuffer");
    {
        OutputGuard guard(mutex_);
        // One slot per port and channel: 2 ports give 32 slots, all with no chosen program.
        chosenPrograms_.assign(static_cast<std::size_t>(portCount) * 16, kNoProgram);
    }

    queueThread_ = std::make_shared<MidiQueueThread>(*this, threadManager_);
    StartAsyncStoppedThread();
}

bool MidiOutput::ArmPlayback()
{
    OutputGuard guard(mutex_);
    if (playback_) {
        return true;
    }
    // A priming underway, or a disarm or failed priming since the last success, leaves one of
    // these set, so the caller must prime before arming.
    if (primeInProgress_ || mustPrime_) {
        return false;
    }
    playback_ = true;
    ownStop_ = false;
    // The flags are set under the output lock before the queue is released; QueueWaitForPlayback
    // reads playback_ under the same lock.
    threadManager_.ReleaseQueue();
    return true;
}

bool MidiOutput::TakeOwnStop()
{
    OutputGuard guard(mutex_);
    // Reads and clears in one step under the lock: a recorded stop is reported as true once, then
    // false until SignalAsyncStoppedCallback records another.
    return std::exchange(ownStop_, false);
}

void MidiOutput::DisarmPlayback()
{
    clock_.DisarmPlayback();

    RecursiveLock output(mutex_, std::defer_lock);
    PlainLock park(threadManager_.GetParkMutex(), std::defer_lock);
    // Both locks are taken all-or-nothing, so the order in which another thread takes them cannot
    // deadlock this one.
    std::lock(output, park);
    // Not armable from here on, also while the queue thread is still on its way to park.
    playback_ = false;
    mustPrime_ = true;
    ownStop_ = false;
    WaitForQueueToPark(output, park);
    // Both locks are released before the notification, so nothing it triggers runs under them.
    output.unlock();
    park.unlock();
    notify::callbackDispatcher.Notify(notify::names::disarmedPlayback, nullptr);
}

void MidiOutput::WaitForQueueToPark(RecursiveLock& output, PlainLock& park)
{
    // The check is repeated each time both locks are held again, so an early or spurious wake just
    // waits once more.
    while (!threadManager_.IsQueueParked()) {
        // Wake a queue thread that waits for the fill buffer to need data; a fill in progress is
        // finished first. The queue thread needs the output lock to park.
        GetFillBuffer().SetHasData(false);
        output.unlock();
        threadManager_.WaitForQueueParked(park);
        park.unlock();
        // Retaken together with std::lock, as on entry, rather than one after the other.
        std::lock(output, park);
    }
}

bool MidiOutput::PlaybackIsActive()
{
    OutputGuard guard(mutex_);
    return playback_;
}

bool MidiOutput::GetPrimeBuffersInProgress()
{
    OutputGuard guard(mutex_);
    return primeInProgress_;
}

void MidiOutput::PrimeBuffers(std::unique_lock<std::recursive_mutex>& lock)
{
    // Priming refills buffers the clock path reads while armed; the stack trace goes to the
    // console before the throw.
    if (playback_) {
        fennic::CoutBuffer() << "PrimeBuffers called with playback_ enabled." << fennic::endl;
        fennic::PrintStackTrace(20);
        throw std::logic_error("PrimeBuffers() must only be called when playback is stopped.");
    }
    // Until the ring is whole again, playback may not be armed, whether this priming succeeds or not.
    primeInProgress_ = true;
    mustPrime_ = true;
    try {
        // A disarm may still wait for the queue thread: the ring is the priming's alone once it parked.
        PlainLock park(threadManager_.GetParkMutex(), std::defer_lock);
        // The caller's lock is dropped and retaken together with the park lock, so the output lock
        // is never held while blocking on the park lock alone.
        lock.unlock();
        std::lock(lock, park);
        WaitForQueueToPark(lock, park);
        park.unlock();
        // Both indexes restart at slot 0, and the sent fill number returns to 0, which means none
        // sent.
        playIndex_ = 0;
        fillIndex_ = 0;
        lastSentFillNumber_ = 0;
        // The fill callback runs without the output lock; GetFillBuffer and
        // IncrementFillBufferIndex retake it briefly at each step.
        lock.unlock();

        RecursiveLock b0(ring_.at(0)->GetMutex(), std::defer_lock);
        RecursiveLock b1(ring_.at(1)->GetMutex(), std::defer_lock);
        RecursiveLock b2(ring_.at(2)->GetMutex(), std::defer_lock);
        RecursiveLock b3(ring_.at(3)->GetMutex(), std::defer_lock);
        // All four ring buffers are locked at once, so no other taker of a buffer lock sees the
        // ring partly primed.
        std::lock(b0, b1, b2, b3);
        // Four fills, the first marked first; four increments take fillIndex_ 0, 1, 2, 3 and back
        // to 0, so the next fill goes to slot 0 again.
        for (std::size_t i = 0; i < kRingSize; ++i) {
            DoFillMidiBufferCallback(GetFillBuffer(), i == 0);
            IncrementFillBufferIndex();
        }
    } catch (...) {
        // A throw can come with the lock held (the park wait) or released (the fill), so it is
        // retaken only when needed. mustPrime_ stays set, so a failed priming leaves playback
        // unarmable.
        if (!lock.owns_lock()) {
            lock.lock();
        }
        primeInProgress_ = false;
        throw;
    }
    lock.lock();
    primeInProgress_ = false;
    mustPrime_ = false;
}

bool MidiOutput::QueueWaitForPlayback(const MidiQueueThread& queue)
{
    RecursiveLock output(mutex_, std::defer_lock);
    PlainLock playback(threadManager_.GetPlaybackMutex(), std::defer_lock);
    std::lock(output, playback);
    // Armed: the queue thread goes on without parking.
    if (playback_) {
        return false;
    }
    // Parking is signalled while the output lock is still held, so a waiter in WaitForQueueToPark
    // cannot re-check before the release below.
    threadManager_.SignalQueueParked();
    output.unlock();
    // Waits with only the playback mutex held, until armed or until the queue thread is told to
    // stop; ArmPlayback needs the output lock, which is why it is released first.
    threadManager_.WaitForPlayback(playback, [&queue] { return !queue.ShouldRun(); });
    return true;
}

int MidiOutput::GetFillBufferIndex()
{
    OutputGuard guard(mutex_);
    return fillIndex_;
}

int MidiOutput::GetPlayBufferIndex()
{
    OutputGuard guard(mutex_);
    return playIndex_;
}

MidiBuffer& MidiOutput::GetFillBuffer()
{
    return *ring_.at(static_cast<std::size_t>(GetFillBufferIndex()));
}

MidiBuffer& MidiOutput::GetPlayBuffer()
{
    return *ring_.at(static_cast<std::size_t>(GetPlayBufferIndex()));
}

// Wraps after the last slot: with kRingSize 4, index 3 gives 0 and index 1 gives 2.
int MidiOutput::NextRingIndex(int index)
{
    return index + 1 >= static_cast<int>(kRingSize) ? 0 : index + 1;
}

void MidiOutput::IncrementFillBufferIndex()
{
    OutputGuard guard(mutex_);
    fillIndex_ = NextRingIndex(fillIndex_);
}

void MidiOutput::IncrementPlayBufferIndex()
{
    OutputGuard guard(mutex_);
    playIndex_ = NextRingIndex(playIndex_);
}

void MidiOutput::Seek(unsigned int tickIndex)
{
    OutputGuard guard(mutex_);
    // Only moves the current tick; the ring and the tempo table are left as they are.
    currentTickIndex_ = tickIndex;
}

void MidiOutput::RecordSentFillNumber(std::uint64_t fillNumber)
{
    OutputGuard guard(mutex_);
    lastSentFillNumber_ = fillNumber;
}

std::uint64_t MidiOutput::GetLastSentFillNumber()
{
    OutputGuard guard(mutex_);
    return lastSentFillNumber_;
}

unsigned int MidiOutput::GetTickIndex()
{
    OutputGuard guard(mutex_);
    return currentTickIndex_;
}

void MidiOutput::SetBpmAtTickIndex(double bpm, unsigned int tickIndex)
{
    OutputGuard guard(mutex_);
    // The tempo table takes the tick first, then the bpm.
    tempoTable_.SetBpmAtTickIndex(tickIndex, bpm);
    currentTickIndex_ = tickIndex;
}

template <class Build>
void MidiOutput::SendSpecialBuffer(MidiBuffer& buffer, const char* operation, Build build)
{
    RecursiveLock bufferLock(buffer.GetMutex(), std::defer_lock);
    RecursiveLock output(mutex_, std::defer_lock);
    // Both locks are held through build and send, so no other taker of either lock sees the buffer
    // half built.
    std::lock(bufferLock, output);
    try {
        build(buffer);
        GetPorts().SendMidiBuffer(buffer);
    } catch (const InvalidVoiceEvent&) {
        fennic::CoutBuffer() << "InvalidVoiceEvent " << operation << fennic::endl;
    }
}

void MidiOutput::AllNotesOff()
{
    SendSpecialBuffer(*allNotesOffBuffer_, "MidiOutput::AllNotesOff", [](MidiBuffer&) {});
}

void MidiOutput::AllCCsOff()
{
    SendSpecialBuffer(*allCCsOffBuffer_, "MidiOutput::AllCCsOff", [](MidiBuffer&) {});
}

void MidiOutput::InjectSingleEvent(unsigned char status, unsigned short track, unsigned char data1,
                                   unsigned char data2)
{
    SendSpecialBuffer(*oneShotBuffer_, "MidiOutput::InjectSingleEvent", [&](MidiBuffer& buffer) {
        // Reset first, so the one-shot buffer holds just this event.
        buffer.Reset();
        // Track 35 (0x23) goes to port 2 on channel 3, so status 0xB0 becomes 0xB3.
        const auto port = static_cast<unsigned char>(track >> 4);
        const auto message = static_cast<std::uint8_t>((track & 0x0F) | status);
        buffer.AddEventToBuffer(port, brix_midi::VoiceEvent(0, message, data1, data2));
        buffer.DoneAddingEventsToBuffer();
    });
}

void MidiOutput::SendAllNotesOff(unsigned short track)
{
    // In the MIDI standard, control change 123 is All Notes Off and 121 is Reset All Controllers;
    // each goes out in its own send of the one-shot buffer.
    InjectSingleEvent(0xB0, track, 123, 0);
    InjectSingleEvent(0xB0, track, 121, 0);
}

void MidiOutput::SetTrackVolume(unsigned short track, unsigned char volume)
{
    // Control change 7 is channel volume in the MIDI standard.
    InjectSingleEvent(0xB0, track, 7, volume);
}

void MidiOutput::SetTrackPan(unsigned short track, unsigned char pan)
{
    // Control change 10 is pan in the MIDI standard.
    InjectSingleEvent(0xB0, track, 10, pan);
}

void MidiOutput::SetTrackBank(unsigned short track, unsigned char bank)
{
    // Control change 0 is bank select in the MIDI standard.
    InjectSingleEvent(0xB0, track, 0, bank);
}

void MidiOutput::SetTrackProgramId(unsigned short track, unsigned char program)
{
    {
        const OutputGuard guard(mutex_);
        // The choice is recorded under the output lock before its one-shot goes out, the order
        // ApplyChosenPrograms relies on.
        RecordChosenProgram_(guard, track, program);
    }
    InjectSingleEvent(0xC0, track, program, 0);
}

void MidiOutput::RecordChosenProgram_(const OutputGuard& /*outputHeld*/, unsigned short track, int program)
{
    // Track 35 is port 2, channel 3, slot 35; a track beyond the slots Initialize sized is
    // ignored.
    const std::size_t slot = track;  // port * 16 + channel
    if (slot < chosenPrograms_.size()) {
        // A program from 128 to 255 records none, since the one-shot leaves it out.
        chosenPrograms_[slot] = static_cast<std::int16_t>(program <= 127 ? program : kNoProgram);
    }
}

void MidiOutput::ForgetChosenPrograms()
{
    OutputGuard guard(mutex_);
    std::fill(chosenPrograms_.begin(), chosenPrograms_.end(), kNoProgram);
}

void MidiOutput::ApplyChosenPrograms(MidiBuffer& buffer)
{
    OutputGuard guard(mutex_);
    buffer.ReplaceProgramChanges([this](unsigned char port, unsigned char channel) -> int {
        // Port 1, channel 2 reads slot 18; a slot beyond the table yields kNoProgram, as does one
        // with no choice.
        const std::size_t slot = static_cast<std::size_t>(port) * 16 + channel;
        return slot < chosenPrograms_.size() ? chosenPrograms_[slot] : kNoProgram;
    });
}

namespace {

// Refills the one-shot buffer with one event per track of the map, in ascending track order, on the
// track's port; makeEvent(channel, value) builds the event.
template <class MakeEvent>
void FillOneShot(MidiBuffer& buffer, const std::map<unsigned short, unsigned char>& values, MakeEvent makeEvent)
{
    buffer.Reset();
    for (const auto& [track, value] : values) {
        // Track 0x12 goes to port 1, with channel 2 handed to makeEvent.
        buffer.AddEventToBuffer(static_cast<unsigned char>(track >> 4), makeEvent(track & 0x0F, value));
    }
    buffer.DoneAddingEventsToBuffer();
}

}  // namespace

void MidiOutput::SetAllTracksCc(const std::map<unsigned short, unsigned char>& values, unsigned char controller)
{
    SendSpecialBuffer(*oneShotBuffer_, "MidiOutput::SetAllTracksCc", [&](MidiBuffer& buffer) {
        FillOneShot(buffer, values, [controller](int channel, unsigned char value) {
            // The channel ORed into 0xB0 gives the control change status of that channel.
            return brix_midi::VoiceEvent(0, static_cast<std::uint8_t>(channel | 0xB0), controller, value);
        });
    });
}

void MidiOutput::SetAllTracksVolume(const std::map<unsigned short, unsigned char>& volumes)
{
    SetAllTracksCc(volumes, 7);
}

void MidiOutput::SetAllTracksPan(const std::map<unsigned short, unsigned char>& pans)
{
    SetAllTracksCc(pans, 10);
}

void MidiOutput::SetAllTracksProgramId(const std::map<unsigned short, unsigned char>& programs)
{
    {
        const OutputGuard guard(mutex_);
        // ForgetChosenPrograms takes the recursive output lock again inside this guard; tracks
        // missing from the map end with no chosen program.
        ForgetChosenPrograms();
        for (const auto& [track, program] : programs) {
            RecordChosenProgram_(guard, track, program);
        }
    }
    // Sent after the guard is gone; SendSpecialBuffer takes the output lock again together with
    // the buffer lock.
    SendSpecialBuffer(*oneShotBuffer_, "MidiOutput::SetAllTracksProgramId", [&](MidiBuffer& buffer) {
        FillOneShot(buffer, programs, [](int channel, unsigned char program) {
            return brix_midi::VoiceEvent(0, static_cast<std::uint8_t>(channel | 0xC0), program, 0);
        });
    });
}

void MidiOutput::SetTimeCodeCallback(TimeCodeCallback callback)
{
    OutputGuard guard(mutex_);
    // DoTimeCodeCallback copies the callback under this lock, so a call already underway keeps the
    // old one.
    timeCode_ = std::move(callback);
}

void MidiOutput::SetBufferSentCallback(BufferSentCallback callback)
{
    OutputGuard guard(mutex_);
    bufferSent_ = std::move(callback);
}

void MidiOutput::DoBufferSentCallback(unsigned int tickIndex)
{
    OutputGuard guard(mutex_);
    // Checked and called under the output lock, so SetBufferSentCallback cannot swap the callback
    // mid-call.
    if (bufferSent_) {
        bufferSent_(tickIndex);
    }
}

void MidiOutput::PrepareForExit()
{
    // Unlike DisarmPlayback, it neither waits for the queue thread nor sets mustPrime_ nor posts a
    // notification.
    clock_.DisarmPlayback();
    OutputGuard guard(mutex_);
    playback_ = false;
}

void MidiOutput::DoFillMidiBufferCallback(MidiBuffer& buffer, bool first)
{
    // Reset comes before the mark, so the mark survives into the fill callback.
    buffer.Reset();
    if (first) {
        buffer.SetIsFirstBuffer();
    }
    fill_(buffer);
}

void MidiOutput::ExitThreads()
{
    {
        OutputGuard guard(mutex_);
        playback_ = false;
    }
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
    // ring_ is empty when Initialize never ran; the play buffer is marked under its own lock.
    if (!ring_.empty()) {
        MidiBuffer& playBuffer = GetPlayBuffer();
        OutputGuard bufferGuard(playBuffer.GetMutex());
        playBuffer.SetHasData(true);
    }
    // queueThread_ is null when Initialize never ran; the queue thread is joined before the
    // async-stopped thread ends.
    if (queueThread_) {
        queueThread_->Exit();
        queueThread_->Join();
    }
    asyncStoppedThread_.ExitAndJoin();
}

void MidiOutput::StartAsyncStoppedThread()
{
    asyncStoppedThread_.Start();
}

void MidiOutput::SignalAsyncStoppedCallback()
{
    {
        OutputGuard guard(mutex_);
        // Set before the signal, so the stopped callback, on the other thread, finds it through
        // TakeOwnStop.
        ownStop_ = true;
    }
    asyncStoppedThread_.Signal();
}

void MidiOutput::DoDownbeatCallback(unsigned int tickIndex)
{
    downbeat_(tickIndex);
}

void MidiOutput::DoStoppedCallback()
{
    stopped_();
}

void MidiOutput::DoClockIsActiveCallback()
{
    clockIsActive_();
}

bool MidiOutput::DoCheckCaesuraCallback(std::uint64_t fillNumber)
{
    return checkCaesura_(fillNumber);
}

void MidiOutput::DoTimeCodeCallback(double a, double b, double c)
{
    try {
        TimeCodeCallback timeCode;
        {
            OutputGuard guard(mutex_);
            // Copied under the lock and called outside it; an empty callback set through
            // SetTimeCodeCallback throws std::bad_function_call, which is logged like any other
            // exception.
            timeCode = timeCode_;
        }
        timeCode(a, b, c);
    } catch (...) {
        BrixLogCurrentException(__FILE__, __LINE__);
    }
}

std::vector<std::string> MidiOutput::GetTrackManuAndSubType(unsigned short)
{
    // An empty list for every track.
    return {};
}

void MidiOutput::SetChannelDrumMode(unsigned char, bool on)
{
    // Turning drum mode off is accepted and does nothing; only turning it on throws.
    if (on) {
        throw fennic::NotImplementedError("Channel Drum Mode Not Supported");
    }
}

void MidiOutput::SetGlobalReverb(float)
{
    // Throws for every level.
    throw fennic::NotImplementedError("Global Reverb Not Supported");
}
