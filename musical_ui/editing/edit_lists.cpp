/*
 * Backs the edit panel's three QML lists. Each list has a Qt list model that holds plain rows and
 * is replaced whole by Reset. A controller per list fills that model from the edit model or the
 * engine, hands it to the QML item as its model property and answers the item's signals. The
 * current row lives in the QML item's currentIndex property; while code sets it, the controller's
 * signals are blocked, so its change handler ignores that change. A row the operator picks is sent
 * through the callback dispatcher by index and emitted as its item, and the song list loads a
 * clicked song and cycles a song's attacca state.
 */
#include "edit_lists.h"

#include "EditModel.h"
#include "ShowManager.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/EventCodes.h>
#include <brix_core/NotifyNames.h>
#include <brix_player_core/Interface.h>

#include <QQuickItem>
#include <QSignalBlocker>
#include <QVariant>

#include <algorithm>
#include <iostream>

namespace brix::qt {

namespace {

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

// The list item's current row, as QML keeps it.
int CurrentIndexOf(const QmlController& controller)
{
    // A controller without a QML item answers -1, the same value as no current row.
    const QObject* list = controller.GetQmlObject();
    return list == nullptr ? -1 : list->property("currentIndex").toInt();
}

void SetCurrentIndexOf(QmlController& controller, int index)
{
    // The blocker lasts for the property write, so a currentItemChanged the list raises during it
    // finds signalsBlocked() true in the controller's handler and is ignored.
    const QSignalBlocker blocker(&controller);
    if (QObject* list = controller.GetQmlObject())
        list->setProperty("currentIndex", index);
}

QString TypeText(unsigned char code)
{
    // The edit name of a code, except that "Fermata" is shown as "Skip".
    const std::string name = codes::EditName(code);
    return name == "Fermata" ? QStringLiteral("Skip") : Text(name);
}

template <class Rows>
bool InRange(const Rows& rows, int index)
{
    // Rejects negative rows and rows past the end; the data methods and the handlers call it
    // before any cast to size_t.
    return index >= 0 && static_cast<std::size_t>(index) < rows.size();
}

}  // namespace

// ---- models

void MarkerListModel::Reset(std::vector<MarkerInfoItem> rows)
{
    // The begin and end reset calls surround the move, so attached views drop every old row and
    // read the new ones.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int MarkerListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MarkerListModel::data(const QModelIndex& index, int role) const
{
    if (!InRange(rows_, index.row()))
        return {};
    const MarkerInfoItem& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case NameRole:
        return Text(row.name);
    case LocationRole:
        return Text(row.location);
    case TickRole:
        // The tick is given to QML as an int.
        return static_cast<int>(row.tick);
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkerListModel::roleNames() const
{
    return {{NameRole, "name"}, {LocationRole, "location"}, {TickRole, "tick"}};
}

void EventListModel::Reset(std::vector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int EventListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant EventListModel::data(const QModelIndex& index, int role) const
{
    if (!InRange(rows_, index.row()))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case InBeatRole:
        return row.in;
    case OutRole:
        // An unpaired event has no end, so its out column shows "-".
        return row.item.isPairedEvent ? row.out : QStringLiteral("-");
    case TypeRole:
        return TypeText(row.item.code);
    case CountRole:
        return row.item.valueText;
    case InTimeRole:
        return static_cast<int>(row.item.startTick);
    case OutTimeRole:
        return static_cast<int>(row.item.endTick);
    case IsPairedEventRole:
        return row.item.isPairedEvent;
    default:
        return {};
    }
}

QHash<int, QByteArray> EventListModel::roleNames() const
{
    return {{InBeatRole, "inbeat"},   {OutRole, "out"},         {TypeRole, "type"},
            {CountRole, "count"},     {InTimeRole, "inTime"},   {OutTimeRole, "outTime"},
            {IsPairedEventRole, "isPairedEvent"}};
}

void SongListModel::Reset(std::vector<Row> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void SongListModel::SetState(int row, std::uint8_t state)
{
    // Rows out of range and unchanged states emit nothing; otherwise only the status role of that
    // one row is reported changed.
    if (!InRange(rows_, row) || rows_[static_cast<std::size_t>(row)].state == state)
        return;
    rows_[static_cast<std::size_t>(row)].state = state;
    emit dataChanged(index(row), index(row), {StatusRole});
}

int SongListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QString SongListModel::StatusText(std::uint8_t state)
{
    // Example: 1 gives "continue", 2 gives "x", and 0 or any other value gives "plays".
    switch (state) {
    case 1:
        return QStringLiteral("continue");
    case 2:
        return QStringLiteral("x");
    default:
        return QStringLiteral("plays");
    }
}

QVariant SongListModel::data(const QModelIndex& index, int role) const
{
    if (!InRange(rows_, index.row()))
        return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case SongNumberRole:
        return Text(row.number);
    case StatusRole:
        return StatusText(row.state);
    case SongNameRole:
        return Text(row.name);
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListModel::roleNames() const
{
    return {{SongNumberRole, "song_number"}, {StatusRole, "status"}, {SongNameRole, "song_name"}};
}

// ---- marker list

MarkerListController::MarkerListController(QQuickItem* list, std::shared_ptr<EditModel> editModel,
                                           QQmlEngine* engine)
    : QmlController(list, engine), editModel_(std::move(editModel)), model_(std::make_unique<MarkerListModel>())
{
    if (list != nullptr) {
        list->setProperty("model", QVariant::fromValue(static_cast<QObject*>(model_.get())));
        connect(list, SIGNAL(currentItemChanged(int)), this, SLOT(CurrentItemChanged_(int)));
    }
}

void MarkerListController::Refresh()
{
    // Signals stay blocked for the whole rebuild, so clearing the current row and resetting the
    // list never count as an operator choice.
    const QSignalBlocker blocker(this);
    // The edit model's marker rows are reloaded first; each row takes the marker's value as name,
    // the model's location text and the marker's start as tick.
    editModel_->LoadMarkerRows();
    std::vector<MarkerInfoItem> rows;
    for (const auto& [marker, location] : editModel_->GetMarkerRows())
        rows.push_back({CL::Marker(marker).value(), location, marker.start()});
    SetCurrentIndexOf(*this, -1);
    model_->Reset(std::move(rows));
    // The passed marker is worked out again for the new rows, from the last playhead tick.
    SetPlayheadTick(playheadTick_);
}

void MarkerListController::SetPlayheadTick(std::uint32_t tick)
{
    playheadTick_ = tick;
    // Picks the row with the greatest tick not after the playhead, taking the later row on ties.
    // Example: ticks 0, 480, 480, 960 at tick 500 give row 2; a tick before every marker gives -1.
    int passed = -1;
    const auto& rows = model_->Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].tick <= tick && (passed < 0 || rows[i].tick >= rows[static_cast<std::size_t>(passed)].tick))
            passed = static_cast<int>(i);
    }
    SetPassedIndex(passed);
}

void MarkerListController::SetCurrentRow(int index)
{
    SetCurrentIndexOf(*this, index);
}

void MarkerListController::SelectMarker(const cmn::BrixEvent& event)
{
    const CL::Marker marker(event);
    // The first row with the marker's value and start becomes current; no match gives -1, which
    // clears the current row.
    int row = -1;
    const auto& rows = model_->Rows();
    for (std::size_t i = 0; i < rows.size() && row < 0; ++i) {
        if (rows[i].name == marker.value() && rows[i].tick == marker.start())
            row = static_cast<int>(i);
    }
    SetCurrentIndexOf(*this, row);
}

int MarkerListController::GetCurrentRow() const
{
    return CurrentIndexOf(*this);
}

void MarkerListController::SetPassedIndex(int index)
{
    // The QML property and PassedIndexChanged follow only a change, so a playhead moving within
    // one marker's span sends nothing.
    if (index == passedIndex_)
        return;
    passedIndex_ = index;
    if (QObject* list = GetQmlObject())
        list->setProperty("passedIndex", index);
    emit PassedIndexChanged(index);
}

void MarkerListController::CurrentItemChanged_(int index)
{
    // A row moved from code (signals blocked) is no choice of the operator.
    if (signalsBlocked() || !InRange(model_->Rows(), index))
        return;
    // The row is sent by address to EVT_MARKER_PANEL_SELECTED, whose callback in the edit
    // controller selects that marker row in the edit model.
    int row = index;
    notify::callbackDispatcher.Notify(notify::names::EVT_MARKER_PANEL_SELECTED, &row);
    emit CurrentItemChangedSignal(model_->Rows()[static_cast<std::size_t>(index)]);
}

// ---- event list

EventListController::EventListController(QQuickItem* list, std::shared_ptr<EditModel> editModel,
                                         QQmlEngine* engine)
    : QmlController(list, engine), editModel_(std::move(editModel)), model_(std::make_unique<EventListModel>())
{
    if (list != nullptr) {
        list->setProperty("model", QVariant::fromValue(static_cast<QObject*>(model_.get())));
        connect(list, SIGNAL(currentItemChanged(int)), this, SLOT(CurrentItemChanged(int)));
        connect(list, SIGNAL(editSelectedItem()), this, SLOT(EditSelectedItem_()));
    }
}

void EventListController::Refresh()
{
    const QSignalBlocker blocker(this);
    // Rows follow GetEventRows in order, which SelectEvent relies on to turn a position there into
    // a list row. The bar strings come from the show manager, with an empty out text for an
    // unpaired event.
    editModel_->LoadEventRows();
    const std::shared_ptr<brix::ShowManager>& showManager = editModel_->GetShowManager();
    std::vector<EventListModel::Row> rows;
    for (const cmn::BrixEvent& event : editModel_->GetEventRows()) {
        rows.push_back({EventInfoItem::FromEvent(event), Text(showManager->GetBarString(event.start())),
                        event.IsPairedEvent() ? Text(showManager->GetBarString(event.end())) : QString()});
    }
    SetCurrentIndexOf(*this, -1);
    model_->Reset(std::move(rows));
}

void EventListController::SelectEvent(const cmn::BrixEvent& event)
{
    // The rows are the model's event rows in their order; two events may show the same record (two OSC
    // cues at one tick with one message for two destinations), so the row is found by the event's id.
    const std::vector<cmn::BrixEvent>& events = editModel_->GetEventRows();
    const auto found = std::find_if(events.begin(), events.end(),
                                    [&event](const cmn::BrixEvent& row) { return row.EventId() == event.EventId(); });
    SetCurrentIndexOf(*this, found == events.end() ? -1 : static_cast<int>(found - events.begin()));
}

void EventListController::SetCurrentRow(int index)
{
    SetCurrentIndexOf(*this, index);
}

int EventListController::GetCurrentRow() const
{
    return CurrentIndexOf(*this);
}

void EventListController::CurrentItemChanged(int index)
{
    // Same rule as the marker list: a row set from code, or one outside the rows, sends nothing.
    if (signalsBlocked() || !InRange(model_->Rows(), index))
        return;
    int row = index;
    // The edit controller's callback selects the row in the edit model, and the change comes back
    // through OnUpdatedSelectedBrixEvent_ while this list's signals are blocked.
    notify::callbackDispatcher.Notify(notify::names::EVT_CHANGE_LOG_PANEL_SELECTED, &row);
    emit CurrentItemChangedSignal(model_->Rows()[static_cast<std::size_t>(index)].item);
}

void EventListController::EditSelectedItem_()
{
    emit EditSelectedItem();
}

// ---- song list

SongListController::SongListController(QQuickItem* list, std::shared_ptr<Interface> engine, QQmlEngine* qmlEngine)
    : QmlController(list, qmlEngine), engine_(std::move(engine)), model_(std::make_unique<SongListModel>())
{
    // The song rows are built once, here: number, name and each song's attacca state from the
    // engine.
    std::vector<SongListModel::Row> rows;
    for (const auto& [number, name] : engine_->GetSongNamesBySongNumber())
        rows.push_back({number, engine_->GetAttacca(number), name});
    model_->Reset(std::move(rows));
    if (list != nullptr) {
        list->setProperty("model", QVariant::fromValue(static_cast<QObject*>(model_.get())));
        connect(list, SIGNAL(itemClicked(int)), this, SLOT(ItemClicked_(int)));
        connect(list, SIGNAL(attaccaStateChanged(QString)), this, SLOT(AttaccaStateChanged_(QString)));
    }
}

int SongListController::RowOf(const std::string& songNumber) const
{
    const auto& rows = model_->Rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].number == songNumber)
            return static_cast<int>(i);
    }
    return -1;
}

