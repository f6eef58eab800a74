/*
 * Checks that when an AsyncStoppedThread's callback throws on its first call, the exception's
 * message is logged and the callback still runs for each later Signal. The call count is guarded
 * by a mutex and condition variable, so the test waits for each report before it signals again.
 */
#include "AsyncStoppedThread.h"

#include <brix_core/BrixLog.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace async_stopped_thread_test {

namespace {

using namespace std::chrono_literals;

TEST(AsyncStoppedThread, AReportThatThrowsIsLoggedAndLaterStopsAreStillReported)
{
    ClearBrixLogRecords();
    std::mutex mutex;
    std::condition_variable reported;
    int calls = 0;
    AsyncStoppedThread thread([&] {
        int call = 0;
        {
            std::lock_guard lock(mutex);
            call = ++calls;
        }
        reported.notify_all();
        if (call == 1) {
            throw std::runtime_error("listener failed");
        }
    });
    thread.Start();
    for (int i = 0; i < 3; ++i) {
        thread.Signal();
        std::unique_lock lock(mutex);
        // Waiting for the count to reach i + 1 before the next Signal keeps the three signals
        // apart, so a count of three shows that each one gave its own call.
        ASSERT_TRUE(reported.wait_for(lock, 5s, [&] { return calls == i + 1; })) << "signal " << i;
    }
    thread.ExitAndJoin();

    const auto records = GetBrixLogRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].message, "listener failed");
}

}  // namespace
}  // namespace async_stopped_thread_test
