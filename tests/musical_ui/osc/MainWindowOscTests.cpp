/*
 * Drives the whole main window against a fake engine to check its OSC behaviour: cues the engine
 * queues while stopped, commands a UDP client sends to the window's OSC server, the status lamp,
 * and the OSC Manager's settings file. Each test calls CreateWithOsc first, which writes the
 * settings file and builds the window. The fake answers transport and song queries from the
 * fixture's playing_ and song_, and routes every outgoing cue to desk_, a local UDP receiver.
 * EngineQueues puts one cue in the controller's queue from another thread, and
 * ReceivedBeforeAMarkerCue tells which cues reached desk_ by sending one marker cue behind them.
 */
#include "CueReceiver.h"
#include "MainWindowFixture.h"

#include <OscDatagram.h>
#include <OscSettings.h>

#include <brix_player_core/PlayerOscCallback.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QQuickWindow>
#include <QTest>
#include <QUdpSocket>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using musical_test::FakeEngineFactory;
using musical_test::FakeInterface;
using musical_test::MainWindowTest;
using musical_test::WaitFor;
using testing::_;
using testing::NiceMock;
using testing::Return;

// The main window with OSC switched on in the product and in the settings file, on a free port; its
// engine is a fake whose lighting desk is a UDP receiver of the test, on song `song_`.
class MainWindowOscTest : public MainWindowTest {
protected:
    // Both flags default to on; passing false leaves that side off, as the product and settings
    // tests need. Each call picks a new free port, so a test that builds a window per loop case
    // gets a fresh listen port each time.
    void CreateWithOsc(bool productOsc = true, bool settingsOsc = true)
    {
        // The port is picked before the settings file is written, since the window's server opens
        // on whatever port that file names.
        listenPort_ = osc_test::FreeUdpPort();
        brix::osc::OscSettings(settingsOsc, listenPort_)
            .Write(QDir(DataFolder()).filePath("osc_settings.brix").toStdString());
        auto product = FakeEngineFactory::DefaultProduct();
        product.oscEnable = productOsc;
        Create(product, [this](NiceMock<FakeInterface>& fake) {
            // Every destination the engine looks up resolves to desk_ on the loopback address, so
            // each outgoing cue lands in the test's receiver whatever network id it names.
            ON_CALL(fake, GetNetwork(_))
                .WillByDefault(Return(CL::NetworkPath("Lighting desk", "lights", "127.0.0.1", desk_.Port(), false)));
            // playing_ is atomic because the fake may be asked from the engine's sender thread as
            // well as the UI thread.
            ON_CALL(fake, GetIsPlaying()).WillByDefault([this] { return playing_.load(); });
            // song_ is read at each call, so a test changes the current song just by assigning it,
            // as the cue-queue cases do between queueing and playing.
            ON_CALL(fake, GetCurrentSongNumber()).WillByDefault([this] { return song_; });
            // Song "1" is first in the table: a cue queued with no current song goes out only when
            // play starts from it.
            ON_CALL(fake, GetSongNamesBySongNumber())
                .WillByDefault(Return(Interface::SongNames{{"1", "Overture"}, {"2", "Harbour Lights"}, {"3", "Finale"}}));
            // Play and Stop flip playing_, so the effect of /brix/stop shows to the test as
            // playing_ turning false.
            ON_CALL(fake, Play()).WillByDefault([this] { playing_ = true; });
            ON_CALL(fake, Stop()).WillByDefault([this] { playing_ = false; });
        });
    }

    // As the engine does from its thread when a cue falls due while nothing plays.
    void EngineQueues(const std::string& message)
    {
        // The callback the factory handed out last is the one of the window just created.
        auto sender = factory_->oscCallbacks.back();
        // The count is taken first so the wait below looks for exactly one more queued cue.
        const std::size_t before = controller_->GetQueuedOscCueCount();
        // The cue comes from a thread of its own, joined before the wait, so the controller must
        // take it across threads; with playing_ false it is queued instead of sent.
        std::thread engineThread([&] { sender->EnqueueEvent(CL::Osc(0, "S1", {message, "lights"}), 0); });
        engineThread.join();
        // ASSERT in a void helper only returns from the helper; the calling test goes on, but the
        // failure is still recorded.
        ASSERT_TRUE(WaitFor([&] { return controller_->GetQueuedOscCueCount() == before + 1; }));
    }

