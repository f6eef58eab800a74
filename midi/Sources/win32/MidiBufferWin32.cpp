/*
 * Keeps one DataBuffer per output port, indexed by port, all created in the constructor, and takes
 * the base's buffer lock in every operation. Events are appended to a port's buffer, and each
 * valid event is passed on for program-change filtering. A tick index goes to the base and to port
 * 0 only. A quarantined buffer is swapped out for a freshly prepared one and stays alive in
 * quarantined_ until GetInUse turns false; a clean-up then unprepares and drops it.
 */
#include "MidiBufferWin32.h"

#include <stdexcept>

MidiBufferWin32::MidiBufferWin32(unsigned char portCount, unsigned short dataBufferSize, const std::string& name)
    : MidiBuffer(portCount, name), dataBufferSize_(dataBufferSize)
{
    dataBuffers_.reserve(portCount);
    for (unsigned int port = 0; port < portCount; ++port) {
        // Each push follows the previous one, so a buffer's index equals its port.
        dataBuffers_.push_back(MakeDataBuffer(static_cast<unsigned char>(port)));
    }
}

MidiBufferWin32::~MidiBufferWin32() = default;

std::shared_ptr<DataBuffer> MidiBufferWin32::MakeDataBuffer(unsigned char port) const
{
    auto buffer = std::make_shared<DataBuffer>(dataBufferSize_, port, GetName());
    // Every port except port 0 calls SetUseChannel15.
    if (port != 0) {
        buffer->SetUseChannel15();
    }
    return buffer;
}

std::shared_ptr<DataBuffer>& MidiBufferWin32::SlotOf(unsigned char port)
{
    // Only this accessor checks the port. The others index directly, so callers must pass a port
    // below the port count.
    if (port >= dataBuffers_.size()) {
        throw std::out_of_range("invalid vector subscript");
    }
    return dataBuffers_[port];
}

bool MidiBufferWin32::AddEventToBuffer(unsigned char port, const brix_midi::VoiceEvent& event)
{
    std::lock_guard guard(GetMutex());
    // GetBufferIsFull takes the buffer lock again while it is already held here, so the lock must
    // allow reentry.
    if (GetBufferIsFull(port)) {
        return false;
    }
    DataBuffer& data = *dataBuffers_[port];
    data.AddVoiceEvent(event);
    if (event.IsValidVoiceEvent()) {
        // The index of the event just added: if the count is 5 after the add, the index is 4.
        FilterProgramChange(port, event, data.GetEventCount() - 1u);
    }
    return true;
}

void MidiBufferWin32::SetProgramAt(unsigned char port, std::size_t index, unsigned char program)
{
    std::lock_guard guard(GetMutex());
    SlotOf(port)->SetProgramAt(static_cast<unsigned short>(index), program);
}

bool MidiBufferWin32::GetBufferIsFull(unsigned char port)
{
    std::lock_guard guard(GetMutex());
    return dataBuffers_[port]->GetBufferIsFull();
}

void* MidiBufferWin32::GetPacketDataAtPortIndex(unsigned char port)
{
    std::lock_guard guard(GetMutex());
    return const_cast<unsigned char*>(dataBuffers_[port]->GetRawData());
}

unsigned short MidiBufferWin32::GetPortEventCount(unsigned char port)
{
    std::lock_guard guard(GetMutex());
    return dataBuffers_[port]->GetEventCount();
}

void MidiBufferWin32::ResetPortEventCounts()
{
    std::lock_guard guard(GetMutex());
    for (const auto& buffer : dataBuffers_) {
        buffer->ResetEventCount();
    }
}

void MidiBufferWin32::SetTickIndex(unsigned int tickIndex)
{
    std::lock_guard guard(GetMutex());
    MidiBuffer::SetTickIndex(tickIndex);
    if (!dataBuffers_.empty()) {
        // Only port 0's data buffer carries the tick index.
        dataBuffers_[0]->SetTickIndex(tickIndex);
    }
}

bool MidiBufferWin32::AddPositionCallback()
{
    std::lock_guard guard(GetMutex());
    // SlotOf(0) throws std::out_of_range when the buffer has no ports.
    return SlotOf(0)->AddCallbackEvent(DataBuffer::kPositionCallbackEvent);
}

DataBuffer& MidiBufferWin32::GetDataBuffer(unsigned char port)
{
    std::lock_guard guard(GetMutex());
    return *SlotOf(port);
}

void MidiBufferWin32::PrepareHeaders(HMIDIOUT handle)
{
    std::lock_guard guard(GetMutex());
    for (const auto& buffer : dataBuffers_) {
        buffer->PrepareHeader(handle);
    }
}

void MidiBufferWin32::UnprepareHeaders(HMIDIOUT handle)
{
    std::lock_guard guard(GetMutex());
    for (const auto& buffer : dataBuffers_) {
        buffer->UnprepareHeader(handle);
    }
}

void MidiBufferWin32::QuarantineDataBuffer(unsigned char port, HMIDIOUT handle)
{
    std::lock_guard guard(GetMutex());
    std::shared_ptr<DataBuffer>& slot = SlotOf(port);
    // The replacement is prepared before the swap, so the port never holds an unprepared buffer. A
    // reference obtained earlier from GetDataBuffer still points at the old buffer, which stays
    // alive in the quarantine.
    std::shared_ptr<DataBuffer> fresh = MakeDataBuffer(port);
    fresh->PrepareHeader(handle);
    quarantined_.push_back(std::move(slot));
    slot = std::move(fresh);
}

void MidiBufferWin32::CleanUpQuarantinedDataBuffers(HMIDIOUT handle)
{
    std::lock_guard guard(GetMutex());
    for (auto it = quarantined_.begin(); it != quarantined_.end();) {
        // A buffer still in use stays quarantined until a later clean-up.
        if ((*it)->GetInUse()) {
            ++it;
            continue;
        }
        (*it)->UnprepareHeader(handle);
        // erase returns the next element, so the loop continues without skipping an entry.
        it = quarantined_.erase(it);
    }
}

bool MidiBufferWin32::GetHasQuarantinedDataBuffers()
{
    std::lock_guard guard(GetMutex());
    return !quarantined_.empty();
}

std::uint32_t MidiBufferWin32::GetQuarantinedDataBufferCount()
{
    std::lock_guard guard(GetMutex());
    return static_cast<std::uint32_t>(quarantined_.size());
}

void MidiBufferWin32::RetainDataBufferLock(unsigned char port)
{
    std::lock_guard guard(GetMutex());
    // A port already retained is not added twice.
    retainedPorts_.insert(port);
}

MidiBuffer* CreateMidiBuffer(unsigned char portCount, unsigned short capacity, const std::string& name)
{
    return new MidiBufferWin32(portCount, capacity, name);
}
