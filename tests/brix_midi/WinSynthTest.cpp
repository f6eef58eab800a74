/*
 * Checks how a synth on a virtual Windows MIDI output sends buffers handed to it by the output
 * ports. The fixture registers a two-lane buffer before connecting the synth, because connecting
 * prepares the headers of buffers that are already registered. Tests then inject failures into
 * single winmm calls or withhold the device's done signal. They read back what the device
 * captured, the buffer's in-use, prepared and quarantine state, and the log.
 */
#include "BrixMidiError.h"
#include "win32/MidiBufferWin32.h"
#include "win32/MidiOutputPortsWin32.h"
#include "win32/WinSynth.h"

#include <brix_core/BrixLog.h>
#include <winmm_virtual/VirtualMidi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace win_synth_test {

namespace {

using namespace std::chrono_literals;
using Message = std::tuple<int, int, int>;

// Flattens the captured events into status/data tuples so that a whole sequence can be compared
// with one EXPECT_EQ.
std::vector<Message> Messages(const winmm_virtual::VirtualMidiOutput& device)
{
    std::vector<Message> messages;
    for (const auto& event : device.GetEvents()) {
        messages.emplace_back(event.status, event.data1, event.data2);
    }
    return messages;
}

// A virtual output as device 0, a synth on it and two-port ports with one registered buffer.
class WinSynthTest : public ::testing::Test {
protected:
    // The order matters: a buffer registered after ConnectSynth is refused as not prepared (see
    // BufferRegisteredAfterConnecting).
    void SetUp() override
    {
        ASSERT_EQ(device.GetDeviceId(), 0u) << "the stream opens device 0";
        ports.RegisterMidiBuffer(buffer);
        ports.ConnectSynth(synth);
        // Clears the log so that a test sees only the records its own calls produce.
        ClearBrixLogRecords();
    }
    void TearDown() override
    {
        // Releases a withheld done first, so that disconnecting does not meet a buffer the device
        // still holds.
        device.WithholdDone(false);
        winmm_virtual::ClearFailures();
        ports.DisconnectSynth(synth);
    }

    winmm_virtual::VirtualMidiOutput device{u"Test Synth"};
    WinSynth synth;
    MidiOutputPortsWin32 ports{2};
    std::shared_ptr<MidiBufferWin32> buffer = std::make_shared<MidiBufferWin32>(2, 65535, "Main Buffer 0");
};

// Lane 1 is filled first, yet lane 0 is sent first. Lane 1's note-on 0x90 leaves as 0x9F, which is
// 0x90 with channel bits 15, that is channel 16.
TEST_F(WinSynthTest, LanesGoOutInPortOrderWithLaneOneOnChannelSixteen)
{
    buffer->AddEventToBuffer(1, brix_midi::VoiceEvent(0, 0x90, 64, 90));
    buffer->AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 100));
    buffer->AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x80, 60, 0));
    ports.SendMidiBuffer(*buffer);
    ASSERT_TRUE(device.WaitForEventCount(3, 2s));
    EXPECT_EQ(Messages(device), (std::vector<Message>{{0x90, 60, 100}, {0x80, 60, 0}, {0x9F, 64, 90}}));
}

TEST_F(WinSynthTest, EmptyLaneSendsNothingAndDoesNotWait)
{
    // Lane 1 holds no events, so the call returns at once and leaves the lane free.
    synth.SendDataBuffer(buffer.get(), 1);
    EXPECT_FALSE(buffer->GetDataBuffer(1).GetInUse());
    EXPECT_TRUE(device.GetEvents().empty());
}

TEST_F(WinSynthTest, RefusedStreamOutIsLoggedAndTheNextSendOfThatLaneGoesOut)
{
    buffer->AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 100));
    // Only the next midiStreamOut fails, so the second send below reaches the device.
    winmm_virtual::FailNextCall(winmm_virtual::Call::midiStreamOut, MMSYSERR_INVALPARAM);
    EXPECT_NO_THROW(synth.SendDataBuffer(buffer.get(), 0));
    EXPECT_FALSE(buffer->GetDataBuffer(0).GetInUse()) << "a refused buffer must not stay marked in use";
    const auto records = GetBrixLogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].message.find("calling midiStreamOut caused error 11, MMSYSERR_INVALPARAM"), std::string::npos);

    // The refused send left its event in the lane, so this retry delivers the same note.
    EXPECT_NO_THROW(synth.SendDataBuffer(buffer.get(), 0));
    ASSERT_TRUE(device.WaitForEventCount(1, 2s));
    EXPECT_EQ(Messages(device), (std::vector<Message>{{0x90, 60, 100}}));
}

TEST_F(WinSynthTest, BufferRegisteredAfterConnectingIsRefusedAsNotPrepared)
{
    auto late = std::make_shared<MidiBufferWin32>(2, 120, "late");
    late->AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 100));
    ports.RegisterMidiBuffer(late);
    try {
        ports.SendMidiBuffer(*late);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Header is not prepared.");
    }
}

// The fixture's buffer was prepared for the fixture synth's handle, so a send through the second
// stream is refused.
TEST_F(WinSynthTest, DataBufferPreparedForAnotherStreamIsRefused)
{
    WinSynth other;  // a second stream on device 0
    buffer->AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 100));
    try {
        other.SendDataBuffer(buffer.get(), 0);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "mismatched output handles.");
    }
    // The buffer has two lanes, so index 2 is outside them.
    EXPECT_THROW(other.SendDataBuffer(buffer.get(), 2), std::out_of_range);
}

