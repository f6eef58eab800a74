/*
 * Opens and closes the main window's secondary windows. Save commands and the change-log manager
 * go to the change-log files controller. The audio, MIDI and OSC managers and the edit tools are
 * rebuilt on each request and announced through AnnounceWindow. Edit tools share OpenTool, which
 * builds a fresh tool only in edit mode with a song loaded, and CloseTool, which defers deletion
 * until the tool's closing signal returns. Window ticks become bars and beats through the engine,
 * clamped at zero or at the song's minimum start.
 */
#include "musical_main_controller.h"

#include "AppSettings.h"
#include "PlayerFactory.h"
#include "ShowManager.h"
#include "audio_manager_controller.h"
#include "changelog_files_controller.h"
#include "dialog_controller.h"
#include "dialog_kinds.h"
#include "edit_controller.h"
#include "midi_manager_controller.h"
#include "osc_manager_controller.h"
#include "output_paths_manager_controller.h"
#include "position_tools.h"
#include "range_tools.h"
#include "value_tools.h"

#include <brix_player_core/Interface.h>
#include <brix_player_core/Player.h>

#include <brix_core/EventCodes.h>

#include <algorithm>
#include <exception>

namespace brix::qt {

// ---- Change-log versions and manager windows ---------------------------------------------------

void MusicalMainController::onSaveButton()
{
    // Without the change-log files controller, the button does nothing.
    GuardedSlot([&] {
        if (changelogFiles_)
            changelogFiles_->onSaveButton();
    });
}

void MusicalMainController::onSaveAndUploadButton()
{
    GuardedSlot([&] {
        if (changelogFiles_)
            changelogFiles_->onSaveAndUploadButton();
    });
}

// Every secondary window passes through here, so its errors and messages reach the same handlers
// and the window receives its controller under the given name.
void MusicalMainController::AnnounceWindow(const char* name, QmlController& window)
{
    connect(&window, &QmlController::error, this, &MusicalMainController::onError);
    connect(&window, &QmlController::information, this, &MusicalMainController::onInformation);
    emit controllerCreated(QString::fromLatin1(name), &window);
}

void MusicalMainController::ShowAudioManager_()
{
    GuardedSlot([&] {
        if (!engine_)
            return;
        // The previous manager is destroyed before the new one is built, so only one exists and
        // each request opens a fresh one.
        audioManager_.reset();
        audioManager_ = std::make_unique<AudioManagerController>(GetQmlObject(), GetEngine(), engine_);
        AnnounceWindow("AudioManager", *audioManager_);
        connect(audioManager_.get(), &AudioManagerController::audioSettingsUpdated, this,
                &MusicalMainController::onAudioSettingsUpdated);
        audioManager_->SetVisible(true);
    });
}

void MusicalMainController::ShowMidiManager_()
{
    GuardedSlot([&] {
        // This needs the show manager rather than the engine, because the MIDI manager is built
        // from it.
        if (!showManager_)
            return;
        // As with the audio manager, the old instance goes before the new one is made.
        midiManager_.reset();
        midiManager_ = std::make_unique<MidiManagerController>(GetQmlObject(), GetEngine(), showManager_, settings_);
        AnnounceWindow("MidiManager", *midiManager_);
        // Learned and cancelled MIDI commands, emitted by HandleEngineEvent from the engine's
        // events, reach the manager through these two connections.
        connect(this, &MusicalMainController::MidiLearned, midiManager_.get(), &MidiManagerController::MidiLearned);
        connect(this, &MusicalMainController::MidiUnlearned, midiManager_.get(), &MidiManagerController::MidiUnlearned);
        midiManager_->SetVisible(true);
    });
}

void MusicalMainController::ShowOscManager_()
{
    GuardedSlot([&] {
        if (!engine_)
            return;
        oscManager_.reset();
        oscManager_ = std::make_unique<OscManagerController>(GetEngine(), oscSettings_, engine_, GetQmlObject());
        AnnounceWindow("OscManager", *oscManager_);
        // Saved settings come back through onOscSettingsUpdated_, which writes them and restarts
        // OSC control.
        connect(oscManager_.get(), &OscManagerController::oscSettingsUpdated, this,
                &MusicalMainController::onOscSettingsUpdated_);
        oscManager_->SetVisible(true);
    });
}

void MusicalMainController::ShowOutputPaths_()
{
    GuardedSlot([&] {
        // The output paths window is only shown here, never rebuilt.
        if (outputPaths_)
            outputPaths_->SetVisible(true);
    });
}

void MusicalMainController::ShowChangelogManager_()
{
    GuardedSlot([&] {
        if (changelogFiles_)
            changelogFiles_->ShowChangelogManager_();
    });
}

void MusicalMainController::onAudioSettingsUpdated()
{
    GuardedSlot([&] {
        if (!engine_ || !audioManager_)
            return;
        try {
            // Playback stops before the device and volume change. A throw anywhere in this block
            // skips the later steps, so the settings are stored only after the engine accepted
            // both.
            engine_->Stop();
            const QString device = audioManager_->GetOutputDevice();
            const double volume = audioManager_->GetVolume();
            engine_->SetOutputDeviceUid(device.toStdString());
            engine_->SetVolume(volume, brix_audio::VolumeType::User);
            // The device is stored with the volume, so the next start plays where this one does.
            settings_->SetDefaultOutputDeviceString(device);
            // The volume is stored alongside the device, and Save writes both together.
            settings_->SetDefaultVolume(volume);
            settings_->Save();
        } catch (const std::exception& e) {
            onError(e.what(), "Error Updating Audio Settings");
        }
    });
}

void MusicalMainController::onAddOutputhPath(const CL::OutputPath& path)
{
    GuardedSlot([&] {
        // Output path additions and removals are forwarded to the engine as they come; without an
        // engine they are ignored.
        if (engine_)
            engine_->onAddOutputhPath(path);
    });
}

void MusicalMainController::onRemoveOutputhPath(const CL::OutputPath& path)
{
    GuardedSlot([&] {
        if (engine_)
            engine_->onRemoveOutputhPath(path);
    });
}

// ---- Edit tools ---------------------------------------------------------------------------------

template <class Tool>
Tool* MusicalMainController::OpenTool(std::unique_ptr<Tool>& slot, const char* name, void (Tool::*closing)(),
                                      void (MusicalMainController::*onClosing)())
{
    // The tools edit the change log: they open in edit mode only, on the song loaded.
    if (!admin_ || !edit_ || !engine_)
        return nullptr;
    // With no song loaded, the request fails with an error instead of opening a tool on nothing.
    if (engine_->GetCurrentSongNumber().empty())
        throw NoSongLoadedError("Editing");
    // The old tool of this kind is destroyed before the new one is built, so at most one of each
    // kind exists.
    slot.reset();
    // Every tool is built on edit_, and its valuesUpdated signal feeds onEditValueUpdated.
    slot = std::make_unique<Tool>(GetEngine(), edit_.get(), engine_, GetQmlObject());
    AnnounceWindow(name, *slot);
    connect(slot.get(), &EditToolController::valuesUpdated, this, &MusicalMainController::onEditValueUpdated);
    // The tool's own closing signal goes to its matching closing slot, which hands the tool to
    // CloseTool.
    connect(slot.get(), closing, this, onClosing);
    return slot.get();
}

// The slot is emptied at once, so a later OpenTool can fill it while the old tool still waits for
// deletion.
template <class Tool>
void MusicalMainController::CloseTool(std::unique_ptr<Tool>& slot)
{
    // The tool's own closing signal is on the stack: it goes once that returned.
    if (slot)
        slot.release()->deleteLater();
}

TL::BarsBeats MusicalMainController::BarBeatOf(int tick) const
{
    // Negative ticks clamp to 0, so -120 reads the bar and beat at tick 0. Callers reach this only
    // after OpenTool confirmed an engine.
    return engine_->GetBarBeatByTick(static_cast<unsigned int>(std::max(tick, 0)));
}

std::uint32_t MusicalMainController::AtOrAfterMinStart(int tick) const
{
    // For example, tick 100 with a minimum start of 480 gives 480, tick 900 stays 900, and -5
    // becomes 0 before the comparison.
    return std::max(static_cast<std::uint32_t>(std::max(tick, 0)), engine_->GetMinStartTickIndex());
}

void MusicalMainController::onCaesuraButton(int start)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(caesuraTool_, "CaesuraTool", &CaesuraToolController::caesuraToolClosing,
                                  &MusicalMainController::onCaesuraToolClosing)) {
            // Caesura and OSC points are raised to the song's minimum start tick, and that minimum
            // is passed to the tool as well.
            const std::uint32_t at = AtOrAfterMinStart(start);
            tool->onCaesuraButtonClicked(engine_->GetBarBeatByTick(at), engine_->GetMinStartTickIndex());
        }
    });
}

