/*
 * Shared behaviour of the change-log edit tool windows: it fills the window's bar and beat pickers
 * from a BarListModel built once at construction, turns a picked bar text and beat number into a
 * tick, and sends every add or change through the edit controller. Opening on an existing event
 * copies that event and records the position inputs as shown, so a later request can tell which
 * ends the operator moved and keep the event's own ticks for the others. Requests run inside
 * Request, which closes the window only when the edit returned true. A change of an existing event
 * goes through ChangeRemembered as one undo step. Window access goes through GetQmlObject and does
 * nothing when there is no window.
 */
#include "edit_tool_controller.h"

#include "BarListModel.h"
#include "TimelineSequence.h"
#include "edit_controller.h"

#include <brix_core/Editor.h>
#include <brix_player_core/Interface.h>

#include <QDebug>
#include <QMetaObject>
#include <QVariantList>

#include <algorithm>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace brix::qt {

namespace {

// The title passed to Guarded for every Request, whether the request fails by a throw or by a
// refused edit.
constexpr const char* kToolEditFailed = "Edit Failed";

// The beat numbers of one bar row, in the form BarListModel::getBeats gives them.
QVariantList BeatsOf(const BarListModel& bars, int row)
{
    return bars.getBeats(row).toList();
}

// The index of a beat number in a bar's beat list, or -1. For beats [2, 3, 4] and beat 3 it
// returns 1, so a bar whose beats do not begin at 1 still selects the right entry.
int PositionOf(const QVariantList& beats, std::uint32_t beat)
{
    for (int i = 0; i < beats.size(); ++i) {
        if (beats[i].toUInt() == beat)
            return i;
    }
    return -1;
}

}  // namespace

// Only the file name varies; the prefix is the module's path in the Qt resource system.
QUrl EditToolUrl(const char* fileName)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/") + QString::fromLatin1(fileName));
}

EditToolController::EditToolController(QQmlEngine* engine, const QUrl& url, EditController* editController,
                                       std::shared_ptr<Interface> engineInterface, std::uint8_t eventCode,
                                       QObject* transientParent)
    : QmlController(engine, url, transientParent, true),
      eventCode_(eventCode),
      engine_(std::move(engineInterface)),
      editController_(editController)
{
    // The bar list is built once, from the current song's bars and beats, starting at the engine's
    // minimum start tick.
    barList_ = std::make_shared<BarListModel>(this, engine_->GetBarsBeats(engine_->GetCurrentSongNumber()),
                                              engine_->GetMinStartTickIndex());
    // A change of either the bar picker or the beat picker runs the same handler, which suggests
    // an id and lets subclasses recompute their shift range.
    ConnectWindow(SIGNAL(inBarChanged()), SLOT(inBarBeatChanged_()));
    ConnectWindow(SIGNAL(inBeatChanged()), SLOT(inBarBeatChanged_()));
}

EditToolController::~EditToolController() = default;

// Returns an invalid QVariant when there is no window, so a caller's toBool or toString reads
// false or empty.
QVariant EditToolController::WindowProperty(const char* name) const
{
    QObject* window = GetQmlObject();
    return window == nullptr ? QVariant() : window->property(name);
}

void EditToolController::SetWindowProperty(const char* name, const QVariant& value) const
{
    if (QObject* window = GetQmlObject())
        window->setProperty(name, value);
}

// Searches by objectName anywhere under the window, on every call.
QObject* EditToolController::WindowChild(const char* objectName) const
{
    QObject* window = GetQmlObject();
    return window == nullptr ? nullptr : window->findChild<QObject*>(QString::fromLatin1(objectName));
}

// A string-based connect reaches signals that are declared only in QML. Without a window nothing
// is connected and no error is raised.
void EditToolController::ConnectWindow(const char* signal, const char* slot)
{
    if (QObject* window = GetQmlObject())
        connect(window, signal, this, slot);
}

