/*
 * Routes MIDI messages from a Win32 input port. Note-on, control change and program change
 * messages first answer a pending learn request; otherwise they run the action bound to their
 * status byte and first data byte. Any other message is collected into a packet that PacketEnd
 * hands to the forwarding function. mutex_ guards bindings, learn queues and the packet. Actions,
 * learn notices and the forwarding function are called after it is released, so they may call back
 * in.
 */
#include "MidiMessageDispatcher.h"

#include "win32/MidiInputWin32.h"

#include <brix_core/GuiDispatcher.h>

#include <iostream>

const std::set<std::uint8_t> allowedStatuses{0x90, 0xB0, 0xC0};

namespace {
constexpr std::size_t kReservedPacketMessages = 64;
}  // namespace

MidiMessageDispatcher::MidiMessageDispatcher()
    : forward_([](const std::vector<MIDIMessage>&) {})
{
    packet_.reserve(kReservedPacketMessages);
}

MidiMessageDispatcher::~MidiMessageDispatcher()
{
    // Reset in the body, so the port, which was given this object, is destroyed before any other
    // member.
    port_.reset();
}

void MidiMessageDispatcher::ConnectWithSourceIndex(unsigned char index)
{
    std::unique_ptr<MidiInputInterface> port = std::make_unique<MidiInputWin32<MidiMessageDispatcher>>(index, this);
    // The previous port, swapped into the local, is destroyed when the function returns, after the
    // new one is installed.
    port_.swap(port);
}

void MidiMessageDispatcher::Start()
{
    if (!port_) {
        std::cerr << "MidiMessageDispatcher::Start called before " << "ConnectWithSourceIndex" << std::endl;
        return;
    }
    port_->Start();
}

void MidiMessageDispatcher::Disconnect()
{
    // The index is remembered so GetPortIndex can still report it after the port is gone.
    hadPort_ = port_ != nullptr;
    lastPortIndex_ = hadPort_ ? port_->GetPortIndex() : 0;
    port_.reset();
}

bool MidiMessageDispatcher::GetIsConnected()
{
    return port_ != nullptr;
}

unsigned char MidiMessageDispatcher::GetPortIndex()
{
    if (port_) {
        return port_->GetPortIndex();
    }
    if (hadPort_) {
        return lastPortIndex_;
    }
    std::cerr << "MidiMessageDispatcher::GetPortIndex requested " << " without connection" << std::endl;
    return 0;
}

bool MidiMessageDispatcher::IsLearning()
{
    std::lock_guard guard(mutex_);
    return learning_;
}

void MidiMessageDispatcher::LearnMidiBinding(std::function<void()> bind, Notice notice)
{
    std::lock_guard guard(mutex_);
    learning_ = true;
    bindQueue_.push(std::move(bind));
    noticeQueue_.push(std::move(notice));
}

void MidiMessageDispatcher::LearnMidiBindingNoAssign(Notice notice)
{
    LearnMidiBinding(nullptr, std::move(notice));
}

void MidiMessageDispatcher::SetMidiBinding(Key key, std::function<void()> action)
{
    std::lock_guard guard(mutex_);
    bindings_[key] = std::move(action);
}

void MidiMessageDispatcher::RemoveMidiBinding(Key key)
{
    std::lock_guard guard(mutex_);
    bindings_.erase(key);
}

void MidiMessageDispatcher::SetForwardingFunction(ForwardingFunction forward)
{
    std::lock_guard guard(mutex_);
    // Setting an empty function stops collection, and a later PacketEnd then throws
    // std::bad_function_call.
    collecting_ = static_cast<bool>(forward);
    forward_ = std::move(forward);
}

void MidiMessageDispatcher::PacketStart()
{
    std::lock_guard guard(mutex_);
    packet_.clear();
}

void MidiMessageDispatcher::PacketEnd()
{
    ForwardingFunction forward;
    std::vector<MIDIMessage> packet;
    {
        std::lock_guard guard(mutex_);
        if (!forward_) {
            throw std::bad_function_call();
        }
        forward = forward_;
        // The packet is swapped out under the lock and forwarded outside it; the fresh buffer is
        // reserved again so collection does not reallocate.
        packet.swap(packet_);
        packet_.reserve(kReservedPacketMessages);
    }
    forward(packet);
}

void MidiMessageDispatcher::MidiNotification()
{
    notify::guiDispatcher.SendMidiNotification();
}

void MidiMessageDispatcher::ProcessMessage(const MIDIMessage& message)
{
    MidiNotification();
    const std::uint8_t nibble = message.GetStatus();
    // A note-on with velocity 0 counts as a note-off in MIDI, so it is not accepted.
    const bool accepted = allowedStatuses.contains(nibble) && !(nibble == 0x90 && message.data2 == 0);
    if (accepted) {
        const Key key{message.status, message.data1};
        std::unique_lock lock(mutex_);
        if (learning_) {
            // LearnMidiBinding pushes both queues together, so their fronts belong to the same
            // request. A null bind (NoAssign) only notifies.
            std::function<void()> bind = std::move(bindQueue_.front());
            bindQueue_.pop();
            if (bind) {
                bindings_[key] = std::move(bind);
            }
            Notice notice = std::move(noticeQueue_.front());
            noticeQueue_.pop();
            learning_ = !bindQueue_.empty();
            lock.unlock();
            notice(key);
            return;
        }
        const auto binding = bindings_.find(key);
        if (binding != bindings_.end()) {
            // Copied so the action stays valid while it runs unlocked, even if its binding is
            // replaced or removed meanwhile.
            std::function<void()> action = binding->second;
            lock.unlock();
            action();
            return;
        }
    }
    std::lock_guard guard(mutex_);
    // Messages beyond kMaxPacketMessages in one packet are dropped.
    if (collecting_ && packet_.size() < kMaxPacketMessages) {
        packet_.push_back(message);
    }
}

void MidiMessageDispatcher::ProcessMscMessage(const MscMessage&)
{
    MidiNotification();
}

void MidiMessageDispatcher::DisplayCallbackMap(std::ostream& out)
{
    std::lock_guard guard(mutex_);
    for (const auto& [key, action] : bindings_) {
        out << "\tStatus: " << static_cast<int>(key.first) << " Data: " << static_cast<int>(key.second)
            << " Callback: " << static_cast<const void*>(&action) << "\n";
    }
}

bool operator<(const std::pair<unsigned char, unsigned char>& a, const std::pair<unsigned char, unsigned char>& b)
{
    // Orders by data byte first, then by status: {0xB0, 7} comes before {0x90, 60}, since 7 × 256
    // + 0xB0 < 60 × 256 + 0x90.
    return (a.second * 256 + a.first) < (b.second * 256 + b.first);
}
