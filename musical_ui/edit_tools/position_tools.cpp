/*
 * Position edit tools for markers, caesuras and OSC commands, built on EditToolController.
 * ShiftedToolController adds an in shift, a signed tick offset from the chosen beat. It recomputes
 * the shift's range on every change of the in position, and on opening sets the shift to the
 * event's distance from the beat shown. Markers use a plain bar and beat; caesuras and OSC
 * commands add the shift, and the OSC tool also carries a message and a network chosen from a
 * NetworkListModel. Each tool connects its window's QML signals in its constructor, opens through
 * OpenNew, OpenNewShifted or OpenOn, and sends create and change requests through Request.
 */
#include "position_tools.h"

#include "BarListModel.h"
#include "NetworkListModel.h"

#include <brix_core/BrixEvent.h>
#include <brix_player_core/Interface.h>

#include <QVariantList>

#include <cmath>
#include <utility>

namespace brix::qt {

namespace {

// The event codes handed to the base class for id suggestion, one per tool.
constexpr std::uint8_t kMarkerCode = 69;
constexpr std::uint8_t kCaesuraCode = 78;
constexpr std::uint8_t kOscCode = 83;

// A tick plus a shift, truncated to whole ticks.
std::uint32_t Shifted(std::uint32_t tick, double shift)
{
    // Example: tick 960 with shift -120.7 gives trunc(839.3) = 839, since truncation goes toward
    // zero.
    return static_cast<std::uint32_t>(std::trunc(static_cast<double>(tick) + shift));
}

// Version targets 1 and 2 each get their own note; any other value gives an empty note.
QString CaesuraNote(int versionTarget)
{
    switch (versionTarget) {
    case 1:
        return QStringLiteral("Note: This caesura will only occur in Tarn|Wick.");
    case 2:
        return QStringLiteral("Note: This caesura will only occur in Vell|Stroud.");
    default:
        return {};
    }
}

}  // namespace

// Recomputes the shift range for the chosen in bar and beat. The upper limit is the shift the
// engine allows after that beat, and the shift is disabled when that limit is 0 or the pickers
// hold no valid beat.
void ShiftedToolController::OnBarBeatChanged()
{
    QObject* barCombo = WindowChild("inBarInput");
    QObject* beatCombo = WindowChild("inBeatInput");
    const int barIndex = barCombo == nullptr ? -1 : barCombo->property("currentIndex").toInt();
    const int beatIndex = beatCombo == nullptr ? -1 : beatCombo->property("currentIndex").toInt();
    const QVariantList beats = GetBarList().getBeats(barIndex).toList();
    // The beat index must fall inside the chosen bar's own beats, which is checked only after they
    // are fetched.
    if (barIndex < 0 || beatIndex < 0 || beatIndex >= beats.size()) {
        SetWindowProperty("inShiftEnabled", false);
        return;
    }
    const QString bar = GetBarList().data(GetBarList().index(barIndex), BarListModel::BarRole).toString();
    // A TickOf failure is not caught here and passes to the caller.
    const std::uint32_t tick = TickOf(bar, beats[beatIndex].toInt());
    const unsigned int max = Engine().GetAvailableShiftAfterBarBeat(tick, true);
    SetWindowProperty("inShiftMax", max);
    SetWindowProperty("inShiftEnabled", max != 0);
    // On the song's first beat the shift may reach back to the lowest start tick.
    const int shift = barIndex == 0 && beatIndex == 0
                          ? static_cast<int>(static_cast<std::int64_t>(minStartTick_) - FirstTick())
                          : 0;
    // Example: a minStartTick_ of 480 and a first tick of 960 set both the minimum and the shift
    // to -480 on the first beat, which places the slider at tick 480. Every other beat resets both
    // to 0 and drops any shift chosen before.
    SetWindowProperty("inShiftMin", shift);
    SetWindowProperty("inShift", shift);
}

void ShiftedToolController::OpenNewShifted(const TL::BarsBeats& position, std::uint32_t minStartTick)
{
    if (GetQmlObject() == nullptr)
        return;
    // Stored first, because OnBarBeatChanged reads minStartTick_ to set the minimum on the first
    // beat.
    minStartTick_ = minStartTick;
    SetBarInputs(position);
    SetBeatInputs(position);
    // OnBarBeatChanged then rewrites inShiftMin and inShift for the chosen beat.
    SetInShiftMin(minStartTick);
    OnBarBeatChanged();
    SetVisible(true);
}

void ShiftedToolController::SetShiftOf(const cmn::BrixEvent& event, const TL::BarsBeats& position)
{
    SetWindowProperty("inShiftMax", Engine().GetAvailableShiftAfterBarBeat(position.tick, true));
    // Example: an event at tick 900 shown on a beat at tick 960 gets a shift of -60. The int64
    // subtraction keeps the result from wrapping.
    const double shift = static_cast<double>(static_cast<std::int64_t>(event.start()) - position.tick);
    // An event before the first listed beat lies at a negative shift from it: the slider reaches it.
    if (shift < WindowProperty("inShiftMin").toDouble())
        SetWindowProperty("inShiftMin", shift);
    SetWindowProperty("inShift", shift);
}

std::uint32_t ShiftedToolController::CreationTick(const QString& bar, int beat, double inShift) const
{
    // A chosen beat before the first listed beat is first lifted to that beat, and then the shift
    // is applied.
    return Shifted(std::max(TickOf(bar, beat), FirstTick()), inShift);
}

TL::BarsBeats ShiftedToolController::PositionLeftOf(std::uint32_t tick) const
{
    // Example: an event at tick 100, with the first listed beat at 960 and no listed bar for tick
    // 100, is shown on the first bar's first beat, and SetShiftOf then gives it the shift -860.
    const TL::BarsBeats position = Engine().GetBarBeatLeftByTick(tick);
    // Before the first listed bar the pickers can show only that bar's first beat.
    if (IndexOfBar(position) < 0 && GetBarList().rowCount() > 0 && tick < FirstTick())
        return Engine().GetBarBeatLeftByTick(FirstTick());
    return position;
}

CaesuraToolController::CaesuraToolController(QQmlEngine* engine, EditController* editController,
                                             std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : ShiftedToolController(engine, EditToolUrl("CaesuraTool.qml"), editController, std::move(engineInterface),
                            kCaesuraCode, transientParent)
{
    // The signals are connected in the constructor, so the tool is wired before any request can
    // open it.
    ConnectSignals();
}

void CaesuraToolController::ConnectSignals()
{
    ConnectWindow(SIGNAL(changeCaesuraRequest(QVariant,QVariant,qreal)),
                  SLOT(onCaesuraChangeRequest(QVariant,QVariant,qreal)));
    ConnectWindow(SIGNAL(createCaesuraRequest(QVariant,QVariant,qreal)),
                  SLOT(onCaesuraCreationRequest(QVariant,QVariant,qreal)));
    // There is no out picker, since a caesura has one position.
    ConnectPanel(false);
    ConnectWindow(SIGNAL(caesuraToolClosing()), SLOT(onCaesuraToolClosing()));
}

void CaesuraToolController::onCaesuraButtonClicked(TL::BarsBeats barsBeats, std::uint32_t minStartTick)
{
    Guarded("Caesura", [&] { OpenNewShifted(barsBeats, minStartTick); });
}

void CaesuraToolController::onCaesuraCreationRequest(QVariant bar, QVariant beat, double inShift)
{
    Request([&] {
        // Creation lifts the beat to the first listed tick, not to the song's start as the change
        // request does.
        const std::uint32_t tick = CreationTick(bar.toString(), beat.toInt(), inShift);
        return AddEvent(CL::Caesura(tick, WindowEventId().toStdString(), 0));
    });
}

void CaesuraToolController::onCaesuraEdit(cmn::BrixEvent* brixEvent)
{
    if (brixEvent == nullptr)
        return;
    // The position is computed once and returned for both ends, so start and end show the same
    // beat.
    const TL::BarsBeats position = PositionLeftOf(brixEvent->start());
    OpenOn(
        brixEvent,
        [this, brixEvent, position] {
            SetShiftOf(*brixEvent, position);
            // The note follows the event's version target and is empty for other targets.
            SetWindowProperty("toolNote", CaesuraNote(brixEvent->VersionTarget()));
        },
        [position](std::uint32_t) { return position; });
}

void CaesuraToolController::onCaesuraChangeRequest(QVariant bar, QVariant beat, double inShift)
{
    Request([&] {
        // The tick is raised to the song's start before the shift is added, so a negative shift
        // can still reach below it. With no value edit, the request only moves the caesura.
        return ChangePosition([&] { return Shifted(RaiseToSongStart(TickOf(bar.toString(), beat.toInt())), inShift); },
                              {});
    });
}

void CaesuraToolController::onCaesuraToolClosing()
{
    emit caesuraToolClosing();
}

MarkerToolController::MarkerToolController(QQmlEngine* engine, EditController* editController,
                                           std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : EditToolController(engine, EditToolUrl("MarkerTool.qml"), editController, std::move(engineInterface),
                         kMarkerCode, transientParent)
{
    ConnectSignals();
}

void MarkerToolController::ConnectSignals()
{
    ConnectWindow(SIGNAL(changeMarkerRequest(QString,int,QString)), SLOT(onMarkerChangeRequest(QString,int,QString)));
    ConnectWindow(SIGNAL(createMarkerRequest(QString,int,QString)), SLOT(onMarkerCreationRequest(QString,int,QString)));
    ConnectPanel(false);
    ConnectWindow(SIGNAL(markerToolClosing()), SLOT(onMarkerToolClosing()));
}

void MarkerToolController::onMarkerButtonClicked(TL::BarsBeats barsBeats)
{
    // A marker has one position, used for both the in and the out pickers.
    OpenNew(barsBeats, barsBeats);
}

void MarkerToolController::onMarkerCreationRequest(QString bar, int beat, QString value)
{
    Request([&] {
        // There is no shift: the tick is the beat's tick, raised to the song's start.
        const std::uint32_t tick = RaiseToSongStart(TickOf(bar, beat));
        return AddEvent(CL::Marker(tick, value.toStdString(), WindowEventId().toStdString()));
    });
}

void MarkerToolController::onMarkerEdit(cmn::BrixEvent* brixEvent)
{
    // Only the text is restored; the positions come from the default lookup of the beat at or
    // before each tick.
    OpenOn(brixEvent, [this, brixEvent] { SetStrValue(brixEvent->value()); });
}

void MarkerToolController::onMarkerChangeRequest(QString bar, int beat, QString value)
{
    Request([&] {
        // The marker text is edited on the event as moved, within the same undo step as any move.
        return ChangePosition([&] { return RaiseToSongStart(TickOf(bar, beat)); },
                              [this, &value](const cmn::BrixEvent& moved) {
                                  return EditEventStringValue(moved, value.toStdString());
                              });
    });
}

void MarkerToolController::onMarkerToolClosing()
{
    emit markerToolClosing();
}

OscToolController::OscToolController(QQmlEngine* engine, EditController* editController,
                                     std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : ShiftedToolController(engine, EditToolUrl("OscTool.qml"), editController, std::move(engineInterface), kOscCode,
                            transientParent)
{
    // The network model is built once and handed to the window as a QObject, so the window must be
    // deleted before this model is.
    networks_ = std::make_unique<brix::NetworkListModel>(Engine().GetNetworks());
    SetWindowProperty("networkModel", QVariant::fromValue(static_cast<QObject*>(networks_.get())));
    ConnectSignals();
}

OscToolController::~OscToolController()
{
    // The window goes first: it must not outlive the model it shows.
    DeleteQmlObject();
}

void OscToolController::ConnectSignals()
{
    ConnectWindow(SIGNAL(changeRequest(QString,int,QString,QString,qreal)),
                  SLOT(onToolChangeRequest(QString,int,QString,QString,qreal)));
    ConnectWindow(SIGNAL(createRequest(QString,int,QString,QString,qreal)),
                  SLOT(onToolCreationRequest(QString,int,QString,QString,qreal)));
    ConnectPanel(false);
    ConnectWindow(SIGNAL(toolClosing()), SLOT(onToolClosing()));
}

void OscToolController::OnBarBeatChanged()
{
    // The shift is reset first so that a bar and beat the base rejects, which makes it return
    // early, does not leave the old shift showing.
    SetWindowProperty("inShift", 0);
    ShiftedToolController::OnBarBeatChanged();
}

void OscToolController::SelectNetwork(const std::string& networkId)
{
    int selected = -1;
    for (int row = 0; row < networks_->rowCount(); ++row) {
        if (networks_->data(networks_->index(row), brix::NetworkListModel::NetworkIdRole).toString().toStdString() ==
            networkId) {
            selected = row;
            break;
        }
    }
    // Stays -1 when no network has the event's id, so no row is selected.
    SetWindowProperty("networkCurrentIndex", selected);
}

void OscToolController::onToolButtonClicked(TL::BarsBeats barsBeats, std::uint32_t minStartTick)
{
    Guarded("OSC Command", [&] { OpenNewShifted(barsBeats, minStartTick); });
}

void OscToolController::onToolCreationRequest(QString bar, int beat, QString value, QString networkId, double inShift)
{
    Request([&] {
        const std::uint32_t tick = CreationTick(bar, beat, inShift);
        return AddEvent(CL::Osc(tick, WindowEventId().toStdString(),
                                CL::OscProperties(value.toStdString(), networkId.toStdString())));
    });
}

void OscToolController::onToolEdit(cmn::BrixEvent* brixEvent, std::uint32_t minStartTick)
{
    if (brixEvent == nullptr)
        return;
    // Stored before OpenOn, so any shift range computed while opening uses this edit's minimum.
    minStartTick_ = minStartTick;
    const TL::BarsBeats position = PositionLeftOf(brixEvent->start());
    OpenOn(
        brixEvent,
        [this, brixEvent, position, minStartTick] {
            // SetInShiftMin runs before SetShiftOf, which can only lower that minimum further, for
            // an event before the first beat.
            SetInShiftMin(minStartTick);
            SetShiftOf(*brixEvent, position);
            SetStrValue(brixEvent->osc_properties().Message());
            SelectNetwork(brixEvent->osc_properties().NetworkId());
        },
        [position](std::uint32_t) { return position; });
}

void OscToolController::onToolChangeRequest(QString bar, int beat, QString value, QString networkId, double inShift)
{
    // The shift is added before the tick is raised, so the result never lies before the song's
    // start, unlike the caesura change.
    Request([&] {
        const CL::OscProperties properties(value.toStdString(), networkId.toStdString());
        // The engine's log is changed through the editor only; the remembered event stays as it was.
        return ChangePosition([&] { return RaiseToSongStart(Shifted(TickOf(bar, beat), inShift)); },
                              [this, &properties](const cmn::BrixEvent& moved) {
                                  return EditEventOscPropertyValues(moved, properties);
                              });
    });
}

void OscToolController::onToolClosing()
{
    emit toolClosing();
}

}  // namespace brix::qt
