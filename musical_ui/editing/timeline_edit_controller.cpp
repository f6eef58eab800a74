/*
 * Wraps the edit bar's QML item. The constructor looks up six buttons as QML properties of the bar
 * and wires the bar's button signals either to this object's slots or straight on to its own
 * request signals. Button enablement is worked out from the edit mode, the change-log editor's
 * undo and redo state, and the edit model's save and upload flags. The Mark methods first change
 * those flags and notify through the callback dispatcher, then refresh the buttons.
 */
#include "timeline_edit_controller.h"

#include "EditModel.h"
#include "ShowManager.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/Editor.h>
#include <brix_core/NotifyNames.h>

#include <QQuickItem>
#include <QVariant>

namespace brix::qt {

namespace {

// Returns null when the bar is null or the property does not hold a QQuickItem, since
// value<QQuickItem*>() then yields a null pointer.
QQuickItem* Control(QObject* bar, const char* name)
{
    return bar == nullptr ? nullptr : bar->property(name).value<QQuickItem*>();
}

// A null button is skipped, so a button missing from the QML, or one already destroyed (the
// QPointer members turn null), leaves the others working.
void Enable(QQuickItem* button, bool enabled)
{
    if (button != nullptr)
        button->setEnabled(enabled);
}

}  // namespace

TimelineEditController::TimelineEditController(QQuickItem* bar, std::shared_ptr<EditModel> editModel,
                                               QQmlEngine* engine)
    : QmlController(bar, engine),
      editModel_(std::move(editModel)),
      editButton_(Control(bar, "editButtonControl")),
      deleteButton_(Control(bar, "deleteButtonControl")),
      undoButton_(Control(bar, "undoButtonControl")),
      redoButton_(Control(bar, "redoButtonControl")),
      saveButton_(Control(bar, "saveControl")),
      shareButton_(Control(bar, "shareControl"))
{
    // With a null bar no signal is connected and every button pointer stays null, so every later
    // Enable call does nothing.
    if (bar != nullptr) {
        connect(bar, SIGNAL(editButton()), this, SLOT(OnEditButton_()));
        // Delete, Undo and Redo are connected signal to signal: the controller passes them on
        // without any handling of its own.
        connect(bar, SIGNAL(deleteButton()), this, SIGNAL(DeleteRequested()));
        connect(bar, SIGNAL(undoButton()), this, SIGNAL(UndoRequested()));
        connect(bar, SIGNAL(redoButton()), this, SIGNAL(RedoRequested()));
        connect(bar, SIGNAL(saveButton()), this, SLOT(OnSaveButton_()));
        connect(bar, SIGNAL(shareButton()), this, SLOT(OnSaveAndUploadButton_()));
    }
}

void TimelineEditController::OnEditButton_()
{
    // The selected event may be null when nothing is selected; the const is cast away only to
    // match the signal's parameter type.
    emit EditButtonSignal(const_cast<cmn::BrixEvent*>(editModel_->GetSelectedEvent()));
}

void TimelineEditController::OnSaveButton_()
{
    SetSaveEnabled(false);
    emit SaveRequested();
}

void TimelineEditController::OnSaveAndUploadButton_()
{
    SetSaveEnabled(false);
    emit ShareRequested();
}

void TimelineEditController::SetSaveEnabled(bool enabled)
{
    Enable(saveButton_, enabled);
}

void TimelineEditController::SetEditMode(bool on)
{
    editMode_ = on;
    // The tool buttons follow the QML editMode property; the C++-held buttons are then recomputed
    // for the new mode.
    if (QObject* bar = GetQmlObject())
        bar->setProperty("editMode", on);
    UpdateButtons();
    UpdateSelectionButtons();
}

void TimelineEditController::UpdateButtons()
{
    const std::shared_ptr<Interface> engine = editModel_->GetShowManager()->GetInterface();
    const CL::Editor* editor = engine ? engine->GetChangeLogEditor() : nullptr;
    // With no engine or no change-log editor nothing changes and UndoRedoStateUpdated is not
    // emitted, so the buttons keep their previous state.
    if (editor == nullptr)
        return;
    const bool canUndo = editor->CanUndo();
    const bool canRedo = editor->CanRedo();
    Enable(redoButton_, editMode_ && canRedo);
    Enable(undoButton_, editMode_ && canUndo);
    // Save and Share do not depend on the edit mode, so edits can still be saved or shared after
    // edit mode is turned off.
    Enable(saveButton_, editModel_->GetNeedsSave());
    Enable(shareButton_, editModel_->GetNeedsUpload());
    emit UndoRedoStateUpdated(canUndo, canRedo, editModel_->GetNeedsSave(), editModel_->GetNeedsUpload());
}

void TimelineEditController::UpdateSelectionButtons()
{
    const bool selected = editMode_ && editModel_->GetSelectedEvent() != nullptr;
    Enable(editButton_, selected);
    Enable(deleteButton_, selected);
}

void TimelineEditController::SetNeedsSave(bool needs)
{
    editModel_->SetNeedsSave(needs);
    // The listeners get the address of this function's parameter, not of the edit model's flag.
    notify::callbackDispatcher.Notify(notify::names::editModelChangeLogNeedsSave, &needs);
}

void TimelineEditController::SetNeedsUpload(bool needs)
{
    editModel_->SetNeedsUpload(needs);
    notify::callbackDispatcher.Notify(notify::names::editModelChangeLogNeedsUpload, &needs);
}

void TimelineEditController::MarkChanged()
{
    // A change needs both a save and an upload. MarkSaved clears only the save flag, because the
    // show still has to be shared; MarkShared clears both flags.
    SetNeedsSave(true);
    SetNeedsUpload(true);
    UpdateButtons();
}

void TimelineEditController::MarkSaved()
{
    SetNeedsSave(false);
    UpdateButtons();
}

void TimelineEditController::MarkShared()
{
    SetNeedsSave(false);
    SetNeedsUpload(false);
    UpdateButtons();
}

}  // namespace brix::qt
