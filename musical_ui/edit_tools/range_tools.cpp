/*
 * Controllers for the four range tools, each pairing a QML window file with an event code and
 * wiring the window's request signals to slots that turn bar and beat picks into events. A button
 * slot opens the window on a new range through OpenNew, and an edit slot opens it on an existing
 * event through OpenOn. The creation slot hands CreateRange a factory that builds the event from
 * the start tick, end tick and id, and the change slot hands ChangeRange a callback that rewrites
 * the moved event's value. Cut and skip carry no value, so their edit and change slots pass empty
 * callbacks; vamp and repeat carry a count in the event's int value.
 */
#include "range_tools.h"

#include <brix_core/BrixEvent.h>
#include <brix_player_core/Interface.h>

#include <utility>

namespace brix::qt {

namespace {

// Each controller passes exactly one of these codes to EditToolController together with its QML
// file, so a code and the CL factory used in the same controller's creation slot belong together.
constexpr std::uint8_t kVampCode = 64;
constexpr std::uint8_t kRepeatCode = 65;
constexpr std::uint8_t kCutCode = 66;
constexpr std::uint8_t kSkipCode = 77;

}  // namespace

CutToolController::CutToolController(QQmlEngine* engine, EditController* editController,
                                     std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : EditToolController(engine, EditToolUrl("CutTool.qml"), editController, std::move(engineInterface), kCutCode,
                         transientParent)
{
    // As a virtual call made inside the constructor, this runs this class's own override, after
    // the base constructor has finished.
    ConnectSignals();
}

void CutToolController::ConnectSignals()
{
    // String-based connections: the signature text must match the QML signal's parameters exactly,
    // here four QVariant values, or Qt rejects the connection at run time with a warning instead
    // of failing to compile.
    ConnectWindow(SIGNAL(changeCutRequest(QVariant,QVariant,QVariant,QVariant)),
                  SLOT(onCutChangeRequest(QVariant,QVariant,QVariant,QVariant)));
    ConnectWindow(SIGNAL(createCutRequest(QVariant,QVariant,QVariant,QVariant)),
                  SLOT(onCutCreationRequest(QVariant,QVariant,QVariant,QVariant)));
    ConnectPanel(true);
    // The window's closing signal is relayed through onCutToolClosing, so owners can connect to
    // the controller rather than to the QML object.
    ConnectWindow(SIGNAL(cutToolClosing()), SLOT(onCutToolClosing()));
}

void CutToolController::onCutButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    // The header defaults both positions to default-constructed values, so a plain button press
    // reaches OpenNew with empty positions.
    OpenNew(startBarsBeats, endBarsBeats);
}

void CutToolController::onCutCreationRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat)
{
    // QVariant conversions yield an empty string or 0 for values that do not convert; the factory
    // gets the ticks and id from CreateRange, and a cut is always built with value 0.
    CreateRange(startBar.toString(), startBeat.toInt(), endBar.toString(), endBeat.toInt(),
                [](std::uint32_t start, std::uint32_t end, const std::string& id) { return CL::Cut(start, end, id, 0); });
}

void CutToolController::onCutEdit(cmn::BrixEvent* brixEvent)
{
    // An empty callback: a cut has no value to load, so nothing beyond OpenOn's own work happens.
    OpenOn(brixEvent, {});
}

void CutToolController::onCutChangeRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat)
{
    // An empty callback: no value rewrite is requested, only the positions are passed on.
    ChangeRange(startBar.toString(), startBeat.toInt(), endBar.toString(), endBeat.toInt(), {});
}

void CutToolController::onCutToolClosing()
{
    emit cutToolClosing();
}

SkipToolController::SkipToolController(QQmlEngine* engine, EditController* editController,
                                       std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : EditToolController(engine, EditToolUrl("SkipTool.qml"), editController, std::move(engineInterface), kSkipCode,
                         transientParent)
{
    ConnectSignals();
}

void SkipToolController::ConnectSignals()
{
    ConnectWindow(SIGNAL(changeSkipRequest(QVariant,QVariant,QVariant,QVariant)),
                  SLOT(onSkipChangeRequest(QVariant,QVariant,QVariant,QVariant)));
    // Skip, like cut, takes QVariant parameters from its window, so these signatures must stay
    // QVariant.
    ConnectWindow(SIGNAL(createSkipRequest(QVariant,QVariant,QVariant,QVariant)),
                  SLOT(onSkipCreationRequest(QVariant,QVariant,QVariant,QVariant)));
    ConnectPanel(true);
    ConnectWindow(SIGNAL(skipToolClosing()), SLOT(onSkipToolClosing()));
}

void SkipToolController::onSkipButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    OpenNew(startBarsBeats, endBarsBeats);
}

void SkipToolController::onSkipCreationRequest(QVariant startBar, QVariant startBeat, QVariant endBar,
                                               QVariant endBeat)
{
    CreateRange(startBar.toString(), startBeat.toInt(), endBar.toString(), endBeat.toInt(),
                [](std::uint32_t start, std::uint32_t end, const std::string& id) {
                    // The skip tool builds a CL::Fermata event over the chosen ticks, again always
                    // with value 0.
                    return CL::Fermata(start, end, id, 0);
                });
}