void MusicalMainController::onClickButton(int startTick, int endTick)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(clickTool_, "ClickTool", &ClickToolController::clickToolClosing,
                                  &MusicalMainController::onClickToolClosing)) {
            tool->onClickButtonClicked(BarBeatOf(startTick), BarBeatOf(endTick));
            // The click tool also shows its notice each time it opens.
            ShowClickToolNotice();
        }
    });
}

void MusicalMainController::onCutButton(int startTick, int endTick)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(cutTool_, "CutTool", &CutToolController::cutToolClosing,
                                  &MusicalMainController::onCutToolClosing))
            tool->onCutButtonClicked(BarBeatOf(startTick), BarBeatOf(endTick));
    });
}

void MusicalMainController::onMarkerButton(int start)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(markerTool_, "MarkerTool", &MarkerToolController::markerToolClosing,
                                  &MusicalMainController::onMarkerToolClosing))
            tool->onMarkerButtonClicked(BarBeatOf(start));
    });
}

void MusicalMainController::onOscButton(int startTick)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(oscTool_, "OscTool", &OscToolController::toolClosing,
                                  &MusicalMainController::onOscToolClosing)) {
            const std::uint32_t at = AtOrAfterMinStart(startTick);
            tool->onToolButtonClicked(engine_->GetBarBeatByTick(at), engine_->GetMinStartTickIndex());
        }
    });
}

