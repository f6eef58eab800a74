/*
 * Tests MidiMessageDispatcher against a virtual winmm input, the endpoint lists and
 * MidiInputPortWin32. The dispatcher fires a binding for each accepted message it has one for and
 * collects the rest into a packet that PacketEnd hands to the forwarding function. Pending learn
 * requests take the next learnable message ahead of any binding. The DispatcherTest fixture
 * connects and starts a dispatcher in SetUp. Deliver injects messages and blocks until they are
 * handled, and ForwardPacket drains the packet, so tests can check fired bindings and forwarded
 * messages after each batch.
 */
#include "BrixMidiError.h"
#include "MidiEndPoint.h"
#include "MidiMessageDispatcher.h"
#include "win32/MidiDeviceLists.h"
#include "win32/MidiInputPortWin32.h"

#include <brix_core/BrixLog.h>
#include <brix_core/GuiDispatcher.h>
#include <winmm_virtual/VirtualMidi.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace midi_message_dispatcher_test {

namespace {

using namespace std::chrono_literals;
using Key = MidiMessageDispatcher::Key;
using Bytes = std::tuple<int, int, int>;

// A dispatcher connected to a started virtual input. Messages are injected and then a sentinel
// (0x9F, 127) bound to a signal: the input delivers in order, so once the sentinel fired every message
// before it was dispatched.
class DispatcherTest : public ::testing::Test {
protected:
    // The GUI listener and the sentinel binding are set before connecting and starting, so no
    // delivered message can miss them. The log is cleared last, so tests see only records from
    // their own bodies.
    void SetUp() override
    {
        // Counts only MidiNotification events; the first test expects one per delivered message,
        // sentinel included.
        notify::guiDispatcher.AddListener(this, [this](const notify::GuiEvent& event) {
            if (event.kind == notify::GuiEventKind::MidiNotification) {
                std::lock_guard lock(mutex);
                ++notifications;
            }
        });
        // Deliver waits on this count, which is guarded by mutex and signalled through changed.
        dispatcher.SetMidiBinding(kSentinel, [this] {
            std::lock_guard lock(mutex);
            ++sentinels;
            changed.notify_all();
        });
        // The device id is narrowed to the unsigned char source index the dispatcher takes.
        dispatcher.ConnectWithSourceIndex(static_cast<unsigned char>(input.GetDeviceId()));
        dispatcher.Start();
        ClearBrixLogRecords();
    }
    void TearDown() override { notify::guiDispatcher.RemoveListenersForTarget(this); }

    // Injects the messages and waits until all were dispatched.
    void Deliver(const std::vector<Bytes>& messages)
    {
        // The target is read before anything is injected, so a sentinel from an earlier Deliver
        // cannot satisfy this wait.
        int expected = 0;
        {
            std::lock_guard lock(mutex);
            expected = sentinels + 1;
        }
        for (const auto& [status, data1, data2] : messages) {
            // Inject returns the number of messages the open, started device accepted: 1 here, 0
            // when the device is closed or not started.
            ASSERT_EQ(input.Inject(static_cast<BYTE>(status), static_cast<BYTE>(data1), static_cast<BYTE>(data2)), 1u);
        }
        // Velocity 1 keeps the sentinel a note-on; with velocity 0 it would count as a note-off
        // and go to the packet instead of firing.
        ASSERT_EQ(input.Inject(kSentinel.first, kSentinel.second, 1), 1u);
        std::unique_lock lock(mutex);
        // wait_for with a predicate returns false after 5 s if the sentinel never fired, failing
        // the test instead of hanging.
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return sentinels >= expected; }));
    }

    // Binds key to record its name in `fired`.
    void Bind(Key key, const std::string& name)
    {
        // The name is captured by value because the binding runs after Bind returns.
        dispatcher.SetMidiBinding(key, [this, name] {
            std::lock_guard lock(mutex);
            fired.push_back(name);
        });
    }

    // Replaces the forwarding function with one that copies each message of the packet, then calls
    // PacketEnd so the dispatcher passes its collected packet to it.
    std::vector<Bytes> ForwardPacket()
    {
        std::vector<Bytes> forwarded;
        dispatcher.SetForwardingFunction([&](const std::vector<MIDIMessage>& packet) {
            for (const MIDIMessage& m : packet) {
                forwarded.emplace_back(m.status, m.data1, m.data2);
            }
        });
        dispatcher.PacketEnd();
        return forwarded;
    }

    // 0x9F is a note-on on channel 16; no test binds this key.
    static constexpr Key kSentinel{0x9F, 127};
    winmm_virtual::VirtualMidiInput input{u"Test Keyboard"};
    std::mutex mutex;
    std::condition_variable changed;
    int sentinels = 0;
    int notifications = 0;
    std::vector<std::string> fired;
    // Declared last, so it is destroyed first, before the input and the members its callbacks use.
    MidiMessageDispatcher dispatcher;
};

