/*
 * Controllers for the tempo, transpose and click tools, built like the range tools: a QML window
 * and event code per controller, string connections from window requests to slots, CreateRange
 * with an event factory for new ranges and ChangeRange with a value callback for edits. Tempo is
 * edited in whole percent but stored as a factor, so a change rewrites the factor only when the
 * shown percent differs. The click tool asks the engine which click values fit the range the
 * pickers show, fills the window's choice list from them, and opens through its own sequence
 * instead of OpenNew so the list is built before the window is shown.
 */
#include "value_tools.h"

#include <brix_core/BrixEvent.h>
#include <brix_player_core/Interface.h>

#include <QVariantList>

#include <algorithm>
#include <utility>

namespace brix::qt {

namespace {

// Each controller passes one of these codes to EditToolController with its QML file; the code and
// that controller's CL factory belong together.
constexpr std::uint8_t kTransposeCode = 67;
constexpr std::uint8_t kTempoCode = 70;
constexpr std::uint8_t kClickCode = 76;

}  // namespace

TempoToolController::TempoToolController(QQmlEngine* engine, EditController* editController,
                                         std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : EditToolController(engine, EditToolUrl("TempoTool.qml"), editController, std::move(engineInterface), kTempoCode,
                         transientParent)
{
    // A virtual call inside the constructor, so this class's own override runs.
    ConnectSignals();
}

void TempoToolController::ConnectSignals()
{
    // The window must emit signals with exactly these parameter types, or the string-based
    // connection fails at run time.
    ConnectWindow(SIGNAL(changeTempoRequest(QString,int,QString,int,int)),
                  SLOT(onTempoChangeRequest(QString,int,QString,int,int)));
    ConnectWindow(SIGNAL(createTempoRequest(QString,int,QString,int,int)),
                  SLOT(onTempoCreationRequest(QString,int,QString,int,int)));
    ConnectPanel(true);
    ConnectWindow(SIGNAL(tempoToolClosing()), SLOT(onTempoToolClosing()));
}

void TempoToolController::onTempoButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    OpenNew(startBarsBeats, endBarsBeats);
}

void TempoToolController::onTempoCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat,
                                                 int percent)
{
    CreateRange(startBar, startBeat, endBar, endBeat,
                [percent](std::uint32_t start, std::uint32_t end, const std::string& id) {
                    // Dividing by 100.0 keeps the fraction: 125 becomes a factor of 1.25, where
                    // integer division would give 1.
                    return CL::TempoScale(start, end, id, percent / 100.0);
                });
}

namespace {

// A tempo scale's factor in whole percent, truncated toward zero, as the window shows it.
int ShownPercent(const cmn::BrixEvent& tempoScale)
{
    // For example a stored factor of 1.257 gives 125.7 and is shown as 125; a stored 0.5 gives 50.
    return static_cast<int>(static_cast<float>(tempoScale.float_value()) * 100);
}

}  // namespace

void TempoToolController::onTempoEdit(cmn::BrixEvent* brixEvent)
{
    // The window receives the percent, not the factor, which is the same whole number the change
    // slot compares against.
    OpenOn(brixEvent, [this, brixEvent] { SetIntValue(ShownPercent(*brixEvent)); });
}

void TempoToolController::onTempoChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, int percent)
{
    ChangeRange(startBar, startBeat, endBar, endBeat, [this, percent](const cmn::BrixEvent& moved) {
        // The percent as shown keeps the stored factor, which whole percents may not express.
        if (percent == ShownPercent(moved))
            return true;
        // Computed in double, then narrowed to float for EditEventFloatValue; a percent of 80
        // becomes 0.8.
        return EditEventFloatValue(moved, static_cast<float>(percent / 100.0));
    });
}

void TempoToolController::onTempoToolClosing()
{
    emit tempoToolClosing();
}

TransposeToolController::TransposeToolController(QQmlEngine* engine, EditController* editController,
                                                 std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : EditToolController(engine, EditToolUrl("TransposeTool.qml"), editController, std::move(engineInterface),
                         kTransposeCode, transientParent)
{
    ConnectSignals();
}

void TransposeToolController::ConnectSignals()
{
    ConnectWindow(SIGNAL(changeTransposeRequest(QString,int,QString,int,int)),
                  SLOT(onTransposeChangeRequest(QString,int,QString,int,int)));
    ConnectWindow(SIGNAL(createTransposeRequest(QString,int,QString,int,int)),
                  SLOT(onTransposeCreationRequest(QString,int,QString,int,int)));
    ConnectPanel(true);
    ConnectWindow(SIGNAL(transposeToolClosing()), SLOT(onTransposeToolClosing()));
}

void TransposeToolController::onTransposeButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    OpenNew(startBarsBeats, endBarsBeats);
}

void TransposeToolController::onTransposeCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat,
                                                         int halfSteps)
{
    CreateRange(startBar, startBeat, endBar, endBeat,
                [halfSteps](std::uint32_t start, std::uint32_t end, const std::string& id) {
                    // The half steps go into the event unchanged, with no scaling as for tempo.
                    return CL::Transpose(start, end, id, halfSteps);
                });
}

