/*
 * Connects the main window to OSC. Settings are read from and written to a file, and the engine's
 * outgoing cue processing is started. When the settings allow it, a listening server is opened and
 * its incoming requests are routed to the controller's fade, seek and queue slots. StartOscControl
 * runs again after every settings change, so a new port or switch takes effect. The cue sender's
 * signals feed the queue kept by the transport slots.
 */
#include "musical_main_controller.h"

#include "PlayerFactory.h"
#include "edit_controller.h"

#include <BrixOscCallbacks.h>
#include <BrixPlayerOscCallback.h>
#include <OscServer.h>

#include <brix_player_core/Interface.h>

#include <brix_core/Editor.h>

#include <QFileInfo>

#include <exception>
#include <utility>

namespace brix::qt {

// ---- OSC control and settings ------------------------------------------------------------------

void MusicalMainController::ReadOscSettings()
{
    // A missing file leaves the settings already held untouched.
    if (QFileInfo::exists(oscSettingsPath_))
        oscSettings_.Read(oscSettingsPath_.toStdString());
}

void MusicalMainController::StartOscControl()
{
    // With OSC switched off for the product, this returns before touching any running server.
    if (!factory_->GetOscEnable())
        return;
    // Any earlier server is released before the rest runs. A restart with no engine, or with
    // incoming OSC off, therefore ends with no listener.
    oscServer_.reset();
    if (!engine_)
        return;
    // The settings' port is narrowed to unsigned short for both the engine and the server.
    const auto port = static_cast<unsigned short>(oscSettings_.GetOscListenPort());
    try {
        // Outgoing cues follow the product's OSC switch and their destinations alone: they run whether
        // incoming OSC is allowed or its server could open or not.
        engine_->SetOscControlDefaultPort(port);
        engine_->DoOscProcessing(true);
    } catch (const std::exception& e) {
        onError(e.what(), "OSC Server Error");
    }
    if (!oscSettings_.GetOscEnabled())
        return;
    try {
        // The raw pointer taken next stays valid after the callbacks move into the server, because
        // moving the unique_ptr hands over ownership without moving the object.
        auto callbacks = std::make_unique<BrixOscCallbacks>(engine_, showName_);
        auto* commands = callbacks.get();
        // Fade times arrive as float milliseconds and are truncated, so 1500.7 becomes 1500.
        connect(commands, &BrixOscCallbacks::FadeRequested, this,
                [this](float fadeTimeMs) { Fade_(static_cast<int>(fadeTimeMs)); });
        connect(commands, &BrixOscCallbacks::FadeToRequested, this,
                [this](float fadeTimeMs, float targetPercent, bool) {
                    // The flag FadeToRequested carries is not used here.
                    FadeTo_(static_cast<int>(fadeTimeMs), targetPercent);
                });
        connect(commands, &BrixOscCallbacks::Notification, this, [this] { CallBanner("highlightOscNotice"); });
        connect(commands, &BrixOscCallbacks::RequestPlayQueudOscEvents, this, [this] {
            GuardedAs("brix::qt::MusicalMainController::SendQueuedOscCues", [this] { SendQueuedOscCues(); });
        });
        connect(commands, &BrixOscCallbacks::NextMarkerRequested, this,
                &MusicalMainController::SeekNextMarkerRequested_);
        connect(commands, &BrixOscCallbacks::PrevMarkerRequested, this,
                &MusicalMainController::SeekPrevMarkerRequested_);
        connect(commands, &BrixOscCallbacks::PrevBarRequested, this, &MusicalMainController::SeekPrevBarRequested_);
        connect(commands, &BrixOscCallbacks::NextBarRequested, this, &MusicalMainController::SeekNextBarRequested_);
        // These are connected after the seek slots, so for each of these requests the seek runs
        // first and then the queued cues are dropped.
        for (auto signal : {&BrixOscCallbacks::NextMarkerRequested, &BrixOscCallbacks::PrevMarkerRequested,
                            &BrixOscCallbacks::PrevBarRequested, &BrixOscCallbacks::NextBarRequested})
            connect(commands, signal, this, &MusicalMainController::onClearOscQueue);
        connect(commands, &BrixOscCallbacks::PlayheadJumpRequested, this,
                &MusicalMainController::JumpPlayheadByTicks_);

        oscServer_ = std::make_unique<osc::OscServer>(port, std::move(callbacks));
    } catch (const std::exception& e) {
        oscServer_.reset();
        // After a failure there is no listening server, but the outgoing processing started above
        // keeps running.
        onError(e.what(), "OSC Server Error");
    }
}

void MusicalMainController::ConnectOscCueSender()
{
    if (!oscCueSender_)
        return;
    // UniqueConnection lets this be called again without a cue being handled twice.
    connect(oscCueSender_.get(), &BrixPlayerOscCallback::enqueueOscCommand, this,
            &MusicalMainController::onEnqueueOscCommand, Qt::UniqueConnection);
    // Emitted on the sender's pool threads; the connection queues it to the GUI thread.
    connect(oscCueSender_.get(), &BrixPlayerOscCallback::OutgoingNotification, this,
            &MusicalMainController::HighlightOutgoingOsc, Qt::UniqueConnection);
}

void MusicalMainController::onOscSettingsUpdated_(brix::osc::OscSettings newSettings,
                                                  CL::NetworkPathVectorT& newNetworks)
{
    GuardedSlot([&] {
        // The destinations are applied first: a settings file that cannot be written must not drop them.
        try {
            // newSettings was taken by value, so it is moved into the member rather than copied.
            oscSettings_ = std::move(newSettings);
            if (engine_) {
                if (CL::Editor* editor = engine_->GetChangeLogEditor())
                    editor->UpdateNetworks(newNetworks);
            }
            if (edit_)
                edit_->ReloadChangeLog();
        } catch (const std::exception& e) {
            onError(e.what(), "OSC Settings Failed to Save");
        }
        try {
            // The write has its own try, so a failure to apply the networks still lets the file be
            // saved, and the reverse.
            oscSettings_.Write(oscSettingsPath_.toStdString());
        } catch (const std::exception& e) {
            onError(e.what(), "OSC Settings Failed to Save");
        }
        // OSC control is restarted so the new port and enable switch apply at once.
        StartOscControl();
    });
}

}  // namespace brix::qt
