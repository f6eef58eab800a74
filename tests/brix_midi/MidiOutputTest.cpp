/*
 * Exercises the output's ring of buffers and its two threads: priming, arming, disarming, the
 * queue thread that refills each sent buffer, and the thread that runs the stopped callback. It
 * also covers one-shot sends, chosen programs, failure reporting and the tempo table. The fixture
 * builds a TestMidiOutput over three ports on a clock that never fires, so tests play the clock
 * path by hand with SendPlayBuffer. CallbackLog records every fill and stop under one mutex, and
 * can hold either callback open so a test can catch the output in the middle of it. The order the
 * tests rely on is Initialize, then PrimeBuffers under the output's mutex, then ArmPlayback.
 */
#include "MidiOutput.h"
#include "StandardMidiClock.h"
#include "TempoTable.h"
#include "TestMidiOutput.h"
#include "WaitUntil.h"

#include <brix_core/BrixLog.h>
#include <brix_core/CallbackDispatcher.h>
#include <brix_core/NotifyNames.h>
#include <fennic/Exceptions.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace midi_output_test {

namespace {

using namespace std::chrono_literals;
using Event = RecordingMidiOutputPorts::Event;

// A clock that never fires by itself; the output only disarms it. Disarms are counted (disarms) and
// announced (changed), so a test sees when an output's disarm has begun.
class IdleClock : public StandardMidiClock {
public:
    // Runs the base disarm before counting, so WaitForDisarms(n) returns only after the base
    // disarm has finished n times.
    void DisarmPlayback() override
    {
        StandardMidiClock::DisarmPlayback();
        {
            std::lock_guard lock(mutex);
            ++disarms;
        }
        // Notifies after the lock is released, so a woken waiter can take the mutex at once.
        changed.notify_all();
    }
    bool WaitForDisarms(int count)
    {
        std::unique_lock lock(mutex);
        // The predicate form also catches a disarm counted before the wait began; after two
        // seconds without reaching count it returns false.
        return changed.wait_for(lock, std::chrono::seconds(2), [&] { return disarms >= count; });
    }

protected:
    // Neither arms a timer nor starts one, so the clock never ticks by itself and the output only
    // moves when a test steps it.
    void SetClockTimer(double) override {}
    void StartClock() override {}

private:
    std::mutex mutex;
    std::condition_variable changed;
    int disarms = 0;
};

// What the fill and stopped callbacks saw. A fill can be held inside the callback (holdFills).
struct CallbackLog {
    std::mutex mutex;
    std::condition_variable changed;
    // Buffers in the order their fills were recorded; filledFirst is parallel and holds each one's
    // first-buffer flag.
    std::vector<MidiBuffer*> filled;
    std::vector<bool> filledFirst;
    // Each recorded fill takes this tick and advances it by 20, so fills get ticks 0, 20, 40 and
    // so on.
    unsigned int nextTick = 0;
    bool holdFills = false;
    // True while a fill is parked inside Fill because holdFills was set when it was recorded.
    bool fillHeld = false;
    // When true, fills throw before recording anything, so a failed fill leaves no trace in
    // filled.
    bool failFills = false;
    int stopped = 0;
    bool holdStopped = false;

    // Records the fill and notifies, then parks while holdFills is set. Only after that does it
    // give the buffer its tick and mark it as having data, so a held buffer is not ready for
    // output until it is released.
    void Fill(MidiBuffer& buffer)
    {
        const bool first = buffer.GetIsFirstBuffer();
        std::unique_lock lock(mutex);
        if (failFills) {
            throw std::runtime_error("no song");
        }
        filled.push_back(&buffer);
        filledFirst.push_back(first);
        const unsigned int tick = nextTick;
        nextTick += 20;
        fillHeld = holdFills;
        changed.notify_all();
        // The wait releases the mutex, so Set can clear holdFills from another thread; with
        // holdFills false it returns at once.
        changed.wait(lock, [this] { return !holdFills; });
        fillHeld = false;
        lock.unlock();
        buffer.SetTickIndex(tick);
        buffer.SetHasData(true);
    }
    // Counts the stop before parking, so a test sees stopped rise while the callback is still held
    // open.
    void Stopped()
    {
        std::unique_lock lock(mutex);
        ++stopped;
        changed.notify_all();
        changed.wait(lock, [this] { return !holdStopped; });
    }
    template <class Predicate>
    bool WaitFor(Predicate predicate, std::chrono::milliseconds timeout = 2s)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, predicate);
    }
    // Takes a pointer to member so one helper can set any bool flag, then notifies so parked
    // callbacks and waiters re-check.
    void Set(bool CallbackLog::*flag, bool value)
    {
        {
            std::lock_guard lock(mutex);
            this->*flag = value;
        }
        changed.notify_all();
    }
    std::size_t FillCount()
    {
        std::lock_guard lock(mutex);
        return filled.size();
    }
};

