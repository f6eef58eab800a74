#pragma once

#include <brix_player_core/PlayerOscCallback.h>

#include <brix_core/BrixEvent.h>
#include <brix_core/EventObserver.h>

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

class Interface;
class QThread;

namespace brix {

// Sends the show's OSC cues that the engine finds due, as UDP datagrams to their network destination
// (Interface::GetNetwork of the cue's network id), or, with no engine held, to 127.0.0.1 on the
// default port. Cues the engine asks to queue go to the main window through enqueueOscCommand.
//
// One sender thread, started with the object at time-critical priority, with its socket open before
// the first cue: a cue leaves as soon as it is due, the first of a show as quickly as the rest. Cues
// leave in the order they are due, those due together in the order they were handed over, so cues
// handed over in the order of their ticks reach a desk in that order.
// Every cue handed over goes, whether or not the engine still plays: the engine hands a cue over once
// the MIDI of its tick was sent, also when playback stopped right after that (a caesura, a song's end).
// A cue that still waits its delay is cancelled when the engine reports that playback stopped or
// paused, when the engine is released, and when this object is destroyed. A cue whose destination
// gives no valid address or port is not sent and not reported as sent.
//
// Owner: the main window controller (shared with the engine, which calls it). Threads: ExecuteEvent,
// EnqueueEvent and SetDefaultPort on any engine thread; SetInterface and ReleaseInterface on the GUI
// thread; the sends and OutgoingNotification on the sender thread. Lock: mutex_ guards the engine
// pointer, the count of its users, the default port and the queue; it is never held while the engine
// or the socket is called. The engine is called only through an EngineUse, and releasing or replacing
// it waits until no call is in flight, so the engine is always let go on the GUI thread.
// Stop guarantee: when the destructor returns the sender thread has ended; the cues due when it began
// were sent, those waiting a delay were not.
class BrixPlayerOscCallback : public QObject, public PlayerOscCallback {
    Q_OBJECT

public:
    explicit BrixPlayerOscCallback(unsigned short defaultPort);
    ~BrixPlayerOscCallback() override;

    BrixPlayerOscCallback(const BrixPlayerOscCallback&) = delete;
    BrixPlayerOscCallback& operator=(const BrixPlayerOscCallback&) = delete;

    // Sends the cue after delay milliseconds (see above); never waits.
    void ExecuteEvent(const CL::Osc& osc, unsigned int delay) override;
    // Emits enqueueOscCommand(osc, delay).
    void EnqueueEvent(const CL::Osc& osc, unsigned int delay) override;
    void SetDefaultPort(unsigned short port) override;

    void SetInterface(std::shared_ptr<Interface> engine);
    // Drops the engine and cancels the cues that wait.
    void ReleaseInterface();

signals:
    void enqueueOscCommand(CL::Osc osc, uint32_t delay);
    // A cue was handed to the socket (emitted on the sender thread).
    void OutgoingNotification();

private:
    // The engine while a call on it is in flight; null when none is held.
    class EngineUse {
    public:
        explicit EngineUse(BrixPlayerOscCallback& owner);
        ~EngineUse();
        EngineUse(const EngineUse&) = delete;
        EngineUse& operator=(const EngineUse&) = delete;
        Interface* operator->() const { return engine_; }
        explicit operator bool() const { return engine_ != nullptr; }

    private:
        BrixPlayerOscCallback& owner_;
        Interface* engine_;
    };

    // A cue handed over, waiting to be due.
    struct Pending {
        QString message;
        QHostAddress address;
        unsigned short port = 0;
        std::chrono::steady_clock::time_point due;
    };

    // Swaps in the engine once no call on the old one is in flight; the old one goes to the caller.
    std::shared_ptr<Interface> ExchangeInterface(std::shared_ptr<Interface> engine);
    // Drops every cue that still waits its delay; cues already due are sent.
    void CancelWaitingCues();
    // The sender thread: sends each cue when it is due, in order, until closing.
    void RunSender();

    mutable std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::condition_variable engineIdle_;
    std::shared_ptr<Interface> engine_;
    int engineUsers_ = 0;
    unsigned short defaultPort_;
    // Ordered by due time; cues due together in the order they were handed over.
    std::deque<Pending> queue_;
    bool closing_ = false;
    std::unique_ptr<QThread> sender_;
    // Last, so it is destroyed first: no stop report reaches a half-destroyed object.
    notify::EventObserver playbackObserver_;
};

}  // namespace brix
