#pragma once

#include "HowToPlayWithMidiClock.h"
#include "MidiClock.h"
#include "MidiShowControl.h"
#include "StandardMidiPlayer.h"
#include "TarnwickMidiStreamCollection.h"
#include "UserControls.h"

#include <brix_core/ChangeLog.h>
#include <brix_core/GuiDispatcher.h>
#include <brix_core/SongData.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace app_test {

// A song of `bars` bars of 4/4 at 120 bpm with one note (track 0, 60 + beat) on every beat, lasting
// half a beat; with holdLastNote the last one is never released.
inline std::shared_ptr<brix_midi::SongData> MakeSong(const std::string& number, unsigned int bars,
                                                     std::uint16_t resolution = 480, bool attacca = false,
                                                     bool holdLastNote = false)
{
    auto song = std::make_shared<brix_midi::SongData>();
    song->SetSongNumber(number);
    song->SetSongName("Song " + number);
    song->SetResolution(resolution);
    song->SetAttacca(attacca);
    TL::Timeline timeline;
    std::vector<brix_midi::VoiceEvent> events;
    for (unsigned int bar = 0; bar < bars; ++bar) {
        for (unsigned int beat = 0; beat < 4; ++beat) {
            const std::uint32_t tick = (bar * 4 + beat) * resolution;
            timeline.Add(TL::BarsBeats(tick, bar + 1, beat + 1));
            const auto key = static_cast<std::uint8_t>(60 + beat);
            events.emplace_back(tick, 0x90, key, 100);
            if (!holdLastNote || bar + 1 < bars || beat < 3) {
                events.emplace_back(tick + resolution / 2, 0x80, key, 0);
            }
        }
    }
    timeline.Add(TL::Tempo(0, 500000));
    timeline.Add(TL::Meter(0, 4, 4, 24, 8));
    timeline.Add(TL::Key(0, 0, 0));
    timeline.SetLastTickIndex(bars * 4 * resolution);
    song->SetTimeline(std::move(timeline));
    song->SetVoiceTrack(std::make_shared<brix_midi::VoiceTrack>(0, "Piano", std::move(events), 0,
                                                                brix_midi::VoiceTrack::kNoNoteRange));
    return song;
}

// Makes a change log of the show's songs (with the given song logs in place of empty ones) active.
inline void SetActiveChangeLog(const brix_midi::ShowData& show, const std::vector<CL::SongLog>& logs = {})
{
    auto changeLog = std::make_shared<CL::ChangeLog>();
    for (const auto& [number, song] : show.GetSongs()) {
        CL::SongLog log(number, song->GetSongName());
        for (const CL::SongLog& given : logs) {
            if (given.GetSongNumber() == number) {
                log = given;
            }
        }
        changeLog->AddSongLog(log);
    }
    ActiveChangeLogShared::Set(changeLog);
}

// A clock that records what it is told and never fires.
class RecordingClock : public MidiClock {
public:
    struct TickIndexCall {
        unsigned int tick;
        unsigned int validAt;
    };

    void SetTicksPerClock(unsigned int perClock) override { ticksPerClock = perClock; }
    void SetClocksPerClick(int, unsigned int) override {}
    void SetClockTime(double, unsigned int) override {}
    void SetTickIndex(unsigned int tick, int, unsigned int, int, double, unsigned int validAt) override
    {
        tickIndexCalls.push_back({tick, validAt});
    }
    void SetCaesura(unsigned int tick, double, int) override { caesuras.push_back(tick); }
    void ArmPlayback(unsigned int, int, double, unsigned int tick, int) override
    {
        armed = true;
        armedAt = tick;
    }
    void DisarmPlayback() override { armed = false; }
    void ContinuousMode() override {}
    void ConductBeat() override {}
    void SetConductorClickTimerCallback(void (*)(void*), void*) override {}
    void SetDownbeatTimerCallback(void (*)(void*), void*) override {}
    bool GetPlaybackIsArmed() override { return armed; }

    unsigned int ticksPerClock = 0;
    std::vector<TickIndexCall> tickIndexCalls;
    std::vector<unsigned int> caesuras;
    bool armed = false;
    unsigned int armedAt = 0;
};

// The product's part of a show control: the show's streams and one position model.
class DemoShowControl : public MidiShowControl {
public:
    DemoShowControl(ActiveSongNumber& songNumber, brix_midi::ShowData& show, UserControls& userControls,
                    MidiClock& clock, std::function<bool()> nextAttaccaSong, std::function<bool()> stopAtCaesura,
                    std::function<void()> rearmForConductor)
        : MidiShowControl(songNumber, show, userControls, clock, std::move(nextAttaccaSong), std::move(stopAtCaesura),
                          std::move(rearmForConductor)),
          streams(show),
          model(userControls, clock)
    {
    }

    MidiStreamCollection& GetMidiStreamCollection() override { return streams; }
    HowToPlayWithMidiClock& GetHowToPlayWithMidiClock() override { return model; }
    // Every filled buffer passes beforeBufferReady (when set) before it is marked ready: a test holds
    // the filler there.
    void DoExtraBufferSettings_(MidiBuffer& buffer) override
    {
        MidiShowControl::DoExtraBufferSettings_(buffer);
        if (beforeBufferReady) {
            beforeBufferReady();
        }
    }