// How long a test waits for something that must not happen.
constexpr auto kMustNotHappenWithin = 200ms;

// Counts the disarmedPlayback notices.
struct DisarmNotices {
    // Registered with the global dispatcher under this object's address; the destructor removes
    // it, so the callback capturing this cannot outlive the counter.
    DisarmNotices()
    {
        notify::callbackDispatcher.AddCallback(this, notify::names::disarmedPlayback, [this](void*) { ++count; });
    }
    ~DisarmNotices() { notify::callbackDispatcher.RemoveCallbacksForTarget(this); }
    std::atomic<int> count{0};
};

// Fills and stops go to the log; the other callbacks do nothing, and the caesura check always
// answers false.
std::unique_ptr<TestMidiOutput> MakeOutput(CallbackLog& log, MidiClock& clock, std::recursive_mutex& playerLock)
{
    return std::make_unique<TestMidiOutput>([&log](MidiBuffer& buffer) { log.Fill(buffer); },
                                            [](unsigned int) {}, [&log] { log.Stopped(); }, [] {},
                                            [](unsigned int) { return false; }, clock, &playerLock);
}

// TestMidiOutput::GetPorts gives the recording ports as the abstract type; this reaches them.
RecordingMidiOutputPorts& Recording(TestMidiOutput& output)
{
    return output.ports;
}

// [GIVEN] an initialized output over three ports, with a clock that never fires
class MidiOutputTest : public ::testing::Test {
public:
    void SetUp() override
    {
        output = MakeOutput(log, clock, playerLock);
        // Three ports; InitializeRegistersTheRingThenTheSpecialBuffers shows this creates a ring
        // of four buffers plus three special buffers.
        output->Initialize(3);
    }

    void Prime()
    {
        // PrimeBuffers takes the caller's unique_lock on the output's mutex; the tests check the
        // caller still owns it after a throw.
        std::unique_lock lock(output->GetMutex());
        output->PrimeBuffers(lock);
    }
    void PrimeAndArm()
    {
        Prime();
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(output->ArmPlayback());
    }
    // What the clock path does with the play buffer: wait for it, take it out, move on.
    unsigned int SendPlayBuffer()
    {
        MidiBuffer& buffer = output->GetPlayBuffer();
        // Blocks until the fill of the play buffer has finished, as the clock path would.
        EXPECT_TRUE(buffer.WaitUntilReadyForOutput());
        std::unique_lock<std::recursive_mutex> outputLock(output->GetMutex(), std::defer_lock);
        std::unique_lock<std::recursive_mutex> bufferLock(buffer.GetMutex(), std::defer_lock);
        // std::lock takes both mutexes without a fixed order, so it cannot deadlock with another
        // thread that locks them the other way.
        std::lock(outputLock, bufferLock);
        const unsigned int tick = buffer.GetTickIndex();
        buffer.SetHasData(false);
        // Clearing the data flag and advancing the play index frees the buffer, and the tests
        // expect the queue thread to refill it.
        output->IncrementPlayBufferIndex();
        return tick;
    }
    // Registered buffers 0 to 3 are the ring, in ring order.
    MidiBuffer* Ring(std::size_t i) { return Recording(*output).GetRegistered().at(i).get(); }

    CallbackLog log;
    IdleClock clock;
    std::recursive_mutex playerLock;
    // Declared after log, clock and playerLock, so the output is destroyed first while the objects
    // its callbacks and clock refer to still exist.
    std::unique_ptr<TestMidiOutput> output;
};

