/*
 * Runs the MIDI Manager window: one MidiManagerCommandController row per engine command, and the
 * list of MIDI sources the engine can open. The engine's learn results arrive through MidiLearned
 * and MidiUnlearned, which find the row by command id and show the values there. A source chosen
 * in the window is opened on the engine, and the window's source index and status are then set
 * from the engine's actual state.
 */
#include "midi_manager_controller.h"

#include "ShowManager.h"

#include <MidiEndPoint.h>
#include <LearnedCommand.h>

#include <QQuickItem>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <iostream>
#include <map>
#include <stdexcept>
#include <string>

namespace brix::qt {

namespace {

const QUrl kMidiManagerUrl(QStringLiteral("qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/MidiManager.qml"));

}  // namespace

MidiManagerController::MidiManagerController(QObject* parent, QQmlEngine* engine,
                                             std::shared_ptr<brix::ShowManager> showManager,
                                             std::shared_ptr<brix::AppSettings> settings)
    : QmlController(engine, kMidiManagerUrl, parent, true), showManager_(std::move(showManager)), settings_(std::move(settings))
{
    QObject* window = GetQmlObject();
    if (window == nullptr)
        return;
    std::shared_ptr<Interface> player = showManager_ ? showManager_->GetInterface() : nullptr;
    // Checked only once the window exists; without a window the controller stays empty and has no
    // rows.
    if (!player)
        throw std::runtime_error("No show is loaded.");

    const std::map<std::uint8_t, std::string> names = player->GetCommandNames();
    const std::map<std::uint8_t, midi_commands::LearnedCommand> learned = player->GetLearnedCommands();
    // Each row below is created with the window's command column as its parent item.
    auto* column = window->property("commandColumnObject").value<QQuickItem*>();
    rows_.clear();
    // Rows follow the ascending command-id order of the names map; a command without a learned
    // entry gets -1 for status, channel and note.
    for (const auto& [id, name] : names) {
        const auto found = learned.find(id);
        const bool isLearned = found != learned.end();
        rows_.push_back(std::make_unique<MidiManagerCommandController>(
            column, engine, showManager_, id, QString::fromStdString(name), isLearned, player->IsMidiCommandLearning(id),
            isLearned ? found->second.status : -1, isLearned ? found->second.channel : -1,
            isLearned ? found->second.data : -1));
        // A row's errors are passed on through this controller's error signal.
        connect(rows_.back().get(), &QmlController::error, this, &QmlController::error);
    }
    connect(window, SIGNAL(sourceSelected(int)), this, SLOT(onSourceSelected_(int)));
    FillSources();
}

MidiManagerController::~MidiManagerController() = default;

void MidiManagerController::FillSources()
{
    std::shared_ptr<Interface> player = showManager_->GetInterface();
    QStringList sources;
    for (const MidiEndPoint& source : player->GetMidiSources())
        sources.append(QString::fromStdString(source.GetSourceName()));
    QObject* window = GetQmlObject();
    window->setProperty("sourceModel", sources);
    // An open source is kept; otherwise the first listed source is selected and opened, and a
    // failure to open it is only logged.
    if (player->HasMidiSource()) {
        const int index = player->GetConnectedSourceIndex();
        std::cout << "The MIDI source is already open and is index: " << index << std::endl;
        window->setProperty("sourceIndex", index);
    } else if (!sources.isEmpty()) {
        window->setProperty("sourceIndex", 0);
        try {
            player->SetMidiSource(0);
        } catch (const std::exception& e) {
            std::cout << "Exception opening MIDI Source: " << e.what() << std::endl;
        }
    }
    // Set from the engine after any opening attempt, so it shows whether a source is really open.
    window->setProperty("sourceStatus", player->HasMidiSource());
}

MidiManagerCommandController* MidiManagerController::Row(int commandId) const
{
    for (const auto& row : rows_) {
        // GetCommandId is a byte, so an id outside 0..255 matches no row and gives nullptr.
        if (row->GetCommandId() == commandId)
            return row.get();
    }
    return nullptr;
}

void MidiManagerController::MidiLearned(int commandId, int midiStatus, int channel, int note)
{
    Guarded("Error Showing MIDI Command", [&] {
        // Learn results for a command that has no row are ignored.
        if (MidiManagerCommandController* row = Row(commandId))
            row->SetValues(midiStatus, channel, note, true, false, true);
    });
}

void MidiManagerController::MidiUnlearned(int commandId)
{
    Guarded("Error Showing MIDI Command", [&] {
        if (MidiManagerCommandController* row = Row(commandId))
            row->SetValues(-1, -1, -1, false, false, true);
    });
}

void MidiManagerController::onSourceSelected_(int index)
{
    Guarded("Error Opening MIDI Source", [&] {
        std::shared_ptr<Interface> player = showManager_->GetInterface();
        if (!player)
            throw std::runtime_error("No show is loaded.");
        try {
            // Choosing the source that is already open does nothing, so that source is not
            // reopened.
            if (player->HasMidiSource() && player->GetConnectedSourceIndex() == index) {
                std::cout << "MIDI source would have been set to " << index
                          << " but the MIDI source is already set to that value." << std::endl;
                return;
            }
            std::cout << "MIDI source is being set to: " << index << std::endl;
            player->SetMidiSource(index);
        } catch (const std::exception& e) {
            std::cout << "Exception opening MIDI Source: " << e.what() << std::endl;
            // The window is brought back to the engine's state before the failure is rethrown to
            // Guarded.
            ShowSourceState();
            throw;
        }
        ShowSourceState();
    });
}

void MidiManagerController::ShowSourceState()
{
    std::shared_ptr<Interface> player = showManager_->GetInterface();
    QObject* window = GetQmlObject();
    if (!player || window == nullptr)
        return;
    const bool open = player->HasMidiSource();
    window->setProperty("sourceStatus", open);
    // With no source open, the index is left as the window has it.
    if (open)
        window->setProperty("sourceIndex", static_cast<int>(player->GetConnectedSourceIndex()));
}

}  // namespace brix::qt