TEST_F(DispatcherTest, AcceptedMessagesFireTheirBindingAndTheRestGoToThePacket)
{
    Bind({0x90, 60}, "note 60 channel 1");
    Bind({0x91, 60}, "note 60 channel 2");
    Bind({0xB0, 7}, "volume");
    Bind({0xC0, 5}, "program 5");
    // A forwarding function must be set for the packet to collect anything, as
    // PacketCollectsOnly... shows.
    dispatcher.SetForwardingFunction([](const std::vector<MIDIMessage>&) {});
    const std::vector<Bytes> passThrough = {
        {0x90, 60, 0},   // note-on with velocity 0 is a note-off
        {0x92, 60, 1},   // accepted but unbound
        {0x80, 60, 0},   {0xE0, 0, 64}, {0xD0, 5, 0}, {0xA0, 60, 3}, {0xF8, 0, 0},
    };
    // Traced: (0x90,60,100) fires "note 60 channel 1"; (0x90,60,0) is a note-off and goes to the
    // packet; (0x92,60,1) has no binding and goes to the packet; (0x91,60,1) fires channel 2.
    // Bindings fire in arrival order.
    Deliver({{0x90, 60, 100}, passThrough[0], {0xB0, 7, 0}, passThrough[1], {0xC0, 5, 0}, passThrough[2],
             passThrough[3], {0x91, 60, 1}, passThrough[4], passThrough[5], passThrough[6]});

    EXPECT_EQ(fired, (std::vector<std::string>{"note 60 channel 1", "volume", "program 5", "note 60 channel 2"}));
    EXPECT_EQ(ForwardPacket(), passThrough);
    EXPECT_EQ(ForwardPacket(), std::vector<Bytes>{}) << "PacketEnd empties the packet";
    std::lock_guard lock(mutex);
    // 11 injected messages plus the sentinel give 12.
    EXPECT_EQ(notifications, 12) << "every message, the sentinel included, notifies the GUI";
}