TEST_F(MidiOutputTest, InitializeRegistersTheRingThenTheSpecialBuffers)
{
    const auto registered = Recording(*output).GetRegistered();
    std::vector<std::string> names;
    for (const auto& buffer : registered) {
        names.push_back(output->NameOf(buffer.get()));
    }
    const std::vector<std::string> expected{"Main Buffer 0",     "Main Buffer 1",   "Main Buffer 2", "Main Buffer 3",
                                            "allNotesOffBuffer", "allCCsOffBuffer", "oneShotBuffer"};
    EXPECT_EQ(names, expected);
    // Initializing fills nothing; only priming does.
    EXPECT_EQ(log.FillCount(), 0u);
}

TEST_F(MidiOutputTest, ArmSucceedsOnlyAfterPrimingUntilTheNextDisarm)
{
    DisarmNotices notices;
    // Arming is refused before any priming.
    EXPECT_FALSE(output->ArmPlayback());
    Prime();
    EXPECT_TRUE(output->ArmPlayback());
    // Arming again while armed still answers true.
    EXPECT_TRUE(output->ArmPlayback());
    EXPECT_TRUE(output->PlaybackIsActive());

    output->DisarmPlayback();
    EXPECT_FALSE(output->PlaybackIsActive());
    EXPECT_FALSE(output->ArmPlayback());
    // Exactly one disarmedPlayback notice is sent per disarm.
    EXPECT_EQ(notices.count.load(), 1);
    Prime();
    EXPECT_TRUE(output->ArmPlayback());
}

TEST_F(MidiOutputTest, PrimeFillsTheRingInOrderAndMarksOnlyTheFirstBuffer)
{
    Prime();
    std::lock_guard lock(log.mutex);
    // Four fills, one per ring buffer; the ring index i matches fill i.
    ASSERT_EQ(log.filled.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(log.filled[i], Ring(i)) << i;
        EXPECT_EQ(log.filledFirst[i], i == 0) << i;
    }
    // Priming leaves both indices at buffer 0, where playback starts.
    EXPECT_EQ(output->GetFillBufferIndex(), 0);
    EXPECT_EQ(output->GetPlayBufferIndex(), 0);
    EXPECT_FALSE(output->GetPrimeBuffersInProgress());
}

TEST_F(MidiOutputTest, PrimeWhileArmedThrowsAndLeavesTheRingAlone)
{
    PrimeAndArm();
    log.Set(&CallbackLog::holdFills, true);
    // Sending buffer 0 makes the queue thread refill it, and holdFills parks that refill inside
    // the callback.
    SendPlayBuffer();
    ASSERT_TRUE(log.WaitFor([&] { return log.fillHeld; }));  // the refill of buffer 0 is under way

    {
        std::unique_lock lock(output->GetMutex());
        try {
            output->PrimeBuffers(lock);
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "PrimeBuffers() must only be called when playback is stopped.");
        }
        EXPECT_TRUE(lock.owns_lock());
        // Play index 1 after one send, while fill index 0 is still on the held refill; the refused
        // priming moved neither.
        EXPECT_EQ(output->GetPlayBufferIndex(), 1);
        EXPECT_EQ(output->GetFillBufferIndex(), 0);
        EXPECT_TRUE(output->PlaybackIsActive());
        EXPECT_FALSE(output->GetPrimeBuffersInProgress());
    }
    log.Set(&CallbackLog::holdFills, false);
    // Five fills in all: four from priming plus the one refill. The refused priming added none.
    EXPECT_EQ(log.FillCount(), 5u);
}

TEST_F(MidiOutputTest, FailedPrimingLeavesPlaybackUnarmable)
{
    auto failing = std::make_unique<TestMidiOutput>([](MidiBuffer&) { throw std::runtime_error("no song"); },
                                                    [](unsigned int) {}, [] {}, [] {},
                                                    [](unsigned int) { return false; }, clock, &playerLock);
    // One port, so a ring of buffers whose first fill throws.
    failing->Initialize(1);
    std::unique_lock lock(failing->GetMutex());
    // The callback's exception passes out of PrimeBuffers, and the caller's lock is still owned
    // afterwards.
    EXPECT_THROW(failing->PrimeBuffers(lock), std::runtime_error);
    EXPECT_TRUE(lock.owns_lock());
    EXPECT_FALSE(failing->GetPrimeBuffersInProgress());
    EXPECT_FALSE(failing->ArmPlayback());
}

