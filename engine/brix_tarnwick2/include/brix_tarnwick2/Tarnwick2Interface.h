#pragma once

#include <brix_tarnwick/TarnwickInterface.h>

#include <brix_player_core/PlayerOscCallback.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace brix {

// Tarnwick2Interface: the engine of one show with OSC cue sending.
//
// When a cue is due: while OSC processing is on (DoOscProcessing(true)) and a callback was given, the
// engine notes for every MIDI buffer it fills (one MIDI clock of the song) the cues of the current
// song's played change log whose tick lies in the buffer's ticks. When the output sends that buffer's
// MIDI events, its cues go to ExecuteEvent with delay 0: a cue leaves with the MIDI events of its
// tick, whatever the tempo, the tempo scale or a late clock. A buffer that is filled but never sent
// (a pause, stop or seek discards the ring) sends none of its cues. After a pause, the ring is filled
// again from the position shown, a little before what had sounded: the cues of that stretch, whose
// buffers were sent before the pause, are not sent again; a seek or a song load before playing on
// ends that exception. EnqueueEvent is never called: cues leave only while their buffers play.
// Without a callback (OSC off) nothing is sent. The callback is dropped by Shutdown.
//
// Threads: the filling thread (or the thread that primes) notes the cues; the clock path tells which
// buffer it sent; a cue thread of this object calls ExecuteEvent, so that the clock path never waits
// for the sender. SetOscControlDefaultPort and DoOscProcessing on any thread. Lock: one mutex guards
// the callback, the switch, the noted buffers and the cues due; it is a leaf (the clock path takes it
// under the player and output locks) and is not held while the callback runs.
class Tarnwick2Interface : public TarnwickInterface {
public:
    Tarnwick2Interface(const std::string& showDirectory, const std::string& dataFolder,
                       std::shared_ptr<PlayerOscCallback> oscCallback);
    ~Tarnwick2Interface() override;

    // Forwarded to the callback's SetDefaultPort; nothing without a callback.
    void SetOscControlDefaultPort(unsigned short port) override;
    void DoOscProcessing(bool on) override;
    void Pause(bool fadeCompleted) override;
    void Shutdown() override;

private:
    // The cues of one filled buffer; `fill` numbers the fills.
    struct FilledBuffer {
        std::uint64_t fill = 0;
        unsigned int fromTick = 0;
        unsigned int toTick = 0;
        std::vector<CL::Osc> cues;
    };
    // After a pause: the buffers the pause filled from `nextFill` on replay ticks up to soundedToTick.
    struct Replay {
        std::uint64_t nextFill = 0;
        unsigned int soundedToTick = 0;
    };

    // A filled buffer's ticks, [fromTick, toTick] (filling thread).
    void OnBufferFilled(unsigned int fromTick, unsigned int toTick);
    // The output sent the buffer of that tick (clock path).
    void OnBufferSent(unsigned int tick);
    void RunCueThread();
    void StopCueThread();

    std::mutex mutex_;
    std::condition_variable cuesDue_;
    std::shared_ptr<PlayerOscCallback> oscCallback_;
    bool processing_ = false;
    std::uint64_t fills_ = 0;
    // The buffers filled and not yet sent, oldest first: at most the ring's.
    std::deque<FilledBuffer> filled_;
    std::optional<unsigned int> lastSentToTick_;
    // Set while Pause runs: the thread that pauses, and the first fill it made.
    std::optional<std::thread::id> pausingThread_;
    std::optional<std::uint64_t> pauseFirstFill_;
    std::optional<Replay> replay_;
    std::deque<CL::Osc> due_;
    bool stopCueThread_ = false;
    std::thread cueThread_;
};

}  // namespace brix