void TransposeToolController::onTransposeEdit(cmn::BrixEvent* brixEvent)
{
    OpenOn(brixEvent, [this, brixEvent] { SetIntValue(brixEvent->int_value()); });
}

void TransposeToolController::onTransposeChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat,
                                                       int halfSteps)
{
    ChangeRange(startBar, startBeat, endBar, endBeat,
                [this, halfSteps](const cmn::BrixEvent& moved) { return EditEventIntValue(moved, halfSteps); });
}

void TransposeToolController::onTransposeToolClosing()
{
    emit transposeToolClosing();
}

ClickToolController::ClickToolController(QQmlEngine* engine, EditController* editController,
                                         std::shared_ptr<Interface> engineInterface, QObject* transientParent)
    : EditToolController(engine, EditToolUrl("ClickTool.qml"), editController, std::move(engineInterface), kClickCode,
                         transientParent)
{
    ConnectSignals();
}

void ClickToolController::ConnectSignals()
{
    ConnectWindow(SIGNAL(changeClickRequest(QString,int,QString,int,int)),
                  SLOT(onClickChangeRequest(QString,int,QString,int,int)));
    ConnectWindow(SIGNAL(createClickRequest(QString,int,QString,int,int)),
                  SLOT(onClickCreationRequest(QString,int,QString,int,int)));
    // The window's updateAvailableClicks signal refills the choice list, so QML can ask for new
    // choices when its range pickers change.
    ConnectWindow(SIGNAL(updateAvailableClicks()), SLOT(updateClicksModel()));
    ConnectPanel(true);
    ConnectWindow(SIGNAL(clickToolClosing()), SLOT(onClickToolClosing()));
}

std::optional<std::vector<int>> ClickToolController::GetClickValues() const
{
    const auto text = [this](const char* name) {
        // A missing child gives an empty string, whose toInt is 0; FindTick then decides whether
        // that names a beat.
        QObject* combo = WindowChild(name);
        return combo == nullptr ? QString() : combo->property("displayText").toString();
    };
    const std::optional<std::uint32_t> start = FindTick(text("inBarInput"), text("inBeatInput").toInt());
    const std::optional<std::uint32_t> end = FindTick(text("outBarInput"), text("outBeatInput").toInt());
    // No engine query unless both ends resolve to ticks; a half-set range yields nullopt rather
    // than a guessed range.
    if (!start || !end)
        return std::nullopt;
    // The engine lists the click values for the range from the start tick to the end tick.
    return Engine().GetClickValues(*start, *end);
}

void ClickToolController::updateClicksModel()
{
    Guarded("Edit Failed", [&] {
        // While the pickers are being filled the range may be half set; the list then stays.
        const std::optional<std::vector<int>> values = GetClickValues();
        if (!values)
            return;
        QVariantList choices;
        for (int value : *values)
            choices.append(value);
        // Every refill selects the first choice, index 0, dropping any earlier selection; a caller
        // wanting another value must select it afterwards, as onClickEdit does.
        SetWindowProperty("clickCountModel", choices);
        SetWindowProperty("clickCountIndex", 0);
    });
}

void ClickToolController::SelectClickValue(int value)
{
    // The engine is asked again rather than the model read back; e.g. value 8 in the list {2, 4,
    // 8} is found at index 2, which becomes the window's index.
    const std::optional<std::vector<int>> values = GetClickValues();
    if (!values)
        return;
    const auto found = std::find(values->begin(), values->end(), value);
    if (found != values->end())
        SetWindowProperty("clickCountIndex", static_cast<int>(found - values->begin()));
}

void ClickToolController::onClickButtonClicked(TL::BarsBeats startBarsBeats, TL::BarsBeats endBarsBeats)
{
    // Without a window object there is nothing to fill or show, so the click is ignored.
    if (GetQmlObject() == nullptr)
        return;
    // The pickers are filled before updateClicksModel because GetClickValues reads the range back
    // from them, and the list is built before SetVisible shows the window.
    SetBarInputs(startBarsBeats, endBarsBeats);
    SetBeatInputs(startBarsBeats, endBarsBeats);
    updateClicksModel();
    SetVisible(true);
}

void ClickToolController::onClickCreationRequest(QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    CreateRange(startBar, startBeat, endBar, endBeat, [count](std::uint32_t start, std::uint32_t end, const std::string& id) {
        // count is captured by value and stored as the click event's value.
        return CL::Click(start, end, id, count);
    });
}

void ClickToolController::onClickEdit(cmn::BrixEvent* brixEvent)
{
    OpenOn(brixEvent, [this, brixEvent] {
        // Order matters: updateClicksModel resets the index to 0, so SelectClickValue must come
        // after it; if the stored value is no longer offered, the first choice stays selected.
        updateClicksModel();
        SelectClickValue(brixEvent->int_value());
    });
}

void ClickToolController::onClickChangeRequest(QString startBar, int startBeat, QString endBar, int endBeat, int count)
{
    ChangeRange(startBar, startBeat, endBar, endBeat,
                [this, count](const cmn::BrixEvent& moved) { return EditEventIntValue(moved, count); });
}

void ClickToolController::onClickToolClosing()
{
    emit clickToolClosing();
}

}  // namespace brix::qt
