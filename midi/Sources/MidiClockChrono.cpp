/*
 * Measures the MIDI clock's timer and learns how far it drifts. Each firing opens a period through
 * Start or StartOverdue, which compares how late it came against the period the timer was armed
 * with. It then advances a fixed grid rather than restarting at the firing time. The errors feed a
 * correction that CorrectClockPeriodForAverageError subtracts from the next period to arm.
 * StopOverhead and StopTotal add up per-firing durations, and after reportInterval_ firings a
 * statistics thread, woken through reportCondition_, builds a text report and sends it to the GUI
 * dispatcher. All of this state is shared under mutex_.
 */
#include "MidiClockChrono.h"

#include <brix_core/BrixLog.h>
#include <brix_core/GuiDispatcher.h>
#include <fennic/CoutBuffer.h>
#include <fennic/ThreadNames.h>

#include <iomanip>
#include <limits>
#include <numeric>
#include <optional>
#include <sstream>

namespace {

// Nanoseconds from b to a; 0 when a is not after b.
std::uint64_t NanoSecondsSince(MidiClockChrono::TimePoint a, MidiClockChrono::TimePoint b)
{
    const std::int64_t nanoSeconds = MidiClockChrono::GetTimeDifferenceNanoSeconds(a, b);
    return nanoSeconds > 0 ? static_cast<std::uint64_t>(nanoSeconds) : 0;
}

// Seconds as whole nanoseconds, truncated; negative and NaN give 0, too large the largest value.
std::uint64_t ToNanoSeconds(double seconds)
{
    // kLimit is 2^64 once rounded to double, so values at or above it are clamped before the cast,
    // which could not represent them.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<std::uint64_t>::max());
    const double nanoSeconds = seconds * 1e9;
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // returns 0.
    if (!(nanoSeconds > 0.0)) {
        return 0;
    }
    return nanoSeconds >= kLimit ? std::numeric_limits<std::uint64_t>::max()
                                 : static_cast<std::uint64_t>(nanoSeconds);
}
}  // namespace

// RunLoop starts at once on the new thread, so every member it reads (mutex_, run_, reportDue_,
// reportCondition_ and the counters) must be declared before statisticsThread_ to be constructed
// in time.
MidiClockChrono::MidiClockChrono(unsigned int reportInterval)
    : reportInterval_(reportInterval), statisticsThread_([this] { RunLoop(); })
{
}

MidiClockChrono::~MidiClockChrono()
{
    {
        std::lock_guard guard(mutex_);
        // Cleared under the lock so the thread's wait predicate cannot check run_ between this
        // store and the notify and then sleep forever.
        run_ = false;
    }
    reportCondition_.notify_all();
    // RunLoop takes and sends one last report before returning, so the join waits for that send.
    statisticsThread_.join();
}

void MidiClockChrono::Start(double expectedPeriod, TimePoint now)
{
    StartPeriod_(expectedPeriod, now, true);
}

// Same as Start, but the lateness of this firing is never reported as a timer error, because
// armedPeriod_ is ignored.
void MidiClockChrono::StartOverdue(double expectedPeriod, TimePoint now)
{
    StartPeriod_(expectedPeriod, now, false);
}