void SkipToolController::onSkipEdit(cmn::BrixEvent* brixEvent)
{
    // No value to load, as with the cut.
    OpenOn(brixEvent, {});
}

void SkipToolController::onSkipChangeRequest(QVariant startBar, QVariant startBeat, QVariant endBar, QVariant endBeat)
{
    ChangeRange(startBar.toString(), startBeat.toInt(), endBar.toString(), endBeat.toInt(), {});
}

void SkipToolController::onSkipToolClosing()
{
    emit skipToolClosing();
}

VampToolController::VampToolController(QQmlEngine* engine, EditController* editController,
                                       std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : EditToolController(engine, EditToolUrl("VampTool.qml"), editController, std::move(engineInterface), kVampCode,
                         transientParent)
{
    ConnectSignals();
}

void VampToolController::ConnectSignals()
{
    // Vamp and repeat windows emit typed signals (QString, int, QString, int, int), so these
    // signatures differ from cut and skip; the fifth int is the count.
    ConnectWindow(SIGNAL(changeVampRequest(QString,int,QString,int,int)),
                  SLOT(onVampChangeRequest(QString,int,QString,int,int)));
    ConnectWindow(SIGNAL(createVampRequest(QString,int,QString,int,int)),
                  SLOT(onVampCreationRequest(QString,int,QString,int,int)));
    ConnectPanel(true);
    ConnectWindow(SIGNAL(vampToolClosing()), SLOT(onVampToolClosing()));
}

void VampToolController::onVampButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    OpenNew(startBarsBeats, endBarsBeats);
}

void VampToolController::onVampCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    CreateRange(startBar, startBeat, endBar, endBeat, [count](std::uint32_t start, std::uint32_t end, const std::string& id) {
        // count is captured by value, so the event carries the count from this very request; a
        // count of 0 is the endless vamp.
        return CL::Vamp(start, end, id, count);
    });
}

void VampToolController::onVampEdit(cmn::BrixEvent* brixEvent)
{
    // The callback copies the stored count twice: through SetIntValue and as the window's "value"
    // text, where a stored 4 shows as "4".
    OpenOn(brixEvent, [this, brixEvent] {
        const int count = brixEvent->int_value();
        SetIntValue(count);
        // An endless vamp shows the infinity sign.
        SetWindowProperty("value", count == 0 ? QStringLiteral("\u221e") : QString::number(count));
    });
}

void VampToolController::onVampChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    // ChangeRange calls back with the event named moved, and EditEventIntValue's result is the
    // callback's own result, so a failed count edit is reported to ChangeRange.
    ChangeRange(startBar, startBeat, endBar, endBeat,
                [this, count](const cmn::BrixEvent& moved) { return EditEventIntValue(moved, count); });
}

void VampToolController::onVampToolClosing()
{
    emit vampToolClosing();
}

RepeatToolController::RepeatToolController(QQmlEngine* engine, EditController* editController,
                                           std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : EditToolController(engine, EditToolUrl("RepeatTool.qml"), editController, std::move(engineInterface),
                         kRepeatCode, transientParent)
{
    ConnectSignals();
}

void RepeatToolController::ConnectSignals()
{
    ConnectWindow(SIGNAL(changeRepeatRequest(QString,int,QString,int,int)),
                  SLOT(onRepeatChangeRequest(QString,int,QString,int,int)));
    ConnectWindow(SIGNAL(createRepeatRequest(QString,int,QString,int,int)),
                  SLOT(onRepeatCreationRequest(QString,int,QString,int,int)));
    ConnectPanel(true);
    ConnectWindow(SIGNAL(repeatToolClosing()), SLOT(onRepeatToolClosing()));
}

void RepeatToolController::onRepeatButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    OpenNew(startBarsBeats, endBarsBeats);
}

void RepeatToolController::onRepeatCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat,
                                                   int count)
{
    CreateRange(startBar, startBeat, endBar, endBeat, [count](std::uint32_t start, std::uint32_t end, const std::string& id) {
        // Repeat counts pass through unchanged; unlike the vamp, no count has special text.
        return CL::Repeat(start, end, id, count);
    });
}

void RepeatToolController::onRepeatEdit(cmn::BrixEvent* brixEvent)
{
    // Only SetIntValue is called; there is no text override as in the vamp's edit slot.
    OpenOn(brixEvent, [this, brixEvent] { SetIntValue(brixEvent->int_value()); });
}

void RepeatToolController::onRepeatChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    // Same count rewrite as the vamp, with the count from this change request.
    ChangeRange(startBar, startBeat, endBar, endBeat,
                [this, count](const cmn::BrixEvent& moved) { return EditEventIntValue(moved, count); });
}

void RepeatToolController::onRepeatToolClosing()
{
    emit repeatToolClosing();
}

}  // namespace brix::qt
