/*
 * Binds MIDI messages to commands. Each learned command maps a command id to a status, channel and
 * data byte, and the dispatcher maps that message's key to the command's action from commandIds.
 * Learning queues an id and asks the dispatcher for the next incoming message. SetMidiCommand then
 * takes that message from any other command, binds it, records it and tells the GUI. Settings are
 * loaded in the constructor and saved in the destructor. portMutex_ is taken before mutex_, and
 * ConnectSourceByIndex and ReconnectLearnedCommands lock mutex_ again in nested calls, which
 * requires it to be recursive.
 */
#include "MidiCommands.h"

#include "BrixMidiError.h"
#include "MidiCommandSettings.h"
#include "MidiEndPoint.h"
#include "MidiMessageDispatcher.h"

#include <brix_core/CallbackDispatcher.h>
#include <brix_core/GuiDispatcher.h>
#include <brix_core/NotifyNames.h>
#include <fennic/CoutBuffer.h>
#include <fennic/Exceptions.h>

#include <algorithm>
#include <ios>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace midi_commands {

namespace {

// The dispatcher's key of a message: the status byte with its channel, and the first data byte.
MidiCommands::Message KeyOf(unsigned char status, unsigned char channel, unsigned char data) {
    // Example: status 0x90 with channel 3 gives 0x93 as the key's first byte.
    return {static_cast<unsigned char>(status | channel), data};
}

MidiCommands::Message KeyOf(const LearnedCommand& command) {
    return KeyOf(command.status, command.channel, command.data);
}

bool SameMessage(const LearnedCommand& command, unsigned char status, unsigned char channel, unsigned char data) {
    return command.status == status && command.channel == channel && command.data == data;
}

}  // namespace

MidiCommands::MidiCommands(MidiMessageDispatcher& dispatcher, const std::string& settingsPath)
    : dispatcher_(dispatcher), settingsPath_(settingsPath), learnTarget_(std::make_shared<LearnTarget>())
{
    // Learn callbacks hold learnTarget_ by shared pointer, so they stay valid after this object is
    // gone and reach it only through owner.
    learnTarget_->owner = this;
    try {
        LoadFromFile();
    } catch (const fennic::IoError&) {
        // No settings file yet.
    } catch (const std::ios_base::failure& failure) {
        fennic::CoutBuffer() << "WARNING: LoadFromFile error: " << failure.what() << fennic::endl;
    } catch (const BrixMidiError& error) {
        fennic::CoutBuffer() << "WARNING: BrixMidiError on LoadFromFile: " << error.what() << fennic::endl;
    }
}

MidiCommands::~MidiCommands()
{
    {
        // Cleared under the target's mutex, so a learn callback already running finishes first and
        // any later one finds no owner.
        std::lock_guard lock(learnTarget_->mutex);
        learnTarget_->owner = nullptr;
    }
    try {
        // Saving runs in a destructor, so any failure is only logged.
        SaveToFile();
    } catch (...) {
        fennic::CoutBuffer() << "WARNING: Unable to save settings to " << settingsPath_ << fennic::endl;
    }
}

void MidiCommands::ConnectSourceByIndex(unsigned char sourceIndex)
{
    std::lock_guard portLock(portMutex_);
    {
        std::lock_guard lock(mutex_);
        // An explicit connect replaces the index remembered from a failed load, whether or not it
        // succeeds.
        keptSourceIndex_.reset();
        if (!IsValidNonBrixSourceIndex(sourceIndex)) {
            sourceConnected_ = false;
            throw MidiPortError("Invalid MIDI source.");
        }
    }
    // Each failure below marks the source unconnected and rethrows, so SaveToFile then stores
    // keptSourceIndex_, which is empty here.
    try {
        dispatcher_.ConnectWithSourceIndex(sourceIndex);
    } catch (...) {
        std::lock_guard lock(mutex_);
        sourceConnected_ = false;
        throw;
    }
    try {
        dispatcher_.Start();
    } catch (...) {
        // An input that cannot start is no source.
        dispatcher_.Disconnect();
        std::lock_guard lock(mutex_);
        sourceConnected_ = false;
        throw;
    }
    std::lock_guard lock(mutex_);
    sourceConnected_ = true;
    notify::guiDispatcher.SendSourceConnected(sourceIndex);
    // Runs SetMidiCommand for every learned command. After LoadFromFile this is what first binds
    // them in the dispatcher and reports them to the GUI, because loading only fills
    // learnedCommands_.
    ReconnectLearnedCommands();
    notify::callbackDispatcher.Notify(notify::names::midiSourceConnected, nullptr);
}