    // The cues the desk received, as their datagrams, once a cue sent now (while playing) has come.
    std::vector<QByteArray> ReceivedBeforeAMarkerCue()
    {
        // While playing, the marker goes straight to the sender instead of the queue.
        playing_ = true;
        factory_->oscCallbacks.back()->EnqueueEvent(CL::Osc(0, "S9", {"/marker", "lights"}), 0);
        const QByteArray marker = brix::osc::BuildOscDatagram("/marker");
        // This marker, not one of an earlier call: the sentinel must follow it.
        EXPECT_TRUE(WaitFor([&] {
            desk_.WaitForCount(0, 0);
            const auto received = desk_.Cues();
            // The search starts at consumed_, clamped with min so the start never passes the end
            // of what has been read.
            return std::any_of(received.begin() + static_cast<std::ptrdiff_t>(std::min(consumed_, received.size())),
                               received.end(), [&](const auto& cue) { return cue.datagram == marker; });
        }));
        EXPECT_TRUE(desk_.Sentinel());
        std::vector<QByteArray> cues;
        const auto received = desk_.Cues();
        // Collects every cue since the last call except markers; a queue that was dropped leaves
        // this empty.
        for (std::size_t i = consumed_; i < received.size(); ++i)
            if (received[i].datagram != marker)
                cues.push_back(received[i].datagram);
        // Moving consumed_ to the end means later calls, and the sent-case check of the first
        // test, look only at newer cues.
        consumed_ = received.size();
        return cues;
    }

    // Opens the OSC Manager from the menu; its window (null when none opened).
    QObject* OpenOscManager()
    {
        QObject* manager = nullptr;
        // The manager is caught from controllerCreated while the menu's slot runs; invokeMethod on
        // an object of this thread calls it directly, so the signal has fired by the time it
        // returns and the connection can be dropped.
        const auto connection = QObject::connect(
            controller_.get(), &brix::qt::MusicalMainController::controllerCreated, controller_.get(),
            [&](const QString& name, QObject* created) {
                if (name == "OscManager")
                    manager = created;
            });
        QMetaObject::invokeMethod(Find(QStringLiteral("responsiveMenu")), "oscManagerClicked");
        QObject::disconnect(connection);
        // Null when no OscManager was created or when what was created is not a QmlController.
        auto* window = qobject_cast<brix::qt::QmlController*>(manager);
        return window != nullptr ? window->GetQmlObject() : nullptr;
    }

    void SendCommand(const QString& text)
    {
        // A fresh socket per command; UDP gives no reply, so callers wait on the effect the
        // command has.
        QUdpSocket socket;
        socket.writeDatagram(brix::osc::BuildOscDatagram(text), QHostAddress::LocalHost, listenPort_);
    }

    // desk_ lives as long as the fixture, so it keeps receiving across the windows that loop tests
    // create and reset; consumed_ keeps their cues apart.
    osc_test::CueReceiver desk_;
    // The desk's cues looked at already.
    std::size_t consumed_ = 0;
    // Zero until CreateWithOsc picks a port.
    unsigned short listenPort_ = 0;
    std::atomic<bool> playing_{false};
    // Song "3" by default, so a queued cue belongs to a song other than the first.
    std::string song_ = "3";
};

// Each case builds its own window, queues /cue/go on one song and plays on the same or another;
// the queue is empty after Play_ in every case, and only the matching cases send the cue.
TEST_F(MainWindowOscTest, QueuedCuesGoOutWhenTheirSongStartsPlaying)
{
    struct Case {
        const char* name;
        std::string queuedOn;
        std::string playedOn;
        bool sent;
    };
    // An empty queuedOn is a cue queued with no current song; it goes out only when play starts on
    // song "1", the first of the table.
    const Case cases[] = {
        {"same song", "3", "3", true},
        {"another song", "3", "2", false},
        {"no song, played from the first", "", "1", true},
        {"no song, played from another", "", "2", false},
    };
    for (const Case& c : cases) {
        CreateWithOsc();
        song_ = c.queuedOn;
        EngineQueues("/cue/go");
        song_ = c.playedOn;
        controller_->Play_();
        EXPECT_EQ(controller_->GetQueuedOscCueCount(), 0u) << c.name;
        if (c.sent) {
            // Sent cues wait on pool threads: the one queued is waited for itself.
            EXPECT_TRUE(WaitFor([&] {
                desk_.WaitForCount(0, 0);  // reads what has come
                // Any cue newer than consumed_ is the queued one, since this window sent nothing
                // else.
                return desk_.Cues().size() > consumed_;
            })) << c.name;
            EXPECT_EQ(desk_.Cues().back().datagram, brix::osc::BuildOscDatagram("/cue/go")) << c.name;
            consumed_ = desk_.Cues().size();
        } else {
            // A dropped cue is never handed to the sender, so a later cue that arrives shows it is gone.
            EXPECT_TRUE(ReceivedBeforeAMarkerCue().empty()) << c.name;
        }
        // The window is torn down at the end of each case so the next CreateWithOsc builds a fresh
        // one; desk_ and consumed_ carry over.
        controller_.reset();
    }
}

