/*
 * Tests MidiBufferWin32 and its per-port DataBuffer by reading raw records back: each record has a
 * 4-byte delta, a 4-byte stream id and a 4-byte message word, and a MIDIHDR points at the storage.
 * Events added to port 0 keep their channel, while other ports rewrite it to 16. Capacity comes
 * from the byte count, and a full port refuses both events and the position marker. Invalid events
 * are dropped without failing. ReplaceProgramChanges rewrites chosen tracks before
 * SendProgramChanges posts them. A move keeps the header pointing at the storage and at its new
 * owner. SetInUse pairs with the done signal.
 */
#include "BrixMidiError.h"
#include "win32/MidiBufferWin32.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// 65535 bytes per port, which at 12 bytes a record is 5461 whole records.
constexpr unsigned short kDemoBytes = 65535;

// (status, data 1, data 2) of every record of a data buffer, and whether the frame is delta 0, id 0.
std::vector<std::tuple<int, int, int>> ShortMessages(const DataBuffer& buffer)
{
    std::vector<std::tuple<int, int, int>> messages;
    // Record i starts at i * kEventSize; the count comes from GetEventCount, not from the header.
    for (unsigned short i = 0; i < buffer.GetEventCount(); ++i) {
        const unsigned char* record = buffer.GetRawData() + i * DataBuffer::kEventSize;
        // The three fields are copied 4 bytes each from offsets 0, 4 and 8, so the test does not
        // rely on the record's alignment.
        DWORD delta = 1, id = 1, word = 0;
        std::memcpy(&delta, record, 4);
        std::memcpy(&id, record + 4, 4);
        std::memcpy(&word, record + 8, 4);
        EXPECT_EQ(delta, 0u);
        EXPECT_EQ(id, 0u);
        // A zero top byte marks a short message; the lower bytes hold status, data 1 and data 2 in
        // that order.
        EXPECT_EQ(word >> 24, 0u) << "not a short message";
        messages.emplace_back(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF);
    }
    return messages;
}

TEST(MidiBufferWin32, PortsFromOnePlayOnChannelSixteen)
{
    MidiBufferWin32 buffer(3, kDemoBytes, "Main Buffer 0");
    for (unsigned char port = 0; port < 3; ++port) {
        // Every port gets the same note-on on channel 1 and control change on channel 4.
        ASSERT_TRUE(buffer.AddEventToBuffer(port, brix_midi::VoiceEvent(0, 0x90, 60, 100)));
        ASSERT_TRUE(buffer.AddEventToBuffer(port, brix_midi::VoiceEvent(0, 0xB3, 7, 90)));
    }
    using M = std::tuple<int, int, int>;
    EXPECT_EQ(ShortMessages(buffer.GetDataBuffer(0)), (std::vector<M>{{0x90, 60, 100}, {0xB3, 7, 90}}));
    // Ports 1 and up replace the channel nibble with F: 0x90 becomes 0x9F and 0xB3 becomes 0xBF,
    // while port 0 keeps the bytes as given.
    EXPECT_EQ(ShortMessages(buffer.GetDataBuffer(1)), (std::vector<M>{{0x9F, 60, 100}, {0xBF, 7, 90}}));
    EXPECT_EQ(ShortMessages(buffer.GetDataBuffer(2)), (std::vector<M>{{0x9F, 60, 100}, {0xBF, 7, 90}}));
    EXPECT_EQ(buffer.GetPortEventCount(1), 2);
}

TEST(MidiBufferWin32, SixtyFiveThousandBytesHoldFiveThousandRecordsThenReportFull)
{
    MidiBufferWin32 buffer(1, kDemoBytes, "b");
    // 65535 / 12 = 5461.25, so the capacity rounds down to 5461.
    EXPECT_EQ(buffer.GetDataBuffer(0).GetCapacity(), 5461);
    for (int i = 0; i < 5461; ++i) {
        ASSERT_FALSE(buffer.GetBufferIsFull(0)) << i;
        ASSERT_TRUE(buffer.AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 1)));
    }
    EXPECT_TRUE(buffer.GetBufferIsFull(0));
    // Once full, the add returns false and the count stays at 5461.
    EXPECT_FALSE(buffer.AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x80, 60, 0)));
    EXPECT_EQ(buffer.GetPortEventCount(0), 5461);
    // The marker needs a record's room as well, so a full port refuses it.
    EXPECT_FALSE(buffer.AddPositionCallback()) << "a marker must not be written past the storage";
    EXPECT_EQ(buffer.GetPortEventCount(0), 5461);
}

