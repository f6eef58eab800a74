/*
 * Drives one row of the MIDI Manager window: it fills the row's status list from the engine's
 * allowed statuses, shows the learned values, and sends the engine a command each time an edit
 * leaves status, channel and note all set. The Learn button starts learning on the engine, and the
 * result comes back through SetValues, which the window's controller calls. Every engine call goes
 * through EngineOf, which throws when no show is loaded.
 */
#include "midi_manager_command_controller.h"

#include "ShowManager.h"
#include "StringValueListModel.h"

#include <brix_core/StatusNames.h>

#include <QQuickItem>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace brix::qt {

namespace {

const QUrl kRowUrl(QStringLiteral("qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/MidiManagerCommand.qml"));

Interface& EngineOf(const std::shared_ptr<brix::ShowManager>& showManager)
{
    // A missing show manager and a show manager with no interface both end in the same error.
    std::shared_ptr<Interface> engine = showManager ? showManager->GetInterface() : nullptr;
    if (!engine)
        throw std::runtime_error("No show is loaded.");
    return *engine;
}

}  // namespace

QString StatusDisplayName(int status)
{
    // A status byte the core library cannot name makes StatusName throw std::out_of_range; it is
    // then shown as hex, so 5 becomes "0x05" and 250 becomes "0xFA".
    try {
        return QString::fromStdString(std_midi::sb::StatusName(status));
    } catch (const std::out_of_range&) {
        return QStringLiteral("0x") + QString::number(status, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
}

MidiManagerCommandController::MidiManagerCommandController(QQuickItem* parentItem, QQmlEngine* engine,
                                                           std::shared_ptr<brix::ShowManager> showManager,
                                                           std::uint8_t commandId, const QString& commandName,
                                                           bool learned, bool learning, int status, int channel,
                                                           int note)
    : QmlController(engine, kRowUrl, parentItem, true), showManager_(std::move(showManager)), commandId_(commandId)
{
    QObject* row = GetQmlObject();
    if (row == nullptr)
        return;
    row->setProperty("commandName", commandName);
    // The row's item owns the model, so the model lasts as long as anything shows it.
    auto* statuses = new StringValueListModel(row);
    // Entries are added in the engine's order, which SetValues relies on when it turns a status
    // into a list index.
    for (const int allowed : EngineOf(showManager_).GetAllowedCommandStatuses())
        statuses->AddItem(StatusDisplayName(allowed), allowed);
    row->setProperty("midiStatusModel", QVariant::fromValue(static_cast<QObject*>(statuses)));
    SetValues(status, channel, note, learned, learning, true);

    connect(row, SIGNAL(learnClicked()), this, SLOT(onLearnClicked_()));
    connect(row, SIGNAL(midiStatusChanged(int)), this, SLOT(onMidiStatusChanged_(int)));
    connect(row, SIGNAL(noteChanged(int)), this, SLOT(onNoteChanged_(int)));
    connect(row, SIGNAL(channelChanged(int)), this, SLOT(onChannelChanged_(int)));
}

MidiManagerCommandController::~MidiManagerCommandController() = default;

void MidiManagerCommandController::SetValues(int status, int channel, int note, bool learned, bool learning,
                                             bool enabled)
{
    // Stored before the row is checked, so the getters hold the values even when the row could not
    // be created.
    channel_ = channel;
    note_ = note;
    status_ = status;
    QObject* row = GetQmlObject();
    if (row == nullptr)
        return;
    // While initializing is true the row does not report the properties set below as edits, which
    // would otherwise send them back to the engine.
    row->setProperty("initializing", true);
    row->setProperty("channelIndex", channel);
    row->setProperty("midiNoteIndex", note);
    row->setProperty("learnedCommand", learned);
    row->setProperty("enabledCommand", enabled);
    row->setProperty("enabledCommand", !learning);
    row->setProperty("learningCommand", learning);
    const std::vector<int> allowed = EngineOf(showManager_).GetAllowedCommandStatuses();
    // The index in the engine's allowed list equals the index in the status model, which was built
    // in the same order.
    const auto position = std::find(allowed.begin(), allowed.end(), status) - allowed.begin();
    row->setProperty("midiStatusIndex", static_cast<int>(position));
    row->setProperty("initializing", false);
}

void MidiManagerCommandController::onLearnClicked_()
{
    Guarded("Error Learning MIDI Command", [this] {
        // Shown first so that the row cannot be edited while the engine waits for a message.
        ShowLearning(true);
        try {
            EngineOf(showManager_).LearnMidiCommand(commandId_);
        } catch (...) {
            ShowLearning(false);  // refused: no answer will come, the row is usable again
            throw;
        }
    });
}

void MidiManagerCommandController::ShowLearning(bool learning)
{
    if (QObject* row = GetQmlObject()) {
        row->setProperty("learningCommand", learning);
        row->setProperty("enabledCommand", !learning);
    }
}

void MidiManagerCommandController::onMidiStatusChanged_(int status)
{
    status_ = status;
    Send();
}

void MidiManagerCommandController::onChannelChanged_(int channel)
{
    channel_ = channel;
    Send();
}

void MidiManagerCommandController::onNoteChanged_(int note)
{
    note_ = note;
    Send();
}

void MidiManagerCommandController::Send()
{
    // Any value still at -1 means the command is incomplete: status 144, channel 0 and note 60 are
    // sent, but nothing is sent while status is -1.
    if (status_ < 0 || channel_ < 0 || note_ < 0)
        return;
    Guarded("Error Setting MIDI Command", [this] {
        EngineOf(showManager_).SetMidiCommand(commandId_, static_cast<std::uint8_t>(status_),
                                              static_cast<std::uint8_t>(channel_), static_cast<std::uint8_t>(note_));
    });
}

}  // namespace brix::qt
