/*
 * Routes every edit-mode change through the engine's change-log editor and keeps the edit model's
 * selection in step with the lists, the edit bar and the timeline. The constructor builds the four
 * child controllers from named items of the edit panel. It forwards their error, information and
 * edit-bar signals, and it registers dispatcher callbacks that turn list and widget picks into
 * model selections. Edits go through RunEdit, which refuses them while the loaded song differs
 * from the editor's song and records in editedSinceRefresh_ whether the log changed.
 * RefreshAfterEdit then reloads the player's log, rebuilds what the edited codes touch and clears
 * that flag. Selection changes fan out through the editModelUpdatedSelectedBrixEvent notification
 * to OnUpdatedSelectedBrixEvent_.
 */
#include "edit_controller.h"

#include "EditModel.h"
#include "ShowManager.h"
#include "timeline_controller.h"
#include "timeline_edit_controller.h"
#include "timeline_items.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/Editor.h>
#include <brix_core/NotifyNames.h>
#include <brix_player_core/Interface.h>

#include <QQuickItem>
#include <QVariant>

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace brix::qt {

namespace {

// Title of every refusal or failure shown through error, from RunEdit, RefusedForASongLoad_ and
// the Guarded blocks of the edit paths.
constexpr const char* kEditFailed = "Edit Failed";
// Milliseconds the timeline holds its scroll position for an edit or a selection change; Undo and
// Redo hold it for the shorter time below.
constexpr int kEditScrollHoldMs = 250;
constexpr int kUndoScrollHoldMs = 100;

// Reads a child item that the edit panel exposes as a QML property. A null panel, or a property
// holding no QQuickItem, gives null, and the child controller is then built without a list item.
QQuickItem* PanelItem(QObject* panel, const char* name)
{
    return panel == nullptr ? nullptr : panel->property(name).value<QQuickItem*>();
}

}  // namespace

EditController::EditController(QQmlEngine* engine, QQuickItem* editPanel,
                               std::shared_ptr<brix::ShowManager> showManager, std::shared_ptr<EditModel> editModel,
                               TimelineController& timeline, bool enableOsc)
    : QmlController(editPanel, engine),
      showManager_(std::move(showManager)),
      editModel_(std::move(editModel)),
      timeline_(timeline),
      enableOsc_(enableOsc)
{
    // The model learns the OSC setting first, since DeleteRequested asks the model, not
    // enableOsc_, whether an OSC cue may be deleted.
    editModel_->SetOscEnabled(enableOsc_);
    // Engine() throws logic_error when no show is loaded, so this controller can only be built
    // while a show is loaded.
    songList_ = std::make_unique<SongListController>(PanelItem(editPanel, "songListControl"), Engine(), engine);
    markerList_ = std::make_unique<MarkerListController>(PanelItem(editPanel, "markerListControl"), editModel_, engine);
    eventList_ = std::make_unique<EventListController>(PanelItem(editPanel, "eventListControl"), editModel_, engine);
    editBar_ = std::make_unique<TimelineEditController>(PanelItem(editPanel, "editBarControl"), editModel_, engine);

    // What the lists and the edit bar cannot do reaches the operator through this controller's owner.
    for (QmlController* part : std::initializer_list<QmlController*>{songList_.get(), markerList_.get(),
                                                                     eventList_.get(), editBar_.get()}) {
        connect(part, &QmlController::error, this, &QmlController::error);
        connect(part, &QmlController::information, this, &QmlController::information);
    }
    // The edit bar's Delete, Undo and Redo requests are handled here, while its state and
    // edit-button signals are passed on under this controller's own signals, so the owner connects
    // to one object.
    connect(editBar_.get(), &TimelineEditController::DeleteRequested, this, &EditController::DeleteRequested);
    connect(editBar_.get(), &TimelineEditController::UndoRequested, this, &EditController::UndoRequested);
    connect(editBar_.get(), &TimelineEditController::RedoRequested, this, &EditController::RedoRequested);
    connect(editBar_.get(), &TimelineEditController::UndoRedoStateUpdated, this, &EditController::UpdateUndoRedoState);
    connect(editBar_.get(), &TimelineEditController::EditButtonSignal, this, &EditController::EditButtonSignal);
    connect(songList_.get(), &SongListController::AttaccaStateChanged, this, &EditController::AttaccaStateChanged);
    connect(eventList_.get(), &EventListController::CurrentItemChangedSignal, this,
            &EditController::EventItemChangedSignal);
    connect(eventList_.get(), &EventListController::EditSelectedItem, this, &EditController::onBrixEditSelectedEvent);
    connect(markerList_.get(), &MarkerListController::CurrentItemChangedSignal, this,
            &EditController::MarkerItemChangedSignal);
    if (editPanel != nullptr) {
        editPanel->setProperty("oscEnable", enableOsc_);
        // A marker picked in the panel's marker view reaches OnMarkerSelected_ with its row, and
        // the panel's edit request goes the same way as the event list's.
        connect(editPanel, SIGNAL(markerSelected(int)), this, SLOT(OnMarkerSelected_(int)));
        connect(editPanel, SIGNAL(editSelectedMarkerItem()), this, SLOT(onBrixEditSelectedEvent()));
    }

    using namespace notify::names;
    // The lock covers only the model selection; editControllerShowEditor is sent after it is
    // released.
    notify::callbackDispatcher.AddCallback(this, brixEventWidgetSelected, [this](void* data) {
        {
            const std::lock_guard lock(editLock_);
            SelectInModel(static_cast<const cmn::BrixEvent*>(data));
        }
        notify::callbackDispatcher.Notify(editControllerShowEditor, nullptr);
    });
    // Every selection change in the model ends here: the timeline's scroll is held, then the
    // lists, the timeline items and the edit bar mark the new selection.
    notify::callbackDispatcher.AddCallback(this, editModelUpdatedSelectedBrixEvent, [this](void*) {
        timeline_.HoldScroll(kEditScrollHoldMs);
        OnUpdatedSelectedBrixEvent_();
    });
    // The event list sends its row by address. A negative row is ignored, and the model is
    // re-notified only when SelectEventRow reports a change. That notify runs under editLock_, and
    // OnUpdatedSelectedBrixEvent_ locks it again on the same thread, which only a recursive mutex
    // allows.
    notify::callbackDispatcher.AddCallback(this, EVT_CHANGE_LOG_PANEL_SELECTED, [this](void* data) {
        const std::lock_guard lock(editLock_);
        const int row = *static_cast<const int*>(data);
        if (row >= 0 && editModel_->SelectEventRow(row))
            notify::callbackDispatcher.Notify(editModelUpdatedSelectedBrixEvent, nullptr);
    });
    // Same path for the marker list, with the row taken from the model's marker rows.
    notify::callbackDispatcher.AddCallback(this, EVT_MARKER_PANEL_SELECTED, [this](void* data) {
        const std::lock_guard lock(editLock_);
        const int row = *static_cast<const int*>(data);
        if (row >= 0 && editModel_->SelectMarkerRow(row))
            notify::callbackDispatcher.Notify(editModelUpdatedSelectedBrixEvent, nullptr);
    });
}

EditController::~EditController()
{
    // Each dispatcher callback captures this, so all of them are removed before the members are
    // destroyed.
    notify::callbackDispatcher.RemoveCallbacksForTarget(this);
}

// Asks the show manager on every call, so the interface of the show loaded now is used. Without a
// show, every edit path throws logic_error, which RunEdit turns into a shown refusal.
std::shared_ptr<Interface> EditController::Engine() const
{
    std::shared_ptr<Interface> engine = showManager_->GetInterface();
    if (!engine)
        throw std::logic_error("EditController: no show is loaded.");
    return engine;
}

CL::Editor& EditController::ChangeLogEditor() const
{
    CL::Editor* editor = Engine()->GetChangeLogEditor();
    if (editor == nullptr)
        throw std::logic_error("EditController: the engine has no change-log editor.");
    return *editor;
}

// Compares the engine's current song with the song the editor edits. Example: with song 12 loaded
// and no song selected in the editor, it shows "The edit was not made: song 12 was loaded while
// the window showed no song." and returns true.
bool EditController::RefusedForASongLoad_(const CL::Editor& editor)
{
    const std::string loaded = Engine()->GetCurrentSongNumber();
    const std::string& shown = editor.GetSelectedSongNumber();
    if (loaded == shown)
        return false;
    emit error("The edit was not made: song " + loaded + " was loaded while the window showed " +
                   (shown.empty() ? std::string("no song") : "song " + shown) + ".",
               kEditFailed);
    return true;
}

template <class Edit>
bool EditController::RunEdit(const std::string& failurePrefix, Edit&& edit)
{
    // ChangeLogEditor and the edit itself both throw on failure; both end in the catch, so the
    // caller only sees false.
    try {
        CL::Editor& editor = ChangeLogEditor();
        if (RefusedForASongLoad_(editor))
            return false;
        edit(editor);
        // An edit that leaves the log as it was (a move to where the event is) has nothing to save.
        if (!editor.GetEditedCodes().empty())
            editedSinceRefresh_ = true;
        return true;
    } catch (const std::exception& e) {
        // With an empty prefix, as the value edits below pass, the message is the exception text
        // alone.
        emit error(failurePrefix + e.what(), kEditFailed);
        return false;
    }
}

void EditController::SelectInModel(const cmn::BrixEvent* event)
{
    if (editModel_->SelectEvent(event))
        notify::callbackDispatcher.Notify(notify::names::editModelUpdatedSelectedBrixEvent, nullptr);
}

void EditController::ClearSelectionAndNotify()
{
    if (editModel_->ClearSelection())
        notify::callbackDispatcher.Notify(notify::names::editModelUpdatedSelectedBrixEvent, nullptr);
}

// ---- edits

bool EditController::onBrixMakeEvent(cmn::BrixEvent event)
{
    bool made = false;
    Guarded(kEditFailed, [&] {
        timeline_.HoldScroll(kEditScrollHoldMs);
        made = RunEdit("The edit could not be made on this song. ",
                       [&](CL::Editor& editor) { editor.AddEvent(event); });
        // A refused make reloads the player's log without marking it changed. With empty codes,
        // the refresh rebuilds what the editor's last edited codes name.
        RefreshAfterEdit({}, !made);
    });
    return made;
}

void EditController::onBrixMoveEvent(cmn::BrixEvent event, std::uint32_t startValue, std::uint32_t endValue,
                                     bool adjustLeft, bool adjustRight)
{
    // adjustLeft and adjustRight go to the editor as given, whereas onBrixEditEventStartEndValues
    // always passes false for both.
    RunEdit("The edit could not be completed because: ", [&](CL::Editor& editor) {
        editor.EditEventStartEndValues(event, startValue, endValue, adjustLeft, adjustRight);
    });
}

bool EditController::onBrixEditEventStartEndValues(cmn::BrixEvent event, std::uint32_t startValue,
                                                   std::uint32_t endValue)
{
    return RunEdit("A change to the start or end time could not be completed: ", [&](CL::Editor& editor) {
        editor.EditEventStartEndValues(event, startValue, endValue, false, false);
    });
}

bool EditController::onBrixEditEventStringValues(cmn::BrixEvent event, std::string value)
{
    return RunEdit("", [&](CL::Editor& editor) { editor.EditEventStringValue(event, value); });
}

bool EditController::onBrixEditEventIntValues(cmn::BrixEvent event, int value)
{
    return RunEdit("", [&](CL::Editor& editor) { editor.EditEventIntValue(event, value); });
}

bool EditController::onBrixEditEventFloatValues(cmn::BrixEvent event, double value)
{
    return RunEdit("", [&](CL::Editor& editor) { editor.EditEventFloatValue(event, value); });
}

bool EditController::EditEventSFXPropertyValues(cmn::BrixEvent event, CL::SfxProperties properties)
{
    return RunEdit("", [&](CL::Editor& editor) { editor.EditEventSFXPropertyValues(event, properties); });
}

bool EditController::EditEventOscPropertyValues(cmn::BrixEvent event, CL::OscProperties properties)
{
    return RunEdit("", [&](CL::Editor& editor) { editor.EditEventOscPropertyValues(event, properties); });
}

void EditController::DeleteRequested()
{
    Guarded(kEditFailed, [&] {
        timeline_.HoldScroll(kEditScrollHoldMs);
        // Without a selection nothing happens, not even a refresh.
        const cmn::BrixEvent* selected = editModel_->GetSelectedEvent();
        if (selected == nullptr)
            return;
        // An OSC cue is deleted only while the model has OSC enabled; otherwise the delete is
        // skipped but the refresh below still runs.
        if (selected->code() != codes::osc || editModel_->GetOscEnabled()) {
            // The edit works on a copy, not on the model's pointer to the selected event.
            const cmn::BrixEvent copy = CL::CopyBrixEvent(*selected);
            RunEdit("", [&](CL::Editor& editor) { editor.DeleteEvent(copy); });
            ClearSelectionAndNotify();
        }
        RefreshAfterEdit({}, false);
    });
}

void EditController::UndoOrRedo(bool undo)
{
    Guarded(kEditFailed, [&] {
        timeline_.HoldScroll(kUndoScrollHoldMs);
        CL::Editor& editor = ChangeLogEditor();
        // A refused song load, or nothing to undo or redo, ends here with no refresh.
        if (RefusedForASongLoad_(editor) || (undo ? !editor.CanUndo() : !editor.CanRedo()))
            return;
        const std::list<CL::HistoryItem> history = undo ? editor.Undo() : editor.Redo();
        // Set unconditionally, so the refresh marks the log changed even when the editor's
        // edited-codes list is empty.
        editedSinceRefresh_ = true;
        ClearSelectionAndNotify();
        // The refresh rebuilds what the undone or redone history items touched, not what the
        // editor's last edited codes name.
        RefreshAfterEdit(CL::GetAffectedCodes(history), false);
    });
}

void EditController::UndoRequested()
{
    UndoOrRedo(true);
}

void EditController::RedoRequested()
{
    UndoOrRedo(false);
}

// ---- refresh

void EditController::RefreshAfterEdit(std::vector<int> codes, bool reload)
{
    Guarded(kEditFailed, [&] {
        ClearSelectionAndNotify();
        if (codes.empty())
            codes = ChangeLogEditor().GetEditedCodes();
        // With reload, or without an edit since the last refresh, the player only gets the log
        // again. After an edit, ReloadChangeLog also marks the log changed on the edit bar.
        if (reload || !editedSinceRefresh_)
            Engine()->LoadNewChangeLog();
        else
            ReloadChangeLog();
        // Cleared so that a later refresh with no edit in between does not mark the log changed
        // again.
        editedSinceRefresh_ = false;

        // Example: codes {kMarkerCode} rebuild only the marker list. Codes {kBarsBeatsCode} reload
        // the bars and beats and also rebuild the event list, since every code other than
        // kMarkerCode counts as an event code. The timeline is updated in every case.
        const bool markers = std::find(codes.begin(), codes.end(), kMarkerCode) != codes.end();
        const bool barsBeats = std::find(codes.begin(), codes.end(), kBarsBeatsCode) != codes.end();
        const bool events = std::any_of(codes.begin(), codes.end(), [](int code) { return code != kMarkerCode; });
        {
            const std::lock_guard lock(editLock_);
            if (barsBeats)
                editModel_->LoadBarsBeats();
            if (events)
                eventList_->Refresh();
            if (markers)
                markerList_->Refresh();
            timeline_.Update();
        }
        editBar_->UpdateButtons();
        editBar_->UpdateSelectionButtons();
    });
}

void EditController::ReloadChangeLog()
{
    Engine()->LoadNewChangeLog();
    editBar_->MarkChanged();
}

bool EditController::EditAsOneStep(const std::function<bool()>& edits)
{
    // Edits made inside the step set editedSinceRefresh_ through RunEdit. When the editor drops
    // the step, the flag goes back to its old value, so a refresh does not mark an unchanged log.
    const bool editedBefore = editedSinceRefresh_;
    bool kept = false;
    Guarded(kEditFailed, [&] { kept = ChangeLogEditor().EditAsOneStep(edits); });
    if (!kept)
        editedSinceRefresh_ = editedBefore;
    return kept;
}

void EditController::MarkChangeLogChanged()
{
    editBar_->MarkChanged();
}

void EditController::OnChangeLogSaved()
{
    editBar_->MarkSaved();
    UpdateLogVersionText();
}

void EditController::OnChangeLogShared()
{
    editBar_->MarkShared();
    UpdateLogVersionText();
}

void EditController::OnChangeLogSaveFailed()
{
    editBar_->UpdateButtons();
}

void EditController::UpdateLogVersionText()
{
    // Only when the panel object exists; the text is "Log v" followed by the engine's log version.
    if (QObject* panel = GetQmlObject())
        panel->setProperty("logVersionText", QString::fromStdString("Log v" + Engine()->GetLogVersion()));
}

void EditController::OnSongChanged(const std::string& songNumber)
{
    // The whole switch runs under editLock_. The model gets the song number and the editor selects
    // that song's log before the bars, beats and lists are reloaded. From then on,
    // RefusedForASongLoad_ finds the editor on the loaded song.
    Guarded("Song", [&] {
        const std::lock_guard lock(editLock_);
        ClearSelectionAndNotify();
        editModel_->SetSongNumber(songNumber);
        ChangeLogEditor().SelectSongLogForEditing(songNumber);
        editModel_->LoadBarsBeats();
        markerList_->Refresh();
        eventList_->Refresh();
        songList_->SelectSong(songNumber);
        editBar_->UpdateButtons();
        editBar_->UpdateSelectionButtons();
        UpdateLogVersionText();
    });
}

// ---- selection

void EditController::onBrixEditSelectedExternally(const cmn::BrixEvent* event)
{
    const std::lock_guard lock(editLock_);
    SelectInModel(event);
    // The lists and the timeline mark what the model took, which is nothing for an event it refuses
    // (an OSC cue while OSC is off).
    OnUpdatedSelectedBrixEvent_();
}

void EditController::onBrixMarkerSelectedExternally(const cmn::BrixEvent* event)
{
    const std::lock_guard lock(editLock_);
    SelectInModel(event);
    // The marker list row is matched by name and tick; a null event only clears the model's
    // selection.
    if (event != nullptr)
        markerList_->SelectMarker(*event);
}

void EditController::OnMarkerSelected_(int index)
{
    Guarded("Marker", [&] {
        const auto& markers = editModel_->GetMarkerRows();
        // Rows outside the model's marker rows are ignored.
        if (index < 0 || static_cast<std::size_t>(index) >= markers.size())
            return;
        const cmn::BrixEvent& marker = markers[static_cast<std::size_t>(index)].first;
        const std::shared_ptr<Interface> engine = Engine();
        // The player seeks to the marker before it is selected, and the notification carries the
        // marker's start and whether the engine is playing at that moment.
        engine->Seek(marker.start());
        notify::MarkerListSelection selection{marker.start(), engine->GetIsPlaying()};
        {
            const std::lock_guard lock(editLock_);
            SelectInModel(&marker);
        }
        // Sent after the lock is released.
        notify::callbackDispatcher.Notify(notify::names::editControllerMarkerListSelected, &selection);
    });
}

void EditController::OnUpdatedSelectedBrixEvent_()
{
    const std::lock_guard lock(editLock_);
    const cmn::BrixEvent* selected = editModel_->GetSelectedEvent();
    // A marker is shown in the marker list and clears the event list; any other event, or no
    // selection, clears the marker list.
    if (selected != nullptr && selected->code() == kMarkerCode) {
        markerList_->SetCurrentRow(editModel_->MarkerRowOf(*selected));
        eventList_->SetCurrentRow(-1);
    } else {
        markerList_->SetCurrentRow(-1);
        if (selected != nullptr)
            eventList_->SelectEvent(*selected);
        else
            eventList_->SetCurrentRow(-1);
    }
    // The timeline shows the selection on the item of the same event.
    const auto mark = [selected](const auto& items) {
        for (const auto& item : items) {
            const cmn::BrixEvent* event = item->GetEvent();
            // Items are matched by EventId. With no selection, every item is unselected, as is any
            // item without an event.
            item->SetSelected(selected != nullptr && event != nullptr && event->EventId() == selected->EventId());
        }
    };
    mark(timeline_.GetRegions());
    mark(timeline_.GetCaesuras());
    mark(timeline_.GetMarkers());
    mark(timeline_.GetOscGlyphs());
    editBar_->UpdateSelectionButtons();
}

void EditController::onBrixEditSelectedEvent()
{
    // The signal takes a non-const pointer, hence the cast; it carries null when nothing is
    // selected.
    emit EditButtonSignal(const_cast<cmn::BrixEvent*>(editModel_->GetSelectedEvent()));
}

void EditController::TriggerAttaccaUpdate()
{
    Guarded("Attacca", [&] { songList_->RefreshAttacca(); });
}

void EditController::SetEditMode(bool on)
{
    editBar_->SetEditMode(on);
}

void EditController::SelectMarkerRow(int index)
{
    markerList_->SetCurrentRow(index);
}

void EditController::ClearEventListSelection()
{
    eventList_->SetCurrentRow(-1);
}

void EditController::ClearMarkerListSelection()
{
    markerList_->SetCurrentRow(-1);
}

}  // namespace brix::qt
