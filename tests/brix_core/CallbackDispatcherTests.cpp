/*
 * Tests of notify::CallbackDispatcher, which keeps callbacks registered per target pointer and
 * name. Notify calls the callbacks registered under a name, in the order they were added, and
 * passes them the data pointer. RemoveCallbacksForTarget drops every callback of one target. The
 * tests pin down what happens when callbacks re-enter the dispatcher: nested notifies, additions
 * and removals during a dispatch, and exceptions. On other threads, removal is expected to wait
 * for a running callback, and a stress run mixes notifies with churning registrations. Signal
 * objects order the threads: Raise, WaitFor with a time-out, and IsRaised.
 */
#include "Signal.h"

#include <brix_core/CallbackDispatcher.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace callback_dispatcher_tests {

namespace {

using namespace std::chrono_literals;

TEST(CallbackDispatcher, NotifyCallsTheNamesCallbacksInOrderWithTheData) {
    notify::CallbackDispatcher dispatcher;
    int first = 0;
    int second = 0;
    std::vector<std::string> calls;
    dispatcher.AddCallback(&first, "songLoaded", [&](void* data) {
        calls.push_back("first " + std::to_string(*static_cast<int*>(data)));
    });
    dispatcher.AddCallback(&second, "songLoaded", [&](void* data) {
        calls.push_back("second " + std::to_string(*static_cast<int*>(data)));
    });
    dispatcher.AddCallback(&second, "statusPulse", [&](void*) { calls.push_back("pulse"); });

    int value = 7;
    dispatcher.Notify("songLoaded", &value);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "second 7"}));

    // Only &first's registration goes; &second keeps its callbacks under both names, so the next
    // two notifies give "second 7" and then "pulse".
    dispatcher.RemoveCallbacksForTarget(&first);
    calls.clear();
    dispatcher.Notify("songLoaded", &value);
    dispatcher.Notify("statusPulse", nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"second 7", "pulse"}));
}

