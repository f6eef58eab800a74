/*
 * Builds one Windows MIDI stream buffer: a MIDIHDR over owned storage filled with 12-byte records
 * of delta time 0, stream id 0 and an event word. Writers append records up to capacity, then
 * PrepareHeader registers the header with an output handle. SetInUse marks a send as outstanding,
 * and the stream callback's SignalMidiStreamOutDone clears it and wakes WaitForMidiStreamOutDone.
 * The mutex and condition variable sit behind unique_ptr so the buffer can be moved.
 */
#include "DataBuffer.h"

#include "MidiDeviceInfo.h"

#include <fennic/CoutBuffer.h>
#include <fennic/Format.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <utility>

DataBuffer::DataBuffer(unsigned short size, unsigned char portIndex, const std::string& name)
    : size_(size),
      capacity_(static_cast<unsigned short>(size / kEventSize)),
      storage_(std::make_unique<unsigned char[]>(size)),
      portIndex_(portIndex),
      name_(name),
      mutex_(std::make_unique<std::mutex>()),
      doneCondition_(std::make_unique<std::condition_variable>())
{
    // Marks the header as a stream buffer.
    header_.dwFlags = MHDR_ISSTRM;
    PointHeaderHere();
}

DataBuffer::DataBuffer(DataBuffer&& other) noexcept
    : size_(other.size_),
      capacity_(other.capacity_),
      storage_(std::move(other.storage_)),
      eventCount_(other.eventCount_),
      useChannel15_(other.useChannel15_),
      header_(other.header_),
      headerPrepared_(other.headerPrepared_),
      preparedHandle_(other.preparedHandle_),
      tickIndex_(0),
      portIndex_(other.portIndex_),
      name_(std::move(other.name_)),
      inUse_(other.inUse_),
      mutex_(std::move(other.mutex_)),
      doneCondition_(std::move(other.doneCondition_))
{
    // The copied header's dwUser names the source object, and PointHeaderHere makes it name this
    // one. The source's data pointer is cleared, since the storage now belongs here.
    PointHeaderHere();
    other.header_.lpData = nullptr;
}

DataBuffer& DataBuffer::operator=(DataBuffer&& other) noexcept
{
    if (this != &other) {
        size_ = other.size_;
        capacity_ = other.capacity_;
        storage_ = std::move(other.storage_);
        eventCount_ = other.eventCount_;
        useChannel15_ = other.useChannel15_;
        header_ = other.header_;
        headerPrepared_ = other.headerPrepared_;
        preparedHandle_ = other.preparedHandle_;
        tickIndex_ = other.tickIndex_;
        portIndex_ = other.portIndex_;
        name_ = std::move(other.name_);
        inUse_ = other.inUse_;
        mutex_ = std::move(other.mutex_);
        doneCondition_ = std::move(other.doneCondition_);
        PointHeaderHere();
        other.header_.lpData = nullptr;
    }
    return *this;
}

DataBuffer::~DataBuffer() = default;

void DataBuffer::PointHeaderHere()
{
    header_.lpData = reinterpret_cast<LPSTR>(storage_.get());
    // dwUser carries this object's address, so code given only the header can reach the buffer; it
    // has to be set again whenever the object moves.
    header_.dwUser = reinterpret_cast<DWORD_PTR>(this);
}

unsigned char* DataBuffer::GetMidiMessageAtMessageIndex(unsigned short index)
{
    return storage_.get() + static_cast<std::size_t>(index) * kEventSize;
}

void DataBuffer::WriteRecord(DWORD eventWord)
{
    const DWORD zero = 0;
    unsigned char* record = GetMidiMessageAtMessageIndex(eventCount_);
    // memcpy writes the fields into the byte array without assuming their alignment. The record
    // goes at eventCount_, so callers check for space first.
    std::memcpy(record + offsetof(MIDIEVENT, dwDeltaTime), &zero, sizeof zero);
    std::memcpy(record + offsetof(MIDIEVENT, dwStreamID), &zero, sizeof zero);
    std::memcpy(record + offsetof(MIDIEVENT, dwEvent), &eventWord, sizeof eventWord);
    ++eventCount_;
}