unsigned char MidiCommands::GetConnectedSourceIndex()
{
    std::lock_guard portLock(portMutex_);
    // After a disconnect this is the last port's index, and 0 when no port was ever connected.
    return dispatcher_.GetPortIndex();
}

bool MidiCommands::HasMidiSource()
{
    std::lock_guard portLock(portMutex_);
    return dispatcher_.GetIsConnected();
}

bool MidiCommands::GetHasConductBeat()
{
    std::lock_guard lock(mutex_);
    return hasConductBeat_;
}

std::map<unsigned char, LearnedCommand> MidiCommands::GetLearnedCommands()
{
    std::lock_guard lock(mutex_);
    return learnedCommands_;
}

bool MidiCommands::IsMidiCommandLearning(unsigned char commandId)
{
    std::lock_guard lock(mutex_);
    return std::find(learnQueue_.begin(), learnQueue_.end(), commandId) != learnQueue_.end();
}

// Ids are queued in the same order as the dispatcher's learn requests, so the next learned message
// answers the oldest request.
void MidiCommands::LearnMidiCommandNoAssign(unsigned char commandId)
{
    {
        std::lock_guard lock(mutex_);
        learnQueue_.push_back(commandId);
    }
    dispatcher_.LearnMidiBindingNoAssign([target = learnTarget_, commandId](Message message) {
        std::lock_guard lock(target->mutex);
        if (target->owner != nullptr) {
            target->owner->OnLearnedMidiCommandNoAssign(commandId, message);
        }
    });
}

void MidiCommands::OnLearnedMidiCommandNoAssign(unsigned char commandId, Message message)
{
    {
        std::lock_guard lock(mutex_);
        // A mismatch is only logged; the command id carried by the callback is still assigned.
        const bool expected = !learnQueue_.empty() && learnQueue_.front() == commandId;
        if (!learnQueue_.empty()) {
            learnQueue_.pop_front();
        }
        if (!expected) {
            std::cerr << "Error: Learned Midi Command Id Does Not match expected command id." << std::endl;
        }
    }
    // Splits the key back into parts: 0x93 gives status 0x90 and channel 3.
    SetMidiCommand(commandId, message.first & 0xF0, message.first & 0x0F, message.second);
}

void MidiCommands::SetMidiCommand(unsigned char commandId, unsigned char status, unsigned char channel,
                                  unsigned char data)
{
    // An unknown id throws before any binding or record changes.
    const auto action = commandIds.find(commandId);
    if (action == commandIds.end()) {
        throw std::out_of_range("MidiCommands::SetMidiCommand: no command with id " +
                                std::to_string(static_cast<unsigned int>(commandId)));
    }
    // Clearing duplicates first leaves the key bound only to this command's action once it is set
    // below.
    RemoveDuplicateLearnedCommand(commandId, status, channel, data);
    const Message key = KeyOf(status, channel, data);
    dispatcher_.SetMidiBinding(key, action->second);

    std::lock_guard lock(mutex_);
    // Command id 0 is the one hasConductBeat_ tracks.
    if (commandId == 0) {
        hasConductBeat_ = true;
    }
    SendLearnedCommand(commandId, key);
    learnedCommands_[commandId] = LearnedCommand{commandId, status, channel, data};
}

void MidiCommands::UnsetMidiCommand(unsigned char commandId)
{
    std::lock_guard lock(mutex_);
    const auto learned = learnedCommands_.find(commandId);
    if (learned != learnedCommands_.end()) {
        dispatcher_.RemoveMidiBinding(KeyOf(learned->second));
        learnedCommands_.erase(learned);
    }
    if (commandId == 0) {
        hasConductBeat_ = false;
    }
    // The GUI is told of the cancel even when the id had nothing learned.
    SendCommandCanceled(commandId);
}