void EditToolController::ConnectPanel(bool withOut)
{
    // A window without a barAndBeatPanel gets no updates of its beat lists.
    QObject* panel = WindowChild("barAndBeatPanel");
    if (panel == nullptr)
        return;
    connect(panel, SIGNAL(inBeatInputUpdateRequest(QVariant)), this, SLOT(onInBeatInputUpdateRequest(QVariant)));
    if (withOut)
        connect(panel, SIGNAL(outBeatInputUpdateRequest(QVariant)), this, SLOT(onOutBeatInputUpdateRequest(QVariant)));
}

// Matches on the bar's text, not its tick, so when two rows have equal text the first one wins.
int EditToolController::IndexOfBar(const TL::BarsBeats& position) const
{
    const QString bar = QString::fromStdString(position.bar_number());
    for (int row = 0; row < barList_->rowCount(); ++row) {
        if (barList_->data(barList_->index(row), BarListModel::BarRole).toString() == bar)
            return row;
    }
    return -1;
}

void EditToolController::SetBarInputs(const TL::BarsBeats& start, const TL::BarsBeats& end)
{
    const auto set = [this](const char* name, const TL::BarsBeats& position) {
        if (QObject* combo = WindowChild(name)) {
            // Both bar pickers share the one model. A bar the list lacks falls back to row 0.
            combo->setProperty("model", QVariant::fromValue(static_cast<QObject*>(barList_.get())));
            combo->setProperty("currentIndex", std::max(IndexOfBar(position), 0));
        }
    };
    set("inBarInput", start);
    set("outBarInput", end);
}

void EditToolController::SetBeatInputs(const TL::BarsBeats& start, const TL::BarsBeats& end)
{
    QObject* inBeat = WindowChild("inBeatInput");
    QObject* outBeat = WindowChild("outBeatInput");
    const auto set = [](QObject* combo, const QVariantList& beats, int index) {
        if (combo != nullptr) {
            combo->setProperty("model", beats);
            combo->setProperty("currentIndex", index);
        }
    };
    // Each picker offers the beats of its own bar (the first bar's for a bar the list lacks, on its
    // first beat) and shows the position's beat among them: a pickup's beats do not begin at 1.
    const auto setBeat = [&](QObject* combo, int row, const TL::BarsBeats& position) {
        const QVariantList beats = BeatsOf(*barList_, std::max(row, 0));
        set(combo, beats, row < 0 ? 0 : std::max(PositionOf(beats, position.beat), 0));
    };
    // Example: a start in row 2 and an end in row 1 give out < in, so the out pickers take the in
    // bar and beat rather than an earlier bar.
    const int in = IndexOfBar(start);
    const int out = IndexOfBar(end);
    setBeat(inBeat, in, start);
    // An end before the start shows the in bar's beat.
    if (out >= 0 && out < in)
        setBeat(outBeat, in, start);
    else
        setBeat(outBeat, out, end);
}

// Replaces only the beat model; the picker's current index is left to the QML side.
void EditToolController::UpdateBeatInput(int row, bool in)
{
    if (QObject* combo = WindowChild(in ? "inBeatInput" : "outBeatInput"))
        combo->setProperty("model", BeatsOf(*barList_, row));
}

void EditToolController::onInBeatInputUpdateRequest(QVariant index)
{
    UpdateBeatInput(index.toInt(), true);
}

void EditToolController::onOutBeatInputUpdateRequest(QVariant index)
{
    UpdateBeatInput(index.toInt(), false);
}

// The value is written twice because the window reads it both as a number and as text.
void EditToolController::SetIntValue(int value)
{
    SetWindowProperty("intValue", value);
    SetWindowProperty("value", QString::number(value));
}

void EditToolController::SetStrValue(const std::string& value)
{
    SetWindowProperty("strValue", QString::fromStdString(value));
}