bool DataBuffer::AddVoiceEvent(const brix_midi::VoiceEvent& event)
{
    if (GetBufferIsFull()) {
        return false;
    }
    const std_midi::VoiceMessage& message = event.message;
    if (!event.IsValidVoiceEvent()) {
        // A bad byte sent to the device would corrupt the running status of what follows: leave it out.
        fennic::CoutBuffer() << "Attempting to add invalid voice event:" << "\n  status = " << (message.status & 0xF0)
                             << "\n  data1 = " << static_cast<char>(message.data1)
                             << "\n  data2 = " << static_cast<char>(message.data2) << fennic::endl;
        return true;
    }
    std::uint8_t status = message.status;
    if (useChannel15_) {
        // Forcing the low nibble to 0x0F moves the message to the last channel, channel 16.
        status |= 0x0F;
    }
    // Short-message word: status in the low byte, then data1 and data2, with the high byte 0. A
    // note-on 0x90 with note 60 and velocity 100 gives 0x00643C90.
    WriteRecord(static_cast<DWORD>(status) | (static_cast<DWORD>(message.data1) << 8) |
                (static_cast<DWORD>(message.data2) << 16));
    return true;
}

void DataBuffer::SetProgramAt(unsigned short index, unsigned char program)
{
    constexpr std::size_t kEventWord = offsetof(MIDIEVENT, dwEvent);
    DWORD word = 0;
    if (index < eventCount_) {
        std::memcpy(&word, GetMidiMessageAtMessageIndex(index) + kEventWord, sizeof word);
    }
    // A short message (no flags in the high byte) with a program change's status, and a program.
    if (index >= eventCount_ || (word & 0xFF0000F0u) != 0xC0u || program > 0x7F) {
        throw std::logic_error(fennic::format("DataBuffer::SetProgramAt: %s cannot take program %d at record %d",
                                              GetBufferName().c_str(), static_cast<int>(program),
                                              static_cast<int>(index)));
    }
    word = (word & ~0xFF00u) | (static_cast<DWORD>(program) << 8);
    std::memcpy(GetMidiMessageAtMessageIndex(index) + kEventWord, &word, sizeof word);
}

bool DataBuffer::AddCallbackEvent(unsigned long eventWord)
{
    if (GetBufferIsFull()) {
        return false;
    }
    // The word is written as given, for example kPositionCallbackEvent.
    WriteRecord(static_cast<DWORD>(eventWord));
    return true;
}

std::string DataBuffer::GetBufferName() const
{
    return fennic::format("%s data buffer %d", name_.c_str(), static_cast<int>(portIndex_));
}

MIDIHDR* DataBuffer::GetMidiHeader()
{
    // The length counts only written records: five records give 60 bytes.
    const auto bytes = static_cast<DWORD>(eventCount_ * kEventSize);
    header_.dwBufferLength = bytes;
    header_.dwBytesRecorded = bytes;
    return &header_;
}

void DataBuffer::PrepareHeader(HMIDIOUT handle)
{
    CheckMidiResult(midiOutPrepareHeader(handle, GetMidiHeader(), sizeof(MIDIHDR)), "calling midiOutPrepareHeader");
    // These are set only after CheckMidiResult returns, since it throws on failure.
    headerPrepared_ = true;
    preparedHandle_ = handle;
}

void DataBuffer::UnprepareHeader(HMIDIOUT handle)
{
    CheckMidiResult(midiOutUnprepareHeader(handle, &header_, sizeof(MIDIHDR)), "calling midiOutUnprepareHeader");
    headerPrepared_ = false;
    preparedHandle_ = nullptr;
}

bool DataBuffer::GetInUse() const
{
    std::lock_guard lock(*mutex_);
    return inUse_;
}

void DataBuffer::SetInUse()
{
    std::lock_guard lock(*mutex_);
    // The check and the set happen under one lock, so two senders cannot both claim the buffer.
    if (inUse_) {
        throw MidiImplementationError(fennic::format("%s in use", GetBufferName().c_str()));
    }
    inUse_ = true;
}

void DataBuffer::SignalMidiStreamOutDone()
{
    // Notified under the mutex: once in use is clear, the owner may free this buffer (a quarantined
    // one is dropped by the clean-up), so nothing of it is touched after the unlock.
    std::lock_guard lock(*mutex_);
    inUse_ = false;
    doneCondition_->notify_one();
}

bool DataBuffer::WaitForMidiStreamOutDone(int seconds)
{
    std::unique_lock lock(*mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The predicate returns at once when the flag is already clear and ignores spurious wakeups;
    // at the deadline the result is the flag's state at that moment.
    return doneCondition_->wait_until(lock, deadline, [this] { return !inUse_; });
}