TEST_F(MidiOutputTest, FailedRePrimingLeavesPlaybackUnarmableUntilAPrimingSucceeds)
{
    Prime();
    log.Set(&CallbackLog::failFills, true);
    {
        std::unique_lock lock(output->GetMutex());
        EXPECT_THROW(output->PrimeBuffers(lock), std::runtime_error);
        EXPECT_TRUE(lock.owns_lock());
    }
    // The earlier successful priming no longer counts once a later priming has failed.
    EXPECT_FALSE(output->ArmPlayback()) << "armed over a ring whose priming failed";
    log.Set(&CallbackLog::failFills, false);
    Prime();
    EXPECT_TRUE(output->ArmPlayback());
}

TEST_F(MidiOutputTest, WhileADisarmWaitsForTheQueueNeitherArmingNorPrimingGetsIn)
{
    PrimeAndArm();
    log.Set(&CallbackLog::holdFills, true);
    SendPlayBuffer();
    ASSERT_TRUE(log.WaitFor([&] { return log.fillHeld; }));  // the refill of buffer 0 is under way

    std::thread disarm([&] { output->DisarmPlayback(); });
    // Playback is off once the disarm has begun; the disarm then waits for the held fill.
    ASSERT_TRUE(WaitUntil([&] { return !output->PlaybackIsActive(); }));
    // Arming is refused between the moment playback goes inactive and the end of the disarm.
    EXPECT_FALSE(output->ArmPlayback()) << "armed in the middle of a disarm";
    std::thread prime([&] { Prime(); });
    // Expecting a timeout, so this waits the full 200 ms and only shows that no sixth fill came
    // within that window.
    EXPECT_FALSE(log.WaitFor([&] { return log.filled.size() > 5; }, kMustNotHappenWithin))
        << "the priming filled while the queue thread was still filling";
    log.Set(&CallbackLog::holdFills, false);
    disarm.join();
    prime.join();

    // The priming filled the whole ring after the queue thread had parked.
    std::lock_guard lock(log.mutex);
    // Nine fills: four primed, one refill, then four more from the priming, which ran only after
    // the disarm had finished.
    ASSERT_EQ(log.filled.size(), 9u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(log.filled[5 + i], Ring(i)) << i;
        EXPECT_EQ(log.filledFirst[5 + i], i == 0) << i;
    }
    EXPECT_EQ(output->GetFillBufferIndex(), 0);
    EXPECT_EQ(output->GetPlayBufferIndex(), 0);
    EXPECT_TRUE(output->ArmPlayback());
}

TEST_F(MidiOutputTest, QueueThreadRefillsEachSentBufferOnceInRingOrder)
{
    PrimeAndArm();
    constexpr unsigned int kSends = 10;
    for (unsigned int i = 0; i < kSends; ++i) {
        // Ten sends go around the four-buffer ring two and a half times, and each returns the next
        // tick: 0, 20, …, 180.
        EXPECT_EQ(SendPlayBuffer(), i * 20) << "clocks go out in the order they were filled";
    }
    // The refills run on the queue thread, so the test waits for all fourteen (four primed plus
    // ten refills) to be recorded.
    ASSERT_TRUE(log.WaitFor([&] { return log.filled.size() == 4 + kSends; }));
    std::lock_guard lock(log.mutex);
    for (std::size_t i = 0; i < log.filled.size(); ++i) {
        EXPECT_EQ(log.filled[i], Ring(i % 4)) << "fill " << i;
        // Refills never carry the first-buffer flag; only the first fill of a priming does.
        EXPECT_EQ(log.filledFirst[i], i == 0) << "fill " << i;
    }
}

TEST_F(MidiOutputTest, DisarmWaitsForTheFillInProgressAndTheQueueToPark)
{
    DisarmNotices notices;
    PrimeAndArm();
    log.Set(&CallbackLog::holdFills, true);
    SendPlayBuffer();
    ASSERT_TRUE(log.WaitFor([&] { return log.fillHeld; }));

    std::atomic<bool> disarmed{false};
    std::thread disarm([&] {
        output->DisarmPlayback();
        disarmed = true;
        {
            // Taking and releasing the log mutex before notifying means a WaitFor on log.changed
            // cannot miss this wake-up between its predicate check and its wait.
            std::lock_guard lock(log.mutex);
        }
        log.changed.notify_all();
    });
    // The disarm has begun (it stops the clock first); it cannot end while the fill is held.
    ASSERT_TRUE(clock.WaitForDisarms(1));
    // The disarm cannot finish while the refill is held.
    EXPECT_FALSE(log.WaitFor([&] { return disarmed.load(); }, kMustNotHappenWithin));
    log.Set(&CallbackLog::holdFills, false);
    disarm.join();

    // The held refill of buffer 0 completed before the disarm ended, so the fill index moved on to
    // 1.
    EXPECT_EQ(output->GetFillBufferIndex(), 1);
    EXPECT_EQ(notices.count.load(), 1);
    // Parked: priming again refills the whole ring, alone.
    Prime();
    // 5 + 4: the fresh priming refilled all four ring buffers, and the parked queue thread added
    // nothing.
    EXPECT_EQ(log.FillCount(), 9u);
    EXPECT_TRUE(output->ArmPlayback());
}