TEST(CallbackDispatcher, NotifyFromInsideACallbackRunsTheInnerCallbacksFirst) {
    notify::CallbackDispatcher dispatcher;
    int outer = 0;
    int inner = 0;
    std::vector<std::string> calls;
    dispatcher.AddCallback(&outer, "outer", [&](void*) {
        calls.push_back("outer begins");
        // The nested Notify must finish inside this callback before it goes on, so the inner call
        // lands between the outer two entries.
        dispatcher.Notify("inner", nullptr);
        calls.push_back("outer ends");
    });
    dispatcher.AddCallback(&inner, "inner", [&](void*) { calls.push_back("inner"); });

    dispatcher.Notify("outer", nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
}

TEST(CallbackDispatcher, TargetRemovedByAnEarlierCallbackOfTheSameDispatchIsSkipped) {
    notify::CallbackDispatcher dispatcher;
    int remover = 0;
    int removed = 0;
    int removedCalls = 0;
    // The remover is registered first, so within one dispatch its removal comes before the removed
    // target's turn, and that turn must then be skipped.
    dispatcher.AddCallback(&remover, "n", [&](void*) { dispatcher.RemoveCallbacksForTarget(&removed); });
    dispatcher.AddCallback(&removed, "n", [&](void*) { ++removedCalls; });

    dispatcher.Notify("n", nullptr);
    EXPECT_EQ(removedCalls, 0);
}

TEST(CallbackDispatcher, CallbackMayRemoveItsOwnTargetWithoutDeadlock) {
    notify::CallbackDispatcher dispatcher;
    int self = 0;
    int calls = 0;
    dispatcher.AddCallback(&self, "n", [&](void*) {
        ++calls;
        // Removing its own target from inside its callback must return without waiting on itself.
        // That drops the second registration before its turn, and the second Notify finds nothing,
        // so calls stays at 1.
        dispatcher.RemoveCallbacksForTarget(&self);
    });
    dispatcher.AddCallback(&self, "n", [&](void*) { ++calls; });

    dispatcher.Notify("n", nullptr);
    dispatcher.Notify("n", nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(CallbackDispatcher, CallbackAddedDuringADispatchIsNotCalledByIt) {
    notify::CallbackDispatcher dispatcher;
    int adder = 0;
    int added = 0;
    int addedCalls = 0;
    dispatcher.AddCallback(&adder, "n", [&](void*) {
        // Each dispatch by the adder registers another callback, but not for the dispatch already
        // running. After the adder is removed, the next Notify calls the single registration made
        // so far.
        dispatcher.AddCallback(&added, "n", [&](void*) { ++addedCalls; });
    });
    dispatcher.Notify("n", nullptr);
    EXPECT_EQ(addedCalls, 0);
    dispatcher.RemoveCallbacksForTarget(&adder);
    dispatcher.Notify("n", nullptr);
    EXPECT_EQ(addedCalls, 1);
}

TEST(CallbackDispatcher, ExceptionFromACallbackReachesTheNotifierAndLeavesTheHubUsable) {
    notify::CallbackDispatcher dispatcher;
    int thrower = 0;
    dispatcher.AddCallback(&thrower, "n", [](void*) { throw std::runtime_error("callback failed"); });
    // The exception leaves Notify through the notifier.
    EXPECT_THROW(dispatcher.Notify("n", nullptr), std::runtime_error);
    // The failed call no longer counts as running: removal returns at once.
    dispatcher.RemoveCallbacksForTarget(&thrower);
    EXPECT_NO_THROW(dispatcher.Notify("n", nullptr));
}

TEST(CallbackDispatcher, RemovalOnAnotherThreadWaitsUntilTheRunningCallbackReturns) {
    notify::CallbackDispatcher dispatcher;
    int target = 0;
    Signal entered;
    Signal release;
    Signal removed;
    std::atomic<int> probes{0};
    std::atomic<bool> removedBeforeCallbackReturned{false};
    dispatcher.AddCallback(&target, "block", [&](void*) {
        entered.Raise();
        // Holds the callback running, for up to 10 s, until the main thread releases it. It then
        // records whether removal had already finished.
        release.WaitFor(10s);
        removedBeforeCallbackReturned = removed.IsRaised();
    });
    dispatcher.AddCallback(&target, "probe", [&](void*) { ++probes; });

    std::thread notifier([&] { dispatcher.Notify("block", nullptr); });
    // The remover starts only after the callback has entered, so its removal meets a callback that
    // is still running.
    ASSERT_TRUE(entered.WaitFor(10s));
    std::thread remover([&] {
        dispatcher.RemoveCallbacksForTarget(&target);
        removed.Raise();
    });
    // The remover drops the registrations and starts waiting under one hold of the lock, so once a
    // probe no longer arrives it is waiting for the blocked callback.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    bool registrationsGone = false;
    while (!registrationsGone && std::chrono::steady_clock::now() < deadline) {
        const int before = probes;
        dispatcher.Notify("probe", nullptr);
        // A probe that no longer counts means the target's registrations are gone, while the
        // blocked "block" callback still runs.
        registrationsGone = probes == before;
        std::this_thread::yield();
    }
    EXPECT_TRUE(registrationsGone);
    // Removal must still be waiting here, because the callback has not returned.
    EXPECT_FALSE(removed.IsRaised());
    release.Raise();
    notifier.join();
    remover.join();
    EXPECT_FALSE(removedBeforeCallbackReturned);
    EXPECT_TRUE(removed.IsRaised());
}

TEST(CallbackDispatcher, ConcurrentNotifiesAddsAndRemovesReachEveryStayingTargetEveryTime) {
    notify::CallbackDispatcher dispatcher;
    constexpr int kNotifiers = 4;
    constexpr int kNotifies = 2000;
    constexpr int kChurners = 2;
    constexpr int kChurns = 500;

    int staying = 0;
    std::atomic<int> stayingCalls{0};
    dispatcher.AddCallback(&staying, "n", [&](void*) { ++stayingCalls; });

    // Targets that come and go; they live until the end of the test, so a late call is harmless
    // here, and the count shows nothing runs after removal returned.
    struct Churned {
        std::atomic<int> callsAfterRemoval{0};
        std::atomic<bool> removed{false};
    };
    // Each churner has its own target, and these live until the threads are joined.
    std::vector<Churned> churned(kChurners);

    std::vector<std::thread> threads;
    for (int t = 0; t < kNotifiers; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kNotifies; ++i) {
                dispatcher.Notify("n", nullptr);
            }
        });
    }
    for (int t = 0; t < kChurners; ++t) {
        threads.emplace_back([&, t] {
            Churned& self = churned[t];
            for (int i = 0; i < kChurns; ++i) {
                // Cleared before each re-add and set only after removal has returned. A call that
                // sees it set is therefore a callback that ran after RemoveCallbacksForTarget
                // returned.
                self.removed = false;
                dispatcher.AddCallback(&self, "n", [&self](void*) {
                    if (self.removed) {
                        ++self.callsAfterRemoval;
                    }
                });
                dispatcher.RemoveCallbacksForTarget(&self);
                self.removed = true;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The staying target is registered throughout, so each of the 4 × 2000 = 8000 notifies must
    // reach it despite the concurrent adds and removes.
    EXPECT_EQ(stayingCalls, kNotifiers * kNotifies);
    for (const Churned& c : churned) {
        EXPECT_EQ(c.callsAfterRemoval, 0);
    }
}

}  // namespace
}  // namespace callback_dispatcher_tests
