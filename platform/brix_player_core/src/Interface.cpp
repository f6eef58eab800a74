/*
 * Exposes playback control by passing each request to the Player from GetPlayer, and adds what the
 * player does not do itself. It sends stopped, fading and volume notices to the user interface and
 * sets a faded_ flag when a fade finishes. It clamps seeks to the loaded song's range and keeps
 * the MIDI source index under mutex_. Position updates for the user interface go to the GUI
 * updater only when one is installed, so before that these calls do nothing or return false.
 */
#include <brix_player_core/Interface.h>

#include <brix_player_core/GuiUpdate.h>
#include <brix_player_core/Player.h>
#include <brix_player_core/ShowControl.h>

#include <brix_core/EventObserver.h>
#include <brix_core/GuiDispatcher.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

// second_ is kept as given and returned by GetChangelogFilename.
Interface::Interface(const std::string& showDirectory, const std::string& second)
    : showDirectory_(showDirectory), second_(second) {}

Interface::~Interface() = default;

void Interface::Play() { GetPlayer().Play(); }

void Interface::Stop() {
    try {
        GetPlayer().Stop();
    } catch (...) {
        // A failure after the player stopped (a port that fails while the notes are turned off)
        // still leaves it stopped: that is announced before the failure goes on to the caller.
        if (IsStopped()) {
            notify::guiDispatcher.SendPlaybackStopped();
        }
        throw;
    }
    // Reached only when Stop returned normally; the catch path sends its own notice and rethrows,
    // so each call sends at most one notice.
    notify::guiDispatcher.SendPlaybackStopped();
}

void Interface::Continue() { GetPlayer().Continue(); }

// A completed fade leaves the fader at its target level; CancelFade puts it back to 100 and clears
// faded_, so later playback is not held at the faded level.
void Interface::Pause(bool fadeCompleted) {
    GetPlayer().Pause();
    if (fadeCompleted) {
        CancelFade();
    }
}

void Interface::NextSong() { GetPlayer().NextSong(); }

void Interface::PrevSong() { GetPlayer().PreviousSong(); }

void Interface::FlowControlExit() { GetPlayer().FlowControlExit(); }

bool Interface::GetIsPlaying() { return GetPlayer().GetPlayerState() == PlayerState::Playing; }

bool Interface::GetIsPaused() { return GetPlayer().GetPlayerState() == PlayerState::Paused; }

bool Interface::GetIsFaded() { return faded_.load(); }

bool Interface::IsStopped() { return GetPlayer().GetPlayerState() == PlayerState::Stopped; }

void Interface::Fade(std::function<void()> onComplete, float seconds) { FadeTo(std::move(onComplete), seconds, 0.0f); }

// faded_ is cleared at the start and set only by the completion callback, so GetIsFaded is true
// once this fade has finished, until CancelFade or another fade. target is a fraction scaled to
// the player's percent, so 0.25 becomes 25.
void Interface::FadeTo(std::function<void()> onComplete, float seconds, float target) {
    faded_.store(false);
    GetPlayer().FadeTo(
        [this, onComplete = std::move(onComplete)] {
            faded_.store(true);
            if (onComplete) {
                onComplete();
            }
        },
        seconds, target * 100.0f);
    notify::SendEngineEvent(notify::EngineEvent::PlaybackFading);
}

void Interface::CancelFade() {
    GetPlayer().CancelFade();
    faded_.store(false);
}

// Reports the GUI updater's position when one is installed, otherwise the show control's own tick.
unsigned int Interface::GetTickIndex() { return GetPlayer().GetShowControl().GetListenerTickIndex(); }

void Interface::Seek(unsigned int tick) {
    ShowControl& showControl = GetPlayer().GetShowControl();
    const unsigned int start = showControl.GetMinStartTickIndex();
    const unsigned int end = showControl.GetEndTickIndex();
    // Values above the largest int, such as -1 converted to unsigned, go to the song start.
    if (tick > static_cast<unsigned int>(std::numeric_limits<int>::max())) {
        tick = start;
    }
    // std::max keeps the upper bound at least equal to start, as std::clamp requires. Example:
    // with start 480 and end 96000, tick 100000 becomes 96000 and tick 100 becomes 480.
    GetPlayer().Seek(std::clamp(tick, start, std::max(start, end)));
}

void Interface::SeekToNextMeasure() { GetPlayer().SeekToNextMeasure(); }

void Interface::SeekToPreviousMeasure() { GetPlayer().SeekToPreviousMeasure(); }

void Interface::SeekRight() { GetPlayer().SeekRight(); }

void Interface::SeekLeft() { GetPlayer().SeekLeft(); }

void Interface::LoadSongAtTime(const std::string& songNumber, unsigned int tick) {
    // Loading first makes the seek clamp against the new song's range.
    LoadSong(songNumber);
    Seek(tick);
}

std::string Interface::GetCurrentSongNumber() { return GetPlayer().GetActiveSongNumber().Get(); }

void Interface::LoadSong(const std::string& songNumber) { GetPlayer().LoadSong(songNumber); }

unsigned int Interface::GetMinStartTickIndex() { return GetPlayer().GetMinStartTickIndex(); }

std::string Interface::GetChangelogFilename() { return second_; }

void Interface::SetTempoScale(double tempoScale) { GetPlayer().SetTempoScale(tempoScale); }

void Interface::SetTransposition(int semitones) { GetPlayer().SetTransposition(semitones); }

void Interface::UpdateOnce() {
    if (gui::HasGuiUpdate()) {
        gui::GetGuiUpdate().UpdateOnce();
    }
}

// False when no updater is installed, or when the heard position did not come after the shown one.
bool Interface::UpdateHeardPosition() { return gui::HasGuiUpdate() && gui::GetGuiUpdate().UpdateHeard(); }

void Interface::SetOutputDeviceUid(const std::string& uid) { GetPlayer().SetOutputDeviceUid(uid); }

std::string Interface::GetOutputDeviceUid() { return GetPlayer().GetOutputDeviceUid(); }

void Interface::SetVolume(double gain) { SetVolume(gain, brix_audio::VolumeType::Master); }

void Interface::SetVolume(double gain, brix_audio::VolumeType type) {
    GetPlayer().SetVolume(gain, type);
    // Reports the product of all volume types, not only the type just set, in thousandths: master
    // 0.5 and user 0.8 give 400.
    notify::SendEngineEvent(notify::EngineEvent::StatusVolume,
                            static_cast<int>(std::lround(GetPlayer().GetVolumeGain() * 1000.0)));
}

double Interface::GetVolume() { return GetPlayer().GetVolume(); }

double Interface::GetVolume(brix_audio::VolumeType type) { return GetPlayer().GetVolume(type); }

void Interface::SetMidiSource(int source) {
    // -1 and every index above it are accepted; lower values throw before anything changes.
    if (source < -1) {
        throw std::out_of_range("Interface::SetMidiSource: no MIDI source has index " + std::to_string(source));
    }
    std::lock_guard lock(mutex_);
    midiSource_ = source;
}

int Interface::GetMidiSource() const {
    std::lock_guard lock(mutex_);
    return midiSource_;
}
