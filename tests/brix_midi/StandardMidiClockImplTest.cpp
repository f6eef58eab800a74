#include "WaitUntil.h"
#include "win32/StandardMidiClockImpl.h"

#include <brix_core/BrixLog.h>
#include <winmm_virtual/VirtualMidi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace standard_midi_clock_impl_test {

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// What a clock's firings left behind; outlives the clock, so a firing after the clock's
// destruction would show here (and to AddressSanitizer).
struct ClockRecord {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<SteadyClock::time_point> firings;

    std::size_t FiringCount()
    {
        std::lock_guard lock(mutex);
        return firings.size();
    }
    bool WaitForFirings(std::size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, timeout, [&] { return firings.size() >= count; });
    }
};

// The driver under test, recording the time of every firing (through the MIDI clock callback).
void Observe(StandardMidiClockImpl& clock, ClockRecord& record)
{
    clock.SetMidiClockCallback([&record](double) {
        {
            std::lock_guard lock(record.mutex);
            record.firings.push_back(SteadyClock::now());
        }
        record.changed.notify_all();
    });
}

// 20 ticks per clock, 24 clocks per click, starting at tick 0.
void Arm(StandardMidiClock& clock, double clockTime)
{
    clock.ArmPlayback(20, 24, clockTime, 0, 0);
}

class ClockDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        winmm_virtual::ClearFailures();
        winmm_virtual::ResetTimePeriodCounts();
        ClearBrixLogRecords();
    }
    void TearDown() override { winmm_virtual::ClearFailures(); }

    static void ExpectTimePeriodsBalanced(unsigned int chains)
    {
        const auto counts = winmm_virtual::GetTimePeriodCounts();
        EXPECT_EQ(counts.begin, chains);
        EXPECT_EQ(counts.end, chains);
    }

    ClockRecord record;
};

TEST(ClockDriverDelay, IsTruncatedToWholeMillisecondsAndAtLeastOne)
{
    struct Case {
        double period;
        double spent;
        UINT milliseconds;
    };
    const Case cases[] = {
        {0.025, 0.0, 25},      // nothing spent yet
        {0.025, 0.0003, 24},   // 24.7 ms is truncated, not rounded
        {0.025, 0.030, 1},     // the firing took longer than the period
        {0.0004, 0.0, 1},      // below one millisecond
        {1.0 / 48, 0.0, 20},   // 20.83 ms at 120 bpm, 24 clocks per click
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StandardMidiClockImpl::TimerDelayMilliseconds(c.period, c.spent), c.milliseconds)
            << "period " << c.period << " spent " << c.spent;
    }
}

// At 120 bpm with 24 clocks per quarter note the clock fires 48 times a second. The bounds are what
// any machine meets, also a loaded one without real-time priority: the firing count within 1 %, and
// a drift of less than one clock, which a lost, doubled or mistimed period exceeds. bench/ measures
// the precise figures (a drift within 2 ms).
TEST_F(ClockDriverTest, KeepsItsTempoForTenSecondsWithoutDrift)
{
    constexpr double kClockTime = 60.0 / (120.0 * 24.0);
    constexpr auto kRun = 10s;
    {
        StandardMidiClockImpl clock;
        Observe(clock, record);
        Arm(clock, kClockTime);
        clock.ContinuousMode();
        ASSERT_TRUE(record.WaitForFirings(1, 2s));
        // Two firings past the end of the window, so the window is complete.
        const std::size_t needed = static_cast<std::size_t>(std::chrono::duration<double>(kRun).count() / kClockTime) + 2;
        ASSERT_TRUE(record.WaitForFirings(needed, kRun * 2));
        clock.DisarmPlayback();
    }

    std::lock_guard lock(record.mutex);
    const auto t0 = record.firings.front();
    std::vector<double> deviations;  // seconds from the ideal grid t0 + n × clock time
    for (std::size_t n = 0; n < record.firings.size() && record.firings[n] - t0 < kRun; ++n) {
        deviations.push_back(std::chrono::duration<double>(record.firings[n] - t0).count() -
                             static_cast<double>(n) * kClockTime);
    }
    EXPECT_GE(deviations.size(), 476u);  // 480 within 1 %
    EXPECT_LE(deviations.size(), 484u);

    // Drift: how far the clock moved off the grid between the first and the last second, each
    // averaged so that the jitter of single firings does not count.
    constexpr std::size_t kSecond = 48;
    ASSERT_GE(deviations.size(), 2 * kSecond);
    double first = 0.0;
    double last = 0.0;
    for (std::size_t i = 0; i < kSecond; ++i) {
        first += deviations[i] / kSecond;
        last += deviations[deviations.size() - kSecond + i] / kSecond;
    }
    EXPECT_LT(std::abs(last - first), kClockTime) << "first second " << first << " s, last second " << last << " s";
    ExpectTimePeriodsBalanced(1);
}