TEST_F(DispatcherTest, LearnRequestsAreAnsweredInOrderAndTakePrecedenceOverBindings)
{
    Bind({0x90, 60}, "old binding");
    std::vector<Key> answers;
    std::string mapWhenNoticed;
    auto answer = [&](Key key) {
        std::lock_guard lock(mutex);
        answers.push_back(key);
        changed.notify_all();
    };
    auto answered = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return answers.size() >= count; });
    };
    // The first request binds the callback to the learned key, then calls the notice, which reads
    // the map.
    dispatcher.LearnMidiBinding(
        [this] {
            std::lock_guard lock(mutex);
            fired.push_back("learned binding");
        },
        [&](Key key) {
            std::ostringstream map;
            dispatcher.DisplayCallbackMap(map);  // re-entrant: the dispatcher's lock is not held
            mapWhenNoticed = map.str();
            answer(key);
        });
    // This request only reports the key it learns.
    dispatcher.LearnMidiBindingNoAssign(answer);
    EXPECT_TRUE(dispatcher.IsLearning());

    // Messages that cannot be learned go by; the first that can answers the oldest request.
    for (const auto& [status, data1, data2] : std::vector<Bytes>{{0x80, 60, 0}, {0xE0, 1, 2}, {0x90, 60, 100}}) {
        // Note-off and pitch bend are not learnable; (0x90,60,100) answers the first request
        // instead of firing "old binding".
        input.Inject(static_cast<BYTE>(status), static_cast<BYTE>(data1), static_cast<BYTE>(data2));
    }
    ASSERT_TRUE(answered(1));
    EXPECT_TRUE(dispatcher.IsLearning()) << "one request is still pending";
    // A control change on channel 3 answers the second, no-assign request.
    input.Inject(0xB2, 1, 0);
    ASSERT_TRUE(answered(2));
    EXPECT_FALSE(dispatcher.IsLearning());
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(answers, (std::vector<Key>{{0x90, 60}, {0xB2, 1}}));
        EXPECT_TRUE(fired.empty()) << "a learned message fires nothing";
    }
    // 144 is 0x90, so the map already lists the learned key when the notice runs.
    EXPECT_NE(mapWhenNoticed.find("\tStatus: 144 Data: 60 Callback: "), std::string::npos)
        << "the key is bound before the notice is given";

    // (0x90,60) now fires the learned callback in place of "old binding", and (0xB2,1) fires
    // nothing.
    Deliver({{0x90, 60, 100}, {0xB2, 1, 0}});
    EXPECT_EQ(fired, std::vector<std::string>{"learned binding"}) << "the second request bound nothing";
}

TEST_F(DispatcherTest, ThrowingBindingIsLoggedAndStaysBound)
{
    int calls = 0;
    dispatcher.SetMidiBinding({0xB0, 64}, [&] {
        ++calls;
        throw std::runtime_error("pedal failed");
    });
    // Both deliveries reach the binding, so a throw does not unbind it; each throw leaves one log
    // record.
    Deliver({{0xB0, 64, 127}, {0xB0, 64, 0}});
    EXPECT_EQ(calls, 2);
    const auto records = GetBrixLogRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, "pedal failed");

    // After removal the third delivery calls nothing, so calls stays 2.
    dispatcher.RemoveMidiBinding({0xB0, 64});
    Deliver({{0xB0, 64, 127}});
    EXPECT_EQ(calls, 2);
}

TEST_F(DispatcherTest, PacketCollectsOnlyWhileForwardedAndUpToItsCap)
{
    // The fixture never sets a forwarding function, so these clock messages are not collected.
    Deliver({{0xF8, 0, 0}, {0xFE, 0, 0}});
    EXPECT_EQ(ForwardPacket(), std::vector<Bytes>{}) << "nothing is collected before a forwarding function is set";

    // kMaxPacketMessages + 50 timing clocks; only the first kMaxPacketMessages stay in the packet.
    std::vector<Bytes> flood(MidiMessageDispatcher::kMaxPacketMessages + 50, Bytes{0xF8, 0, 0});
    Deliver(flood);
    EXPECT_EQ(ForwardPacket().size(), MidiMessageDispatcher::kMaxPacketMessages);

    Deliver({{0x80, 1, 0}});
    // Called after (0x80,1,0) was collected; ForwardPacket then finds the packet empty.
    dispatcher.PacketStart();
    EXPECT_EQ(ForwardPacket(), std::vector<Bytes>{}) << "PacketStart empties the packet";
}

TEST_F(DispatcherTest, PacketEndWithoutAForwardingFunctionThrowsAndKeepsNothingCollected)
{
    dispatcher.SetForwardingFunction(nullptr);
    Deliver({{0x80, 1, 0}});
    // Calling an empty std::function throws bad_function_call; afterwards ForwardPacket finds no
    // message from before.
    EXPECT_THROW(dispatcher.PacketEnd(), std::bad_function_call);
    EXPECT_EQ(ForwardPacket(), std::vector<Bytes>{});
}