// Reads the time of beat index 0 of the first row's bar text. An empty list or an invalid time
// gives 0.
std::uint32_t EditToolController::FirstTick() const
{
    const QVariant first = barList_->rowCount() == 0
                               ? QVariant()
                               : barList_->getTime(barList_->data(barList_->index(0), BarListModel::BarRole).toString(), 0);
    return first.isValid() ? first.toUInt() : 0;
}

void EditToolController::SetInShiftMin(unsigned int minStartTick)
{
    int shiftMin = 0;
    // Example: a minStartTick of 480 and a first tick of 960 give -480, so the in shift can reach
    // back 480 ticks. The int64 subtraction keeps a start below the first tick from wrapping as
    // unsigned.
    if (barList_->rowCount() > 0 && !BeatsOf(*barList_, 0).isEmpty())
        shiftMin = static_cast<int>(static_cast<std::int64_t>(minStartTick) - FirstTick());
    SetWindowProperty("inShiftMin", shiftMin);
}

// Only the first row with the bar's text is searched; the loop stops there whether or not the beat
// was found.
std::optional<std::uint32_t> EditToolController::FindTick(const QString& bar, int beat) const
{
    for (int row = 0; row < barList_->rowCount(); ++row) {
        if (barList_->data(barList_->index(row), BarListModel::BarRole).toString() != bar)
            continue;
        const int at = PositionOf(BeatsOf(*barList_, row), static_cast<std::uint32_t>(beat));
        const QVariant tick = barList_->getTime(bar, at);
        if (at >= 0 && tick.isValid())
            return tick.toUInt();
        break;
    }
    return std::nullopt;
}

std::uint32_t EditToolController::TickOf(const QString& bar, int beat) const
{
    if (const std::optional<std::uint32_t> tick = FindTick(bar, beat))
        return *tick;
    // The message names both the bar and the beat, so a failed Request can show why it failed.
    throw std::runtime_error("Bar " + bar.toStdString() + " has no beat " + std::to_string(beat) + ".");
}

std::uint32_t EditToolController::RaiseToSongStart(std::uint32_t tick) const
{
    // Example: with a song start of 240, tick 0 becomes 240 and tick 480 stays 480.
    return std::max(tick, static_cast<std::uint32_t>(engine_->GetMinStartTickIndex()));
}

// Runs on every change of the in bar or the in beat. Any half-filled state (no bar text, or an
// index outside the list or outside the bar's beats) returns without touching the window.
void EditToolController::inBarBeatChanged_()
{
    try {
        QObject* barCombo = WindowChild("inBarInput");
        QObject* beatCombo = WindowChild("inBeatInput");
        if (barCombo == nullptr || beatCombo == nullptr)
            return;
        const QString bar = barCombo->property("displayText").toString();
        if (bar.isEmpty())
            return;
        const int barIndex = barCombo->property("currentIndex").toInt();
        const int beatIndex = beatCombo->property("currentIndex").toInt();
        if (barIndex < 0 || beatIndex < 0 || barIndex >= barList_->rowCount())
            return;
        const QVariantList beats = BeatsOf(*barList_, barIndex);
        if (beatIndex >= beats.size())
            return;
        // The beat picker may still hold the beats of the bar chosen before.
        const std::optional<std::uint32_t> tick = FindTick(bar, beats[beatIndex].toInt());
        if (!tick)
            return;
        // Only a new event gets a suggested id, asked of the change-log editor at the chosen tick
        // with this tool's event code; an event being edited keeps its own id.
        if (!WindowProperty("isEdit").toBool()) {
            if (CL::Editor* editor = engine_->GetChangeLogEditor())
                SetWindowProperty("eventId", QString::fromStdString(editor->GetSuggestedEventIdAtTick(*tick, eventCode_)));
        }
        // The subclass hook runs last, and only for a position that resolved to a tick.
        OnBarBeatChanged();
    } catch (const std::exception& e) {
        // Exceptions are printed to standard output and are not shown in the window.
        std::cout << "Error: " << e.what() << "\n";
    }
}