    using MidiShowControl::AdvanceClock;

    TarnwickMidiStreamCollection streams;
    HowToPlayWithMidiClock model;
    // Set before playback is armed.
    std::function<void()> beforeBufferReady;
};

// Holds every thread that comes to a point of the code under test (Pass) while the gate is closed,
// until it is opened.
class PassGate {
public:
    void Close()
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        held_ = false;
    }
    void Open()
    {
        {
            std::lock_guard lock(mutex_);
            closed_ = false;
        }
        changed_.notify_all();
    }
    void Pass()
    {
        std::unique_lock lock(mutex_);
        if (closed_) {
            held_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !closed_; });
        }
    }
    bool WaitUntilHeld(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return held_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
    bool held_ = false;
};

// Holds a thread at a point of the code under test. Once armed, the next thread other than the one
// that armed the gate to come to the point (Pass) waits there until Release() (or until the gate goes);
// when the point has work after it, Left() tells the gate that the held thread has done it.
class HoldGate {
public:
    HoldGate() = default;
    ~HoldGate() { Release(); }
    HoldGate(const HoldGate&) = delete;
    HoldGate& operator=(const HoldGate&) = delete;

    void Arm()
    {
        std::lock_guard lock(mutex_);
        armed_ = true;
        released_ = false;
        left_ = false;
        armedBy_ = std::this_thread::get_id();
    }
    // At the point: holds the thread when the gate is armed and another thread armed it.
    void Pass()
    {
        std::unique_lock lock(mutex_);
        if (!armed_ || std::this_thread::get_id() == armedBy_) {
            return;
        }
        armed_ = false;
        held_ = true;
        holder_ = std::this_thread::get_id();
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        held_ = false;
    }
    // After the point's work, on the thread that passed it.
    void Left()
    {
        {
            std::lock_guard lock(mutex_);
            if (std::this_thread::get_id() != holder_) {
                return;
            }
            holder_ = std::thread::id();
            left_ = true;
        }
        changed_.notify_all();
    }
    // Whether a thread is held at the point now.
    bool Held()
    {
        std::lock_guard lock(mutex_);
        return held_;
    }
    bool WaitUntilHeld(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return held_; });
    }
    // Whether the thread held last has been released and has done the point's work.
    bool WaitUntilLeft(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return left_; });
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
            armed_ = false;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool held_ = false;
    bool released_ = true;
    bool left_ = false;
    std::thread::id armedBy_;
    std::thread::id holder_;
};

// The product's player: a standard MIDI player with the show control above.
class DemoPlayer : public StandardMidiPlayer {
public:
    DemoPlayer(brix_midi::ShowData& show, unsigned char portCount)
        : StandardMidiPlayer(portCount, "demo player"),
          showControl(
              GetActiveSongNumber(), show, GetUserControls(), GetMidiClock(),
              [this] { return LoadNextSongAttacca(); },
              [this] { return SeekToCaesuraStop(); }, [this] { ProcessJumpToCaesura(); })
    {
    }
    ~DemoPlayer() override
    {
        PrepareForExit();
        Shutdown();
    }

    ShowControl& GetShowControl() override { return showControl; }
    MidiShowControl& GetMidiShowControl() override { return showControl; }
    // Every stopped report of the output passes the gate before the player takes it: a test holds the
    // output's stopped thread there.
    void NotifyOutputHasStopped() override
    {
        stoppedReport.Pass();
        StandardMidiPlayer::NotifyOutputHasStopped();
        stoppedReport.Left();
    }

    DemoShowControl showControl;
    // Outlives the output's threads (the destructor ends them).
    HoldGate stoppedReport;
};

// Records what the GUI is told and lets a test wait for it.
class GuiRecorder {
public:
    GuiRecorder()
    {
        notify::guiDispatcher.AddListener(this, [this](const notify::GuiEvent& event) {
            {
                std::lock_guard lock(mutex_);
                events_.push_back(event);
            }
            changed_.notify_all();
        });
    }
    ~GuiRecorder() { notify::guiDispatcher.RemoveListenersForTarget(this); }
    GuiRecorder(const GuiRecorder&) = delete;
    GuiRecorder& operator=(const GuiRecorder&) = delete;

    std::vector<notify::GuiEvent> Of(notify::GuiEventKind kind)
    {
        std::lock_guard lock(mutex_);
        std::vector<notify::GuiEvent> found;
        for (const auto& event : events_) {
            if (event.kind == kind) {
                found.push_back(event);
            }
        }
        return found;
    }
    bool WaitFor(notify::GuiEventKind kind, std::chrono::milliseconds timeout) { return WaitFor(kind, 1, timeout); }
    // Waits until count events of the kind were recorded in all.
    bool WaitFor(notify::GuiEventKind kind, std::size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] {
            return static_cast<std::size_t>(std::count_if(events_.begin(), events_.end(), [&](const auto& event) {
                       return event.kind == kind;
                   })) >= count;
        });
    }
    void Clear()
    {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<notify::GuiEvent> events_;
};

}  // namespace app_test