// Example: expectedPeriod_ 0.020 s, armedPeriod_ 0.019 s, now 0.0195 s after periodStart_, so
// lateness is 0.0005 s. That is reported as an error, and the new period starts at periodStart_ +
// 0.020 s, not at now, so small lateness never accumulates into drift. With no earlier period
// (expectedPeriod_ 0), or after a stall, the period starts at now.
void MidiClockChrono::StartPeriod_(double expectedPeriod, TimePoint now, bool measure)
{
    std::optional<double> stalledSeconds;
    {
        std::lock_guard guard(mutex_);
        firingStart_ = now;
        TimePoint start = now;
        if (expectedPeriod_ > 0.0) {
            const double actual = GetTimeDifferenceSeconds(now, periodStart_);
            const bool armed = measure && armedPeriod_ > 0.0;
            const double aim = armed ? armedPeriod_ : expectedPeriod_;
            const double lateness = actual - aim;
            if (lateness > kStallLimitSeconds) {
                stalledSeconds = lateness;
            } else {
                // A firing more than a period late stalled; it teaches nothing about the timer.
                if (armed && lateness <= aim) {
                    ReportPeriodicError_(aim, actual);
                }
                start = periodStart_ + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(expectedPeriod_));
            }
        }
        expectedPeriod_ = expectedPeriod;
        // Cleared so the next firing is measured only if CorrectClockPeriodForAverageError records
        // the period it was armed with.
        armedPeriod_ = 0.0;
        periodStart_ = start;
    }
    // The warning is written after the lock is released, so console output never holds up the
    // timer thread or the statistics thread.
    if (stalledSeconds) {
        fennic::CoutBuffer() << "WARNING: MIDI clock fired " << std::fixed << std::setprecision(1)
                             << *stalledSeconds * 1e3 << " ms behind its time (limit "
                             << kStallLimitSeconds * 1e3 << " ms); its timing starts anew." << fennic::endl;
    }
}

double MidiClockChrono::GetSecondsSinceStart(TimePoint now) const
{
    std::lock_guard guard(mutex_);
    return GetTimeDifferenceSeconds(now, periodStart_);
}

// Records the period being armed, which the next StartPeriod_ measures against. The first reported
// error becomes the whole correction. After more than kErrorWindow further errors, the window's
// average is added to it and the window restarts. Example: correction 0.0003 s turns a 0.020 s
// period into 0.0197 s.
double MidiClockChrono::CorrectClockPeriodForAverageError(double period)
{
    std::lock_guard guard(mutex_);
    armedPeriod_ = period;
    if (!hasCorrection_) {
        return period;
    }
    if (errorCount_ > kErrorWindow) {
        correction_ += GetAverageError_();
        ResetPeriodicErrors_();
    }
    const double corrected = period - correction_;
    // A period shorter than the correction would come out negative and could not be armed.
    if (corrected < 0.0) {
        // The learning starts over; the grid stays.
        ResetCorrection_();
        return period;
    }
    return corrected;
}

void MidiClockChrono::ResetErrorCorrection()
{
    std::lock_guard guard(mutex_);
    // With expectedPeriod_ at 0, the next Start opens its period at the firing time and measures
    // nothing.
    expectedPeriod_ = 0.0;
    armedPeriod_ = 0.0;
    ResetCorrection_();
}

void MidiClockChrono::ResetCorrection_()
{
    hasCorrection_ = false;
    correction_ = 0.0;
    ResetPeriodicErrors_();
}

void MidiClockChrono::ResetPeriodicErrors_()
{
    periodicErrors_.fill(0.0);
    nextError_ = 0;
    errorCount_ = 0;
}

void MidiClockChrono::ReportPeriodicError_(double expected, double actual)
{
    const double error = actual - expected;
    // The first error is taken as is, so correction begins at once instead of after a full window.
    if (!hasCorrection_) {
        correction_ = error;
        hasCorrection_ = true;
        return;
    }
    periodicErrors_[nextError_] = error;
    // The window is a ring, so once full it holds the latest kErrorWindow errors.
    nextError_ = (nextError_ + 1) % kErrorWindow;
    ++errorCount_;
}

double MidiClockChrono::GetAverageError_() const
{
    return std::accumulate(periodicErrors_.begin(), periodicErrors_.end(), 0.0) /
           static_cast<double>(kErrorWindow);
}

void MidiClockChrono::ReportClockTime(double clockTime)
{
    std::lock_guard guard(mutex_);
    clockTimeSum_ += clockTime;
    ++clockTimeCount_;
}

// Time from the firing's start up to now, the part spent before the tick work, added to the
// overhead sum without counting a period.
void MidiClockChrono::StopOverhead(TimePoint now)
{
    std::lock_guard guard(mutex_);
    overheadNanoSeconds_ += NanoSecondsSince(now, firingStart_);
}

void MidiClockChrono::StopTotal(TimePoint now)
{
    std::lock_guard guard(mutex_);
    AddTotalNanoSeconds_(NanoSecondsSince(now, firingStart_));
}