template <class Edit>
bool EditToolController::Forward(const char* failureLog, Edit&& edit)
{
    // Without an edit controller every edit reports failure.
    if (editController_ == nullptr)
        return false;
    try {
        // An edit that throws is logged with its failureLog prefix and counts as refused, so
        // callers only ever see true or false.
        return edit(*editController_);
    } catch (const std::exception& e) {
        qDebug() << failureLog << e.what();
        return false;
    }
}

bool EditToolController::AddEvent(const cmn::BrixEvent& event)
{
    return Forward("Error adding event:", [&](EditController& edits) { return edits.onBrixMakeEvent(event); });
}

bool EditToolController::EditEventStartEndValues(const cmn::BrixEvent& event, const unsigned int& start,
                                                 const unsigned int& end)
{
    return Forward("Error editing event:",
                   [&](EditController& edits) { return edits.onBrixEditEventStartEndValues(event, start, end); });
}

bool EditToolController::EditEventStringValue(const cmn::BrixEvent& event, const std::string& value)
{
    return Forward("Error editing event:",
                   [&](EditController& edits) { return edits.onBrixEditEventStringValues(event, value); });
}

bool EditToolController::EditEventIntValue(const cmn::BrixEvent& event, const int& value)
{
    return Forward("Error editing event:",
                   [&](EditController& edits) { return edits.onBrixEditEventIntValues(event, value); });
}

bool EditToolController::EditEventFloatValue(const cmn::BrixEvent& event, const float& value)
{
    return Forward("Error editing event:",
                   [&](EditController& edits) { return edits.onBrixEditEventFloatValues(event, value); });
}

bool EditToolController::EditEventSFXPropertyValues(const cmn::BrixEvent& event, const CL::SfxProperties& properties)
{
    return Forward("Error editing event: ",
                   [&](EditController& edits) { return edits.EditEventSFXPropertyValues(event, properties); });
}

bool EditToolController::EditEventOscPropertyValues(const cmn::BrixEvent& event, const CL::OscProperties& properties)
{
    return Forward("Error editing event: ",
                   [&](EditController& edits) { return edits.EditEventOscPropertyValues(event, properties); });
}

// Nothing is filled or shown when the window did not load.
void EditToolController::OpenNew(const TL::BarsBeats& start, const TL::BarsBeats& end)
{
    if (GetQmlObject() == nullptr)
        return;
    SetBarInputs(start, end);
    SetBeatInputs(start, end);
    SetVisible(true);
}

void EditToolController::OpenOn(cmn::BrixEvent* event, const std::function<void()>& setValues,
                                std::function<TL::BarsBeats(std::uint32_t)> positionOf)
{
    if (GetQmlObject() == nullptr || event == nullptr)
        return;
    // The lists name an event between beats by the beat before it; the tool shows it there too.
    if (!positionOf)
        positionOf = [this](std::uint32_t tick) { return engine_->GetBarBeatLeftByTick(tick); };
    event_ = *event;
    // Set before the pickers change, so any inBarBeatChanged_ run that those changes set off
    // leaves the id alone.
    SetWindowProperty("isEdit", true);
    const TL::BarsBeats start = positionOf(event->start());
    const TL::BarsBeats end = positionOf(event->end());
    SetBarInputs(start, end);
    SetBeatInputs(start, end);
    // The values are set after the pickers, so a setValues that depends on them, such as a shift,
    // sees the event's bar and beat.
    if (setValues)
        setValues();
    SetWindowProperty("eventId", QString::fromStdString(event->EventId()));
    // The snapshot is taken after every input is set, so opening and changing nothing counts as
    // unmoved on both ends.
    openedIn_ = PositionInputs(true);
    openedOut_ = PositionInputs(false);
    SetVisible(true);
}

