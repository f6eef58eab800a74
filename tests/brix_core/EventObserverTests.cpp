/*
 * Checks that notify::SendEngineEvent passes each engine event to every notify::EventObserver that
 * registered a kind number for it. The callback gets the kind, the value, the text and the context
 * given to SetCallbackFunc. Recorder turns callbacks into a locked list of tuples, so a test can
 * compare the whole sequence at once. Later tests cover re-registering, an observer with no
 * callback, and changing or destroying an observer from inside its own callback. Two threaded
 * tests check that destruction waits for a running callback and that no callback arrives after the
 * destructor returns.
 */
#include "Signal.h"

#include <brix_core/EventObserver.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using notify::EngineEvent;
using Received = std::tuple<int, int, std::string, void*>;

// Collects what the callback receives.
struct Recorder {
    // Callbacks may run on engine threads, so every append takes this lock.
    std::mutex mutex;
    std::vector<Received> received;

    // The lambda captures this, so the Recorder must outlive any send that can still reach the
    // callback.
    notify::EventObserver::CallbackFunc Callback() {
        return [this](int kind, int value, const char* text, void* context) {
            std::lock_guard lock(mutex);
            // The text is copied into a std::string, so the recorded value stays valid after the
            // sender's buffer is gone.
            received.emplace_back(kind, value, text, context);
        };
    }
};

// The main window's registration: the order and the kind numbers it uses.
void RegisterLikeTheMainWindow(notify::EventObserver& observer) {
    // The kinds are registered in a different order from their numbers, so the first test also
    // shows that the mapping does not depend on registration order.
    observer.RegisterPageNum(12);
    observer.RegisterPlayhead(13);
    observer.RegisterPlaybackStarted(0);
    observer.RegisterPlaybackStopped(1);
    observer.RegisterPlaybackPaused(2);
    observer.RegisterPlaybackFading(3);
    observer.RegisterKey(5);
    observer.RegisterTempo(6);
    observer.RegisterMeter(7);
    observer.RegisterTransposition(8);
    observer.RegisterTempoScale(9);
    observer.RegisterVampOn(20);
    observer.RegisterVampOff(21);
    observer.RegisterBarBeat(10);
    observer.RegisterSongTitle(14);
    observer.RegisterSongLoaded(15);
    observer.RegisterStatusFlowControl(4);
    observer.RegisterMidiNotification(18);
    observer.RegisterLearnedMIDICommand(16);
    observer.RegisterMIDICommandCanceled(17);
    observer.RegisterProgramChange(19);
    observer.RegisterStatusVolume(22);
    observer.RegisterMarker(11);
    observer.RegisterPlaybackError(23);
}

TEST(EventObserver, EveryRegisteredEventReachesTheCallbackWithItsKindValueTextAndContext) {
    Recorder recorder;
    // The address of context is what every callback must get back as its last argument.
    int context = 0;
    notify::EventObserver observer;
    observer.SetCallbackFunc(recorder.Callback(), &context);
    RegisterLikeTheMainWindow(observer);

    struct Case {
        EngineEvent event;
        int kind;
    };
    const Case cases[] = {
        {EngineEvent::PlaybackStarted, 0},   {EngineEvent::PlaybackStopped, 1},
        {EngineEvent::PlaybackPaused, 2},    {EngineEvent::PlaybackFading, 3},
        {EngineEvent::StatusFlowControl, 4}, {EngineEvent::Key, 5},
        {EngineEvent::Tempo, 6},             {EngineEvent::Meter, 7},
        {EngineEvent::Transposition, 8},     {EngineEvent::TempoScale, 9},
        {EngineEvent::BarBeat, 10},          {EngineEvent::Marker, 11},
        {EngineEvent::PageNum, 12},          {EngineEvent::Playhead, 13},
        {EngineEvent::SongTitle, 14},        {EngineEvent::SongLoaded, 15},
        {EngineEvent::LearnedMIDICommand, 16}, {EngineEvent::MIDICommandCanceled, 17},
        {EngineEvent::MidiNotification, 18}, {EngineEvent::ProgramChange, 19},
        {EngineEvent::VampOn, 20},           {EngineEvent::VampOff, 21},
        {EngineEvent::StatusVolume, 22},     {EngineEvent::PlaybackError, 23},
    };
    // Adding an EngineEvent without adding a case here breaks the build, so this test keeps
    // covering every event.
    static_assert(std::size(cases) == notify::kEngineEventCount);
    std::vector<Received> expected;
    for (const Case& c : cases) {
        const std::string text = "text " + std::to_string(c.kind);
        // Value 1000 + kind and text "text <kind>" make each delivery distinguishable; for
        // example, Tempo must arrive as (6, 1006, "text 6", &context).
        notify::SendEngineEvent(c.event, 1000 + c.kind, text);
        expected.emplace_back(c.kind, 1000 + c.kind, text, &context);
    }
    // The vectors are compared right after the sends with no waiting, so delivery must be
    // synchronous and in send order.
    EXPECT_EQ(recorder.received, expected);
}