int SongListController::GetCurrentRow() const
{
    return CurrentIndexOf(*this);
}

void SongListController::ItemClicked_(int index)
{
    Guarded("Song", [&] {
        std::cout << "Index Changed: " << index << "\n";
        // A click out of range does nothing, and a click on the song already loaded does not load
        // it again.
        if (!InRange(model_->Rows(), index))
            return;
        const std::string& number = model_->Rows()[static_cast<std::size_t>(index)].number;
        if (number != engine_->GetCurrentSongNumber())
            engine_->LoadSong(number);
    });
}

void SongListController::SelectSong(const std::string& songNumber)
{
    const int row = RowOf(songNumber);
    // An unknown song gives row -1, which clears the current row; the row is written only when it
    // differs from the current one.
    if (GetCurrentRow() != row) {
        SetCurrentIndexOf(*this, row);
        std::cout << "Setting to New Index!\n";
    } else {
        std::cout << "Already at loaded song index\n";
    }
}

void SongListController::AttaccaStateChanged_(QString songNumber)
{
    const int row = RowOf(songNumber.toStdString());
    // A song number not in the rows is logged and ignored.
    if (row < 0) {
        std::cerr << "Invalid index for attacca state change." << std::endl;
        return;
    }
    // The attacca state steps 0, 1, 2 and back to 0 on each change from the list; the new state
    // goes to the model and out through AttaccaStateChanged.
    const auto state = static_cast<std::uint8_t>((model_->Rows()[static_cast<std::size_t>(row)].state + 1) % 3);
    model_->SetState(row, state);
    std::cout << "New state = " << SongListModel::StatusText(state).toStdString() << "\n";
    emit AttaccaStateChanged(songNumber.toStdString(), state);
}

void SongListController::RefreshAttacca()
{
    // Each row takes the engine's state; SetState reports only the rows whose state changed.
    for (std::size_t i = 0; i < model_->Rows().size(); ++i)
        model_->SetState(static_cast<int>(i), engine_->GetAttacca(model_->Rows()[i].number));
}

}  // namespace brix::qt