TEST_F(MidiOutputTest, DisarmWhileTheQueueWaitsForAFullRingParksIt)
{
    // Repeated, because the queue thread may be anywhere between its park and its wait.
    for (int round = 0; round < 50; ++round) {
        const std::size_t before = log.FillCount();
        PrimeAndArm();
        output->DisarmPlayback();
        // Each round adds exactly the four priming fills; the disarm itself adds none.
        EXPECT_EQ(log.FillCount(), before + 4) << "round " << round;
    }
    // After the last disarm the ring still plays in order from a fresh priming.
    const unsigned int firstTick = log.nextTick;
    PrimeAndArm();
    for (unsigned int i = 0; i < 6; ++i) {
        // Six sends are more than the ring holds, so refills after the disarms must also continue
        // the tick sequence.
        EXPECT_EQ(SendPlayBuffer(), firstTick + i * 20);
    }
}

struct ExitCase {
    const char* name;
    // Brings the fixture to the state from which the output is then destroyed.
    std::function<void(MidiOutputTest&)> reach;
};

class MidiOutputExitTest : public MidiOutputTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(MidiOutputExitTest, DestroyingTheOutputEndsItsThreads)
{
    // The state-setting step may ASSERT; a failure there ends this test before the reset.
    GetParam().reach(*this);
    std::size_t fills = 0;
    int stops = 0;
    {
        std::lock_guard lock(log.mutex);
        fills = log.filled.size();
        stops = log.stopped;
    }
    output.reset();  // joins the queue and stopped threads; a lost wake-up hangs here
    // Waking the threads to end them filled nothing and reported no stop.
    EXPECT_EQ(log.FillCount(), fills);
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.stopped, stops);
}

