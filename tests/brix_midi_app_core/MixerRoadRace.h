#pragma once

#include "Fixtures.h"

#include "TarnwickMixer.h"
#include "TestWatchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace mixer_test {

// Holds one road of the mixer between its copy and its send (the mixer's stored hook) on a thread of
// its own, while other threads meet it: a second road started here, or the player's own threads. It
// tells when a road waits for the held one's send (the send-waits hook). The hooks are the race's
// while it lives; set them before any other thread uses the mixer. Roads that deadlock end the program,
// naming the step each road and the test were at (a watchdog).
class RoadRace {
public:
    explicit RoadRace(TarnwickMixer& mixer) : mixer_(mixer)
    {
        mixer_.SetChangeStoredHook([this] { held_.Pass(); });
        mixer_.SetSendWaitsHook([this] {
            {
                std::lock_guard lock(mutex_);
                ++waits_;
            }
            changed_.notify_all();
        });
    }
    ~RoadRace()
    {
        Finish();
        mixer_.SetChangeStoredHook(nullptr);
        mixer_.SetSendWaitsHook(nullptr);
    }
    RoadRace(const RoadRace&) = delete;
    RoadRace& operator=(const RoadRace&) = delete;

    // Starts road on a thread and waits until it is held between its copy and its send.
    bool Hold(std::function<void()> road)
    {
        StartHeld(std::move(road));
        watchdog_.Step("test", "waits until the held road is held");
        return WaitUntilHeldFor(kTimeout);
    }
    // Starts road on a thread, to be held between its copy and its send when it comes there.
    void StartHeld(std::function<void()> road)
    {
        held_.Arm();
        first_ = std::thread([this, road = std::move(road)] {
            Run("held road (held between its copy and its send until let go)", road, firstError_, firstDone_);
        });
    }
    bool WaitUntilHeldFor(std::chrono::milliseconds timeout) { return held_.WaitUntilHeld(timeout); }
    // Starts road on a second thread.
    void Start(std::function<void()> road)
    {
        second_ = std::thread([this, road = std::move(road)] { Run("second road", road, secondError_, secondDone_); });
    }
    // Waits until a road waits for the held road's send; false if none did in time.
    bool WaitUntilARoadWaits() { return WaitUntilRoadsWait(1); }
    // Waits until `count` roads in all came to wait for the send lock; false if fewer did in time.
    bool WaitUntilRoadsWait(int count)
    {
        watchdog_.Step("test", "waits until roads wait for the held road's send");
        return WaitFor([this, count] { return waits_ >= count; });
    }
    // Starts road on a second thread and waits until it ended or waits for the held road's send:
    // true when it waited.
    bool Meanwhile(std::function<void()> road)
    {
        Start(std::move(road));
        watchdog_.Step("test", "waits until the second road ends or waits for the held road's send");
        EXPECT_TRUE(WaitFor([this] { return waits_ > 0 || secondDone_; }))
            << "the second road neither ended nor waited";
        std::lock_guard lock(mutex_);
        return waits_ > 0;
    }
    // Lets the held road send and waits for both roads to end.
    void Finish()
    {
        watchdog_.Step("test", "let the held road go on; waits for the roads to end");
        held_.Release();
        if (first_.joinable()) {
            first_.join();
        }
        if (second_.joinable()) {
            second_.join();
        }
    }
    // What the roads threw (null when nothing); read after Finish.
    std::exception_ptr FirstError() const { return firstError_; }
    std::exception_ptr SecondError() const { return secondError_; }

private:
    static constexpr std::chrono::seconds kTimeout{20};

    void Run(const char* name, const std::function<void()>& road, std::exception_ptr& error, bool& done)
    {
        watchdog_.Step(name, "on its way");
        try {
            road();
        } catch (...) {
            error = std::current_exception();
        }
        watchdog_.Step(name, "ended");
        Signal(done);
    }
    void Signal(bool& flag)
    {
        {
            std::lock_guard lock(mutex_);
            flag = true;
        }
        changed_.notify_all();
    }
    template <class Done>
    bool WaitFor(Done done)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kTimeout, done);
    }

    TarnwickMixer& mixer_;
    brix::test::TestWatchdog watchdog_;
    app_test::HoldGate held_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int waits_ = 0;
    bool firstDone_ = false;
    bool secondDone_ = false;
    std::exception_ptr firstError_;
    std::exception_ptr secondError_;
    std::thread first_;
    std::thread second_;
};

}  // namespace mixer_test