TEST_F(DispatcherTest, ConnectionFailuresKeepThePortAndDisconnectRemembersIt)
{
    const auto index = static_cast<unsigned char>(input.GetDeviceId());
    try {
        // An id equal to the device count is one past the last valid id, so midiInOpen rejects it.
        dispatcher.ConnectWithSourceIndex(static_cast<unsigned char>(midiInGetNumDevs()));
        FAIL() << "no exception";
    } catch (const MidiPortError& e) {
        EXPECT_STREQ(e.what(), "midiInOpen: 2 MMSYSERR_BADDEVICEID device ID out of range");
    }
    // The failed connect keeps the earlier port open and running, as the following delivery shows.
    EXPECT_TRUE(dispatcher.GetIsConnected());
    Bind({0x90, 1}, "still connected");
    Deliver({{0x90, 1, 1}});
    EXPECT_EQ(fired.size(), 1u);

    // The first Disconnect closes the device but keeps its index; the second resets the index to
    // 0.
    dispatcher.Disconnect();
    EXPECT_FALSE(dispatcher.GetIsConnected());
    EXPECT_EQ(input.Inject(0x90, 1, 1), 0u) << "the device is closed";
    EXPECT_EQ(dispatcher.GetPortIndex(), index);
    dispatcher.Disconnect();
    EXPECT_EQ(dispatcher.GetPortIndex(), 0);
    // With no port, Start leaves the dispatcher disconnected.
    dispatcher.Start();  // without a port: only a line on standard error
    EXPECT_FALSE(dispatcher.GetIsConnected());
}

TEST(MidiMessageDispatcher, InputIsDeliveredOnlyAfterStart)
{
    winmm_virtual::VirtualMidiInput input(u"Pads");
    MidiMessageDispatcher dispatcher;
    dispatcher.ConnectWithSourceIndex(static_cast<unsigned char>(input.GetDeviceId()));
    // The device is opened but not started, so the message is refused.
    EXPECT_EQ(input.Inject(0x90, 60, 100), 0u);
    dispatcher.Start();
    EXPECT_EQ(input.Inject(0x90, 60, 100), 1u);
}

TEST(MidiMessageDispatcher, CallbackMapListsBindingsByStatusThenData)
{
    MidiMessageDispatcher dispatcher;
    // Status 0x93 (147) with data 60, then 0x90 (144) with data 70: the map lists 144 first,
    // ordering by status despite the larger data.
    dispatcher.SetMidiBinding({0x93, 60}, [] {});
    dispatcher.SetMidiBinding({0x90, 70}, [] {});
    std::ostringstream out;
    dispatcher.DisplayCallbackMap(out);
    const std::string text = out.str();
    const auto first = text.find("\tStatus: 144 Data: 70 Callback: ");
    const auto second = text.find("\tStatus: 147 Data: 60 Callback: ");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, second);
}

TEST(MidiMessageDispatcher, KeyOrderOperatorComparesDataBeforeStatus)
{
    using P = std::pair<unsigned char, unsigned char>;
    // Each case is (a, b, a < b). The first shows data 60 < 61 decides even though status 0x90 >
    // 0x80; the third shows status breaks a data tie.
    const std::vector<std::tuple<P, P, bool>> cases = {
        {{0x90, 60}, {0x80, 61}, true},
        {{0x80, 61}, {0x90, 60}, false},
        {{0x80, 60}, {0x90, 60}, true},
        {{0x90, 60}, {0x90, 60}, false},
    };
    for (const auto& [a, b, less] : cases) {
        // The qualification names the global overload rather than std::pair's own comparison.
        EXPECT_EQ(::operator<(a, b), less);
    }
}