INSTANTIATE_TEST_SUITE_P(
    FromEveryState, MidiOutputExitTest,
    ::testing::Values(ExitCase{"ParkedAfterInitialize", [](MidiOutputTest&) {}},
                      ExitCase{"WaitingForAFullRingToBeSent",
                               [](MidiOutputTest& t) {
                                   // Out of its park: it refilled the buffer sent, and the next is full.
                                   t.PrimeAndArm();
                                   // Sending buffer 0 lets the queue thread refill it; its next
                                   // buffer, buffer 1, is still full and unsent.
                                   t.SendPlayBuffer();
                                   ASSERT_TRUE(t.log.WaitFor([&] { return t.log.filled.size() == 5; }));
                               }},
                      ExitCase{"ParkedAfterDisarm",
                               [](MidiOutputTest& t) {
                                   t.PrimeAndArm();
                                   t.output->DisarmPlayback();
                               }},
                      ExitCase{"StoppedCallbackRunning",
                               [](MidiOutputTest& t) {
                                   // Still in the callback when the destruction begins.
                                   t.log.Set(&CallbackLog::holdStopped, true);
                                   t.output->SignalAsyncStoppedCallback();
                                   ASSERT_TRUE(t.log.WaitFor([&] { return t.log.stopped == 1; }));
                                   // Nothing else clears holdStopped, so without this hook the
                                   // held stopped callback would never return.
                                   t.output->onDestroy = [&t] { t.log.Set(&CallbackLog::holdStopped, false); };
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MidiOutputTest, EveryStopSignalRunsTheStoppedCallbackOnce)
{
    log.Set(&CallbackLog::holdStopped, true);
    output->SignalAsyncStoppedCallback();
    // The first signal is still inside the callback when the next two arrive.
    ASSERT_TRUE(log.WaitFor([&] { return log.stopped == 1; }));
    // Given while the callback runs: still reported, each once.
    output->SignalAsyncStoppedCallback();
    output->SignalAsyncStoppedCallback();
    log.Set(&CallbackLog::holdStopped, false);
    // The signals are not merged: three signals give three callbacks.
    EXPECT_TRUE(log.WaitFor([&] { return log.stopped == 3; }));
}

// A stop of the output's own (disarmed on the clock path, then signalled) is taken in once, and only
// until its owner disarms or arms playback: a disarm of the owner's is never one.
struct OwnStopCase {
    const char* name;
    // Runs after the output's stop has been signalled and before TakeOwnStop is asked.
    std::function<void(MidiOutputTest&)> afterTheStop;
    bool taken;
};

TEST_F(MidiOutputTest, AStopOfItsOwnIsTakenInOnceUntilTheOwnerDisarmsOrArms)
{
    const OwnStopCase cases[] = {
        {"nothing since", [](MidiOutputTest&) {}, true},
        {"taken in already", [](MidiOutputTest& t) { t.output->TakeOwnStop(); }, false},
        {"disarmed by the owner", [](MidiOutputTest& t) { t.output->DisarmPlayback(); }, false},
        {"primed and armed again", [](MidiOutputTest& t) { t.PrimeAndArm(); }, false},
    };
    PrimeAndArm();
    output->DisarmPlayback();
    // A disarm by the owner, with no signal after it, is not taken in.
    EXPECT_FALSE(output->TakeOwnStop()) << "the owner's disarm was taken for a stop of the output's own";
    for (const OwnStopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same sequence: disarm, prime and arm, disarm, then signal the
        // stop.
        output->DisarmPlayback();
        PrimeAndArm();
        output->DisarmPlayback();
        output->SignalAsyncStoppedCallback();
        c.afterTheStop(*this);
        EXPECT_EQ(output->TakeOwnStop(), c.taken);
        // Once taken, or once refused, the same stop is never taken in again.
        EXPECT_FALSE(output->TakeOwnStop()) << "taken in twice";
    }
}

TEST(MidiOutputStopped, SignalGivenRightAfterInitializeIsReported)
{
    IdleClock clock;
    std::recursive_mutex playerLock;
    // Repeated because the signal may reach the stopped thread at any point in its start-up.
    for (int round = 0; round < 50; ++round) {
        // Declared before output, so each round's output, whose callbacks use the log, is
        // destroyed first.
        CallbackLog log;
        auto output = MakeOutput(log, clock, playerLock);
        output->Initialize(1);
        output->SignalAsyncStoppedCallback();
        ASSERT_TRUE(log.WaitFor([&] { return log.stopped == 1; })) << "round " << round;
    }
}

struct OneShotCase {
    const char* name;
    std::function<void(MidiOutput&)> send;
    // Each inner vector is the events of one send, in the order they are sent.
    std::vector<std::vector<Event>> sends;  // (port, status, data 1, data 2) per send
};

class MidiOutputOneShotTest : public MidiOutputTest, public ::testing::WithParamInterface<OneShotCase> {};

TEST_P(MidiOutputOneShotTest, SendsTheEventsOnTheTrackPortsThroughTheOneShotBuffer)
{
    GetParam().send(*output);
    const auto sends = Recording(*output).GetSends();
    ASSERT_EQ(sends.size(), GetParam().sends.size());
    for (std::size_t i = 0; i < sends.size(); ++i) {
        // Each send goes through the oneShotBuffer, never a ring buffer.
        EXPECT_EQ(output->NameOf(sends[i].buffer), "oneShotBuffer");
        EXPECT_EQ(sends[i].events, GetParam().sends[i]) << "send " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, MidiOutputOneShotTest,
    ::testing::Values(
        OneShotCase{"SendAllNotesOff", [](MidiOutput& o) { o.SendAllNotesOff(0x23); },
                    {{{2, 0xB3, 123, 0}}, {{2, 0xB3, 121, 0}}}},
        OneShotCase{"SetTrackVolume", [](MidiOutput& o) { o.SetTrackVolume(0x11, 90); }, {{{1, 0xB1, 7, 90}}}},
        OneShotCase{"SetTrackPan", [](MidiOutput& o) { o.SetTrackPan(0x0F, 64); }, {{{0, 0xBF, 10, 64}}}},
        OneShotCase{"SetTrackBank", [](MidiOutput& o) { o.SetTrackBank(0x12, 3); }, {{{1, 0xB2, 0, 3}}}},
        OneShotCase{"SetTrackProgramId", [](MidiOutput& o) { o.SetTrackProgramId(0x05, 12); },
                    {{{0, 0xC5, 12, 0}}}},
        OneShotCase{"SetAllTracksPan", [](MidiOutput& o) { o.SetAllTracksPan({{0x10, 20}, {0x05, 64}}); },
                    {{{0, 0xB5, 10, 64}, {1, 0xB0, 10, 20}}}},
        OneShotCase{"SetAllTracksVolume", [](MidiOutput& o) { o.SetAllTracksVolume({{0x01, 100}, {0x1A, 80}}); },
                    {{{0, 0xB1, 7, 100}, {1, 0xBA, 7, 80}}}},
        OneShotCase{"SetAllTracksProgramId",
                    [](MidiOutput& o) { o.SetAllTracksProgramId({{0x00, 5}, {0x19, 40}}); },
                    {{{0, 0xC0, 5, 0}, {1, 0xC9, 40, 0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The programs chosen for tracks, as a ring buffer sent after each step carries them: the buffer holds
// the song's program changes of the tracks 0x03 (port 0, channel 3), 0x01, and 0x13 (port 1, channel 3).
TEST_F(MidiOutputTest, ARingBufferCarriesTheProgramsChosenForItsTracks)
{
    const struct {
        const char* what;
        std::function<void(MidiOutput&)> step;
        std::vector<Event> carried;
    } steps[] = {
        {"none chosen", [](MidiOutput&) {}, {{0, 0xC3, 71, 0}, {0, 0xC1, 32, 0}, {1, 0xC3, 25, 0}}},
        {"one track's", [](MidiOutput& o) { o.SetTrackProgramId(0x03, 99); },
         {{0, 0xC3, 99, 0}, {0, 0xC1, 32, 0}, {1, 0xC3, 25, 0}}},
        {"the track on port 1", [](MidiOutput& o) { o.SetTrackProgramId(0x13, 40); },
         {{0, 0xC3, 99, 0}, {0, 0xC1, 32, 0}, {1, 0xC3, 40, 0}}},
        {"no program, which the one-shot leaves out", [](MidiOutput& o) { o.SetTrackProgramId(0x13, 200); },
         {{0, 0xC3, 99, 0}, {0, 0xC1, 32, 0}, {1, 0xC3, 25, 0}}},
        {"a song's mix: its choices only", [](MidiOutput& o) { o.SetAllTracksProgramId({{0x01, 5}}); },
         {{0, 0xC3, 71, 0}, {0, 0xC1, 5, 0}, {1, 0xC3, 25, 0}}},
        {"a song loaded", [](MidiOutput& o) { o.ForgetChosenPrograms(); },
         {{0, 0xC3, 71, 0}, {0, 0xC1, 32, 0}, {1, 0xC3, 25, 0}}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.step(*output);
        // Each step builds a fresh buffer holding the song's three program changes.
        VectorMidiBuffer buffer(3);
        buffer.AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0xC3, 71, 0));
        buffer.AddEventToBuffer(0, brix_midi::VoiceEvent(0, 0xC1, 32, 0));
        buffer.AddEventToBuffer(1, brix_midi::VoiceEvent(0, 0xC3, 25, 0));
        {
            std::unique_lock<std::recursive_mutex> outputLock(output->GetMutex(), std::defer_lock);
            std::unique_lock<std::recursive_mutex> bufferLock(buffer.GetMutex(), std::defer_lock);
            // Applied under both locks, taken together as SendPlayBuffer takes them.
            std::lock(outputLock, bufferLock);
            output->ApplyChosenPrograms(buffer);
        }
        std::vector<Event> carried;
        for (const auto& [port, event] : buffer.added) {
            carried.emplace_back(port, event.message.status, event.message.data1, event.message.data2);
        }
        EXPECT_EQ(carried, s.carried);
    }
}

TEST_F(MidiOutputTest, AllNotesOffAndAllControllersOffSendTheirPreparedBuffers)
{
    output->AllNotesOff();
    output->AllCCsOff();
    output->AllNotesOff();
    const auto sends = Recording(*output).GetSends();
    ASSERT_EQ(sends.size(), 3u);
    EXPECT_EQ(output->NameOf(sends[0].buffer), "allNotesOffBuffer");
    EXPECT_EQ(output->NameOf(sends[1].buffer), "allCCsOffBuffer");
    // 16 channels × 2 messages on each of the 3 ports, the same every time.
    EXPECT_EQ(sends[0].events.size(), 96u);
    // 48 is 3 ports × 16 channels × 1 message.
    EXPECT_EQ(sends[1].events.size(), 48u);
    // The third send repeats the first exactly: the prepared buffer is not altered by sending it.
    EXPECT_EQ(sends[2].events, sends[0].events);
}

struct InvalidEventCase {
    const char* operation;
    std::function<void(MidiOutput&)> send;
};

class MidiOutputInvalidEventTest : public MidiOutputTest,
                                   public ::testing::WithParamInterface<InvalidEventCase> {};

TEST_P(MidiOutputInvalidEventTest, IsReportedOnTheConsoleAndSwallowed)
{
    // Every send on the ports throws InvalidVoiceEvent from here on.
    Recording(*output).throwInvalidVoiceEvent = true;
    ::testing::internal::CaptureStdout();
    EXPECT_NO_THROW(GetParam().send(*output));
    const std::string console = ::testing::internal::GetCapturedStdout();
    // The output prints the exception name and its own operation's name as one line, and does not
    // rethrow.
    EXPECT_EQ(console, std::string("InvalidVoiceEvent ") + GetParam().operation + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Sends, MidiOutputInvalidEventTest,
    ::testing::Values(
        InvalidEventCase{"MidiOutput::AllNotesOff", [](MidiOutput& o) { o.AllNotesOff(); }},
        InvalidEventCase{"MidiOutput::AllCCsOff", [](MidiOutput& o) { o.AllCCsOff(); }},
        InvalidEventCase{"MidiOutput::InjectSingleEvent", [](MidiOutput& o) { o.SetTrackVolume(1, 2); }},
        InvalidEventCase{"MidiOutput::SetAllTracksCc", [](MidiOutput& o) { o.SetAllTracksPan({{1, 2}}); }},
        InvalidEventCase{"MidiOutput::SetAllTracksProgramId",
                         [](MidiOutput& o) { o.SetAllTracksProgramId({{1, 2}}); }}),
    [](const auto& info) {
        std::string name = info.param.operation;
        // The instance name is the part after "::", such as AllNotesOff.
        return name.substr(name.find("::") + 2);
    });

TEST_F(MidiOutputTest, TimeCodeCallbackFailuresAreLoggedNotPassedOn)
{
    ClearBrixLogRecords();
    output->SetTimeCodeCallback([](double, double, double) { throw std::runtime_error("time code broke"); });
    // The throwing callback's message is logged, not passed on.
    EXPECT_NO_THROW(output->DoTimeCodeCallback(1.0, 2.0, 3.0));
    output->SetTimeCodeCallback(nullptr);
    // Calling with no callback set also logs one record, which makes two in total.
    EXPECT_NO_THROW(output->DoTimeCodeCallback(1.0, 2.0, 3.0));
    const auto records = GetBrixLogRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "time code broke");
}

TEST(TempoTable, HoldsTheMostRecentTicksOnly)
{
    TempoTable table;
    constexpr unsigned int kClocks = 100000;
    for (unsigned int clock = 0; clock < kClocks; ++clock) {
        // 100000 entries with ticks 20 apart; the bpm cycles from 100 to 106.
        table.SetBpmAtTickIndex(clock * 20, 100.0 + clock % 7);
    }
    EXPECT_EQ(table.GetSize(), TempoTable::kCapacity);
    const unsigned int last = kClocks - 1;
    // The last entry is tick 1999980 with 100 + 99999 % 7 = 104 bpm.
    EXPECT_EQ(table.GetBpmAtTickIndex(last * 20), 100.0 + last % 7);
    // Tick 0 was pushed out long ago, so its lookup is empty.
    EXPECT_FALSE(table.GetBpmAtTickIndex(0).has_value());
    // A tick sent again (a repeat) answers with its latest tempo.
    table.SetBpmAtTickIndex(last * 20, 90.0);
    EXPECT_EQ(table.GetBpmAtTickIndex(last * 20), 90.0);
}

}  // namespace
}  // namespace midi_output_test