TEST_F(MainWindowOscTest, ACueSentWhilePlayingLightsTheOscLampGoldThenACommandGreen)
{
    CreateWithOsc();
    QObject* lamp = Find("oscLamp");
    ASSERT_NE(lamp, nullptr);
    // Nothing was queued, so the only cue sent is the marker, and only it can turn the lamp gold.
    EXPECT_TRUE(ReceivedBeforeAMarkerCue().empty());
    EXPECT_TRUE(WaitFor([&] { return lamp->property("color").value<QColor>() == QColor("#FFD700"); }));
    SendCommand("/brix/nextbar");
    EXPECT_TRUE(WaitFor([&] { return lamp->property("color").value<QColor>() == QColor("lawngreen"); }));
}

TEST_F(MainWindowOscTest, SteppingSongsBarsOrMarkersClearsTheQueue)
{
    CreateWithOsc();
    // Five ways to move the playhead, reached through the controller, the menu and OSC; each gets
    // its own queued cue in the loop.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"next song", [this] { controller_->NextSong_(); }},
        {"previous song", [this] { controller_->PrevSong_(); }},
        {"jump to bar", [this] { controller_->JumpToBar_("4"); }},
        {"menu next bar", [this] { QMetaObject::invokeMethod(Find("responsiveMenu"), "nextBar"); }},
        {"OSC next marker", [this] { SendCommand("/brix/nextmarker"); }},
    };
    for (const auto& [name, step] : steps) {
        EngineQueues("/cue/go");
        step();
        // Waited for rather than checked at once, since the OSC step takes effect only after its
        // datagram arrives.
        EXPECT_TRUE(WaitFor([&] { return controller_->GetQueuedOscCueCount() == 0; })) << name;
    }
    // Playing after all the steps would send any cue that survived one of them; the empty result
    // shows none did.
    controller_->Play_();
    EXPECT_TRUE(ReceivedBeforeAMarkerCue().empty());
}

// Opening the jump-to-bar pop-up moves nothing: whichever way it opens, the queue is kept when the
// operator cancels, and cleared when a jump is made.
TEST_F(MainWindowOscTest, TheJumpToBarPopUpClearsTheQueueOnlyWhenAJumpIsMade)
{
    CreateWithOsc();
    // The window is activated first so that the key clicks below, Ctrl+B and Escape, reach it as
    // shortcuts of the active window.
    auto* window = qobject_cast<QQuickWindow*>(Window());
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QObject* popup = Find("jumpToBar");
    ASSERT_NE(popup, nullptr);
    const std::vector<std::pair<const char*, std::function<void()>>> opens = {
        {"the menu", [this] { QMetaObject::invokeMethod(Find("responsiveMenu"), "jumpToBarStart"); }},
        {"Ctrl+B", [window] { QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier); }},
        {"the banner's bar digits", [this] { QMetaObject::invokeMethod(Find("statusBanner"), "barBeatClicked"); }},
    };
    // One cue is queued before all three openings, so every cancel must leave the count at 1.
    EngineQueues("/cue/go");
    for (const auto& [name, open] : opens) {
        open();
        ASSERT_TRUE(WaitFor([&] { return popup->property("opened").toBool(); })) << name;
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(WaitFor([&] { return !popup->property("opened").toBool(); })) << name;
        EXPECT_EQ(controller_->GetQueuedOscCueCount(), 1u) << name;
    }
    // SeekToBar reports success, so typing 4 and Return makes a real jump, which is what must
    // clear the queue.
    ON_CALL(Fake(), SeekToBar(_)).WillByDefault(Return(true));
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return popup->property("opened").toBool(); }));
    QTest::keyClick(window, Qt::Key_4);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return controller_->GetQueuedOscCueCount() == 0; }));
}

