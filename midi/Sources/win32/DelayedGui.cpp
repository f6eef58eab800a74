/*
 * Runs a worker thread that hands ticks to a callback after a delay that can be changed.
 * SignalDelayedCallback queues a tick with a due time of now plus the current delay and wakes the
 * thread. RunLoop sleeps until the queue has an entry or shutdown begins, then waits on a waitable
 * timer until the front entry is due, for at most two seconds. It then takes that entry and
 * reports it. One mutex guards the queue, the delay and the run flag, and Reset drops every
 * pending tick.
 */
#include "DelayedGui.h"

#include <brix_core/BrixLog.h>
#include <fennic/CoutBuffer.h>

#include <cmath>
#include <exception>
#include <utility>

namespace {
// Cap on a single timer wait. If the timer has not signalled by then, the tick is reported at
// once.
constexpr DWORD kMaxWaitMilliseconds = 2000;
}  // namespace

DelayedGui::DelayedGui(std::function<void(unsigned int)> callback, double secondsDelay)
    : secondsDelay_(secondsDelay),
      timer_(CreateWaitableTimerW(nullptr, FALSE, u"DelayedCallbackTimer")),
      callback_(std::move(callback)),
      thread_([this] { ThreadProcedure(); })
{
}

DelayedGui::~DelayedGui()
{
    {
        std::lock_guard guard(mutex_);
        shouldRun_ = false;
    }
    // The notify comes after the lock is released, and the join comes before CloseHandle, so the
    // thread's last timer calls still use an open handle.
    wakeUp_.notify_all();
    thread_.join();
    CloseHandle(timer_);
    queue_.clear();
}

void DelayedGui::SignalDelayedCallback(unsigned int tick)
{
    {
        std::lock_guard guard(mutex_);
        // The delay is read when the tick is signalled, so a later SetSecondsDelay only affects
        // later ticks. For example, a delay of 0.22 s gives due = now + 220 ms.
        const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(secondsDelay_));
        queue_.push_back({tick, Clock::now() + delay});
    }
    wakeUp_.notify_one();
}

bool DelayedGui::GetNextTickIndex(unsigned int* tick)
{
    std::lock_guard guard(mutex_);
    if (queue_.empty()) {
        return false;
    }
    *tick = queue_.front().tick;
    queue_.pop_front();
    return true;
}

bool DelayedGui::TakeDueTick(Clock::time_point now, unsigned int* tick)
{
    std::lock_guard guard(mutex_);
    // Only the front entry is examined, so ticks come out in the order they were signalled.
    if (queue_.empty() || queue_.front().due > now) {
        return false;
    }
    *tick = queue_.front().tick;
    queue_.pop_front();
    return true;
}

bool DelayedGui::GetNextDueTime(Clock::time_point* due)
{
    std::lock_guard guard(mutex_);
    if (queue_.empty()) {
        return false;
    }
    *due = queue_.front().due;
    return true;
}

bool DelayedGui::HasScheduledCallbacks()
{
    std::lock_guard guard(mutex_);
    return !queue_.empty();
}

void DelayedGui::Reset()
{
    std::lock_guard guard(mutex_);
    queue_.clear();
}

double DelayedGui::GetSecondsDelay()
{
    std::lock_guard guard(mutex_);
    return secondsDelay_;
}

void DelayedGui::SetSecondsDelay(double seconds)
{
    std::lock_guard guard(mutex_);
    secondsDelay_ = seconds;
}

bool DelayedGui::GetShouldRun()
{
    std::lock_guard guard(mutex_);
    return shouldRun_;
}

void DelayedGui::ThreadProcedure()
{
    try {
        RunLoop();
    } catch (...) {
        BrixLogCurrentException(__FILE__, __LINE__);
    }
}

bool DelayedGui::WaitForTick()
{
    std::unique_lock lock(mutex_);
    // The predicate guards against spurious wakeups. Once shouldRun_ is false, the loop ends even
    // if ticks are still queued, and those ticks are never reported.
    wakeUp_.wait(lock, [this] { return !shouldRun_ || !queue_.empty(); });
    return shouldRun_;
}

void DelayedGui::RunLoop()
{
    while (WaitForTick()) {
        Clock::time_point due;
        if (!GetNextDueTime(&due)) {
            continue;  // reset meanwhile
        }
        Clock::time_point now = Clock::now();
        if (due > now) {
            // Relative due time in 100 ns units, negative for SetWaitableTimer.
            const auto hundredsOfNanoseconds = std::chrono::duration<double, std::ratio<1, 10000000>>(due - now).count();
            LARGE_INTEGER dueTime{};
            // With 0.15 s left, the count is 1,500,000 and QuadPart is -1500000; the negative
            // value makes the time relative.
            dueTime.QuadPart = -static_cast<LONGLONG>(std::llround(hundredsOfNanoseconds));
            SetWaitableTimer(timer_, &dueTime, 0, nullptr, nullptr, FALSE);
            // The wait holds no mutex, so signalling and Reset go on meanwhile. The destructor's
            // join waits for this wait to end.
            const DWORD waitResult = WaitForSingleObject(timer_, kMaxWaitMilliseconds);
            now = Clock::now();
            if (waitResult != WAIT_OBJECT_0) {
                fennic::CoutBuffer() << "WARNING: DelayedGui returned early with waitResult = " << waitResult
                                     << fennic::endl;
                // The timer failed us: report the tick now rather than never.
                now = Clock::time_point::max();
            }
        }
        unsigned int tick = 0;
        // The queue is checked again because a Reset during the wait may have emptied it. With now
        // set to max, any front entry counts as due.
        if (TakeDueTick(now, &tick)) {
            ReportTick(tick);
        }
    }
}

void DelayedGui::ReportTick(unsigned int tick)
{
    try {
        // The callback runs on the worker thread with no lock held. An exception is logged so that
        // the loop goes on.
        callback_(tick);
    } catch (...) {
        BrixLogCurrentException(__FILE__, __LINE__);
    }
}
