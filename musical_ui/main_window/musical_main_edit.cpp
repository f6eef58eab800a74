#include "musical_main_controller.h"

#include "PlayerFactory.h"
#include "ShowManager.h"
#include "brix_menu_controller.h"
#include "edit_controller.h"
#include "edit_lists.h"
#include "timeline_controller.h"
#include "timeline_edit_controller.h"

#include <brix_player_core/Interface.h>

#include <brix_core/EventCodes.h>

#include <QMetaObject>
#include <QQuickItem>
#include <QVariant>

#include <algorithm>

namespace brix::qt {

// ---- Edit controller, timeline, edit panel and edit menu ----------------------------------------

void MusicalMainController::CreateEditController()
{
    auto* item = qobject_cast<QQuickItem*>(WindowItem("editPanelControl"));
    if (item == nullptr || !timeline_)
        return;
    edit_ = std::make_unique<EditController>(GetEngine(), item, showManager_, editModel_, *timeline_,
                                             factory_->GetOscEnable());
    emit controllerCreated(QStringLiteral("Edit"), edit_.get());
    // The window holds the list models for its views; they stay the edit controller's.
    auto model = [](const QObject& listModel) { return QVariant::fromValue(const_cast<QObject*>(&listModel)); };
    SetWindowProperty("markerListModel", model(edit_->GetMarkerList().GetModel()));
    SetWindowProperty("songListModel", model(edit_->GetSongList().GetModel()));
    SetWindowProperty("eventListModel", model(edit_->GetEventList().GetModel()));
    auto* edit = edit_.get();
    connect(edit, &EditController::EventItemChangedSignal, this, &MusicalMainController::onEventItemChanged);
    connect(edit, &EditController::MarkerItemChangedSignal, this, &MusicalMainController::onMarkerItemChanged);
    connect(edit, &QmlController::information, this, &MusicalMainController::onInformation);
    connect(edit, &QmlController::error, this, &MusicalMainController::onError);
}

void MusicalMainController::WireEditController()
{
    if (!edit_)
        return;
    const auto unique = Qt::UniqueConnection;
    auto* edit = edit_.get();
    connect(edit, &EditController::AttaccaStateChanged, this, &MusicalMainController::onAttaccaStageChanged, unique);
    connect(this, &MusicalMainController::SignalAttaccaUpdate, edit, &EditController::TriggerAttaccaUpdate, unique);
    if (menu_) {
        auto* menu = menu_.get();
        connect(menu, &ResponsiveMenuController::UndoRequested, edit, &EditController::UndoRequested, unique);
        connect(menu, &ResponsiveMenuController::RedoRequested, edit, &EditController::RedoRequested, unique);
        connect(menu, &ResponsiveMenuController::DeleteRequested, edit, &EditController::DeleteRequested, unique);
        connect(edit, &EditController::UpdateUndoRedoState, menu, &ResponsiveMenuController::UpdateUndoRedoState,
                unique);
    }
    connect(edit, &EditController::EditButtonSignal, this, &MusicalMainController::onEditButton, unique);
    // Through the edit bar's controller of this set-up, which turns Save off before the save runs.
    TimelineEditController* bar = &edit->GetEditBar();
    connect(bar, &TimelineEditController::SaveRequested, this, &MusicalMainController::onSaveButton, unique);
    connect(bar, &TimelineEditController::ShareRequested, this, &MusicalMainController::onSaveAndUploadButton, unique);
}

void MusicalMainController::onBrixEditSelectedExternally(const cmn::BrixEvent* event)
{
    GuardedSlot([&] {
        if (!edit_ || event == nullptr)
            return;
        if (event->code() == codes::marker) {
            edit_->ClearEventListSelection();
            edit_->onBrixMarkerSelectedExternally(event);
        } else {
            edit_->ClearMarkerListSelection();
            edit_->onBrixEditSelectedExternally(event);
        }
    });
}

void MusicalMainController::onEditDoubleClicked()
{
    GuardedSlot([&] {
        // The edit controller hands the selected event to the edit tools.
        if (edit_)
            edit_->onBrixEditSelectedEvent();
    });
}

void MusicalMainController::onBrixEditDragged(const cmn::BrixEvent* event, int start, int end, bool adjustLeft,
                                              bool adjustRight)
{
    GuardedSlot([&] {
        if (!edit_ || !showManager_ || !engine_ || event == nullptr)
            return;
        // The event keeps within the song: its start not before the song's first tick, its end not after
        // the song's length; an edge that is not being dragged keeps the event's length. A move keeps the
        // event's own length, whatever end the timeline reports (its start may have landed on a beat).
        const std::string song = engine_->GetCurrentSongNumber();
        const std::int64_t lo = showManager_->GetSongStartTickIndex(song);
        const std::int64_t hi = showManager_->GetSongLength(song);
        if (!adjustLeft && !adjustRight)
            end = static_cast<int>(start + static_cast<std::int64_t>(event->GetLengthTicks()));
        const std::int64_t length = std::int64_t{end} - start;
        const std::int64_t newEnd = std::min(std::max<std::int64_t>(end, adjustLeft ? 0 : lo + length), hi);
        const std::int64_t newStart =
            std::max<std::int64_t>(std::min(std::max<std::int64_t>(start, lo), hi - (adjustRight ? 0 : length)), 0);
        edit_->onBrixMoveEvent(*event, static_cast<std::uint32_t>(newStart),
                               static_cast<std::uint32_t>(std::max<std::int64_t>(newEnd, 0)), adjustLeft, adjustRight);
        onEditValueUpdated();
    });
}

void MusicalMainController::onEditValueUpdated()
{
    GuardedSlot([&] {
        if (edit_)
            edit_->RefreshAfterEdit({}, false);
    });
}

void MusicalMainController::onEventItemChanged(brix::qt::EventInfoItem item)
{
    GuardedSlot([&] {
        if (timeline_)
            timeline_->SelectEvent(item);
        if (edit_)
            edit_->ClearMarkerListSelection();
    });
}

void MusicalMainController::onMarkerItemChanged(brix::qt::MarkerInfoItem item)
{
    GuardedSlot([&] {
        if (timeline_)
            timeline_->SelectMarker(item);
        if (edit_)
            edit_->ClearEventListSelection();
    });
}

void MusicalMainController::onSelectAllRequested_()
{
    GuardedSlot([&] {
        if (!engine_)
            return;
        const std::string song = engine_->GetCurrentSongNumber();
        if (song.empty())
            return;  // no song, nothing to select
        QObject* window = GetQmlObject();
        // The window's functions take typed arguments: a QVariant argument would find no such method.
        QMetaObject::invokeMethod(window, "setSelectionStart",
                                  Q_ARG(double, static_cast<double>(engine_->GetSongAudioStartTick(song))));
        QMetaObject::invokeMethod(window, "setSelectionEnd",
                                  Q_ARG(double, static_cast<double>(engine_->GetSongAudioEndTick(song))));
    });
}

}  // namespace brix::qt