// [GIVEN] a clock at 10 ms per clock whose timer thread stalls once, after the clock's 5th firing.
// Each firing records its time and how many timer callbacks had begun by then: a firing that follows
// the previous one with no timer callback in between was fired at once, as overdue.
struct StalledRun {
    std::vector<SteadyClock::time_point> firings;
    std::vector<std::size_t> timerCallbacks;
    std::string console;

    static constexpr double kClockTime = 0.010;
    static constexpr std::size_t kStallAfter = 5;

    StalledRun(std::chrono::milliseconds stall, std::size_t count)
    {
        std::mutex mutex;
        std::condition_variable changed;
        ::testing::internal::CaptureStdout();
        {
            StandardMidiClockImpl clock;
            clock.SetMidiClockCallback([&](double) {
                std::lock_guard lock(mutex);
                firings.push_back(SteadyClock::now());
                timerCallbacks.push_back(winmm_virtual::GetTimerFiringCount());
                if (firings.size() == kStallAfter) {
                    winmm_virtual::StallNextTimerFiring(stall);
                }
                changed.notify_all();
            });
            Arm(clock, kClockTime);
            clock.ContinuousMode();
            std::unique_lock lock(mutex);
            const bool done = changed.wait_for(lock, 20s, [&] { return firings.size() >= count; });
            lock.unlock();
            clock.DisarmPlayback();
            EXPECT_TRUE(done) << "the clock stopped after " << firings.size() << " firings";
        }
        console = ::testing::internal::GetCapturedStdout();
    }

    // Firings after the stall that came with no timer callback since the previous firing.
    std::size_t OverdueFirings() const
    {
        std::size_t overdue = 0;
        for (std::size_t i = kStallAfter; i < timerCallbacks.size(); ++i) {
            overdue += timerCallbacks[i] == timerCallbacks[i - 1] ? 1 : 0;
        }
        return overdue;
    }

    // How far the last ten firings came behind the grid of the first (first firing + n clocks), at
    // least: a busy machine only makes single firings later.
    std::chrono::duration<double> LeastLagOfTheLastTen() const
    {
        std::chrono::duration<double> least = std::chrono::hours(1);
        for (std::size_t n = firings.size() - 10; n < firings.size(); ++n) {
            const std::chrono::duration<double> lag =
                firings[n] - firings.front() - std::chrono::duration<double>(static_cast<double>(n) * kClockTime);
            least = std::min(least, lag);
        }
        return least;
    }
};

TEST_F(ClockDriverTest, ClocksThatFellDueInAStallGoOutAtOnceAndTheSongKeepsItsTime)
{
    constexpr auto kStall = 150ms;  // 15 clocks
    const StalledRun run(kStall, 60);
    ASSERT_GE(run.firings.size(), 60u);
    EXPECT_GE(run.OverdueFirings(), 13u);
    EXPECT_LT(run.LeastLagOfTheLastTen(), kStall / 2);
    EXPECT_EQ(run.console.find("WARNING: "), std::string::npos) << run.console;
}

TEST_F(ClockDriverTest, StallBeyondTheLimitIsNotCaughtUpAndIsReported)
{
    constexpr auto kStall = 400ms;
    static_assert(kStall > std::chrono::duration<double>(MidiClockChrono::kStallLimitSeconds));
    const StalledRun run(kStall, 40);
    ASSERT_GE(run.firings.size(), 40u);
    EXPECT_GT(run.LeastLagOfTheLastTen(), kStall / 2);
    EXPECT_NE(run.console.find("WARNING: MIDI clock fired "), std::string::npos) << run.console;
}

TEST_F(ClockDriverTest, StartGivenRightAfterConstructionIsNotLost)
{
    // The clock thread may not wait for starts yet when the first one comes.
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round) {
        ClockRecord roundRecord;
        StandardMidiClockImpl clock;
        Observe(clock, roundRecord);
        Arm(clock, 0.005);
        clock.ContinuousMode();
        ASSERT_TRUE(roundRecord.WaitForFirings(1, 2s)) << "round " << round;
    }
    ExpectTimePeriodsBalanced(kRounds);
}

TEST_F(ClockDriverTest, RepeatedStartWhileRunningKeepsOneTimerChain)
{
    {
        StandardMidiClockImpl clock;
        Observe(clock, record);
        Arm(clock, 0.005);
        clock.ContinuousMode();
        clock.ContinuousMode();
        ASSERT_TRUE(record.WaitForFirings(3, 2s));
        clock.ContinuousMode();
        ASSERT_TRUE(record.WaitForFirings(6, 2s));
    }
    // Every chain requests the timer period once: a second chain would have made it two.
    ExpectTimePeriodsBalanced(1);
}