TEST(EventObserver, OnlyRegisteredEventsArriveAndRegisteringAgainReplacesTheKind) {
    Recorder first;
    Recorder second;
    notify::EventObserver a;
    notify::EventObserver b;
    a.SetCallbackFunc(first.Callback(), nullptr);
    b.SetCallbackFunc(second.Callback(), nullptr);
    a.RegisterPlayhead(13);
    b.RegisterSongLoaded(15);
    // Only a registered Playhead and only b registered SongLoaded, so the Tempo send below reaches
    // neither observer.
    notify::SendEngineEvent(EngineEvent::Playhead, 960);
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "2A");
    notify::SendEngineEvent(EngineEvent::Tempo, 0, "120");
    // Registering Playhead again replaces 13 with 99 rather than adding a second delivery, so the
    // next Playhead arrives once, as kind 99.
    a.RegisterPlayhead(99);
    notify::SendEngineEvent(EngineEvent::Playhead, 1920);
    EXPECT_EQ(first.received, (std::vector<Received>{{13, 960, "", nullptr}, {99, 1920, "", nullptr}}));
    EXPECT_EQ(second.received, (std::vector<Received>{{15, 0, "2A", nullptr}}));
}

TEST(EventObserver, WithoutACallbackEventsAreDropped) {
    notify::EventObserver observer;
    observer.RegisterPlayhead(13);
    // This send is dropped, not stored: the recorder later sees only the value 2.
    notify::SendEngineEvent(EngineEvent::Playhead, 1);  // nothing to call
    Recorder recorder;
    observer.SetCallbackFunc(recorder.Callback(), nullptr);
    notify::SendEngineEvent(EngineEvent::Playhead, 2);
    EXPECT_EQ(recorder.received, (std::vector<Received>{{13, 2, "", nullptr}}));
}

TEST(EventObserver, ACallbackMayChangeItsObserverAndDestroyIt) {
    auto observer = std::make_unique<notify::EventObserver>();
    std::vector<int> kinds;
    observer->SetCallbackFunc(
        [&](int kind, int, const char*, void*) {
            kinds.push_back(kind);
            if (kind == 13) {
                observer->RegisterPlayhead(14);  // re-entrant: the lock is not held
            } else {
                observer.reset();  // destroyed from its own callback: not waited for
            }
        },
        nullptr);
    observer->RegisterPlayhead(13);
    // Trace: the first send arrives as 13 and re-registers as 14; the second arrives as 14 and
    // destroys the observer; the third finds no observer. So kinds stays {13, 14}.
    notify::SendEngineEvent(EngineEvent::Playhead);
    notify::SendEngineEvent(EngineEvent::Playhead);
    notify::SendEngineEvent(EngineEvent::Playhead);
    EXPECT_EQ(kinds, (std::vector<int>{13, 14}));
    EXPECT_EQ(observer, nullptr);
}

