#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace brix::test {

// Ends a test program that a deadlocked test would hold until CTest's time limit, and says where. The
// test's threads tell it the step each is at (Step); when none of them has moved on for `still`, it
// fails the test with the test's name and each thread's last step, and aborts the program: threads that
// cannot end can never be joined. A test that moves on, however slowly the machine runs it, is never
// ended. One per test that can deadlock, made before its threads start and destroyed after they are
// joined.
class TestWatchdog {
public:
    explicit TestWatchdog(std::chrono::seconds still = std::chrono::seconds(60)) : still_(still)
    {
        if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
            test_ = std::string(test->test_suite_name()) + "." + test->name();
        watcher_ = std::thread([this] { Watch(); });
    }
    ~TestWatchdog()
    {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        wake_.notify_all();
        watcher_.join();
    }
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

    // The thread named `thread` is at `step` now.
    void Step(const std::string& thread, std::string step)
    {
        std::lock_guard lock(mutex_);
        at_[thread] = std::move(step);
        lastStep_ = Clock::now();
    }

private:
    using Clock = std::chrono::steady_clock;

    void Watch()
    {
        std::unique_lock lock(mutex_);
        while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return ended_; })) {
            if (Clock::now() - lastStep_ >= still_) {
                std::string where;
                for (const auto& [thread, step] : at_)
                    where += "\n  " + thread + ": " + step;
                lock.unlock();
                ADD_FAILURE() << test_ << ": no thread moved on for " << still_.count()
                              << " s (deadlocked?); the threads were at:" << where;
                std::fflush(stdout);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds still_;
    std::string test_ = "(no test)";
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    Clock::time_point lastStep_ = Clock::now();
    std::map<std::string, std::string> at_;
    std::thread watcher_;
};

}  // namespace brix::test
