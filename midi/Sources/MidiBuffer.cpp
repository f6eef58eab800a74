/*
 * Implements the shared part of a MIDI buffer: locked field access, the has-data hand-off between
 * filler and sender, the one-shot notes-off and controllers-off requests, and the record of
 * program changes to post and replace. The filler fills the storage and sets has data; the sender
 * waits for it, sends, and clears it; Reset readies the buffer for its next use.
 */
#include "MidiBuffer.h"
#include "MidiStatus.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>

#include <chrono>

MidiBuffer::MidiBuffer(unsigned char portCount, const std::string& name)
    : portCount_(portCount), name_(name)
{
}

MidiBuffer::~MidiBuffer() = default;

unsigned char MidiBuffer::GetPortCount()
{
    std::lock_guard guard(bufferMutex_);
    return portCount_;
}

unsigned int MidiBuffer::GetTickIndex()
{
    std::lock_guard guard(bufferMutex_);
    return tickIndex_;
}

void MidiBuffer::SetTickIndex(unsigned int tickIndex)
{
    std::lock_guard guard(bufferMutex_);
    tickIndex_ = tickIndex;
}

std::uint64_t MidiBuffer::GetFillNumber()
{
    std::lock_guard guard(bufferMutex_);
    return fillNumber_;
}

void MidiBuffer::SetFillNumber(std::uint64_t fillNumber)
{
    std::lock_guard guard(bufferMutex_);
    fillNumber_ = fillNumber;
}

int MidiBuffer::GetClockNumber()
{
    std::lock_guard guard(bufferMutex_);
    return clockNumber_;
}

void MidiBuffer::SetClockNumber(int clockNumber)
{
    std::lock_guard guard(bufferMutex_);
    clockNumber_ = clockNumber;
}

bool MidiBuffer::GetIsFirstBuffer()
{
    std::lock_guard guard(bufferMutex_);
    return isFirstBuffer_;
}

void MidiBuffer::SetIsFirstBuffer()
{
    std::lock_guard guard(bufferMutex_);
    isFirstBuffer_ = true;
}

bool MidiBuffer::GetIsLastBuffer()
{
    std::lock_guard guard(bufferMutex_);
    return isLastBuffer_;
}

void MidiBuffer::SetIsLastBuffer(bool isLast)
{
    std::lock_guard guard(bufferMutex_);
    isLastBuffer_ = isLast;
    // Handing the buffer over here takes the data lock inside the buffer lock, the order every
    // caller keeps.
    if (isLast) {
        SetHasData(true);
    }
}

void MidiBuffer::SetHasData(bool hasData)
{
    {
        std::lock_guard<std::mutex> data(dataMutex_);
        hasData_ = hasData;
    }
    // The filler and the sender wait on the one condition for opposite states, so a single wake can
    // reach the waiter that goes back to sleep: every waiter is woken.
    dataCondition_.notify_all();
}

bool MidiBuffer::WaitUntilReadyForOutput(std::chrono::steady_clock::duration limit)
{
    std::unique_lock<std::mutex> data(dataMutex_);
    // The deadline is fixed once, so spurious wakes never stretch the wait beyond limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!hasData_) {
        AboutToWait(Waiter::Sender);
        if (dataCondition_.wait_until(data, deadline) == std::cv_status::timeout) {
            break;
        }
    }
    // After a timeout the flag is still read under the lock, so data set at the last moment
    // counts.
    return hasData_;
}

bool MidiBuffer::WaitUntilNeedsData()
{
    std::unique_lock<std::mutex> data(dataMutex_);
    while (hasData_) {
        AboutToWait(Waiter::Filler);
        // There is no limit here: the filler blocks until the sender clears has data.
        dataCondition_.wait(data);
    }
    return true;
}

void MidiBuffer::SetShouldSendAllNotesOff()
{
    std::lock_guard guard(bufferMutex_);
    // On the first buffer after priming the request is dropped, not kept for a later buffer.
    if (!isFirstBuffer_) {
        shouldSendAllNotesOff_ = true;
    }
}

void MidiBuffer::SetShouldSendAllCCsOff()
{
    std::lock_guard guard(bufferMutex_);
    if (!isFirstBuffer_) {
        shouldSendAllCCsOff_ = true;
    }
}

bool MidiBuffer::GetShouldSendAllNotesOff()
{
    std::lock_guard guard(bufferMutex_);
    const bool requested = shouldSendAllNotesOff_;
    // This is a read-and-clear: a second call returns false until the request is set again.
    shouldSendAllNotesOff_ = false;
    return requested;
}