// The observer's owner destroys it while an engine thread is inside its callback: the destructor
// waits for the callback, and the callback never sees its observer's state destroyed.
TEST(EventObserver, AnObserverDestroyedDuringADispatchWaitsForTheCallback) {
    struct Owner {
        std::atomic<bool> alive{true};
        // Members are destroyed in reverse order, so the observer's destructor runs while alive is
        // still true and still in memory.
        notify::EventObserver observer;  // destroyed before alive
    };
    auto owner = std::make_unique<Owner>();
    Signal inCallback;
    Signal release;
    Signal destroyed;
    std::atomic<bool> ownerAliveAtReturn{false};
    Owner* raw = owner.get();
    owner->observer.SetCallbackFunc(
        [&, raw](int, int, const char*, void*) {
            inCallback.Raise();
            // Blocks the engine thread inside the dispatch until the main thread raises release,
            // while the owner is being destroyed on the gui thread.
            EXPECT_TRUE(release.WaitFor(std::chrono::seconds(30)));
            // True only if the Owner is still in memory and the gui thread's reset has not yet
            // returned when the callback finishes.
            ownerAliveAtReturn = raw->alive.load() && !destroyed.IsRaised();
        },
        nullptr);
    owner->observer.RegisterPlayhead(13);

    std::thread engine([] { notify::SendEngineEvent(EngineEvent::Playhead, 480); });
    // Destruction starts only once the engine thread is certainly inside the callback.
    ASSERT_TRUE(inCallback.WaitFor(std::chrono::seconds(30)));
    std::thread gui([&] {
        // The observer's destructor runs here and must block until the callback returns.
        owner.reset();
        destroyed.Raise();
    });
    // While the callback runs, the destructor must not return.
    EXPECT_FALSE(destroyed.WaitFor(std::chrono::milliseconds(100)));
    // Lets the callback finish, which lets the destructor and then destroyed.Raise() proceed.
    release.Raise();
    engine.join();
    gui.join();
    EXPECT_TRUE(ownerAliveAtReturn);
    EXPECT_TRUE(destroyed.IsRaised());
}

// Polls an atomic count until it reaches target; false after the timeout.
bool WaitForCount(const std::atomic<std::size_t>& count, std::size_t target) {
    // Thirty seconds bounds the wait, so a stalled engine fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (count < target) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // Yields instead of sleeping, so the engine threads keep running while the count is
        // polled.
        std::this_thread::yield();
    }
    return true;
}

// Engine threads send without pause while observers are made, registered and destroyed: no callback
// reaches an observer once its destructor has returned (ThreadSanitizer and AddressSanitizer also
// check every access).
TEST(EventObserver, NoCallbackArrivesAfterTheDestructorReturnsWhileEngineThreadsSend) {
    std::atomic<std::size_t> controlCalls{0};
    notify::EventObserver control;
    // The control observer lives through all rounds and counts BarBeat deliveries, which shows
    // that the engines are still making progress.
    control.SetCallbackFunc([&](int, int, const char*, void*) { ++controlCalls; }, nullptr);
    control.RegisterBarBeat(10);

    // Engine threads sending until the end of the test (also when an assertion ends it early).
    struct Engines {
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        Engines() {
            for (int t = 0; t < 3; ++t) {
                threads.emplace_back([this, t] {
                    while (!stop) {
                        // Thread 0 sends Playhead and threads 1 and 2 send BarBeat, so the round
                        // observers get both kinds while control counts only the BarBeat sends.
                        notify::SendEngineEvent(t == 0 ? EngineEvent::Playhead : EngineEvent::BarBeat,
                                                t, "1:1");
                    }
                });
            }
        }
        // Stops and joins every thread; destroying a joinable std::thread would call
        // std::terminate.
        ~Engines() {
            stop = true;
            for (std::thread& thread : threads) {
                thread.join();
            }
        }
    };
    auto engines = std::make_unique<Engines>();
    // Each round's counter outlives the round, so a stray late callback is counted, not a crash.
    std::vector<std::unique_ptr<std::atomic<std::size_t>>> counts;
    std::vector<std::size_t> atDestruction;
    for (int round = 0; round < 100; ++round) {
        counts.push_back(std::make_unique<std::atomic<std::size_t>>(0));
        auto observer = std::make_unique<notify::EventObserver>();
        observer->SetCallbackFunc(
            [counter = counts.back().get()](int, int, const char*, void*) { ++*counter; }, nullptr);
        observer->RegisterPlayhead(13);
        observer->RegisterBarBeat(10);
        // Let the engines reach the new observer.
        ASSERT_TRUE(WaitForCount(controlCalls, controlCalls + 2));
        observer.reset();
        // Snapshot taken right after the destructor returns; any later growth of this counter
        // would be a callback after destruction.
        atDestruction.push_back(counts.back()->load());
    }
    // After the last round, waits for 100 more deliveries to control, giving any late callback
    // time to happen.
    EXPECT_TRUE(WaitForCount(controlCalls, controlCalls + 100));  // more sends after the last round
    // Stops the engines first, so the counts compared below can no longer change.
    engines.reset();
    for (std::size_t round = 0; round < counts.size(); ++round) {
        EXPECT_EQ(counts[round]->load(), atDestruction[round]) << "round " << round;
    }
}

}  // namespace
