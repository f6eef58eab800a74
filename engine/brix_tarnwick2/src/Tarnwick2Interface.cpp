/*
 * Sends a show's OSC cues together with the MIDI buffers that carry their ticks. For each filled
 * buffer, the show-control hook runs OnBufferFilled, which notes that buffer's cues under a fill
 * number. The player's sent hook runs OnBufferSent, which moves the sent buffer's cues to due_ and
 * drops older unsent buffers. The cue thread then hands due_ to the callback outside the lock.
 * Pause marks its own fills so that cues which already sounded are held back once.
 */
#include <brix_tarnwick2/Tarnwick2Interface.h>

#include "MidiOutput.h"
#include "MidiPlayer.h"
#include "MidiShowControl.h"

#include <brix_core/BrixLog.h>

#include <algorithm>
#include <utility>

namespace brix {

Tarnwick2Interface::Tarnwick2Interface(const std::string& showDirectory, const std::string& dataFolder,
                                       std::shared_ptr<PlayerOscCallback> oscCallback)
    : TarnwickInterface(showDirectory, dataFolder), oscCallback_(std::move(oscCallback))
{
    // The thread is started last, in the body, so every member it reads (the mutex, the condition
    // and the queues) already exists.
    cueThread_ = std::thread([this] { RunCueThread(); });
}

Tarnwick2Interface::~Tarnwick2Interface()
{
    // No filling thread, clock path or cue thread may reach this object once its destruction has begun.
    StopCueThread();
    GetMidiShowControl().SetOscTrigger({});
    TarnwickInterface::Shutdown();
}

void Tarnwick2Interface::SetOscControlDefaultPort(unsigned short port)
{
    std::shared_ptr<PlayerOscCallback> callback;
    {
        std::lock_guard lock(mutex_);
        // The callback is copied under the lock and called outside it: it never runs under mutex_,
        // and the copy keeps it alive if Shutdown resets oscCallback_ meanwhile.
        callback = oscCallback_;
    }
    if (callback) {
        callback->SetDefaultPort(port);
    }
}

void Tarnwick2Interface::DoOscProcessing(bool on)
{
    {
        std::lock_guard lock(mutex_);
        // Switching on again keeps the cues of the buffers filled meanwhile.
        if (processing_ == on) {
            return;
        }
        processing_ = on;
        // A real change drops every noted buffer, any replay and any cue the cue thread has not
        // yet taken.
        filled_.clear();
        replay_.reset();
        due_.clear();
    }
    // The hooks are set after the mutex is released, so this thread never holds the leaf mutex
    // while it calls into the show control or the player.
    if (on) {
        GetMidiShowControl().SetOscTrigger(
            [this](unsigned int fromTick, unsigned int toTick, unsigned int) { OnBufferFilled(fromTick, toTick); });
        GetMidiPlayer().SetBufferSentCallback([this](unsigned int tick) { OnBufferSent(tick); });
    } else {
        GetMidiShowControl().SetOscTrigger({});
        GetMidiPlayer().SetBufferSentCallback({});
    }
}

void Tarnwick2Interface::Pause(bool fadeCompleted)
{
    {
        std::lock_guard lock(mutex_);
        // OnBufferFilled compares its thread with this one, so only fills made by Pause itself
        // count as the refill.
        pausingThread_ = std::this_thread::get_id();
        pauseFirstFill_.reset();
    }
    try {
        TarnwickInterface::Pause(fadeCompleted);
    } catch (...) {
        std::lock_guard lock(mutex_);
        pausingThread_.reset();
        throw;
    }
    std::lock_guard lock(mutex_);
    pausingThread_.reset();
    // A pause of playback filled the ring again from the position shown: what it refills up to the end
    // of the last buffer sent has sounded already. (A pause while not playing fills nothing.)
    if (pauseFirstFill_ && lastSentToTick_) {
        // Example: the pause's first fill is 12 and the last buffer sent ended at tick 1000; the
        // buffers sent from fill 12 on then drop their cues up to tick 1000.
        replay_ = Replay{*pauseFirstFill_, *lastSentToTick_};
    }
}

void Tarnwick2Interface::Shutdown()
{
    // The cue thread ends first: it may be calling the callback, which may call this engine.
    StopCueThread();
    GetMidiShowControl().SetOscTrigger({});
    TarnwickInterface::Shutdown();
    std::lock_guard lock(mutex_);
    oscCallback_.reset();
    processing_ = false;
}

void Tarnwick2Interface::OnBufferFilled(unsigned int fromTick, unsigned int toTick)
{
    // The cues are gathered before the lock is taken, so the change-log lookup never runs under
    // mutex_. The range is inclusive at both ends: ticks 960 to 979 take cues at 960 and at 979.
    FilledBuffer buffer{0, fromTick, toTick, {}};
    const std::string song = GetCurrentSongNumber();
    const auto changeLog = GetPlayedChangeLog();
    if (changeLog->HasSongLog(song)) {
        for (const CL::Osc& osc : changeLog->GetSongLog(song).GetOscs()) {
            if (osc.abs_time() >= fromTick && osc.abs_time() <= toTick) {
                buffer.cues.push_back(osc);
            }
        }
    }
    std::lock_guard lock(mutex_);
    if (!processing_ || !oscCallback_) {
        return;
    }
    buffer.fill = ++fills_;
    if (pausingThread_ == std::this_thread::get_id() && !pauseFirstFill_) {
        pauseFirstFill_ = buffer.fill;
    }
    // A ring buffer is filled again only once it was sent or discarded: older fills are gone.
    while (!filled_.empty() && filled_.front().fill + MidiOutput::kRingSize <= buffer.fill) {
        filled_.pop_front();
    }
    filled_.push_back(std::move(buffer));
}

void Tarnwick2Interface::OnBufferSent(unsigned int tick)
{
    std::lock_guard lock(mutex_);
    // The oldest noted buffer that starts at this tick is taken as sent; everything noted before
    // it is erased with it, so those cues are never sent.
    const auto sent = std::find_if(filled_.begin(), filled_.end(),
                                   [tick](const FilledBuffer& buffer) { return buffer.fromTick == tick; });
    if (sent == filled_.end()) {
        return;
    }
    FilledBuffer buffer = std::move(*sent);
    filled_.erase(filled_.begin(), sent + 1);
    unsigned int soundedToTick = 0;
    bool replaying = false;
    if (replay_) {
        // Replay holds only while sent fills follow on one by one from the refill. Example: with
        // soundedToTick 1000, fill 12 (980–999) drops its cue at 990. Fill 13 (1000–1019) drops
        // the cue at 1000, queues the one at 1005 and ends the replay.
        replaying = buffer.fill == replay_->nextFill;
        soundedToTick = replay_->soundedToTick;
        replay_->nextFill = buffer.fill + 1;
        if (!replaying || buffer.toTick >= soundedToTick) {
            replay_.reset();
        }
    }
    lastSentToTick_ = buffer.toTick;
    for (CL::Osc& cue : buffer.cues) {
        if (!replaying || cue.abs_time() > soundedToTick) {
            due_.push_back(std::move(cue));
        }
    }
    if (!due_.empty()) {
        cuesDue_.notify_one();
    }
}

void Tarnwick2Interface::RunCueThread()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        cuesDue_.wait(lock, [this] { return stopCueThread_ || !due_.empty(); });
        if (stopCueThread_) {
            return;
        }
        // The whole queue is taken at once. The callback is taken only while processing is on, so
        // a batch taken after switching off is dropped.
        std::deque<CL::Osc> cues = std::exchange(due_, {});
        std::shared_ptr<PlayerOscCallback> callback = processing_ ? oscCallback_ : nullptr;
        lock.unlock();
        for (const CL::Osc& cue : cues) {
            if (!callback) {
                break;
            }
            try {
                callback->ExecuteEvent(cue, 0);
            } catch (...) {
                BrixLogCurrentException(__FILE__, __LINE__);
            }
        }
        lock.lock();
    }
}

void Tarnwick2Interface::StopCueThread()
{
    {
        std::lock_guard lock(mutex_);
        stopCueThread_ = true;
        due_.clear();
    }
    cuesDue_.notify_one();
    // The thread is not joined from the cue thread itself, for instance from inside the callback,
    // since that join could never return. A second call finds it already joined.
    if (cueThread_.joinable() && cueThread_.get_id() != std::this_thread::get_id()) {
        cueThread_.join();
    }
}

}  // namespace brix