TEST(MidiEndPoints, SystemPortsAreLeftOutAndTheOthersKeepTheirPositions)
{
    // The expected indices assume the virtual devices are the only inputs, numbered 0 to 4 in
    // creation order.
    if (midiInGetNumDevs() != 0) {
        GTEST_SKIP() << "this machine has input devices of its own";
    }
    winmm_virtual::VirtualMidiInput brix(u"BRIX Show Control");
    winmm_virtual::VirtualMidiInput keyboard(u"Stage Keyboard \u00e9");
    winmm_virtual::VirtualMidiInput iac(u"IAC Driver BRIX Bus 1");
    winmm_virtual::VirtualMidiInput shortBrix(u"BRI");
    winmm_virtual::VirtualMidiInput shortIac(u"IAC Driver");

    // The two names that begin with the full BRIX prefixes are dropped. "BRI" and "IAC Driver" are
    // too short to match and stay, keeping indices 1, 3 and 4. The é comes back as UTF-8.
    const auto sources = GetNonBrixMidiSources();
    ASSERT_EQ(sources.size(), 3u);
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "Stage Keyboard \xC3\xA9"}, {3, "BRI"}, {4, "IAC Driver"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sources[i].GetSourceIndex(), expected[i].first);
        EXPECT_EQ(sources[i].GetSourceName(), expected[i].second);
    }
    // Index 0 and index 2 are the left-out BRIX ports.
    EXPECT_FALSE(IsValidNonBrixSourceIndex(0));
    EXPECT_TRUE(IsValidNonBrixSourceIndex(1));
    EXPECT_FALSE(IsValidNonBrixSourceIndex(2));
    // The name list keeps all five ports, the left-out ones included.
    EXPECT_EQ(GetMidiInputPortNames().size(), 5u);
    EXPECT_EQ(GetMidiInputPortNames()[0], "BRIX Show Control");

    EXPECT_TRUE(GetMidiOutputPorts().empty());
    EXPECT_TRUE(GetNonBrixMidiDestinations().empty());
    EXPECT_FALSE(IsValidNonBrixDestinationIndex(0));

    // The virtual devices report unique id 0, and an id that matches no device gives index 0.
    EXPECT_EQ(GetUniqueIdFromIndex(1), 0);
    EXPECT_EQ(GetIndexFromUniqueId(0), 0);
    EXPECT_EQ(GetIndexFromUniqueId(42), 0) << "no device has that id";
}

TEST(MidiInputPortWin32, ListingPortOfAMissingDeviceHasNoValidName)
{
    // Out-of-range id: the port has no device name and never runs.
    MidiInputPortWin32 port(static_cast<unsigned char>(midiInGetNumDevs()));
    EXPECT_EQ(port.GetDisplayName(), "Not a valid input device.");
    EXPECT_FALSE(port.GetIsRunning());
    EXPECT_EQ(port.GetCallbackTarget(), nullptr);
}

TEST(MidiInputPortWin32, KillingTwiceIsHarmlessAndStopsDelivery)
{
    winmm_virtual::VirtualMidiInput input(u"Pads");
    int target = 0;
    // The target's address is only stored; the callback ignores every message.
    MidiInputPortWin32 port(static_cast<unsigned char>(input.GetDeviceId()),
                            [](HMIDIIN, unsigned int, unsigned long long, unsigned long long, unsigned long long) {},
                            &target);
    port.Start();
    EXPECT_TRUE(port.GetIsRunning());
    port.KillIt();
    EXPECT_FALSE(port.GetIsRunning());
    // The second KillIt on a stopped port must not fail, and the device stays closed.
    port.KillIt();
    EXPECT_EQ(input.Inject(0x90, 1, 1), 0u);
}

TEST(MidiInputPortWin32, StartFailureIsAPortError)
{
    winmm_virtual::VirtualMidiInput input(u"Pads");
    MidiInputPortWin32 port(static_cast<unsigned char>(input.GetDeviceId()),
                            [](HMIDIIN, unsigned int, unsigned long long, unsigned long long, unsigned long long) {},
                            nullptr);
    // The virtual driver makes the next midiInStart return MMSYSERR_NOMEM (7). Start turns that
    // into a MidiPortError carrying the call, the code and its text, and the port is left not
    // running.
    winmm_virtual::FailNextCall(winmm_virtual::Call::midiInStart, MMSYSERR_NOMEM);
    try {
        port.Start();
        FAIL() << "no exception";
    } catch (const MidiPortError& e) {
        EXPECT_STREQ(e.what(), "midiInStart: 7 MMSYSERR_NOMEM memory allocation error");
    }
    EXPECT_FALSE(port.GetIsRunning());
}

}  // namespace
}  // namespace midi_message_dispatcher_test