TEST_F(WinSynthTest, WithheldBufferIsQuarantinedAndTheLaneGetsAFreshPreparedOne)
{
    buffer->AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 100));
    // Kept as a raw pointer because the lane swaps in a new DataBuffer. The old one stays alive in
    // quarantine until a clean-up finds it done.
    DataBuffer* withheld = &buffer->GetDataBuffer(0);
    device.WithholdDone(true);
    synth.SendDataBuffer(buffer.get(), 0);  // waits the 3 seconds

    EXPECT_EQ(buffer->GetQuarantinedDataBufferCount(), 1u);
    DataBuffer& fresh = buffer->GetDataBuffer(0);
    ASSERT_NE(&fresh, withheld);
    EXPECT_TRUE(fresh.GetHeaderIsPrepared());
    EXPECT_EQ(fresh.GetPreparedOutputHandle(), synth.GetOutputHandle());

    // The driver still holds the old one: a clean-up keeps it.
    buffer->CleanUpQuarantinedDataBuffers(synth.GetOutputHandle());
    EXPECT_EQ(buffer->GetQuarantinedDataBufferCount(), 1u);

    device.WithholdDone(false);
    // Once the device signals done, the same clean-up call frees the quarantined buffer.
    ASSERT_TRUE(withheld->WaitForMidiStreamOutDone(2));
    buffer->CleanUpQuarantinedDataBuffers(synth.GetOutputHandle());
    EXPECT_EQ(buffer->GetQuarantinedDataBufferCount(), 0u);

    // The fresh buffer carries the lane on, so a later send still reaches the device.
    buffer->AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x91, 62, 100));
    synth.SendDataBuffer(buffer.get(), 0);
    ASSERT_TRUE(device.WaitForEventCount(2, 2s));
    EXPECT_EQ(Messages(device).back(), (Message{0x91, 62, 100}));
}

TEST(WinSynth, OpenFailureThrowsDeviceUnavailableWithTheDeviceSummary)
{
    // Fails the open in the constructor. No virtual device is created in this test.
    winmm_virtual::FailNextCall(winmm_virtual::Call::midiStreamOpen, MMSYSERR_ALLOCATED);
    try {
        WinSynth synth;
        FAIL() << "no exception";
    } catch (const MidiDeviceUnavailable& e) {
        const std::string text = e.what();
        // An rfind at position 0 checks for a prefix. The newline shows that a multi-line device
        // summary follows.
        EXPECT_EQ(text.rfind("CreateSynthOutput() error 4, ", 0), 0u) << text;
        EXPECT_NE(text.find('\n'), std::string::npos);
    }
}

TEST(MidiOutputPortsWin32, WithoutASynthSendsAreDropped)
{
    // No synth is ever connected, so the send below is dropped and the lane stays free.
    MidiOutputPortsWin32 ports(2);
    auto buffer = std::make_shared<MidiBufferWin32>(2, 120, "b");
    ports.RegisterMidiBuffer(buffer);
    buffer->AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 100));
    EXPECT_NO_THROW(ports.SendMidiBuffer(*buffer));
    EXPECT_FALSE(buffer->GetDataBuffer(0).GetInUse());
}

TEST(MidiOutputPortsWin32, FailedConnectionLeavesNoPortBoundAndNothingPrepared)
{
    winmm_virtual::VirtualMidiOutput device(u"Test Synth");
    MidiOutputPortsWin32 ports(2);
    auto buffer = std::make_shared<MidiBufferWin32>(2, 120, "b");
    ports.RegisterMidiBuffer(buffer);
    {
        WinSynth synth;
        // The restart fails in the middle of ConnectSynth. Both lanes must be left unprepared and
        // no port may keep the synth.
        winmm_virtual::FailNextCall(winmm_virtual::Call::midiStreamRestart, MMSYSERR_NOMEM);
        EXPECT_THROW(ports.ConnectSynth(synth), MidiImplementationError);
        EXPECT_FALSE(buffer->GetDataBuffer(0).GetHeaderIsPrepared());
        EXPECT_FALSE(buffer->GetDataBuffer(1).GetHeaderIsPrepared());
    }
    // The synth is gone: a send must not reach it.
    buffer->AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 100));
    EXPECT_NO_THROW(ports.SendMidiBuffer(*buffer));
    EXPECT_TRUE(device.GetEvents().empty());
}

TEST(MidiOutputPortsWin32, OutputPortsAreNamedAfterTheirDevices)
{
    winmm_virtual::VirtualMidiOutput device(u"Caf\u00e9");
    // Device indices run from 0 to count minus one, so the count itself names an index with no
    // device. The ports get one more port so that this index is valid.
    const auto missing = static_cast<unsigned char>(midiOutGetNumDevs());
    MidiOutputPortsWin32 ports(static_cast<unsigned char>(missing + 1));
    // The UTF-16 device name comes back as UTF-8 bytes.
    EXPECT_EQ(ports.GetPort(0).GetDisplayName(), "Caf\xC3\xA9");
    EXPECT_EQ(ports.GetPort(missing).GetDisplayName(), "Not a valid output device.");
    EXPECT_EQ(ports.GetPort(0).GetUniqueId(), 0);
    // Changing drum mode is refused both on a single port and on the whole set.
    EXPECT_THROW(ports.GetPort(0).SetChannelDrumMode(9, true), std::runtime_error);
    EXPECT_THROW(ports.SetChannelDrumMode(9, true), std::runtime_error);
}

}  // namespace
}  // namespace win_synth_test