void MusicalMainController::onRepeatButton(int startTick, int endTick)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(repeatTool_, "RepeatTool", &RepeatToolController::repeatToolClosing,
                                  &MusicalMainController::onRepeatToolClosing))
            tool->onRepeatButtonClicked(BarBeatOf(startTick), BarBeatOf(endTick));
    });
}

void MusicalMainController::onSkipButton(int startTick, int endTick)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(skipTool_, "SkipTool", &SkipToolController::skipToolClosing,
                                  &MusicalMainController::onSkipToolClosing))
            tool->onSkipButtonClicked(BarBeatOf(startTick), BarBeatOf(endTick));
    });
}

void MusicalMainController::onTempoButton(int startTick, int endTick)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(tempoTool_, "TempoTool", &TempoToolController::tempoToolClosing,
                                  &MusicalMainController::onTempoToolClosing))
            tool->onTempoButtonClicked(BarBeatOf(startTick), BarBeatOf(endTick));
    });
}

void MusicalMainController::onTransposeButton(int startTick, int endTick)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(transposeTool_, "TransposeTool", &TransposeToolController::transposeToolClosing,
                                  &MusicalMainController::onTransposeToolClosing))
            tool->onTransposeButtonClicked(BarBeatOf(startTick), BarBeatOf(endTick));
    });
}

void MusicalMainController::onVampButton(int startTick, int endTick)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(vampTool_, "VampTool", &VampToolController::vampToolClosing,
                                  &MusicalMainController::onVampToolClosing))
            tool->onVampButtonClicked(BarBeatOf(startTick), BarBeatOf(endTick));
    });
}

void MusicalMainController::onCaesuraEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(caesuraTool_, "CaesuraTool", &CaesuraToolController::caesuraToolClosing,
                                  &MusicalMainController::onCaesuraToolClosing))
            tool->onCaesuraEdit(event);
    });
}

void MusicalMainController::onClickEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(clickTool_, "ClickTool", &ClickToolController::clickToolClosing,
                                  &MusicalMainController::onClickToolClosing))
            tool->onClickEdit(event);
    });
}

void MusicalMainController::onCutEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(cutTool_, "CutTool", &CutToolController::cutToolClosing,
                                  &MusicalMainController::onCutToolClosing))
            tool->onCutEdit(event);
    });
}

void MusicalMainController::onMarkerEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(markerTool_, "MarkerTool", &MarkerToolController::markerToolClosing,
                                  &MusicalMainController::onMarkerToolClosing))
            tool->onMarkerEdit(event);
    });
}