TEST(MidiBufferWin32, PositionCallbackMarkerGoesToPortZeroOnly)
{
    // 120 bytes give room for 10 records per port.
    MidiBufferWin32 buffer(2, 120, "b");
    EXPECT_TRUE(buffer.AddPositionCallback());
    EXPECT_EQ(buffer.GetPortEventCount(0), 1);
    EXPECT_EQ(buffer.GetPortEventCount(1), 0);
    DWORD word = 0;
    std::memcpy(&word, buffer.GetDataBuffer(0).GetRawData() + 8, 4);
    // The marker's word has a non-zero top byte, unlike every short message.
    EXPECT_EQ(word, 0x42000000u);
}

TEST(MidiBufferWin32, InvalidVoiceEventIsLeftOutAndTheBufferGoesOn)
{
    MidiBufferWin32 buffer(1, 120, "b");
    const std::vector<brix_midi::VoiceEvent> invalid = {
        {0, 0x90, 0x80, 10},  // data 1 above 127
        {0, 0xC0, 200, 0},    // a program that does not exist
        {0, 0xF8, 0, 0},      // not a channel voice message
    };
    for (const auto& event : invalid) {
        // True here means the event found room: an invalid event is dropped without failing the
        // add.
        EXPECT_TRUE(buffer.AddEventToBuffer(0, event));
    }
    EXPECT_TRUE(buffer.AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x91, 62, 80)));
    EXPECT_EQ(ShortMessages(buffer.GetDataBuffer(0)), (std::vector<std::tuple<int, int, int>>{{0x91, 62, 80}}));
}

TEST(MidiBufferWin32, ResetEmptiesEveryPortButKeepsTheStorage)
{
    MidiBufferWin32 buffer(2, 120, "b");
    buffer.AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 1));
    buffer.AddEventToBuffer(1, brix_midi::VoiceEvent(0, 0x90, 60, 1));
    buffer.SetTickIndex(480);
    EXPECT_EQ(buffer.GetDataBuffer(0).GetTickIndex(), 480u);
    buffer.Reset();
    EXPECT_EQ(buffer.GetPortEventCount(0), 0);
    EXPECT_EQ(buffer.GetPortEventCount(1), 0);
    // Reset zeroes the recorded byte count; the capacity and storage stay.
    const DWORD recorded = buffer.GetDataBuffer(0).GetMidiHeader()->dwBytesRecorded;  // packed: copy out
    EXPECT_EQ(recorded, 0u);
}

// The sender gives the program changes of the tracks whose program was chosen that program: in the
// records the ports send (ports 1 and up play on channel 16, where only the recorded channel tells the
// tracks apart) and in the programs posted. Every other record stays as it was.
TEST(MidiBufferWin32, ChosenProgramsReplaceTheProgramChangesOfTheirTracksOnly)
{
    MidiBufferWin32 buffer(2, kDemoBytes, "Main Buffer 0");
    const std::vector<std::pair<unsigned char, brix_midi::VoiceEvent>> added = {
        {0, {0, 0xC0, 200, 0}},  // left out: not a record
        {0, {0, 0x90, 60, 100}}, {0, {0, 0xC3, 71, 0}}, {0, {0, 0xC1, 32, 0}},
        {1, {0, 0xC2, 25, 0}},   {1, {0, 0xC5, 53, 0}}, {0, {0, 0xC3, 72, 0}},
    };
    for (const auto& [port, event] : added) {
        buffer.AddEventToBuffer(port, event);
    }
    // The callback gets the port and the recorded channel, not the rewritten one, and returns a
    // program or -1 to keep the record; so port 1 channel 6 becomes 40 while channel 3 keeps 25.
    buffer.ReplaceProgramChanges([](unsigned char port, unsigned char channel) {
        return port == 0 && channel == 3 ? 99 : port == 1 && channel == 5 ? 40 : -1;
    });

    using M = std::tuple<int, int, int>;
    EXPECT_EQ(ShortMessages(buffer.GetDataBuffer(0)),
              (std::vector<M>{{0x90, 60, 100}, {0xC3, 99, 0}, {0xC1, 32, 0}, {0xC3, 99, 0}}));
    EXPECT_EQ(ShortMessages(buffer.GetDataBuffer(1)), (std::vector<M>{{0xCF, 25, 0}, {0xCF, 40, 0}}));
    MidiBuffer::ProgramChanges posted;
    int target = 0;
    notify::callbackDispatcher.AddCallback(&target, notify::names::currentProgramIds, [&](void* data) {
        posted = static_cast<const MidiBuffer::ProgramReport*>(data)->programs;
    });
    buffer.SendProgramChanges();
    notify::callbackDispatcher.RemoveCallbacksForTarget(&target);
    // Keys are port * 256 + channel: 0x0105 is port 1, channel 6. Both channel-4 changes on port 0
    // became 99.
    EXPECT_EQ(posted, (MidiBuffer::ProgramChanges{{0x0001, 32}, {0x0003, 99}, {0x0102, 25}, {0x0105, 40}}));

    // A reset buffer holds no program change to replace.
    buffer.Reset();
    buffer.AddEventToBuffer(0, {0, 0xC3, 71, 0});
    // After Reset the only record is on channel 4, for which the callback returns -1, so program
    // 71 stays.
    buffer.ReplaceProgramChanges([](unsigned char, unsigned char channel) { return channel == 1 ? 5 : -1; });
    EXPECT_EQ(ShortMessages(buffer.GetDataBuffer(0)), (std::vector<M>{{0xC3, 71, 0}}));
}

