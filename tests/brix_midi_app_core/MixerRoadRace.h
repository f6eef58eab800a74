#pragma once

#include "Fixtures.h"

#include "TarnwickMixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace mixer_test {

// Holds one road of the mixer between its copy and its send (the mixer's stored hook) on a thread of
// its own, while other threads meet it: a second road started here, or the player's own threads. It
// tells when a road waits for the held one's send (the send-waits hook). The hooks are the race's
// while it lives; set them before any other thread uses the mixer.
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
        return WaitUntilHeldFor(kTimeout);
    }
    // Starts road on a thread, to be held between its copy and its send when it comes there.
    void StartHeld(std::function<void()> road)
    {
        held_.Arm();
        first_ = std::thread([this, road = std::move(road)] { Run(road, firstError_, firstDone_); });
    }
    bool WaitUntilHeldFor(std::chrono::milliseconds timeout) { return held_.WaitUntilHeld(timeout); }
    // Starts road on a second thread.
    void Start(std::function<void()> road)
    {
        second_ = std::thread([this, road = std::move(road)] { Run(road, secondError_, secondDone_); });
    }
    // Waits until a road waits for the held road's send; false if none did in time.
    bool WaitUntilARoadWaits() { return WaitUntilRoadsWait(1); }
    // Waits until `count` roads in all came to wait for the send lock; false if fewer did in time.
    bool WaitUntilRoadsWait(int count)
    {
        return WaitFor([this, count] { return waits_ >= count; });
    }
    // Starts road on a second thread and waits until it ended or waits for the held road's send:
    // true when it waited.
    bool Meanwhile(std::function<void()> road)
    {
        Start(std::move(road));
        EXPECT_TRUE(WaitFor([this] { return waits_ > 0 || secondDone_; }))
            << "the second road neither ended nor waited";
        std::lock_guard lock(mutex_);
        return waits_ > 0;
    }
    // Lets the held road send and waits for both roads to end. Roads that cannot end are deadlocked:
    // the test fails, and the program ends here, since their threads can never be joined.
    void Finish()
    {
        held_.Release();
        if (!WaitFor([this] { return (!first_.joinable() || firstDone_) && (!second_.joinable() || secondDone_); })) {
            ADD_FAILURE() << "the roads did not end: deadlocked";
            std::fflush(stdout);
            std::abort();
        }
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

    void Run(const std::function<void()>& road, std::exception_ptr& error, bool& done)
    {
        try {
            road();
        } catch (...) {
            error = std::current_exception();
        }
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
