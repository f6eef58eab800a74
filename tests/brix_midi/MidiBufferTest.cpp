#include "MidiBuffer.h"
#include "TestMidiBuffer.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::tuple<int, int, int>;

Bytes BytesOf(const brix_midi::VoiceEvent& e)
{
    return {e.message.status, e.message.data1, e.message.data2};
}

TEST(MidiBuffer, OffRequestsAreIgnoredOnTheFirstBufferAndReportedOnce)
{
    VectorMidiBuffer first;
    first.SetIsFirstBuffer();
    first.SetShouldSendAllNotesOff();
    first.SetShouldSendAllCCsOff();
    EXPECT_FALSE(first.GetShouldSendAllNotesOff());
    EXPECT_FALSE(first.GetShouldSendAllCCsOff());

    VectorMidiBuffer other;
    other.SetShouldSendAllNotesOff();
    other.SetShouldSendAllCCsOff();
    EXPECT_TRUE(other.GetShouldSendAllNotesOff());
    EXPECT_FALSE(other.GetShouldSendAllNotesOff());
    EXPECT_TRUE(other.GetShouldSendAllCCsOff());
    EXPECT_FALSE(other.GetShouldSendAllCCsOff());
}

TEST(MidiBuffer, ResetClearsBothOffRequestsAndTheClockFields)
{
    VectorMidiBuffer buffer;
    buffer.SetTickIndex(480);
    buffer.SetClockNumber(3);
    buffer.SetIsLastBuffer(true);
    buffer.SetShouldSendAllNotesOff();
    buffer.SetShouldSendAllCCsOff();
    buffer.SetPluginIds({1, {2, 3}});
    buffer.Reset();
    EXPECT_FALSE(buffer.GetShouldSendAllNotesOff());
    EXPECT_FALSE(buffer.GetShouldSendAllCCsOff());
    EXPECT_EQ(buffer.GetTickIndex(), 0u);
    EXPECT_EQ(buffer.GetClockNumber(), 0);
    EXPECT_FALSE(buffer.GetIsLastBuffer());
    EXPECT_FALSE(buffer.GetHasPluginIds());
    // has data is cleared too: the sender's wait times out
    EXPECT_FALSE(buffer.WaitUntilReadyForOutput());
}

TEST(MidiBuffer, ProgramChangesAreRecordedByPortAndChannelAndPostedWithTheirSong)
{
    VectorMidiBuffer buffer(2);
    buffer.AddEventToBuffer(1, brix_midi::VoiceEvent(0, 0xC5, 12, 0));
    buffer.AddEventToBuffer(1, brix_midi::VoiceEvent(0, 0xB5, 7, 100));
    buffer.AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0xC0, 40, 0));
    buffer.SetSongNumber("10");

    std::vector<MidiBuffer::ProgramReport> posted;
    int target = 0;
    notify::callbackDispatcher.AddCallback(&target, notify::names::currentProgramIds, [&](void* data) {
        posted.push_back(*static_cast<const MidiBuffer::ProgramReport*>(data));
    });
    buffer.SendProgramChanges();
    // A reused buffer holds no program (it posts nothing) and no song until its filler names one.
    buffer.Reset();
    buffer.SendProgramChanges();
    buffer.AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0xC1, 7, 0));
    buffer.SendProgramChanges();
    notify::callbackDispatcher.RemoveCallbacksForTarget(&target);

    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].songNumber, "10");
    EXPECT_EQ(posted[0].programs, (MidiBuffer::ProgramChanges{{0x0000, 40}, {0x0105, 12}}));
    EXPECT_EQ(posted[1].songNumber, "");
    EXPECT_EQ(posted[1].programs, (MidiBuffer::ProgramChanges{{0x0001, 7}}));
}

TEST(MidiBuffer, ClockTimeSecondsFollowsTempoAndClocksPerClick)
{
    VectorMidiBuffer buffer;
    buffer.SetClocksPerClick(24);
    EXPECT_DOUBLE_EQ(buffer.GetClockTimeSeconds(120.0), 1.0 / 48.0);
}

TEST(MidiBuffer, AllNotesOffReachesEveryPortInChannelOrder)
{
    VectorMidiBuffer buffer(3);
    AddAllNotesOff(buffer);
    EXPECT_EQ(buffer.doneCalls, 1);
    for (const auto& port : buffer.ports) {
        ASSERT_EQ(port.size(), 32u);
        EXPECT_EQ(BytesOf(port[0]), Bytes(0xB0, 123, 0));
        EXPECT_EQ(BytesOf(port[1]), Bytes(0xB0, 121, 0));
        EXPECT_EQ(BytesOf(port[2]), Bytes(0xB1, 123, 0));
        EXPECT_EQ(BytesOf(port[31]), Bytes(0xBF, 121, 0));
    }
}

TEST(MidiBuffer, AllControllersOffReachesEveryPort)
{
    VectorMidiBuffer buffer(2);
    AddAllCCsOff(buffer);
    EXPECT_EQ(buffer.doneCalls, 1);
    for (const auto& port : buffer.ports) {
        ASSERT_EQ(port.size(), 16u);
        for (std::size_t channel = 0; channel < 16; ++channel) {
            EXPECT_EQ(BytesOf(port[channel]), Bytes(0xB0 | static_cast<int>(channel), 121, 0));
        }
    }
}