void MidiClockChrono::AddTotalNanoSeconds_(std::uint64_t nanoSeconds)
{
    ++periodCount_;
    totalNanoSeconds_ += nanoSeconds;
    // Once the count is reached, every further firing notifies again until the statistics thread
    // takes the report and zeroes periodCount_.
    if (periodCount_ >= reportInterval_) {
        reportDue_ = true;
        reportCondition_.notify_one();
    }
}

// Called with mutex_ held. It zeroes what it reports and returns an empty string when nothing was
// measured, so RunLoop then sends nothing.
std::string MidiClockChrono::TakeReport_()
{
    reportDue_ = false;
    if (periodCount_ == 0 && clockTimeCount_ == 0) {
        return {};
    }
    std::uint64_t averageOverhead = 0;
    std::uint64_t averageTotal = 0;
    if (periodCount_ != 0) {
        averageOverhead = overheadNanoSeconds_ / periodCount_;
        averageTotal = totalNanoSeconds_ / periodCount_;
        periodCount_ = 0;
        overheadNanoSeconds_ = 0;
        totalNanoSeconds_ = 0;
    }
    std::ostringstream text;
    text << "MidiClockChrono averageOverheadNanoSeconds = " << averageOverhead << '\n'
         << "averageTotalNanoSeconds = " << averageTotal << '\n';
    if (clockTimeCount_ != 0) {
        const std::uint64_t expected = ToNanoSeconds(clockTimeSum_ / static_cast<double>(clockTimeCount_));
        clockTimeSum_ = 0.0;
        clockTimeCount_ = 0;
        text << "averageExpectedClockTime nanoseconds = " << expected << '\n';
        // A percentage of nothing is left out.
        if (averageTotal != 0) {
            // Example: averageTotal 21,000,000 ns and expected 20,000,000 ns give (21 - 20) / 21 ×
            // 100 ≈ 4.76 %.
            text << "Percent Error = "
                 << (static_cast<double>(averageTotal) - static_cast<double>(expected)) * 100.0 /
                        static_cast<double>(averageTotal)
                 << "%\n";
        }
        if (expected != 0) {
            text << "Overhead as percentage of expected clock time = "
                 << static_cast<double>(averageOverhead) * 100.0 / static_cast<double>(expected) << "%\n";
        }
        text << "GetAverageError() = " << GetAverageError_() << '\n'
             << "initialPeriodicError = " << correction_ << '\n';
    }
    return text.str();
}

void MidiClockChrono::RunLoop()
{
    fennic::threadNames.SetNameOfCurrentThread("MidiClockChrono::RunLoop");
    try {
        std::unique_lock lock(mutex_);
        for (;;) {
            // The predicate guards against spurious wakeups and against a notify that came before
            // the wait.
            reportCondition_.wait(lock, [this] { return reportDue_ || !run_; });
            // Read under the lock before unlocking, so a shutdown that comes during the send still
            // lets the loop finish this round and return.
            const bool last = !run_;
            const std::string report = TakeReport_();
            // Unlocked while sending, so firings that take mutex_ are not held up by the GUI
            // dispatcher.
            lock.unlock();
            if (!report.empty()) {
                try {
                    notify::guiDispatcher.SendMidiClockDebugMessage(report);
                } catch (...) {
                    BrixLogCurrentException(__FILE__, __LINE__);
                }
            }
            if (last) {
                return;
            }
            lock.lock();
        }
    } catch (...) {
        // An exception outside the send ends the thread; later reports are then never sent, but
        // the destructor's join still returns.
        BrixLogCurrentException(__FILE__, __LINE__);
    }
}

std::int64_t MidiClockChrono::GetTimeDifferenceNanoSeconds(TimePoint a, TimePoint b)
{
    // Truncates toward zero and is negative when a is before b.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(a - b).count();
}

double MidiClockChrono::GetTimeDifferenceSeconds(TimePoint a, TimePoint b)
{
    return std::chrono::duration<double>(a - b).count();
}
