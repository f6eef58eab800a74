/*
 * Cues pass from ExecuteEvent, which finds each cue's destination and due time and inserts it into
 * queue_ in due order, to RunSender, which sleeps on queueChanged_ until the front cue is due,
 * pops it and sends it with mutex_ released. CancelWaitingCues, reached from playback stop and
 * pause reports, ReleaseInterface and the destructor, removes only cues not yet due. Each engine
 * call holds an EngineUse that counts itself in engineUsers_, and ExchangeInterface waits on
 * engineIdle_ for that count to reach zero before swapping engines.
 */
#include "BrixPlayerOscCallback.h"

#include "OscUdpClient.h"

#include <brix_player_core/Interface.h>

#include <QHostAddress>
#include <QThread>
#include <QtDebug>

#include <algorithm>
#include <limits>

namespace brix {

// The observer's callback ignores its arguments and only cancels waiting cues. The sender thread
// is started last, once every member it reads exists.
BrixPlayerOscCallback::BrixPlayerOscCallback(unsigned short defaultPort) : defaultPort_(defaultPort)
{
    playbackObserver_.SetCallbackFunc([this](int, int, const char*, void*) { CancelWaitingCues(); }, nullptr);
    playbackObserver_.RegisterPlaybackStopped(0);
    playbackObserver_.RegisterPlaybackPaused(0);
    sender_.reset(QThread::create([this] { RunSender(); }));
    sender_->setObjectName(QStringLiteral("osc_cue_sender"));
    sender_->start(QThread::TimeCriticalPriority);
}

// closing_ is set first, under the lock: from then on ExecuteEvent adds no cue, so the
// cancellation that follows cannot miss one, and RunSender returns once the due cues left in the
// queue are sent.
BrixPlayerOscCallback::~BrixPlayerOscCallback()
{
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    // The cues due by now still go; those waiting a delay do not.
    CancelWaitingCues();
    sender_->wait();
}

// The raw pointer is taken and counted under the same lock, so ExchangeInterface cannot swap the
// engine out while this use holds it. When no engine is held, nothing is counted.
BrixPlayerOscCallback::EngineUse::EngineUse(BrixPlayerOscCallback& owner) : owner_(owner)
{
    std::lock_guard lock(owner_.mutex_);
    engine_ = owner_.engine_.get();
    if (engine_ != nullptr) {
        ++owner_.engineUsers_;
    }
}

// Only a use that was counted uncounts itself. The wake-up comes after the lock is dropped.
BrixPlayerOscCallback::EngineUse::~EngineUse()
{
    if (engine_ == nullptr) {
        return;
    }
    {
        std::lock_guard lock(owner_.mutex_);
        --owner_.engineUsers_;
    }
    owner_.engineIdle_.notify_all();
}

std::shared_ptr<Interface> BrixPlayerOscCallback::ExchangeInterface(std::shared_ptr<Interface> engine)
{
    std::unique_lock lock(mutex_);
    // The predicate is checked again after each wake-up, so a use that began while this waited is
    // also waited for.
    engineIdle_.wait(lock, [this] { return engineUsers_ == 0; });
    std::swap(engine_, engine);
    // After the swap `engine` holds the old engine, so its last reference is dropped by the
    // caller.
    return engine;
}

void BrixPlayerOscCallback::ExecuteEvent(const CL::Osc& osc, unsigned int delay)
{
    // The delay runs from the hand-over, before the engine lookup, so the lookup's time is not
    // added: with delay 250 the cue is due 250 ms after this line.
    const auto handedOver = std::chrono::steady_clock::now();
    QHostAddress address(QHostAddress::LocalHost);
    int port = 0;
    {
        std::lock_guard lock(mutex_);
        // SetDefaultPort may run on another thread. This port and localhost are used only when no
        // engine is held.
        port = defaultPort_;
    }
    const CL::OscProperties& properties = osc.osc_properties();
    // With an engine, both the address and the port come from the network path, replacing
    // localhost and the default port.
    if (const EngineUse engine(*this); engine) {
        const CL::NetworkPath path = engine->GetNetwork(properties.NetworkId());
        address = QHostAddress(QString::fromStdString(path.IpAddress()));
        port = path.Port();
    }
    // port is an int, so the range is checked before the cast: 70000 is refused, not wrapped.
    if (address.isNull() || port < 1 || port > std::numeric_limits<unsigned short>::max()) {
        qWarning().noquote() << QStringLiteral("OSC cue %1 not sent: network %2 has no valid address and port.")
                                    .arg(QString::fromStdString(osc.EventId()), QString::fromStdString(properties.NetworkId()));
        return;
    }
    Pending cue{QString::fromStdString(properties.Message()), address, static_cast<unsigned short>(port),
                handedOver + std::chrono::milliseconds(delay)};
    {
        std::lock_guard lock(mutex_);
        // Once the destructor has begun, a late cue is dropped and never enters the queue.
        if (closing_) {
            return;
        }
        // After every cue due at the same time or earlier: those due together keep their order.
        const auto at = std::upper_bound(queue_.begin(), queue_.end(), cue.due,
                                         [](auto due, const Pending& queued) { return due < queued.due; });
        // With dues 10, 20, 20 and 30 in the queue, a new cue due at 20 goes between the second 20
        // and the 30.
        queue_.insert(at, std::move(cue));
    }
    queueChanged_.notify_all();
}

void BrixPlayerOscCallback::RunSender()
{
    // The socket is open before the first cue, so that one leaves as quickly as the rest.
    osc::OscUdpClient client;
    client.Open();
    std::unique_lock lock(mutex_);
    for (;;) {
        if (queue_.empty()) {
            if (closing_) {
                return;
            }
            queueChanged_.wait(lock);
            continue;
        }
        // The front may change during the wait (an earlier cue, a cancellation, closing), and a
        // wake-up may be spurious, so each wake-up re-reads it.
        if (std::chrono::steady_clock::now() < queue_.front().due) {
            queueChanged_.wait_until(lock, queue_.front().due);
            continue;
        }
        // The cue is moved out and popped before the lock is dropped, so the socket call never
        // blocks ExecuteEvent or a cancellation.
        const Pending cue = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        if (client.Send(cue.message, cue.address, cue.port)) {
            // Emitted only when the socket took the whole datagram.
            emit OutgoingNotification();
        }
        lock.lock();
    }
}

void BrixPlayerOscCallback::EnqueueEvent(const CL::Osc& osc, unsigned int delay) { emit enqueueOscCommand(osc, delay); }

void BrixPlayerOscCallback::SetDefaultPort(unsigned short port)
{
    std::lock_guard lock(mutex_);
    defaultPort_ = port;
}

void BrixPlayerOscCallback::SetInterface(std::shared_ptr<Interface> engine)
{
    // The engine this one replaces is let go here, on the caller's thread.
    ExchangeInterface(std::move(engine));
}

void BrixPlayerOscCallback::ReleaseInterface()
{
    // Kept until the function returns, so the old engine is let go after the waiting cues are
    // cancelled.
    const std::shared_ptr<Interface> released = ExchangeInterface(nullptr);
    CancelWaitingCues();
}

void BrixPlayerOscCallback::CancelWaitingCues()
{
    {
        std::lock_guard lock(mutex_);
        const auto now = std::chrono::steady_clock::now();
        // Only cues due later than now are erased. A cue due 5 ms from now is dropped, and one due
        // 1 ms ago stays and is sent.
        std::erase_if(queue_, [now](const Pending& cue) { return cue.due > now; });
    }
    queueChanged_.notify_all();
}

}  // namespace brix