TEST_F(ClockDriverTest, DisarmAndQuickRearmRunOneNewChain)
{
    std::size_t rearmedAt = 0;
    SteadyClock::time_point firstStart;
    SteadyClock::time_point secondStart;
    {
        StandardMidiClockImpl clock;
        Observe(clock, record);
        Arm(clock, 0.005);
        firstStart = SteadyClock::now();
        clock.ContinuousMode();
        ASSERT_TRUE(record.WaitForFirings(3, 2s));
        // The first chain's next timer is still pending when the second chain starts.
        rearmedAt = record.FiringCount();
        clock.DisarmPlayback();
        Arm(clock, 0.005);
        secondStart = SteadyClock::now();
        clock.ContinuousMode();
        const std::size_t firings = record.FiringCount();
        ASSERT_TRUE(record.WaitForFirings(firings + 20, 2s));
        EXPECT_TRUE(clock.GetPlaybackIsArmed());
    }
    // Every chain requests the timer period once: a third chain would have made it three.
    ExpectTimePeriodsBalanced(2);
    // One chain fires no faster than its grid of 5 ms, which starts with its first firing, after the
    // start was asked for. Its n-th firing comes early by less than one clock (the learned correction)
    // and 1 ms (the delay cut to whole milliseconds); a late firing only catches up with the grid, so
    // the bound holds however loaded the machine is. (A second chain would share the one grid and keep
    // this rate: the timer period counts above are what catch it.) `lead` firings of a chain may
    // precede its grid: the old chain's last firing may still come after the new chain's start.
    std::lock_guard lock(record.mutex);
    const auto expectNoFasterThanTheGrid = [&](SteadyClock::time_point start, std::size_t from,
                                               std::size_t to, std::size_t lead) {
        for (std::size_t index = from + lead + 1; index < to; ++index) {
            const double clocks = static_cast<double>(index - from - lead - 1);
            EXPECT_GE(record.firings[index] - start, std::chrono::duration<double>(clocks * 0.005) - 1ms)
                << "firing " << index << " of the chain started with firing " << from;
        }
    };
    expectNoFasterThanTheGrid(firstStart, 0, rearmedAt, 0);
    expectNoFasterThanTheGrid(secondStart, rearmedAt, record.firings.size(), 1);
}

TEST_F(ClockDriverTest, DestroyingTheClockCancelsItsPendingTimer)
{
    {
        StandardMidiClockImpl clock;
        Observe(clock, record);
        Arm(clock, 0.05);
        clock.ContinuousMode();
        ASSERT_TRUE(record.WaitForFirings(1, 2s));
    }
    const std::size_t firingsAtDestruction = record.FiringCount();
    ExpectTimePeriodsBalanced(1);

    // Timers fire in deadline order: once a probe due after the clock's next firing has fired, that
    // firing would have happened.
    struct Probe {
        std::mutex mutex;
        std::condition_variable fired;
        bool done = false;
    } probe;
    ASSERT_NE(timeSetEvent(100, 0, [](UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
                  auto& p = *reinterpret_cast<Probe*>(user);
                  std::lock_guard lock(p.mutex);
                  p.done = true;
                  p.fired.notify_all();
              }, reinterpret_cast<DWORD_PTR>(&probe), TIME_ONESHOT), 0u);
    std::unique_lock lock(probe.mutex);
    ASSERT_TRUE(probe.fired.wait_for(lock, 2s, [&] { return probe.done; }));
    EXPECT_EQ(record.FiringCount(), firingsAtDestruction);
}

TEST_F(ClockDriverTest, FailureToArmTheNextTimerIsReportedAndStopsTheClock)
{
    {
        StandardMidiClockImpl clock;
        Observe(clock, record);
        Arm(clock, 0.005);
        winmm_virtual::FailNextCall(winmm_virtual::Call::timeSetEvent, 0);
        clock.ContinuousMode();
        ASSERT_TRUE(WaitUntil([&] { return !clock.GetPlaybackIsArmed(); }, 2s));
        // The first arming of a timer fails. On a loaded machine the first firing may be late enough to
        // send overdue clocks at once before it arms (catch-up), so the count is bounded from one side.
        EXPECT_GE(record.FiringCount(), 1u);
        const auto records = GetBrixLogRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_NE(records[0].message.find("timeSetEvent failed."), std::string::npos) << records[0].message;

        // The chain is over: arming and starting again runs a new one.
        Arm(clock, 0.005);
        clock.ContinuousMode();
        ASSERT_TRUE(record.WaitForFirings(4, 2s));
    }
    ExpectTimePeriodsBalanced(2);
}

}  // namespace
}  // namespace standard_midi_clock_impl_test
