/*
 * Drives playback from window and OSC requests: play, stop, pause, fades, song and bar navigation
 * and seeks. These go to the engine, or for marker and bar steps to the show manager's interface,
 * inside GuardedTransport. AfterTransport uses GuardedTransport's result to decide whether queued
 * OSC cues may be sent. RecoverTransport stops the engine and tells the window which state it
 * ended in. OSC cues that arrive while nothing plays wait in oscCueQueue_, tagged with their song,
 * until a started transport sends those that belong to the current song; song changes and bar
 * jumps drop them.
 */
#include "musical_main_controller.h"

#include "ShowManager.h"
#include "edit_controller.h"

#include <BrixPlayerOscCallback.h>

#include <brix_player_core/Interface.h>

#include <QMetaObject>

#include <utility>

namespace brix::qt {

// ---- Transport ----------------------------------------------------------------------------------

void MusicalMainController::Play_()
{
    // GuardedTransport's result tells AfterTransport whether the start went through; only then are
    // queued OSC cues sent.
    AfterTransport(GuardedTransport([&] {
        if (engine_)
            engine_->Play();
    }));
}

void MusicalMainController::Stop_()
{
    // A stop sends no queued cues, so they stay queued for the next start.
    GuardedTransport([&] {
        if (engine_)
            engine_->Stop();
    });
}

void MusicalMainController::ContinuePlay_()
{
    AfterTransport(GuardedTransport([&] {
        if (engine_)
            engine_->Continue();
    }));
}

void MusicalMainController::PauseToggleSlot_()
{
    GuardedSlot([&] {
        PauseToggle_(false);
    });
}

void MusicalMainController::PauseToggle_(bool fadeCompleted)
{
    GuardedTransport([&] {
        if (!engine_)
            return;
        // This pauses when the engine plays or is faded and is not already paused. In every other
        // state, paused or stopped, it plays, so the same call also resumes a pause.
        if (!engine_->GetIsPaused() && (engine_->GetIsPlaying() || engine_->GetIsFaded()))
            engine_->Pause(fadeCompleted);
        else
            Play_();
    });
}

void MusicalMainController::Fade_(int fadeTimeMs)
{
    GuardedSlot([&] {
        if (!engine_ || !engine_->GetIsPlaying())
            return;
        // The completion callback is posted to the GUI thread and reports true, which lets a next
        // song follow. Milliseconds become seconds here: 2500 gives 2.5.
        engine_->Fade(PostedToGui([](MusicalMainController& self) { emit self.FadeComplete(true); }),
                      static_cast<float>(fadeTimeMs / 1000.0));
    });
}

void MusicalMainController::FadeToStop_(int fadeTimeMs)
{
    GuardedSlot([&] {
        if (!engine_ || !engine_->GetIsPlaying())
            return;
        // The fader's thread only posts; the stop and the next song happen here. The stop takes the
        // Stop button's road, so a failure of it is reported and recovered from the same way.
        engine_->Fade(PostedToGui([](MusicalMainController& self) {
                          // The stop takes Stop_'s guarded road from inside the posted callback,
                          // before the completion is announced.
                          self.Stop_();
                          emit self.FadeComplete(true);
                      }),
                      static_cast<float>(fadeTimeMs / 1000.0));
    });
}

void MusicalMainController::FadeTo_(int fadeTimeMs, double targetVolumerPercent)
{
    GuardedSlot([&] {
        if (!engine_)
            return;
        // Unlike Fade_, this runs whether or not the engine plays. Its completion reports false,
        // so no next song is asked for.
        engine_->FadeTo(PostedToGui([](MusicalMainController& self) { emit self.FadeComplete(false); }),
                        static_cast<float>(fadeTimeMs / 1000.0), static_cast<float>(targetVolumerPercent));
    });
}

void MusicalMainController::FadeComplete_(bool gotoNextSong)
{
    GuardedTransport([&] {
        if (!engine_)
            return;
        // The next song is taken only when the engine is faded and the caller asked for it. The
        // fade is cancelled in either case.
        if (engine_->GetIsFaded() && gotoNextSong)
            engine_->NextSong();
        engine_->CancelFade();
    });
}

void MusicalMainController::ContinueFlow_()
{
    AfterTransport(GuardedTransport([&] {
        if (engine_)
            engine_->FlowControlExit();
    }));
}

void MusicalMainController::NextSong_()
{
    GuardedTransport([&] {
        // Cues queued for the old song are dropped before the song changes.
        onClearOscQueue();
        if (engine_)
            engine_->NextSong();
    });
}

void MusicalMainController::PrevSong_()
{
    GuardedTransport([&] {
        onClearOscQueue();
        if (engine_)
            engine_->PrevSong();
    });
}

void MusicalMainController::JumpToBar_(QString barNum)
{
    GuardedTransport([&] {
        onClearOscQueue();
        if (!engine_)
            return;
        // The window learns SeekToBar's result through JumpToBarResult.
        emit JumpToBarResult(engine_->SeekToBar(barNum.toStdString()));
    });
}

void MusicalMainController::JumpToBarStartRequested()
{
    GuardedSlot([&] {
        // This only asks the window to open its bar entry; no engine call happens here.
        QMetaObject::invokeMethod(GetQmlObject(), "startJumpToBar");
    });
}

void MusicalMainController::SeekNextMarkerRequested_()
{
    GuardedTransport([&] {
        // Marker and bar steps go through the show manager's interface, not engine_, and do
        // nothing while it has none.
        if (showManager_ && showManager_->GetInterface())
            showManager_->GetInterface()->SeekRight();
    });
}

void MusicalMainController::SeekPrevMarkerRequested_()
{
    GuardedTransport([&] {
        if (showManager_ && showManager_->GetInterface())
            showManager_->GetInterface()->SeekLeft();
    });
}

void MusicalMainController::SeekNextBarRequested_()
{
    GuardedTransport([&] {
        if (showManager_ && showManager_->GetInterface())
            showManager_->GetInterface()->SeekToNextMeasure();
    });
}

void MusicalMainController::SeekPrevBarRequested_()
{
    GuardedTransport([&] {
        if (showManager_ && showManager_->GetInterface())
            showManager_->GetInterface()->SeekToPreviousMeasure();
    });
}

void MusicalMainController::JumpPlayheadByTicks_(int tickDelta)
{
    GuardedTransport([&] {
        if (!engine_)
            return;
        // A playing engine is paused around the seek and played again after it; a paused or
        // stopped engine is only moved.
        const bool playing = engine_->GetIsPlaying();
        if (playing)
            engine_->Pause(false);
        engine_->Seek(engine_->GetTickIndex() + static_cast<unsigned int>(tickDelta));
        if (playing)
            engine_->Play();
    });
}

void MusicalMainController::ZoomInRequested_()
{
    GuardedSlot([&] {
        // Both zoom calls pass the timeline item the same factor, 0.6, and the flag true. A
        // missing item is skipped.
        if (QObject* timeline = WindowItem("timelineControl"))
            QMetaObject::invokeMethod(timeline, "zoomin", Q_ARG(double, 0.6), Q_ARG(bool, true));
    });
}

void MusicalMainController::ZoomOutRequested_()
{
    GuardedSlot([&] {
        if (QObject* timeline = WindowItem("timelineControl"))
            QMetaObject::invokeMethod(timeline, "zoomout", Q_ARG(double, 0.6), Q_ARG(bool, true));
    });
}

void MusicalMainController::SeekToTick_(int tick)
{
    GuardedTransport([&] {
        if (!engine_)
            return;
        engine_->Seek(static_cast<unsigned int>(tick));
        // The tick shown is read back from the engine after the seek rather than taken from the
        // request.
        SetWindowProperty("currentTick", static_cast<int>(engine_->GetTickIndex()));
    });
}

void MusicalMainController::onAttaccaStageChanged(std::string songNum, std::uint8_t state)
{
    GuardedSlot([&] {
        // A state the engine already has is a report of the loaded log (as when a show opens), not an
        // edit: it changes nothing, so it must not count as one.
        if (!engine_ || engine_->GetAttacca(songNum) == state)
            return;
        // The change log is marked changed only after a real change has been set.
        engine_->SetAttacca(songNum, state);
        if (edit_)
            edit_->MarkChangeLogChanged();
    });
}

// A failure to send is caught by GuardedAs under the calling slot's name, which comes from the
// caller's source location. noexcept holds because nothing escapes it.
void MusicalMainController::AfterTransport(bool started, const std::source_location& where) noexcept
{
    // Cues that cannot be sent are no failure of the transport: playback goes on.
    if (started && engine_)
        GuardedAs(SlotName(where), [this] { SendQueuedOscCues(); });
}

void MusicalMainController::RecoverTransport(std::string_view slot) noexcept
{
    if (!engine_)
        return;
    // A stop turns every note off; one that fails as well is recorded, and the first failure is
    // the one the operator is shown.
    RunGuarded(kSlotFailedTitle, slot, [&] { engine_->Stop(); }, [](const std::string&, const std::string&) {});
    bool playing = false;
    bool paused = false;
    // If the state cannot be read, both flags stay false and the window is told the engine
    // stopped.
    RunGuarded(
        kSlotFailedTitle, slot,
        [&] {
            playing = engine_->GetIsPlaying();
            // Paused counts only when the engine is not playing, so an engine reporting both
            // playing and paused gives PlayStarted.
            paused = !playing && engine_->GetIsPaused();
        },
        [](const std::string&, const std::string&) {});
    // The playhead follows the music only while the engine plays, as after the engine's own events.
    FollowHeardPosition_(playing);
    if (playing)
        emit PlayStarted();
    else if (paused)
        emit Paused();
    else
        emit Stopped();
}

// ---- OSC cue queue ------------------------------------------------------------------------------

void MusicalMainController::onEnqueueOscCommand(CL::Osc osc, uint32_t delay)
{
    GuardedSlot([&] {
        // While the engine plays, a cue goes straight to the sender with its delay. Otherwise, or
        // with no sender, it waits in the queue tagged with the current song number, which is
        // empty when there is no engine.
        if (engine_ && engine_->GetIsPlaying() && oscCueSender_) {
            oscCueSender_->ExecuteEvent(osc, delay);
            return;
        }
        oscCueQueue_.push_back({std::move(osc), delay, engine_ ? engine_->GetCurrentSongNumber() : std::string()});
    });
}

void MusicalMainController::onClearOscQueue()
{
    GuardedSlot([&] {
        oscCueQueue_.clear();
    });
}

void MusicalMainController::SendQueuedOscCues()
{
    // This drains the queue: each cue is either sent or dropped. The loop stops early only if the
    // sender is gone, and then the remaining cues stay queued.
    while (!oscCueQueue_.empty() && oscCueSender_) {
        const QueuedOscCue cue = std::move(oscCueQueue_.front());
        oscCueQueue_.pop_front();
        std::string firstSong;
        std::string currentSong;
        if (engine_) {
            // The song list and the current song are read again for every cue.
            const Interface::SongNames songs = engine_->GetSongNamesBySongNumber();
            if (!songs.empty())
                firstSong = songs.begin()->first;
            currentSong = engine_->GetCurrentSongNumber();
        }
        // A cue is sent when its song is the current one. A cue with no song is sent only while
        // the current song is the first key of the engine's song list. For example, with first key
        // "1" and current "1", a cue with song "" is sent; with current "2" it is dropped.
        if (cue.songNumber == currentSong || (cue.songNumber.empty() && currentSong == firstSong))
            oscCueSender_->ExecuteEvent(cue.osc, cue.delay);
    }
}

}  // namespace brix::qt