TEST(MidiBuffer, WaitForOutputReturnsWhenDataIsHandedOverFromAnotherThread)
{
    VectorMidiBuffer buffer;
    std::thread filler([&] { buffer.SetIsLastBuffer(true); });
    EXPECT_TRUE(buffer.WaitUntilReadyForOutput());
    filler.join();
}

TEST(MidiBuffer, WaitForOutputTimesOutOnAnEmptyBuffer)
{
    VectorMidiBuffer buffer;
    EXPECT_FALSE(buffer.WaitUntilReadyForOutput());
}

// A filler and a sender pass one buffer back and forth: every clock's tick reaches the sender, in
// order, exactly once.
TEST(MidiBuffer, HandOffBetweenFillerAndSenderDeliversEveryClockInOrder)
{
    VectorMidiBuffer buffer;
    constexpr unsigned int kClocks = 500;
    std::vector<unsigned int> sent;
    std::atomic<bool> senderTimedOut{false};

    std::thread sender([&] {
        while (sent.size() < kClocks) {
            if (!buffer.WaitUntilReadyForOutput()) {
                senderTimedOut = true;
                return;
            }
            {
                std::lock_guard<std::recursive_mutex> lock(buffer.GetMutex());
                sent.push_back(buffer.GetTickIndex());
                buffer.ports[0].clear();
            }
            buffer.SetHasData(false);
        }
    });
    for (unsigned int clock = 0; clock < kClocks; ++clock) {
        buffer.WaitUntilNeedsData();
        {
            std::lock_guard<std::recursive_mutex> lock(buffer.GetMutex());
            buffer.SetTickIndex(clock * 20);
            buffer.AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0x90, 60, 100));
        }
        buffer.SetHasData(true);
    }
    sender.join();

    ASSERT_FALSE(senderTimedOut);
    ASSERT_EQ(sent.size(), kClocks);
    for (unsigned int clock = 0; clock < kClocks; ++clock) {
        EXPECT_EQ(sent[clock], clock * 20);
    }
}

// Runs the calling thread under the real-time policy at `priority`; false where the process may not.
bool RunAtFifoPriority(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

// A buffer that tells the test when each side of the hand-off is on the data condition.
class WatchedWaitsBuffer : public VectorMidiBuffer {
public:
    using MidiBuffer::Waiter;

    // Waits until `waiter` blocked on the data condition, or `timeout` passed: once this returned true,
    // whatever takes the data lock finds it waiting. False when it did not come to wait in time.
    bool WaitUntilWaiting(Waiter waiter, std::chrono::seconds timeout)
    {
        std::unique_lock lock(mutex_);
        return waiting_.wait_for(lock, timeout,
                                 [&] { return (waiter == Waiter::Filler ? fillerWaits_ : senderWaits_) > 0; });
    }

protected:
    void AboutToWait(Waiter waiter) override
    {
        std::lock_guard lock(mutex_);
        ++(waiter == Waiter::Filler ? fillerWaits_ : senderWaits_);
        waiting_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable waiting_;
    int fillerWaits_ = 0;
    int senderWaits_ = 0;
};

// The engine's disarm takes the data back from the buffer the filler waits on, once, and then waits for
// the filler to park. A sender of a higher priority (the clock's timer thread) can wait on the same
// buffer at that moment, for the opposite state; a hand-over that wakes only one waiter wakes the
// sender, which goes back to waiting, and the filler sleeps on for good. Each thread is held at its
// wait before the next step; the real-time priorities decide which waiter a single wake reaches.
TEST(MidiBuffer, TakingTheDataBackWakesTheFillerWhileASenderWaitsOnTheSameBuffer)
{
    using Waiter = WatchedWaitsBuffer::Waiter;
    // Only a thread that never comes, or a filler that sleeps on, takes this long.
    constexpr std::chrono::seconds kLimit{10};
    WatchedWaitsBuffer buffer;
    buffer.SetHasData(true);
    std::atomic<bool> fifo{true};
    std::promise<void> fillerWoke;
    std::future<void> woke = fillerWoke.get_future();
    // The filler and the sender at the priorities of the engine's queue thread and timer thread.
    std::thread filler([&] {
        fifo = fifo && RunAtFifoPriority(40);
        buffer.WaitUntilNeedsData();
        fillerWoke.set_value();
    });
    const bool fillerWaited = buffer.WaitUntilWaiting(Waiter::Filler, kLimit);
    // The data leaves without a wake, as between the flag going down and the hand-over's wake.
    buffer.Reset();
    std::thread sender([&] {
        fifo = fifo && RunAtFifoPriority(50);
        buffer.WaitUntilReadyForOutput(kLimit);
    });
    const bool senderWaited = buffer.WaitUntilWaiting(Waiter::Sender, kLimit);
    buffer.SetHasData(false);
    const bool filled = woke.wait_for(kLimit) == std::future_status::ready;
    // Lets both threads end whatever the hand-over did: data for the sender, then none for the filler.
    buffer.SetHasData(true);
    sender.join();
    buffer.SetHasData(false);
    filler.join();
    ASSERT_TRUE(fillerWaited) << "the filler never waited for the sender";
    ASSERT_TRUE(senderWaited) << "the sender never waited for data";
    if (!fifo)
        GTEST_SKIP() << "no real-time priorities here (SCHED_FIFO refused): a single wake may reach either "
                        "waiter, so the order the fault needs cannot be set up";
    EXPECT_TRUE(filled) << "the filler slept on while a sender waited on the same buffer";
}

}  // namespace