// The remote request to send the queued cues is a slot like the others: what it throws is shown, and
// the window goes on.
TEST_F(MainWindowOscTest, ARemotePlayWhoseQueuedCuesCannotBeSentShowsWhy)
{
    ExpectSlotFailures("Something Went Wrong");
    CreateWithOsc();
    // Waits until the menu shows incoming OSC on before sending, so the command is not sent ahead
    // of the server.
    EXPECT_TRUE(WaitFor([&] { return Find("responsiveMenu")->property("oscEnabled").toBool(); }));
    EngineQueues("/cue/go");
    // The song table is read when the queued cues go out, so making it throw after queueing makes
    // the remote play fail inside its slot.
    ON_CALL(Fake(), GetSongNamesBySongNumber())
        .WillByDefault([]() -> Interface::SongNames { throw std::runtime_error("The song table cannot be read."); });
    SendCommand("/brix/play");
    EXPECT_TRUE(WaitFor([&] { return !SlotFailures().empty(); }));
    ASSERT_EQ(SlotFailures().size(), 1u);
    // The reported text carries the failure title and then the exception's message.
    EXPECT_THAT(SlotFailures().front(), testing::HasSubstr(" failed (Something Went Wrong): The song table cannot be read."));
    // The window still exists after the failed slot.
    EXPECT_NE(Window(), nullptr);
}

TEST_F(MainWindowOscTest, OscCommandsReachTheTransportThroughTheServer)
{
    CreateWithOsc();
    EXPECT_TRUE(WaitFor([&] { return Find("responsiveMenu")->property("oscEnabled").toBool(); }));
    bool nextBar = false;
    ON_CALL(Fake(), SeekToNextMeasure()).WillByDefault([&] { nextBar = true; });
    SendCommand("/brix/nextbar");
    EXPECT_TRUE(WaitFor([&] { return nextBar; }));
    SendCommand("/brix/stop");
    // playing_ is set only after the command is sent; the wait passes once Stop has set it back to
    // false.
    playing_ = true;
    EXPECT_TRUE(WaitFor([&] { return !playing_; }));
}

TEST_F(MainWindowOscTest, WithOscOffInTheProductNothingListensAndNoSenderExists)
{
    bool listening = false;
    // Product OSC off, settings on: the settings alone must open nothing.
    CreateWithOsc(false);
    ON_CALL(Fake(), SetOscControlDefaultPort(_)).WillByDefault([&](unsigned short) { listening = true; });
    // SetupShow is called after the default action is set, so any port setup it makes is seen.
    controller_->SetupShow();
    EXPECT_FALSE(listening);
    // A null last callback means the factory handed the engine no sender.
    EXPECT_EQ(factory_->oscCallbacks.back(), nullptr);
    QUdpSocket probe;
    // Binding the listen port succeeds only if no server holds it.
    EXPECT_TRUE(probe.bind(QHostAddress::Any, listenPort_)) << "nothing holds the OSC port";
}

TEST_F(MainWindowOscTest, TheServerOpensOnlyOnTheConfiguredPort)
{
    QUdpSocket squatter;
    // DontShareAddress makes the bind exclusive; if the default port is busy anyway the test
    // cannot tell the two ports apart, so it is skipped.
    if (!squatter.bind(QHostAddress::Any, brix::osc::OscSettings::kDefaultListenPort, QAbstractSocket::DontShareAddress))
        GTEST_SKIP() << "the default OSC port is in use on this machine";
    CreateWithOsc();
    // No child may be titled OSC Server Error: the server must not have tried the default port,
    // which the squatter holds; the dialog text is printed on failure.
    for (QObject* child : Window()->findChildren<QObject*>())
        EXPECT_NE(child->property("title").toString(), "OSC Server Error") << child->property("text").toString().toStdString();
    bool nextBar = false;
    ON_CALL(Fake(), SeekToNextMeasure()).WillByDefault([&] { nextBar = true; });
    SendCommand("/brix/nextbar");
    EXPECT_TRUE(WaitFor([&] { return nextBar; }));
}