QVariantList EditToolController::PositionInputs(bool in) const
{
    QVariantList inputs;
    // Compares displayText, so two bars with the same text count as the same position.
    for (const char* combo : {in ? "inBarInput" : "outBarInput", in ? "inBeatInput" : "outBeatInput"}) {
        QObject* box = WindowChild(combo);
        inputs << (box == nullptr ? QVariant() : box->property("displayText"));
    }
    // Only the in end has a shift input.
    if (in)
        inputs << WindowProperty("inShift");
    return inputs;
}

bool EditToolController::InMoved() const
{
    return PositionInputs(true) != openedIn_;
}

bool EditToolController::OutMoved() const
{
    return PositionInputs(false) != openedOut_;
}

bool EditToolController::ChangePosition(const std::function<std::uint32_t()>& chosen,
                                        const std::function<bool(const cmn::BrixEvent& moved)>& editValue)
{
    // Nothing can change unless OpenOn has remembered an event.
    if (!event_)
        return false;
    // An untouched in position keeps both of the event's ticks. A moved one puts start and end
    // together on the single chosen tick.
    if (!InMoved())
        return ChangeRemembered(event_->start(), event_->end(), editValue);
    const std::uint32_t tick = chosen();
    return ChangeRemembered(tick, tick, editValue);
}

void EditToolController::Request(const std::function<bool()>& request)
{
    bool done = false;
    // done stays false unless the request returns true, so only a successful edit closes the
    // window.
    Guarded(kToolEditFailed, [&] { done = request(); });
    if (done) {
        if (QObject* window = GetQmlObject())
            QMetaObject::invokeMethod(window, "close");
    }
}

bool EditToolController::ChangeRemembered(std::uint32_t start, std::uint32_t end,
                                          const std::function<bool(const cmn::BrixEvent& moved)>& editValue)
{
    if (!event_ || editController_ == nullptr)
        return false;
    // The move and the new value are one change: both stay or neither, and one Undo takes both back.
    const bool changed = editController_->EditAsOneStep([&] {
        // The edits work on a copy, so a refused move leaves event_ as it was when the window
        // opened.
        cmn::BrixEvent moved = *event_;
        if (start != moved.start() || end != moved.end()) {
            if (!EditEventStartEndValues(moved, start, end))
                return false;
            // The value change names the event as it now stands.
            moved.SetStart(start);
            moved.SetEnd(end);
        }
        // An empty editValue means the change only moves the event, and it counts as success.
        return !editValue || editValue(moved);
    });
    if (!changed)
        return false;
    // Emitted only after every edit in the step went through.
    emit valuesUpdated();
    return true;
}

void EditToolController::CreateRange(
    const QString& startBar, int startBeat, const QString& endBar, int endBeat,
    const std::function<cmn::BrixEvent(std::uint32_t, std::uint32_t, const std::string&)>& make)
{
    Request([&] {
        // Only the start is raised to the song's start; the end keeps its beat's tick. A missing
        // bar or beat throws, and the throw ends the request.
        const std::uint32_t start = RaiseToSongStart(TickOf(startBar, startBeat));
        const std::uint32_t end = TickOf(endBar, endBeat);
        return AddEvent(make(start, end, WindowEventId().toStdString()));
    });
}

void EditToolController::ChangeRange(const QString& startBar, int startBeat, const QString& endBar, int endBeat,
                                     const std::function<bool(const cmn::BrixEvent& moved)>& editValue)
{
    Request([&] {
        if (!event_)
            return false;
        // Only an end the operator moved takes the tick of its chosen beat.
        const std::uint32_t start = InMoved() ? RaiseToSongStart(TickOf(startBar, startBeat)) : event_->start();
        // Example: moving only the out bar keeps event_->start(), even for an event off the beats,
        // while the end takes the new beat's tick.
        const std::uint32_t end = OutMoved() ? TickOf(endBar, endBeat) : event_->end();
        return ChangeRemembered(start, end, editValue);
    });
}

}  // namespace brix::qt
