/*
 * Tests the winmm MIDI input calls against a virtual input device. Each fixture test opens a
 * handle on a VirtualMidiInput, passing InputCallback and its InputLog's address as the callback
 * instance, injects short messages and checks what the callback recorded. The callback fills the
 * log on a thread other than the test's, under the log's mutex, so tests read it through
 * WaitForCount and Messages or hold the mutex themselves. The cases cover delivery only between
 * start and reset or close, the packed message layout, dead handles after close, close waiting for
 * a running callback, and open refusing bad arguments.
 */
#include <mmsystem.h>
#include <winmm_virtual/VirtualMidi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace midi_in_tests {

namespace {

using namespace std::chrono_literals;
using winmm_virtual::VirtualMidiInput;

// Bounds WaitForCount and the held callback, so a lost message fails the test instead of hanging
// it.
constexpr auto kTimeout = 5s;

// What the input callback saw.
struct InputLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<DWORD_PTR> messages;
    std::vector<UINT> kinds;
    std::vector<std::thread::id> threads;
    // When set, the callback waits until midiInClose has begun on this handle.
    std::atomic<HMIDIIN> holdUntilClosing{nullptr};
    // Set by the callback once its wait on midiInClose ends; the close test reads it right after
    // midiInClose returns.
    std::atomic<bool> callbackFinished{false};

    bool WaitForCount(std::size_t count)
    {
        std::unique_lock lock(mutex);
        // The predicate is rechecked on every wake, so messages that came before the wait and
        // spurious wakes are both handled; false means the time-out passed first.
        return changed.wait_for(lock, kTimeout, [&] { return messages.size() >= count; });
    }

    std::vector<DWORD_PTR> Messages()
    {
        std::lock_guard lock(mutex);
        // Returns a copy taken under the lock, so the caller can compare it while the callback may
        // still append.
        return messages;
    }
};

void CALLBACK InputCallback(HMIDIIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
{
    // instance is the InputLog address given to midiInOpen; TearDown closes the handle before the
    // fixture's log is destroyed.
    auto& log = *reinterpret_cast<InputLog*>(instance);
    {
        std::lock_guard lock(log.mutex);
        log.messages.push_back(param1);
        log.kinds.push_back(message);
        log.threads.push_back(std::this_thread::get_id());
        log.changed.notify_all();
    }
    if (HMIDIIN held = log.holdUntilClosing.load()) {
        // A closing handle refuses midiInStart; give up after the time-out so
        // that a broken close cannot hang the test.
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (midiInStart(held) != MMSYSERR_INVALHANDLE && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        log.callbackFinished = true;
    }
}

// [GIVEN] an input opened on a virtual input device, not started.
class MidiInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With CALLBACK_FUNCTION, the third argument is the function to call and the fourth is the
        // instance value handed back on each call.
        ASSERT_EQ(midiInOpen(&handle, input.GetDeviceId(), reinterpret_cast<DWORD_PTR>(&InputCallback),
                             reinterpret_cast<DWORD_PTR>(&log), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
    }

    void TearDown() override
    {
        if (handle != nullptr) {
            EXPECT_EQ(midiInClose(handle), MMSYSERR_NOERROR);
        }
    }

    VirtualMidiInput input{u"Test Keyboard"};
    InputLog log;
    HMIDIIN handle = nullptr;
};

TEST_F(MidiInTest, DeliversPackedShortMessagesOnlyAfterStart)
{
    // The input is not started yet, so the test expects Inject to reach nothing.
    EXPECT_EQ(input.Inject(0x90, 60, 100), 0u);

    ASSERT_EQ(midiInStart(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(input.Inject(0xB1, 64, 127), 1u);
    EXPECT_EQ(input.Inject(0xC2, 9, 0), 1u);

    ASSERT_TRUE(log.WaitForCount(2));
    // Short messages arrive packed as status | data1 << 8 | data2 << 16: 0xB1, 64 (0x40), 127
    // (0x7F) gives 0x7F40B1, and 0xC2, 9, 0 gives 0x0009C2. The note injected before start is
    // absent.
    EXPECT_EQ(log.Messages(), (std::vector<DWORD_PTR>{0x7F40B1, 0x0009C2}));
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.kinds, (std::vector<UINT>{MIM_DATA, MIM_DATA}));
    // The callback ran on a thread other than the test's.
    EXPECT_NE(log.threads.front(), std::this_thread::get_id());
}

TEST_F(MidiInTest, ResetStopsInputUntilTheNextStart)
{
    ASSERT_EQ(midiInStart(handle), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInReset(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(input.Inject(0x90, 60, 100), 0u);

    ASSERT_EQ(midiInStart(handle), MMSYSERR_NOERROR);
    EXPECT_EQ(input.Inject(0x90, 62, 100), 1u);
    ASSERT_TRUE(log.WaitForCount(1));
    // 0x90, 62 (0x3E), 100 (0x64) packs to 0x643E90; only the note sent after the second start
    // arrives.
    EXPECT_EQ(log.Messages(), (std::vector<DWORD_PTR>{0x643E90}));
}

TEST_F(MidiInTest, NothingArrivesAfterCloseAndTheHandleIsDead)
{
    ASSERT_EQ(midiInStart(handle), MMSYSERR_NOERROR);
    ASSERT_EQ(midiInClose(handle), MMSYSERR_NOERROR);

    EXPECT_EQ(input.Inject(0x90, 60, 100), 0u);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(midiInStart(handle), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInReset(handle), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(midiInClose(handle), MMSYSERR_INVALHANDLE);
    // Cleared so that TearDown does not close the dead handle again.
    handle = nullptr;
}

TEST_F(MidiInTest, CloseReturnsOnlyAfterTheCallbackInFlightHasFinished)
{
    // Makes the callback spin until midiInClose has begun, so that close is called while a
    // callback is in flight.
    log.holdUntilClosing = handle;
    ASSERT_EQ(midiInStart(handle), MMSYSERR_NOERROR);
    ASSERT_EQ(input.Inject(0x90, 60, 100), 1u);
    ASSERT_TRUE(log.WaitForCount(1));

    // [WHEN] closing while the callback runs
    EXPECT_EQ(midiInClose(handle), MMSYSERR_NOERROR);
    // [THEN] the callback had finished when close returned
    EXPECT_TRUE(log.callbackFinished.load());
    handle = nullptr;
}

TEST(MidiInOpenTest, RefusesBadArguments)
{
    VirtualMidiInput input(u"Open Test Keyboard");
    InputLog log;
    const auto callback = reinterpret_cast<DWORD_PTR>(&InputCallback);
    struct Case {
        const char* name;
        UINT device;
        DWORD_PTR callback;
        DWORD flags;
        MMRESULT expected;
    };
    // midiInGetNumDevs() is one past the last valid id, since ids start at 0.
    const Case cases[] = {
        {"device out of range", midiInGetNumDevs(), callback, CALLBACK_FUNCTION, MMSYSERR_BADDEVICEID},
        {"no callback", input.GetDeviceId(), 0, CALLBACK_FUNCTION, MMSYSERR_INVALPARAM},
        {"no callback kind", input.GetDeviceId(), callback, 0, MMSYSERR_INVALFLAG},
    };
    for (const Case& c : cases) {
        HMIDIIN handle = nullptr;
        EXPECT_EQ(midiInOpen(&handle, c.device, c.callback, reinterpret_cast<DWORD_PTR>(&log), c.flags), c.expected)
            << c.name;
        // A refused open must leave the handle null.
        EXPECT_EQ(handle, nullptr) << c.name;
    }
}

}  // namespace
}  // namespace midi_in_tests