TEST_F(MainWindowOscTest, APortThatIsTakenShowsTheOscServerError)
{
    ExpectSlotFailures("OSC Server Error");
    QUdpSocket squatter;
    // Started with incoming OSC off so the window does not hold listenPort_, which the squatter
    // then takes exclusively.
    CreateWithOsc(true, false);
    ASSERT_TRUE(squatter.bind(QHostAddress::Any, listenPort_, QAbstractSocket::DontShareAddress));
    // The settings now switch OSC on at the taken port, and the window is rebuilt so it tries to
    // open it.
    brix::osc::OscSettings(true, listenPort_).Write(QDir(DataFolder()).filePath("osc_settings.brix").toStdString());
    controller_.reset();
    auto product = FakeEngineFactory::DefaultProduct();
    product.oscEnable = true;
    Create(product);
    QObject* dialog = nullptr;
    for (QObject* child : Window()->findChildren<QObject*>())
        if (child->property("title").toString() == "OSC Server Error")
            dialog = child;
    ASSERT_NE(dialog, nullptr);
    // The error text names the port that could not be opened.
    EXPECT_TRUE(dialog->property("text").toString().contains(QString::number(listenPort_)));
}

TEST_F(MainWindowOscTest, OutgoingCuesRunWhateverBecomesOfTheIncomingServer)
{
    ExpectSlotFailures("OSC Server Error");
    struct Case {
        const char* name;
        bool incomingAtStart;
        bool portTaken;
    };
    const Case cases[] = {
        {"incoming OSC off at start-up", false, false},
        {"the listen port taken", true, true},
        {"incoming OSC on", true, false},
    };
    // The engine's switch of its outgoing cues, as it was called.
    std::vector<bool> switched;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller_.reset();
        switched.clear();
        const unsigned short port = osc_test::FreeUdpPort();
        // Declared in the loop so it holds the port for the whole case and lets go at its end.
        QUdpSocket squatter;
        if (c.portTaken) {
            ASSERT_TRUE(squatter.bind(QHostAddress::Any, port, QAbstractSocket::DontShareAddress));
        }
        brix::osc::OscSettings(c.incomingAtStart, port)
            .Write(QDir(DataFolder()).filePath("osc_settings.brix").toStdString());
        auto product = FakeEngineFactory::DefaultProduct();
        product.oscEnable = true;
        // Every DoOscProcessing call is recorded; the last one after start-up must be on, whether
        // the incoming server is off, failed or running.
        Create(product, [&](NiceMock<FakeInterface>& fake) {
            ON_CALL(fake, DoOscProcessing(_)).WillByDefault([&](bool on) { switched.push_back(on); });
        });
        ASSERT_FALSE(switched.empty());
        EXPECT_TRUE(switched.back()) << "outgoing cues are on";

        // Incoming OSC switched off in the OSC Manager leaves the outgoing cues on.
        QObject* window = OpenOscManager();
        ASSERT_NE(window, nullptr);
        window->setProperty("oscEnabled", false);
        QMetaObject::invokeMethod(window, "okay");
        // No false anywhere in the record: turning incoming OSC off in the manager never switched
        // the outgoing cues off.
        EXPECT_TRUE(std::find(switched.begin(), switched.end(), false) == switched.end())
            << "outgoing cues were switched off";
        controller_.reset();
    }
}

TEST_F(MainWindowOscTest, ASettingsFileThatCannotBeWrittenKeepsTheNewDestinations)
{
    ExpectSlotFailures("OSC Settings Failed to Save");
    CreateWithOsc();
    // A folder where the settings file should go: writing it fails.
    const QString file = QDir(DataFolder()).filePath("osc_settings.brix");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir(DataFolder()).mkdir("osc_settings.brix"));
    QObject* window = OpenOscManager();
    ASSERT_NE(window, nullptr);
    // Counted before, so the check below sees the one destination the manager adds.
    const std::size_t before = factory_->editor->GetNetworks().size();
    QMetaObject::invokeMethod(window, "createNetwork", Q_ARG(QString, "10.0.0.9"), Q_ARG(int, 9000),
                              Q_ARG(QString, "udp"), Q_ARG(QString, "Video"));
    QMetaObject::invokeMethod(window, "okay");

    const CL::NetworkPathVectorT& networks = factory_->editor->GetNetworks();
    // The editor took the new destination even though the settings file could not be written.
    ASSERT_EQ(networks.size(), before + 1);
    EXPECT_EQ(networks.back().Name(), "Video");
    QObject* dialog = nullptr;
    for (QObject* child : Window()->findChildren<QObject*>())
        if (child->property("title").toString() == "OSC Settings Failed to Save")
            dialog = child;
    ASSERT_NE(dialog, nullptr) << "the failed write is reported";
    // The report names the settings file that failed.
    EXPECT_TRUE(dialog->property("text").toString().contains("osc_settings.brix"));
}

}  // namespace