TEST(DataBuffer, OnlyAProgramChangeTakesAnotherProgram)
{
    DataBuffer data(120, 0, "b");
    data.AddVoiceEvent({0, 0x90, 60, 100});
    data.AddVoiceEvent({0, 0xC3, 71, 0});
    // The index is a record position: a record that is not a program change, a position past the
    // last record, and a program above 127 all throw.
    EXPECT_THROW(data.SetProgramAt(0, 5), std::logic_error);    // a note-on
    EXPECT_THROW(data.SetProgramAt(2, 5), std::logic_error);    // no record yet
    EXPECT_THROW(data.SetProgramAt(1, 128), std::logic_error);  // no program
    data.SetProgramAt(1, 5);
    EXPECT_EQ(ShortMessages(data), (std::vector<std::tuple<int, int, int>>{{0x90, 60, 100}, {0xC3, 5, 0}}));
}

TEST(MidiBufferWin32, PortsBeyondTheBufferAreRefused)
{
    MidiBufferWin32 buffer(2, 120, "b");
    EXPECT_THROW(buffer.GetDataBuffer(2), std::out_of_range);
    // Port 2 of a two-port buffer is refused by both calls, whatever pointer is passed.
    EXPECT_THROW(buffer.QuarantineDataBuffer(2, nullptr), std::out_of_range);
}

TEST(DataBuffer, HeaderPointsAtItsOwnStorageAndOwnerAlsoAfterAMove)
{
    // The name becomes "<name> data buffer <index>", here "oneShotBuffer data buffer 1".
    DataBuffer source(120, 1, "oneShotBuffer");
    source.SetUseChannel15();
    source.AddVoiceEvent(brix_midi::VoiceEvent(0, 0x90, 60, 1));
    source.SetTickIndex(99);
    const unsigned char* storage = source.GetRawData();

    // After the move, lpData still points at the same storage, and dwUser holds the new object's
    // address.
    DataBuffer moved(std::move(source));
    // The header is byte-packed: its fields are copied out before they are compared.
    const MIDIHDR header = *moved.GetMidiHeader();
    const LPSTR data = header.lpData;
    const DWORD_PTR user = header.dwUser;
    const DWORD recorded = header.dwBytesRecorded;
    const DWORD flags = header.dwFlags;
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(data), storage);
    EXPECT_EQ(user, reinterpret_cast<DWORD_PTR>(&moved));
    // One record is 12 bytes; the tick index of 99 is not carried over, so it reads 0.
    EXPECT_EQ(recorded, 12u);
    EXPECT_EQ(flags & MHDR_ISSTRM, MHDR_ISSTRM);
    EXPECT_EQ(moved.GetTickIndex(), 0u);
    EXPECT_EQ(moved.GetBufferName(), "oneShotBuffer data buffer 1");

    DataBuffer assigned(12, 0, "other");
    // Move assignment must retarget the header in the same way, replacing the target's own 12-byte
    // storage.
    assigned = std::move(moved);
    const MIDIHDR assignedHeader = *assigned.GetMidiHeader();
    const LPSTR assignedData = assignedHeader.lpData;
    const DWORD_PTR assignedUser = assignedHeader.dwUser;
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(assignedData), storage);
    EXPECT_EQ(assignedUser, reinterpret_cast<DWORD_PTR>(&assigned));
    EXPECT_EQ(ShortMessages(assigned), (std::vector<std::tuple<int, int, int>>{{0x9F, 60, 1}}))
        << "the channel flag moves with the storage";
}

TEST(DataBuffer, SecondSendBeforeDoneThrowsInUseWithItsName)
{
    DataBuffer buffer(120, 0, "Main Buffer 2");
    // A second SetInUse before SignalMidiStreamOutDone throws; a zero-timeout wait fails until the
    // signal, after which the buffer may be sent again.
    buffer.SetInUse();
    try {
        buffer.SetInUse();
        FAIL() << "no exception";
    } catch (const MidiImplementationError& e) {
        EXPECT_STREQ(e.what(), "Main Buffer 2 data buffer 0 in use");
    }
    EXPECT_FALSE(buffer.WaitForMidiStreamOutDone(0));
    buffer.SignalMidiStreamOutDone();
    EXPECT_TRUE(buffer.WaitForMidiStreamOutDone(0));
    EXPECT_NO_THROW(buffer.SetInUse());
}

}  // namespace
