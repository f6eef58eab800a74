#include "musical_main_controller.h"

#include "MixerController.h"
#include "PlayerFactory.h"
#include "edit_controller.h"
#include "edit_lists.h"
#include "main_window_events.h"
#include "score_view_controller.h"
#include "song_work.h"
#include "timeline_controller.h"

#include <brix_player_core/Interface.h>

#include <brix_core/EventObserver.h>

#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>

#include <string>

// Every bar and beat the status banner is given, for measuring that it shows each beat (off unless
// the logging rules turn it on: "brix.banner.beat.debug=true").
Q_LOGGING_CATEGORY(lcBannerBeat, "brix.banner.beat", QtInfoMsg)

namespace brix::qt {

// ---- Engine events ------------------------------------------------------------------------------

namespace {
// The playhead and the banner follow the music at this rate while the engine plays.
constexpr int kHeardPositionIntervalMs = 35;
// The longest a song's work waits for its mixer's rows to be shown (a window that draws no frame:
// hidden, or on a screen that shows nothing).
constexpr int kSongWorkWaitMs = 100;
}  // namespace

void MusicalMainController::RegisterEngineEvents()
{
    namespace kind = engine_event_kind;
    // The engine reports a position only where a click starts; between those the window asks it for
    // the position heard. A frame shows at most one new position; nothing changes (and nothing is
    // drawn) while the engine waits.
    heardPositionTimer_ = new QTimer(this);
    heardPositionTimer_->setObjectName(QStringLiteral("heardPositionTimer"));
    heardPositionTimer_->setTimerType(Qt::PreciseTimer);
    heardPositionTimer_->setInterval(kHeardPositionIntervalMs);
    connect(heardPositionTimer_, &QTimer::timeout, this, [this] {
        GuardedSlot([&] {
            if (engine_)
                engine_->UpdateHeardPosition();
        });
    });
    songWork_ = new SongWork(
        [this] { GuardedSlot([&] { DoSongWork_(); }); },
        [this](const SongWork::Event& event) {
            GuardedAs("engine event " + std::to_string(event.kind),
                      [&] { HandleEngineEvent(event.kind, event.value, event.text); });
        },
        kSongWorkWaitMs, this);
    // Any engine thread: copy the text and post; the window is read on the GUI thread only.
    observer_->SetCallbackFunc(
        [](int eventKind, int value, const char* text, void* context) {
            auto* self = static_cast<MusicalMainController*>(context);
            QMetaObject::invokeMethod(
                self, [self, eventKind, value, copied = QString::fromUtf8(text)] {
                    self->GuardedAs("engine event " + std::to_string(eventKind),
                                    [&] { self->HandleEngineEvent(eventKind, value, copied.trimmed()); });
                },
                Qt::QueuedConnection);
        },
        this);
    observer_->RegisterPageNum(kind::kPageNum);
    observer_->RegisterPlayhead(kind::kPlayhead);
    observer_->RegisterPlaybackStarted(kind::kPlaybackStarted);
    observer_->RegisterPlaybackStopped(kind::kPlaybackStopped);
    observer_->RegisterPlaybackPaused(kind::kPlaybackPaused);
    observer_->RegisterPlaybackFading(kind::kPlaybackFading);
    observer_->RegisterKey(kind::kKey);
    observer_->RegisterTempo(kind::kTempo);
    observer_->RegisterMeter(kind::kMeter);
    observer_->RegisterTransposition(kind::kTransposition);
    observer_->RegisterTempoScale(kind::kTempoScale);
    observer_->RegisterVampOn(kind::kVampOn);
    observer_->RegisterVampOff(kind::kVampOff);
    observer_->RegisterBarBeat(kind::kBarBeat);
    observer_->RegisterSongTitle(kind::kSongTitle);
    observer_->RegisterSongLoaded(kind::kSongLoaded);
    observer_->RegisterStatusFlowControl(kind::kStatusFlowControl);
    observer_->RegisterMidiNotification(kind::kMidiNotification);
    observer_->RegisterLearnedMIDICommand(kind::kLearnedMidiCommand);
    observer_->RegisterMIDICommandCanceled(kind::kMidiCommandCanceled);
    observer_->RegisterProgramChange(kind::kProgramChange);
    observer_->RegisterStatusVolume(kind::kStatusVolume);
    observer_->RegisterMarker(kind::kMarker);
    observer_->RegisterPlaybackError(kind::kPlaybackError);
}

void MusicalMainController::HandleEngineEvent(int kind, int value, const QString& text)
{
    namespace k = engine_event_kind;
    if (kind != k::kSongLoaded && songWork_->Keep(kind, value, text))
        return;
    if (GetQmlObject() == nullptr)
        return;
    switch (kind) {
    case k::kPlaybackStarted:
        FollowHeardPosition_(true);
        emit PlayStarted();
        break;
    case k::kPlaybackStopped:
        FollowHeardPosition_(false);
        emit Stopped();
        break;
    case k::kPlaybackPaused:
        FollowHeardPosition_(false);
        emit Paused();
        break;
    case k::kPlaybackFading: emit Fading(); break;
    case k::kStatusFlowControl: {
        const FlowControlBanner banner = MakeFlowControlBanner(text, value);
        SetWindowProperty("flowControlLabel", banner.label);
        SetWindowProperty("flowControlValue", banner.value);
        SetWindowProperty("flowControlBackgroundColor", banner.color);
        break;
    }
    case k::kKey: SetWindowProperty("key", text); break;
    case k::kTempo: SetWindowProperty("tempo", text); break;
    case k::kMeter: SetWindowProperty("meter", text); break;
    case k::kTransposition: SetWindowProperty("transpose", QString::number(value)); break;
    case k::kTempoScale: SetWindowProperty("tempoScale", text); break;
    case k::kBarBeat: {
        const BarBeatText barBeat = SplitBarBeat(text);
        qCDebug(lcBannerBeat, "bar %s beat %s", qUtf8Printable(barBeat.measure), qUtf8Printable(barBeat.beat));
        SetWindowProperty("beat", barBeat.beat);
        SetWindowProperty("measure", barBeat.measure);
        break;
    }
    case k::kPlayhead:
        if (timeline_)
            timeline_->SetPlayheadPosition(static_cast<std::uint32_t>(value));
        if (edit_)
            edit_->GetMarkerList().SetPlayheadTick(static_cast<std::uint32_t>(value));
        SetWindowProperty("currentTick", value);
        break;
    case k::kProgramChange:
        if (mixer_)
            mixer_->SetTrackProgram(value >> 16, value & 0xFFFF, text);
        break;
    case k::kMarker:
        if (edit_)
            edit_->SelectMarkerRow(value);
        break;
    case k::kSongTitle: SetWindowProperty("songTitle", text); break;
    case k::kSongLoaded: OnSongLoaded(text); break;
    case k::kLearnedMidiCommand: {
        const LearnedMidiCommand command = UnpackLearnedMidiCommand(value);
        emit MidiLearned(command.commandId, command.midiStatus, command.channel, command.note);
        break;
    }
    case k::kMidiCommandCanceled: emit MidiUnlearned(value); break;
    case k::kMidiNotification: CallBanner("highlightMidiNotice"); break;
    case k::kVampOn: SetWindowProperty("highlightContinueButton", true); break;
    case k::kVampOff: SetWindowProperty("highlightContinueButton", false); break;
    case k::kStatusVolume: SetWindowProperty("volumeLevelPercent", VolumeLevelPercent(value)); break;
    // Playback stopped on its own (the engine already stopped it cleanly): the operator is told why.
    case k::kPlaybackError: onError(text.toStdString(), "Playback Error"); break;
    case k::kPageNum:
        if (scoreView_ && value > 0)
            scoreView_->SetCurrentPage(static_cast<unsigned int>(value));
        break;
    default: break;
    }
}

void MusicalMainController::FollowHeardPosition_(bool playing)
{
    if (playing)
        heardPositionTimer_->start();
    else
        heardPositionTimer_->stop();
}

void MusicalMainController::OnSongLoaded(const QString&)
{
    if (!engine_)
        return;
    songWork_->SongLoaded([this]() -> const MixerController* {
        // A mixer that cannot be made does not keep the rest of the song's work from the window.
        GuardedSlot([&] {
            QObject* mixerView = WindowItem("mixerControl");
            if (!factory_->GetShowMixer() || mixerView == nullptr)
                return;
            mixer_ = factory_->CreateMixerController(mixerView, GetEngine(), engine_, settings_);
            if (mixer_) {
                emit controllerCreated(QStringLiteral("Mixer"), mixer_.get());
                connect(mixer_.get(), &QmlController::error, this, &MusicalMainController::onError);
                connect(mixer_.get(), &QmlController::information, this, &MusicalMainController::onInformation);
            }
        });
        return mixer_.get();
    });
}

void MusicalMainController::DoSongWork_()
{
    if (!engine_)
        return;
    const std::string song = engine_->GetCurrentSongNumber();
    SetWindowProperty("startTick", static_cast<int>(engine_->GetSongAudioStartTick(song)));
    SetWindowProperty("endTick", static_cast<int>(engine_->GetSongAudioEndTick(song)));
    SetWindowProperty("currentTick", static_cast<int>(engine_->GetTickIndex()));
    if (timeline_)
        timeline_->LoadSong(song);
    if (edit_)
        edit_->OnSongChanged(song);
    shownSong_ = song;
}

}  // namespace brix::qt