bool MidiBuffer::GetShouldSendAllCCsOff()
{
    std::lock_guard guard(bufferMutex_);
    const bool requested = shouldSendAllCCsOff_;
    shouldSendAllCCsOff_ = false;
    return requested;
}

unsigned short MidiBuffer::GetPortEventCount(unsigned char port)
{
    std::lock_guard guard(bufferMutex_);
    // Through operator[], a port never counted reads 0 and gains an entry.
    return portEventCounts_[port];
}

void MidiBuffer::ResetPortEventCounts()
{
    std::lock_guard guard(bufferMutex_);
    portEventCounts_.clear();
}

void MidiBuffer::FilterProgramChange(unsigned char port, const brix_midi::VoiceEvent& event, std::size_t index)
{
    const std::uint8_t status = event.message.status;
    if ((status & 0xF0) != midi_status::kProgramChange) {
        return;
    }
    std::lock_guard guard(bufferMutex_);
    const auto channel = static_cast<unsigned char>(status & 0x0F);
    // Example: port 1, channel 3 gives key 259. A later change on the same port and channel
    // replaces the posted program, while each event keeps its own index entry for
    // ReplaceProgramChanges.
    programReport_.programs[ProgramKey(port, channel)] = event.message.data1;
    programChangeEvents_.push_back({port, channel, index});
}

void MidiBuffer::SetSongNumber(const std::string& songNumber)
{
    std::lock_guard guard(bufferMutex_);
    programReport_.songNumber = songNumber;
}

void MidiBuffer::SendProgramChanges()
{
    std::lock_guard guard(bufferMutex_);
    // A buffer without program changes posts nothing.
    if (!programReport_.programs.empty()) {
        notify::callbackDispatcher.Notify(notify::names::currentProgramIds, &programReport_);
    }
}

void MidiBuffer::SetPluginIds(PluginIds&& pluginIds)
{
    std::lock_guard guard(bufferMutex_);
    onDeckPluginIds_ = std::move(pluginIds);
    hasPluginIds_ = true;
}

double MidiBuffer::GetClockTimeSeconds(double beatsPerMinute) const
{
    // Example: 24 clocks per click at 120 bpm gives 1 / (24 × 2) ≈ 0.0208 s per clock.
    return 1.0 / (static_cast<double>(clocksPerClick_) * beatsPerMinute / 60.0);
}

void MidiBuffer::Reset()
{
    std::unique_lock<std::mutex> data(dataMutex_, std::defer_lock);
    std::unique_lock<std::recursive_mutex> buffer(bufferMutex_, std::defer_lock);
    // std::lock takes both without deadlocking against a thread that already holds either one.
    std::lock(data, buffer);
    hasData_ = false;
    tickIndex_ = 0;
    fillNumber_ = 0;
    isLastBuffer_ = false;
    isFirstBuffer_ = false;
    // Both requests belong to the clock the buffer last carried; a reused buffer starts clean.
    shouldSendAllNotesOff_ = false;
    shouldSendAllCCsOff_ = false;
    clockNumber_ = 0;
    ResetPortEventCounts();
    // This clears the song number with the programs, so a reused buffer posts no song until
    // SetSongNumber.
    programReport_ = {};
    programChangeEvents_.clear();
    hasPluginIds_ = false;
}

void AddAllNotesOff(MidiBuffer& buffer)
{
    // Every port: the notes of a song sound on all of them.
    const unsigned char portCount = buffer.GetPortCount();
    for (unsigned char port = 0; port < portCount; ++port) {
        // Each port gets 32 events, two for each of the 16 channels.
        for (unsigned char channel = 0; channel < 16; ++channel) {
            const auto status = static_cast<std::uint8_t>(midi_status::kControlChange | channel);
            buffer.AddEventToBuffer(port, brix_midi::VoiceEvent(0, status, midi_status::kAllNotesOff, 0));
            buffer.AddEventToBuffer(port, brix_midi::VoiceEvent(0, status, midi_status::kResetAllControllers, 0));
        }
    }
    buffer.DoneAddingEventsToBuffer();
}

void AddAllCCsOff(MidiBuffer& buffer)
{
    const unsigned char portCount = buffer.GetPortCount();
    for (unsigned char port = 0; port < portCount; ++port) {
        for (unsigned char channel = 0; channel < 16; ++channel) {
            // Each port gets 16 events, one per channel.
            buffer.AddEventToBuffer(port, brix_midi::VoiceEvent(0, static_cast<std::uint8_t>(midi_status::kControlChange | channel), midi_status::kResetAllControllers, 0));
        }
    }
    buffer.DoneAddingEventsToBuffer();
}