void MidiCommands::LoadFromFile()
{
    const MidiCommandSettings settings = MidiCommandSettings::ReadFromFile(settingsPath_);
    {
        std::lock_guard lock(mutex_);
        for (const auto& [commandId, command] : settings.learnedCommands) {
            learnedCommands_[commandId] = command;
        }
    }
    // Without a saved source, the loaded commands stay unbound until a source connects.
    if (!settings.sourceIndex) {
        return;
    }
    try {
        ConnectSourceByIndex(static_cast<unsigned char>(*settings.sourceIndex));
    } catch (const MidiPortError&) {
        // The device is absent or failed: run unconnected, but keep the choice for the next save.
        std::lock_guard lock(mutex_);
        keptSourceIndex_ = settings.sourceIndex;
    }
}

void MidiCommands::SaveToFile()
{
    MidiCommandSettings settings;
    {
        std::lock_guard portLock(portMutex_);
        std::lock_guard lock(mutex_);
        // A connected port's own index wins; otherwise the index kept from a failed load is saved,
        // so an absent device is not forgotten.
        if (sourceConnected_) {
            settings.sourceIndex = dispatcher_.GetPortIndex();
        } else {
            settings.sourceIndex = keptSourceIndex_;
        }
        settings.learnedCommands = learnedCommands_;
    }
    // The file is written after both locks are released.
    settings.WriteToFile(settingsPath_);
}

void MidiCommands::ReconnectLearnedCommands()
{
    std::lock_guard lock(mutex_);
    // The ids are copied first because SetMidiCommand can erase entries from learnedCommands_,
    // which would invalidate a loop over the map.
    std::vector<unsigned char> commandIdsToBind;
    for (const auto& [commandId, command] : learnedCommands_) {
        commandIdsToBind.push_back(commandId);
    }
    // In ascending id order; a command whose message a lower id took meanwhile is gone and skipped.
    for (const unsigned char commandId : commandIdsToBind) {
        const auto learned = learnedCommands_.find(commandId);
        if (learned == learnedCommands_.end()) {
            continue;
        }
        const LearnedCommand command = learned->second;
        SetMidiCommand(command.commandId, command.status, command.channel, command.data);
    }
}

// Collects this id's entry when its message differs (its old binding must go) and other ids'
// entries with the same message. An identical entry for this id is left alone. Example: id 2 holds
// 0x90/0/60 and id 5 now takes 0x90/0/60: id 2's binding is removed, its entry erased and the GUI
// told it was canceled. Collecting before erasing avoids changing the map while iterating it.
void MidiCommands::RemoveDuplicateLearnedCommand(unsigned char commandId, unsigned char status, unsigned char channel,
                                                 unsigned char data)
{
    std::lock_guard lock(mutex_);
    std::vector<LearnedCommand> collected;
    for (const auto& [learnedId, command] : learnedCommands_) {
        const bool sameMessage = SameMessage(command, status, channel, data);
        if ((learnedId == commandId) != sameMessage) {
            collected.push_back(command);
        }
    }
    for (const LearnedCommand& command : collected) {
        dispatcher_.RemoveMidiBinding(KeyOf(command));
        // This id's own entry is not erased here; SetMidiCommand overwrites it.
        if (command.commandId != commandId) {
            learnedCommands_.erase(command.commandId);
            if (command.commandId == 0) {
                hasConductBeat_ = false;
            }
            SendCommandCanceled(command.commandId);
        }
    }
}

void MidiCommands::SendCommandCanceled(unsigned char commandId)
{
    notify::guiDispatcher.SendMidiCommandCanceled(commandId);
}

void MidiCommands::SendLearnedCommand(unsigned char commandId, const Message& message)
{
    // Packs id, status byte and data byte into one value: id 5 with 0x93 and data 60 gives
    // 0x05933C.
    notify::guiDispatcher.SendLearnedMIDICommand((commandId << 16) | (message.first << 8) | message.second);
    notify::callbackDispatcher.Notify(notify::names::midiCommandLearned, nullptr);
}

}  // namespace midi_commands