void MusicalMainController::onOscEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(oscTool_, "OscTool", &OscToolController::toolClosing,
                                  &MusicalMainController::onOscToolClosing))
            tool->onToolEdit(event, engine_->GetMinStartTickIndex());
    });
}

void MusicalMainController::onRepeatEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(repeatTool_, "RepeatTool", &RepeatToolController::repeatToolClosing,
                                  &MusicalMainController::onRepeatToolClosing))
            tool->onRepeatEdit(event);
    });
}

void MusicalMainController::onSkipEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(skipTool_, "SkipTool", &SkipToolController::skipToolClosing,
                                  &MusicalMainController::onSkipToolClosing))
            tool->onSkipEdit(event);
    });
}

void MusicalMainController::onTempoEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(tempoTool_, "TempoTool", &TempoToolController::tempoToolClosing,
                                  &MusicalMainController::onTempoToolClosing))
            tool->onTempoEdit(event);
    });
}

void MusicalMainController::onTransposeEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(transposeTool_, "TransposeTool", &TransposeToolController::transposeToolClosing,
                                  &MusicalMainController::onTransposeToolClosing))
            tool->onTransposeEdit(event);
    });
}

void MusicalMainController::onVampEdit(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (auto* tool = OpenTool(vampTool_, "VampTool", &VampToolController::vampToolClosing,
                                  &MusicalMainController::onVampToolClosing))
            tool->onVampEdit(event);
    });
}

// Each closing slot hands only its own tool to CloseTool.
void MusicalMainController::onCaesuraToolClosing() { CloseTool(caesuraTool_); }
void MusicalMainController::onClickToolClosing() { CloseTool(clickTool_); }
void MusicalMainController::onCutToolClosing() { CloseTool(cutTool_); }
void MusicalMainController::onMarkerToolClosing() { CloseTool(markerTool_); }
void MusicalMainController::onOscToolClosing() { CloseTool(oscTool_); }
void MusicalMainController::onRepeatToolClosing() { CloseTool(repeatTool_); }
void MusicalMainController::onSkipToolClosing() { CloseTool(skipTool_); }
void MusicalMainController::onTempoToolClosing() { CloseTool(tempoTool_); }
void MusicalMainController::onTransposeToolClosing() { CloseTool(transposeTool_); }
void MusicalMainController::onVampToolClosing() { CloseTool(vampTool_); }

void MusicalMainController::onEditButton(cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (event == nullptr)
            return;
        // Each event kind goes to its tool's edit handler, which rebuilds that tool. Fermata opens
        // the skip tool and tempoScale opens the tempo tool; other codes are ignored.
        switch (event->code()) {
        case codes::caesura: onCaesuraEdit(event); break;
        case codes::click: onClickEdit(event); break;
        case codes::cut: onCutEdit(event); break;
        case codes::marker: onMarkerEdit(event); break;
        case codes::osc: onOscEdit(event); break;
        case codes::repeat: onRepeatEdit(event); break;
        case codes::fermata: onSkipEdit(event); break;
        case codes::tempoScale: onTempoEdit(event); break;
        case codes::transpose: onTransposeEdit(event); break;
        case codes::vamp: onVampEdit(event); break;
        default: break;
        }
    });
}

void MusicalMainController::ShowClickToolNotice()
{
    // Nothing is shown while the factory's click-notice setting returns true.
    if (factory_->GetShowClickToolNotice())
        return;
    // A word joiner after each bar keeps the product names whole when the text wraps.
    const std::string text =
        "While there is no audible click track present in Vell|\u2060Stroud, this feature changes the resolution "
        "of where you can place events in the timeline to allow for more precise editing. Be aware any edits made "
        "to the click in Vell|\u2060Stroud will affect the click track in Tarn|\u2060Wick.";
    // A previous notice dialog is destroyed before the new one is made, so at most one is open.
    notice_.reset();
    // The title ends with the factory's display name, and the dialog is made as an info dialog.
    notice_ = std::make_unique<DialogController>(text, "About Click in " + factory_->GetDisplayName().toStdString(),
                                                 static_cast<unsigned int>(kDialogInfo), GetQmlObject(), GetEngine(),
                                                 settings_);
    emit controllerCreated(QStringLiteral("Dialog"), notice_.get());
}

}  // namespace brix::qt
