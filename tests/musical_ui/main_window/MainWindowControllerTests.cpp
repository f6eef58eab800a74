/*
 * Tests MusicalMainController and the QML window it drives, against a fake engine that
 * FakeEngineFactory makes at each show set-up. Plain text helpers are checked first with case
 * tables. The fixture tests then create the window, set the fake's answers with ON_CALL and drive
 * the controller in several ways: its slots, its QML functions, real mouse and key input, or
 * engine events sent with notify::SendEngineEvent, often from other threads. Results are read back
 * from window properties, QSignalSpy records and the factory's logs, and WaitFor turns the event
 * loop where delivery is queued. Some tests reset controller_ before their locals die, because the
 * fake's actions capture those locals and the destructor still calls the engine.
 */
#include "HeldKeys.h"
#include "MainWindowFixture.h"
#include "ScoreArchive.h"
#include "ShowManager.h"
#include "edit_controller.h"
#include "guarded_slot.h"
#include "timeline_edit_controller.h"
#include "main_window_events.h"

#include <brix_core/EventObserver.h>

#include <QColor>
#include <QAbstractItemModel>
#include <QMetaMethod>
#include <QDate>
#include <QPointer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using brix::qt::MusicalMainController;
using musical_test::FakeEngineFactory;
using musical_test::FakeInterface;
using musical_test::MainWindowTest;
using musical_test::WaitFor;
using notify::EngineEvent;
using testing::_;
using testing::NiceMock;
using testing::Return;

// ---- What the window makes of event texts ------------------------------------------------------

TEST(MainWindowEventTexts, FlowControlCellTakesLabelCountAndTheColourOfItsFirstWord)
{
    // Each case holds the event text and value given to MakeFlowControlBanner, and the label,
    // shown value and colour string expected back.
    struct Case {
        const char* text;
        int value;
        const char* label;
        QVariant shown;
        const char* color;
    };
    const Case cases[] = {
        {"Vamp", 2, "Vamp", 2, "#00BFFF"},
        {"Skip into vamp", 1, "Skip into vamp", 1, "#6e3493"},
        {"REPEAT", 3, "REPEAT", 3, "#DAA520"},
        {"Caesura", 0, "Caesura", QString(), "#DC143C"},
        {"PickupBeat", 4, "PickupBeat", 4, "#333"},
        {"ClearPickupBeat", 4, "", QString(), "#333"},
        {"", 5, "", QString(), "#333"},
    };
    // The cases expect the value hidden (an empty QString) for "Caesura" at 0 and for the two
    // texts that get no label. They expect the fallback "#333" for "PickupBeat", "ClearPickupBeat"
    // and the empty text.
    for (const Case& c : cases) {
        const brix::qt::FlowControlBanner banner = brix::qt::MakeFlowControlBanner(QString::fromUtf8(c.text), c.value);
        EXPECT_EQ(banner.label, QString::fromUtf8(c.label)) << c.text;
        EXPECT_EQ(banner.value, c.shown) << c.text;
        EXPECT_EQ(banner.color, QString::fromUtf8(c.color)) << c.text;
    }
}

TEST(MainWindowEventTexts, BarBeatTextIsCutIntoMeasureAndBeat)
{
    // Each case holds a bar-beat text and the measure and beat parts expected from it.
    struct Case {
        const char* text;
        const char* measure;
        const char* beat;
    };
    const Case cases[] = {
        {"00120003", "0012", "03"},
        {"0012003", "0012", "03"},
        {"012", "012", "12"},
        {"7", "7", "7"},
        {"", "", ""},
    };
    // The cases agree with measure as the first four characters and beat as the last two.
    // "0012003" gives "0012" and "03", and "012" gives "012" and "12". A text shorter than either
    // part, like "7", gives the whole text to both.
    for (const Case& c : cases) {
        const brix::qt::BarBeatText cut = brix::qt::SplitBarBeat(QString::fromUtf8(c.text));
        EXPECT_EQ(cut.measure, QString::fromUtf8(c.measure)) << c.text;
        EXPECT_EQ(cut.beat, QString::fromUtf8(c.beat)) << c.text;
    }
}

TEST(MainWindowEventTexts, LearnedCommandIsUnpackedFromItsValue)
{
    struct Case {
        int value;
        brix::qt::LearnedMidiCommand command;
    };
    // The value packs three fields with the shifts shown. The status byte 0x93 is expected to come
    // back split into 0x90 and channel 3, and 0xBF into 0xB0 and channel 15. The other two fields
    // pass through unchanged.
    const Case cases[] = {
        {(5 << 16) | (0x93 << 8) | 60, {5, 0x90, 3, 60}},
        {(255 << 16) | (0xBF << 8) | 127, {255, 0xB0, 15, 127}},
        {(0 << 16) | (0x80 << 8) | 0, {0, 0x80, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(brix::qt::UnpackLearnedMidiCommand(c.value), c.command) << c.value;
    // The expected percent is the value in thousandths: 75500 reads as 75.5.
    EXPECT_DOUBLE_EQ(brix::qt::VolumeLevelPercent(75500), 75.5);
}

// ---- Construction, show set-up and tear-down ----------------------------------------------------

TEST_F(MainWindowTest, ConstructionOpensTheWindowOnTheShowWithEditModeOn)
{
    // The single "create" entry checked below shows that construction makes exactly one engine,
    // for the fixture's show folder.
    Create();
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->property("visible").toBool());
    EXPECT_EQ(Window()->property("title").toString(), "Tarn|Wick - Lanterns on the Quay - Brix Demo Company");
    // The export base name contains today's date, so the expectation is built with
    // QDate::currentDate at run time rather than written out.
    EXPECT_EQ(Window()->property("exportBaseName").toString(),
              "Export - " + QDate::currentDate().toString("yyyy-MM-dd") + " - Lanterns on the Quay - Brix Demo Company");
    EXPECT_TRUE(Window()->property("showFade").toBool());
    EXPECT_FALSE(Window()->property("oscEnable").toBool());
    EXPECT_TRUE(controller_->GetAdminPermission());
    EXPECT_TRUE(Find("responsiveMenu")->property("isAdmin").toBool());
    EXPECT_EQ(Find("responsiveMenu")->property("appName").toString(), "Tarn|Wick");
    EXPECT_EQ(factory_->events, std::vector<std::string>{"create " + ShowFolder().toStdString()});
    ASSERT_NE(controller_->GetShowManager(), nullptr);
    // The show manager must hold the same engine interface the controller hands out, not a second
    // one.
    EXPECT_EQ(controller_->GetShowManager()->GetInterface(), controller_->GetInterface());
}

TEST_F(MainWindowTest, ReloadingTheShowShutsTheOldEngineDownBeforeTheNewOneIsMade)
{
    Create();
    // SetupShow on a window that already has a show replaces its engine. The expected log is the
    // first create, one shutdown of the old engine, then a second create, in that order.
    controller_->SetupShow();
    const std::string create = "create " + ShowFolder().toStdString();
    EXPECT_EQ(factory_->events, (std::vector<std::string>{create, "shutdown", create}));
}

// The texts of the notice windows open now, oldest first.
std::vector<std::string> OpenNotices()
{
    std::vector<std::string> texts;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // Only visible QQuickView top-level windows with a root object count, and each notice's
        // text is read from its root's "text" property.
        auto* view = qobject_cast<QQuickView*>(window);
        if (view != nullptr && view->isVisible() && view->rootObject() != nullptr)
            texts.push_back(view->rootObject()->property("text").toString().toStdString());
    }
    return texts;
}

// The notices belong to their show: reloading it closes the previous show's, and the new show's own
// are shown.
TEST_F(MainWindowTest, ReloadingTheShowClosesThePreviousShowsNotices)
{
    // Counts the engines the factory makes, so each fake's tempo-scale warning names its engine
    // and the two shows' notices can be told apart.
    int engines = 0;
    Create(FakeEngineFactory::DefaultProduct(), [&engines](NiceMock<FakeInterface>& fake) {
        ++engines;
        ON_CALL(fake, GetTempoScaleWarnings())
            .WillByDefault(Return("Engine " + std::to_string(engines) + ": song 1 scales its tempo out of range."));
    });
    const std::vector<std::string> first{"Engine 1: song 1 scales its tempo out of range."};
    // A timed-out wait prints how many notices were open.
    ASSERT_TRUE(WaitFor([&] { return OpenNotices() == first; })) << OpenNotices().size();

    controller_->SetupShow();
    const std::vector<std::string> second{"Engine 2: song 1 scales its tempo out of range."};
    // After the reload only engine 2's notice may be open: any notice left from engine 1 makes the
    // list differ.
    EXPECT_TRUE(WaitFor([&] { return OpenNotices() == second; }));
    EXPECT_EQ(OpenNotices(), second);
}

// A change log that could not be read is a failure the program survives: besides its notice, it is
// recorded with the failures.
TEST_F(MainWindowTest, AChangeLogThatCouldNotBeReadIsRecordedWithTheFailures)
{
    // Names the one failure title this test lets through. The single recorded failure below must
    // carry that title together with the notice's text.
    ExpectSlotFailures(brix::ShowManager::kUnreadChangeLogTitle);
    const std::string text =
        "The newest change log \"lanterns-1.2.logdata\" could not be read: damaged change-log file.";
    Create(FakeEngineFactory::DefaultProduct(), [&text](NiceMock<FakeInterface>& fake) {
        ON_CALL(fake, GetUnreadChangeLogNotice()).WillByDefault(Return(text));
    });
    // Exactly one failure is expected for the unreadable change log.
    ASSERT_EQ(SlotFailures().size(), 1u);
    EXPECT_THAT(SlotFailures().front(), testing::HasSubstr(" Failure shown (Change Log Could Not Be Read): " + text));
    EXPECT_TRUE(WaitFor([&] { return OpenNotices() == std::vector<std::string>{text}; }));
}

TEST_F(MainWindowTest, DestructorStopsAPlayingEngineAndShutsItDownThroughTheShowManager)
{
    Create();
    std::vector<std::string> calls;
    // IsStopped answering false makes the engine look busy, so the destructor is expected to stop
    // it before shutting it down.
    ON_CALL(Fake(), IsStopped()).WillByDefault(Return(false));
    ON_CALL(Fake(), Stop()).WillByDefault([&] { calls.emplace_back("stop"); });
    // Shutdown throws, yet controller_.reset() must still return: the destructor keeps that
    // exception in. The recorded order shows that stop came first.
    ON_CALL(Fake(), Shutdown()).WillByDefault([&] {
        calls.emplace_back("shutdown");
        throw std::runtime_error("the engine's threads did not end");
    });
    controller_.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"stop", "shutdown"}));
}

TEST_F(MainWindowTest, TheWindowRefusesItsCloseAndAsksTheController)
{
    Create();
    QSignalSpy closing(controller_.get(), &MusicalMainController::Closing);
    auto* window = qobject_cast<QQuickWindow*>(Window());
    ASSERT_NE(window, nullptr);
    // Closing the QQuickWindow is expected to emit Closing once and leave the window visible, so
    // whoever handles Closing decides whether the window goes.
    window->close();
    EXPECT_EQ(closing.count(), 1);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, ErrorsAndInformationOpenOneDialogAtATime)
{
    ExpectSlotFailures("OSC Server Error");
    Create();
    // controllerCreated carries a name and the controller it made; the spy keeps both so each
    // dialog can be inspected.
    QSignalSpy created(controller_.get(), &MusicalMainController::controllerCreated);
    controller_->onError("The port is taken.", "OSC Server Error");
    controller_->onInformation("Saved.", "Saved");
    // Each call announces its own "Dialog", two in all: the error first, then the information.
    ASSERT_EQ(created.count(), 2);
    EXPECT_EQ(created.at(0).at(0).toString(), "Dialog");
    // The second argument of the second emission is the information dialog's controller, whose QML
    // object must carry the title "Saved".
    auto* second = created.at(1).at(1).value<QObject*>();
    ASSERT_NE(second, nullptr);
    auto* dialog = qobject_cast<brix::qt::QmlController*>(second)->GetQmlObject();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Saved");
}

// ---- Transport -----------------------------------------------------------------------------------

// Records the transport calls on the fake, with the engine's state as the case gives it.
struct EngineState {
    bool playing = false;
    bool paused = false;
    bool faded = false;
};

// Sets default actions on the fake. The three state getters answer from state, the tick index is
// 1000, and each transport call appends its name, with arguments, to calls. gMock uses the newest
// matching ON_CALL, so calling this again for the next case overrides the previous defaults.
void RecordTransport(NiceMock<FakeInterface>& fake, const EngineState& state, std::vector<std::string>& calls)
{
    ON_CALL(fake, GetIsPlaying()).WillByDefault(Return(state.playing));
    ON_CALL(fake, GetIsPaused()).WillByDefault(Return(state.paused));
    ON_CALL(fake, GetIsFaded()).WillByDefault(Return(state.faded));
    // The tick index of 1000 is the base of the relative jumps: +480 seeks to 1480 and -480 seeks
    // to 520.
    ON_CALL(fake, GetTickIndex()).WillByDefault(Return(1000u));
    ON_CALL(fake, Play()).WillByDefault([&] { calls.emplace_back("Play"); });
    ON_CALL(fake, Stop()).WillByDefault([&] { calls.emplace_back("Stop"); });
    ON_CALL(fake, Continue()).WillByDefault([&] { calls.emplace_back("Continue"); });
    ON_CALL(fake, Pause(_)).WillByDefault([&](bool done) { calls.push_back(done ? "Pause(true)" : "Pause(false)"); });
    ON_CALL(fake, NextSong()).WillByDefault([&] { calls.emplace_back("NextSong"); });
    ON_CALL(fake, PrevSong()).WillByDefault([&] { calls.emplace_back("PrevSong"); });
    ON_CALL(fake, FlowControlExit()).WillByDefault([&] { calls.emplace_back("FlowControlExit"); });
    ON_CALL(fake, CancelFade()).WillByDefault([&] { calls.emplace_back("CancelFade"); });
    ON_CALL(fake, Seek(_)).WillByDefault([&](unsigned int tick) { calls.push_back("Seek(" + std::to_string(tick) + ")"); });
    ON_CALL(fake, SeekToNextMeasure()).WillByDefault([&] { calls.emplace_back("SeekToNextMeasure"); });
    ON_CALL(fake, SeekToPreviousMeasure()).WillByDefault([&] { calls.emplace_back("SeekToPreviousMeasure"); });
    ON_CALL(fake, SeekRight()).WillByDefault([&] { calls.emplace_back("SeekRight"); });
    ON_CALL(fake, SeekLeft()).WillByDefault([&] { calls.emplace_back("SeekLeft"); });
    // Seconds are cut to four characters. Fade_(3000) gives 3.0f, std::to_string makes "3.000000",
    // and the cut leaves "Fade(3.00)".
    ON_CALL(fake, Fade(_, _)).WillByDefault([&](std::function<void()>, float seconds) {
        calls.push_back("Fade(" + std::to_string(seconds).substr(0, 4) + ")");
    });
    // The target is cut the same way, so FadeTo_(500, 0.5) records "FadeTo(0.50,0.50)".
    ON_CALL(fake, FadeTo(_, _, _)).WillByDefault([&](std::function<void()>, float seconds, float target) {
        calls.push_back("FadeTo(" + std::to_string(seconds).substr(0, 4) + "," + std::to_string(target).substr(0, 4) + ")");
    });
}

// The calls outlive the controller, whose destructor still reaches the engine.
class MainWindowTransportTest : public MainWindowTest {
protected:
    std::vector<std::string> calls;
};

TEST_F(MainWindowTransportTest, TransportSlotsCallTheEngineAsItsStateAllows)
{
    // Each case holds a name for failures, the engine state the fake reports, the slot to call and
    // the exact engine calls expected, in order.
    struct Case {
        const char* name;
        EngineState state;
        std::function<void(MusicalMainController&)> slot;
        std::vector<std::string> calls;
    };
    const EngineState stopped{};
    const EngineState playing{true, false, false};
    const EngineState paused{false, true, false};
    const EngineState faded{false, false, true};
    // A pause toggle plays when the engine is paused or stopped. Fade_ and FadeToStop_ call
    // nothing unless the engine is playing, while FadeTo_ fades even when stopped. A playhead jump
    // while playing is expected as pause, seek, then play.
    const std::vector<Case> cases = {
        {"play", stopped, [](auto& c) { c.Play_(); }, {"Play"}},
        {"stop", playing, [](auto& c) { c.Stop_(); }, {"Stop"}},
        {"continue", paused, [](auto& c) { c.ContinuePlay_(); }, {"Continue"}},
        {"pause toggle while playing", playing, [](auto& c) { c.PauseToggleSlot_(); }, {"Pause(false)"}},
        {"pause toggle while faded", faded, [](auto& c) { c.PauseToggle_(true); }, {"Pause(true)"}},
        {"pause toggle while paused plays", paused, [](auto& c) { c.PauseToggleSlot_(); }, {"Play"}},
        {"pause toggle while stopped plays", stopped, [](auto& c) { c.PauseToggleSlot_(); }, {"Play"}},
        {"fade while playing", playing, [](auto& c) { c.Fade_(3000); }, {"Fade(3.00)"}},
        {"fade while stopped", stopped, [](auto& c) { c.Fade_(3000); }, {}},
        {"fade while paused", paused, [](auto& c) { c.Fade_(3000); }, {}},
        {"fade to stop while stopped", stopped, [](auto& c) { c.FadeToStop_(1000); }, {}},
        {"fade to a level while stopped", stopped, [](auto& c) { c.FadeTo_(500, 0.5); }, {"FadeTo(0.50,0.50)"}},
        {"fade completed to the next song", faded, [](auto& c) { c.FadeComplete_(true); }, {"NextSong", "CancelFade"}},
        {"fade to a level completed", faded, [](auto& c) { c.FadeComplete_(false); }, {"CancelFade"}},
        {"fade completed while not faded", playing, [](auto& c) { c.FadeComplete_(true); }, {"CancelFade"}},
        {"continue flow", playing, [](auto& c) { c.ContinueFlow_(); }, {"FlowControlExit"}},
        {"next song", stopped, [](auto& c) { c.NextSong_(); }, {"NextSong"}},
        {"previous song", stopped, [](auto& c) { c.PrevSong_(); }, {"PrevSong"}},
        {"next bar", stopped, [](auto& c) { c.SeekNextBarRequested_(); }, {"SeekToNextMeasure"}},
        {"previous bar", stopped, [](auto& c) { c.SeekPrevBarRequested_(); }, {"SeekToPreviousMeasure"}},
        {"next marker", stopped, [](auto& c) { c.SeekNextMarkerRequested_(); }, {"SeekRight"}},
        {"previous marker", stopped, [](auto& c) { c.SeekPrevMarkerRequested_(); }, {"SeekLeft"}},
        {"playhead jump while playing", playing, [](auto& c) { c.JumpPlayheadByTicks_(480); },
         {"Pause(false)", "Seek(1480)", "Play"}},
        {"playhead jump while stopped", stopped, [](auto& c) { c.JumpPlayheadByTicks_(-480); }, {"Seek(520)"}},
        {"seek to a tick", stopped, [](auto& c) { c.SeekToTick_(96); }, {"Seek(96)"}},
    };
    // One window serves all cases; only the fake's defaults and the call log change between them.
    Create();
    for (const Case& c : cases) {
        calls.clear();
        RecordTransport(Fake(), c.state, calls);
        c.slot(*controller_);
        EXPECT_EQ(calls, c.calls) << c.name;
        // Clears only EXPECT_CALL expectations, not the ON_CALL defaults; RecordTransport replaces
        // those at the start of the next case.
        testing::Mock::VerifyAndClearExpectations(&Fake());
    }
}

TEST_F(MainWindowTransportTest, WindowButtonsAndMenuEntriesReachTheTransport)
{
    Create();
    // The fake reports playing, so "pause" is expected to pause with Pause(false) rather than
    // start play.
    RecordTransport(Fake(), EngineState{true, false, false}, calls);
    // These call QML functions of the window and its menu by name. A renamed function makes
    // invokeMethod fail quietly, and the call is then missing from the log.
    QMetaObject::invokeMethod(Window(), "play");
    QMetaObject::invokeMethod(Window(), "stop");
    QMetaObject::invokeMethod(Window(), "pause");
    QMetaObject::invokeMethod(Window(), "nextSong");
    QMetaObject::invokeMethod(Window(), "continueFlow");
    QMetaObject::invokeMethod(Find("responsiveMenu"), "nextBar");
    QMetaObject::invokeMethod(Find("responsiveMenu"), "stop");
    // The window's "stop" and the menu's "stop" each reach Stop once.
    EXPECT_EQ(calls, (std::vector<std::string>{"Play", "Stop", "Pause(false)", "NextSong", "FlowControlExit",
                                               "SeekToNextMeasure", "Stop"}));
}

// A key held down on the main window, as each window system sends it (the press, the repeats, the
// release): a transport key acts once per press, a step key at every repeat.
TEST_F(MainWindowTransportTest, AHeldTransportKeyActsOncePerPressAndAStepKeyAtEachRepeat)
{
    // Each hold sends a press, five repeats and a release. A step key that acts on the press and
    // on every repeat therefore makes six calls.
    constexpr int kRepeats = 5;
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        EngineState state;
        std::vector<std::string> calls;
    };
    const EngineState stopped{};
    const EngineState playing{true, false, false};
    const EngineState paused{false, true, false};
    const std::vector<Case> cases = {
        {"Space: Play/Pause while stopped", Qt::Key_Space, Qt::NoModifier, stopped, {"Play"}},
        {"Space: Play/Pause while playing", Qt::Key_Space, Qt::NoModifier, playing, {"Pause(false)"}},
        {"Shift+Space: Stop", Qt::Key_Space, Qt::ShiftModifier, playing, {"Stop"}},
        {"Right: Advance", Qt::Key_Right, Qt::NoModifier, paused, {"Continue"}},
        {"Period: next marker", Qt::Key_Period, Qt::NoModifier, stopped,
         std::vector<std::string>(kRepeats + 1, "SeekRight")},
        {"Comma: previous marker", Qt::Key_Comma, Qt::NoModifier, playing,
         std::vector<std::string>(kRepeats + 1, "SeekLeft")},
    };
    Create();
    auto* window = qobject_cast<QQuickWindow*>(Window());
    ASSERT_NE(window, nullptr);
    // The window must be exposed and active, or the synthetic key events would not reach it.
    ASSERT_TRUE(musical_test::WaitForExposed(window));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    for (const Case& c : cases) {
        // Each key is held once per repeat style in brix_test::kEveryKeyRepeats, and the log and
        // fake defaults are reset for every combination.
        for (const brix_test::KeyRepeats repeats : brix_test::kEveryKeyRepeats) {
            SCOPED_TRACE(std::string(c.name) + ", " + brix_test::Name(repeats));
            calls.clear();
            RecordTransport(Fake(), c.state, calls);
            EXPECT_TRUE(brix_test::HoldKey(window, c.key, kRepeats, repeats, c.modifiers));
            EXPECT_EQ(calls, c.calls);
            testing::Mock::VerifyAndClearExpectations(&Fake());
        }
    }
}

TEST_F(MainWindowTransportTest, AfterAReloadTheSlotsDriveTheNewEngine)
{
    Create();
    controller_->SetupShow();
    RecordTransport(Fake(), EngineState{true, false, false}, calls);
    // The recording is set on the fake that is current after SetupShow. A Play recorded there
    // shows the slot no longer calls the engine the reload shut down.
    controller_->Play_();
    EXPECT_EQ(calls, std::vector<std::string>{"Play"});
}

TEST_F(MainWindowTransportTest, FadeToStopStopsAndGoesToTheNextSongOnTheGuiThread)
{
    Create();
    // Keeps the completion callback the controller hands to Fade, so the test can run it later on
    // a thread of its own.
    std::function<void()> onComplete;
    RecordTransport(Fake(), EngineState{true, false, false}, calls);
    ON_CALL(Fake(), Fade(_, _)).WillByDefault([&](std::function<void()> done, float) { onComplete = std::move(done); });
    std::atomic<bool> stopOnGui{false};
    const QThread* gui = QThread::currentThread();
    // Stop records whether it ran on the GUI thread. It then makes the fake look stopped and
    // faded, the state in which a completed fade goes on to NextSong and CancelFade.
    ON_CALL(Fake(), Stop()).WillByDefault([&] {
        stopOnGui = QThread::currentThread() == gui;
        calls.emplace_back("Stop");
        ON_CALL(Fake(), GetIsPlaying()).WillByDefault(Return(false));
        ON_CALL(Fake(), GetIsFaded()).WillByDefault(Return(true));
    });
    controller_->FadeToStop_(1000);
    ASSERT_TRUE(onComplete);
    // Running the callback on a new thread stands in for the engine's fader. Joining first ensures
    // the callback has returned before the log is read.
    std::thread fader(onComplete);
    fader.join();
    EXPECT_TRUE(calls.empty()) << "the fader's thread only posts";
    // The posted work runs while WaitFor turns the GUI event loop: Stop, then NextSong and
    // CancelFade, as in the "fade completed to the next song" case.
    ASSERT_TRUE(WaitFor([&] { return calls.size() == 3; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"Stop", "NextSong", "CancelFade"}));
    EXPECT_TRUE(stopOnGui);
    controller_.reset();  // its destructor stops the engine, whose action reads this test's locals
}

TEST_F(MainWindowTest, FadeCompletionAfterTheWindowWentReachesNothing)
{
    Create();
    std::function<void()> onComplete;
    ON_CALL(Fake(), GetIsPlaying()).WillByDefault(Return(true));
    // The callback is kept past the controller's destruction and then called from another thread.
    // The test passes if the program runs on through that call and through what it posted.
    ON_CALL(Fake(), Fade(_, _)).WillByDefault([&](std::function<void()> done, float) { onComplete = std::move(done); });
    controller_->Fade_(1000);
    ASSERT_TRUE(onComplete);
    controller_.reset();
    std::thread fader(onComplete);
    fader.join();
    // Deferred deletes and pending events are run here, so anything the callback posted for the
    // destroyed window is delivered inside this test.
    musical_test::RunDeferredDeletes();
    QCoreApplication::processEvents();
}

TEST_F(MainWindowTest, JumpToBarClosesThePopUpOrShowsBarNotFound)
{
    Create();
    // Only bars "12" and "99" have answers: the engine finds 12 and does not find 99.
    ON_CALL(Fake(), SeekToBar("12")).WillByDefault(Return(true));
    ON_CALL(Fake(), SeekToBar("99")).WillByDefault(Return(false));
    QObject* popup = Find("jumpToBar");
    ASSERT_NE(popup, nullptr);
    // The wait covers any delay before the popup's opened property turns true.
    controller_->JumpToBarStartRequested();
    ASSERT_TRUE(WaitFor([&] { return popup->property("opened").toBool(); }));
    QObject* field = FindByName(popup, "jumpField");
    ASSERT_NE(field, nullptr);

    // A bar the engine cannot find keeps the popup open and replaces the field's text with "Bar
    // not found!". The text is left selected, so the next typing overwrites it.
    field->setProperty("text", "99");
    QMetaObject::invokeMethod(popup, "accept");
    EXPECT_TRUE(popup->property("opened").toBool());
    EXPECT_EQ(field->property("text").toString(), "Bar not found!");
    EXPECT_EQ(field->property("selectedText").toString(), "Bar not found!");

    field->setProperty("text", "12");
    // A bar the engine finds closes the popup.
    QMetaObject::invokeMethod(popup, "accept");
    EXPECT_TRUE(WaitFor([&] { return !popup->property("opened").toBool(); }));
}

TEST_F(MainWindowTest, OnlyAnAttaccaStateTheEngineDoesNotHaveIsSet)
{
    Create();
    // The engine already holds stage 1 for song "1", so setting 1 again must make no SetAttacca
    // call, while 2 must make exactly one.
    ON_CALL(Fake(), GetAttacca("1")).WillByDefault(Return(std::uint8_t{1}));
    EXPECT_CALL(Fake(), SetAttacca("1", 1)).Times(0);
    EXPECT_CALL(Fake(), SetAttacca("1", 2)).Times(1);
    controller_->onAttaccaStageChanged("1", 1);
    controller_->onAttaccaStageChanged("1", 2);
}

// ---- Engine events ------------------------------------------------------------------------------

TEST_F(MainWindowTest, EngineEventsFromAnotherThreadSetTheWindow)
{
    // Each case holds an engine event with its value and text, the window property it should set,
    // and the value expected there.
    struct Case {
        EngineEvent event;
        int value;
        const char* text;
        const char* property;
        QVariant expected;
    };
    // The key text " D major " is expected trimmed, and the transposition -2 arrives as a value
    // but shows as the string "-2". One bar-beat text sets both measure and beat, and StatusVolume
    // 750 shows as 0.75.
    const Case cases[] = {
        {EngineEvent::Key, 0, " D major ", "key", QString("D major")},
        {EngineEvent::Tempo, 0, "96", "tempo", QString("96")},
        {EngineEvent::Meter, 0, "3/4", "meter", QString("3/4")},
        {EngineEvent::Transposition, -2, "", "transpose", QString("-2")},
        {EngineEvent::TempoScale, 0, "0.90", "tempoScale", QString("0.90")},
        {EngineEvent::BarBeat, 0, "00140002", "measure", QString("0014")},
        {EngineEvent::BarBeat, 0, "00140002", "beat", QString("02")},
        {EngineEvent::Playhead, 23520, "", "currentTick", 23520},
        {EngineEvent::SongTitle, 0, "Harbour Lights", "songTitle", QString("Harbour Lights")},
        {EngineEvent::StatusFlowControl, 2, "Vamp", "flowControlBackgroundColor", QColor("#00BFFF")},
        {EngineEvent::StatusFlowControl, 2, "Vamp", "flowControlValue", 2},
        {EngineEvent::VampOn, 0, "", "highlightContinueButton", true},
        {EngineEvent::VampOff, 0, "", "highlightContinueButton", false},
        {EngineEvent::StatusVolume, 750, "", "volumeLevelPercent", 0.75},
    };
    Create();
    for (const Case& c : cases) {
        // Each event is sent from a fresh thread, as the engine sends from its own. The join
        // ensures the event has been posted before WaitFor runs the GUI event loop.
        std::thread engineThread([&] { notify::SendEngineEvent(c.event, c.value, c.text); });
        engineThread.join();
        EXPECT_TRUE(WaitFor([&] { return Window()->property(c.property) == c.expected; }))
            << c.property << " = " << Window()->property(c.property).toString().toStdString();
    }
    // The status banner must show the same measure text as the window's measure property.
    EXPECT_EQ(Find("statusBanner")->property("measureText").toString(), "0014");
}

// The engine reports the output gain; the banner's meter lights that share of its eight segments.
TEST_F(MainWindowTest, TheBannersMeterLightsTheShareOfTheGain)
{
    // Each case holds the gain sent, the whole segments expected lit and the level text. 500 of
    // 1000 lights 4 of 8 and reads -6 dB, while 0 lights none.
    const struct {
        int value;
        int lit;
        const char* text;
    } cases[] = {{1000, 8, "0 dB"}, {500, 4, "-6 dB"}, {250, 2, "-12 dB"}, {0, 0, "-\u221e dB"}};
    Create();
    QObject* meter = Find("volumeIndicator");
    ASSERT_NE(meter, nullptr);
    auto* segments = qobject_cast<QQuickItem*>(FindByName(meter, QStringLiteral("segmentRepeater")));
    ASSERT_NE(segments, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        notify::SendEngineEvent(EngineEvent::StatusVolume, c.value);
        // Waits until the meter's value is the gain as a fraction of 1000, so the segments are
        // read after the new value arrived.
        ASSERT_TRUE(WaitFor([&] { return std::abs(meter->property("value").toDouble() - c.value / 1000.0) < 1e-9; }));
        int lit = 0;
        for (int i = 0; i < 8; ++i) {
            QQuickItem* segment = nullptr;
            // The segments are delegates of a Repeater and are fetched by index through its itemAt
            // function.
            QMetaObject::invokeMethod(segments, "itemAt", Q_RETURN_ARG(QQuickItem*, segment), Q_ARG(int, i));
            ASSERT_NE(segment, nullptr);
            auto* part = qobject_cast<QQuickItem*>(FindByName(segment, QStringLiteral("lit")));
            ASSERT_NE(part, nullptr);
            ASSERT_GT(segment->width(), 0);
            // A segment counts as lit only when its "lit" part is visible and spans its width to
            // within half a pixel. Any other segment must show no visible lit part wider than half
            // a pixel, so a partly lit segment fails.
            if (part->isVisible() && part->width() >= segment->width() - 0.5)
                ++lit;
            else
                EXPECT_FALSE(part->isVisible() && part->width() > 0.5) << "segment " << i << " partly lit";
        }
        EXPECT_EQ(lit, c.lit);
        EXPECT_EQ(FindByName(meter, QStringLiteral("levelText"))->property("text").toString(),
                  QString::fromUtf8(c.text));
    }
}

TEST_F(MainWindowTest, PlaybackEventsSetTheTransportButtons)
{
    Create();
    QObject* controls = Find("playControl");
    ASSERT_NE(controls, nullptr);
    // Started enables pause and fade and toggles stop on. Each later step waits on one property
    // before checking the rest, since the events arrive through the event loop.
    notify::SendEngineEvent(EngineEvent::PlaybackStarted);
    ASSERT_TRUE(WaitFor([&] { return controls->property("pauseEnabled").toBool(); }));
    EXPECT_TRUE(controls->property("stopToggled").toBool());
    EXPECT_TRUE(controls->property("fadeEnabled").toBool());
    // Paused toggles pause on and turns fade off.
    notify::SendEngineEvent(EngineEvent::PlaybackPaused);
    ASSERT_TRUE(WaitFor([&] { return controls->property("pauseToggled").toBool(); }));
    EXPECT_FALSE(controls->property("fadeEnabled").toBool());
    // Stopped disables pause and clears both toggles.
    notify::SendEngineEvent(EngineEvent::PlaybackStopped);
    ASSERT_TRUE(WaitFor([&] { return !controls->property("pauseEnabled").toBool(); }));
    EXPECT_FALSE(controls->property("stopToggled").toBool());
    EXPECT_FALSE(controls->property("pauseToggled").toBool());
}

TEST_F(MainWindowTest, LearnedCommandsAndSongLoadsReachTheirReceivers)
{
    Create();
    // These are the fake's answers for song "2": audio from tick 480 to 29280, and the playhead at
    // 960. The window reads them when it handles the load.
    ON_CALL(Fake(), GetCurrentSongNumber()).WillByDefault(Return("2"));
    ON_CALL(Fake(), GetSongAudioStartTick("2")).WillByDefault(Return(480u));
    ON_CALL(Fake(), GetSongAudioEndTick("2")).WillByDefault(Return(29280u));
    ON_CALL(Fake(), GetTickIndex()).WillByDefault(Return(960u));
    QSignalSpy learned(controller_.get(), &MusicalMainController::MidiLearned);
    QSignalSpy unlearned(controller_.get(), &MusicalMainController::MidiUnlearned);
    // Packs 7, status 0x92 and data 64. MidiLearned is expected with {7, 0x90, 2, 64}, the status
    // split into command and channel as in UnpackLearnedMidiCommand's cases.
    notify::SendEngineEvent(EngineEvent::LearnedMIDICommand, (7 << 16) | (0x92 << 8) | 64);
    // The cancel carries only the value 7, which MidiUnlearned is expected to pass on.
    notify::SendEngineEvent(EngineEvent::MIDICommandCanceled, 7);
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "2");
    // The load was sent last. The checks after this wait rely on the two MIDI events, sent before
    // it, having been handled by then.
    ASSERT_TRUE(WaitFor([&] { return Window()->property("endTick").toInt() == 29280; }));
    EXPECT_EQ(Window()->property("startTick").toInt(), 480);
    EXPECT_EQ(Window()->property("currentTick").toInt(), 960);
    ASSERT_EQ(learned.count(), 1);
    EXPECT_EQ(learned.at(0), (QList<QVariant>{7, 0x90, 2, 64}));
    ASSERT_EQ(unlearned.count(), 1);
    EXPECT_EQ(unlearned.at(0).at(0).toInt(), 7);
}

// The song's work after its mixer waits for a frame; the engine's events that come meanwhile wait with
// it and are handled after it, in their order: the playhead the engine sent after the load is the one
// shown, not the tick read when the song's work ran.
TEST_F(MainWindowTest, EngineEventsAfterASongLoadAreHandledAfterTheSongsWorkInTheirOrder)
{
    Create();
    ON_CALL(Fake(), GetCurrentSongNumber()).WillByDefault(Return("2"));
    ON_CALL(Fake(), GetSongAudioStartTick("2")).WillByDefault(Return(480u));
    ON_CALL(Fake(), GetSongAudioEndTick("2")).WillByDefault(Return(29280u));
    // The tick read during the song's work is 480, unlike the playhead events sent after the load.
    // The property therefore shows which update was applied last.
    ON_CALL(Fake(), GetTickIndex()).WillByDefault(Return(480u));
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "2");
    notify::SendEngineEvent(EngineEvent::Playhead, 960);
    notify::SendEngineEvent(EngineEvent::Playhead, 1440);
    ASSERT_TRUE(WaitFor([&] { return Window()->property("endTick").toInt() == 29280; }));
    ASSERT_TRUE(WaitFor([&] { return Window()->property("currentTick").toInt() == 1440; }));
    // Nothing later puts the tick read by the song's work back.
    musical_test::RunDeferredDeletes();
    EXPECT_EQ(Window()->property("currentTick").toInt(), 1440);
}

// A song change with the mixer whose rows the test shows (FakeEngineFactory::holdRows): the engine's
// current song is `loaded`, and the song's work is recorded ("work <song>") as it reads the song's start.
class MainWindowSongChangeTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        brix::PlayerFactory::Product product = FakeEngineFactory::DefaultProduct();
        // With showMixer on, each song load makes a mixer, and the song's work waits for it.
        product.showMixer = true;
        Create(product);
        // Set after Create: the mixers made by later song loads hold their rows until a test calls
        // ShowRows.
        factory_->holdRows = true;
        // The work waits for the rows the test shows, however slow the machine: the longest wait (for a
        // window that draws nothing) is not what these tests are about.
        auto* longestWait = controller_->findChild<QTimer*>(QStringLiteral("songWorkTimer"));
        ASSERT_NE(longestWait, nullptr);
        // One hour in milliseconds, so the timer never ends the wait during a test.
        longestWait->setInterval(3'600'000);
        // Answers with loaded_, which Load sets before sending the event, so the song's work sees
        // the song just loaded.
        ON_CALL(Fake(), GetCurrentSongNumber()).WillByDefault([this] { return loaded_; });
        // Reading the start tick is how the song's work is observed: each read appends "work
        // <song>" to the factory's songChange log, beside the "mixer" entries there.
        ON_CALL(Fake(), GetSongAudioStartTick(_)).WillByDefault([this](const std::string& song) {
            factory_->songChange.push_back("work " + song);
            return 480u;
        });
        ON_CALL(Fake(), GetTickIndex()).WillByDefault(Return(480u));
        ON_CALL(Fake(), GetSongAudioEndTick(_)).WillByDefault(Return(29280u));
    }

    // The engine loads the song and reports it.
    void Load(const std::string& song)
    {
        // Set before the event, so the engine's current song is already the new one when the
        // window handles the load.
        loaded_ = song;
        notify::SendEngineEvent(EngineEvent::SongLoaded, 0, song.c_str());
    }

    // Delivers what the engine has posted so far.
    static void DeliverPosted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

    // Song "1" is current when each test starts.
    std::string loaded_ = "1";
};

// The song's work waits until the new song's mixer reports its rows shown (they take presses first),
// however many events come meanwhile; then it runs at once.
TEST_F(MainWindowSongChangeTest, TheSongsWorkWaitsUntilItsMixerHasShownItsRows)
{
    Load("2");
    notify::SendEngineEvent(EngineEvent::Playhead, 960);
    // Delivering the load makes its mixer; processEvents afterwards must still not run the song's
    // work, whose rows are not yet shown.
    DeliverPosted();
    ASSERT_EQ(factory_->mixersMade, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(factory_->songChange, std::vector<std::string>{"mixer"});
    // The end tick is not set yet, because it is read by the song's work.
    EXPECT_NE(Window()->property("endTick").toInt(), 29280);

    ASSERT_NE(factory_->lastMixer, nullptr);
    // ShowRows runs the waiting work at once, with no event-loop pass. The checks right after see
    // "work 2", the song's end tick and the playhead 960 handled after the work.
    factory_->lastMixer->ShowRows();
    EXPECT_EQ(factory_->songChange, (std::vector<std::string>{"mixer", "work 2"}));
    EXPECT_EQ(Window()->property("endTick").toInt(), 29280);
    EXPECT_EQ(Window()->property("currentTick").toInt(), 960);
}

// Two song loads while the first one's work waits: both mixers are made as their loads come, and the
// work runs once, for the song loaded last, after its mixer's rows are shown; the events between and
// after are handled in their order, the last one's playhead shown.
TEST_F(MainWindowSongChangeTest, TwoQuickSongLoadsMakeBothMixersAndDoTheWorkOnceForTheSongLoadedLast)
{
    Load("2");
    DeliverPosted();
    ASSERT_EQ(factory_->mixersMade, 1);
    notify::SendEngineEvent(EngineEvent::Playhead, 960);
    // A second load arrives while the first song's work still waits for its rows.
    Load("1");
    notify::SendEngineEvent(EngineEvent::Playhead, 1440);
    DeliverPosted();
    // Both mixers are made, and neither song's work has run.
    EXPECT_EQ(factory_->songChange, (std::vector<std::string>{"mixer", "mixer"}));

    ASSERT_NE(factory_->lastMixer, nullptr);
    // lastMixer belongs to song "1", the last load. Showing its rows runs the work once, for that
    // song only.
    factory_->lastMixer->ShowRows();
    QCoreApplication::processEvents();
    EXPECT_EQ(factory_->songChange, (std::vector<std::string>{"mixer", "mixer", "work 1"}));
    EXPECT_EQ(Window()->property("currentTick").toInt(), 1440);
}

TEST_F(MainWindowTest, EventsPostedWhileTheWindowClosesAreDropped)
{
    Create();
    // Three threads send bar-beat and playhead events until stop is set; sent counts the playhead
    // events across all threads.
    std::atomic<bool> stop{false};
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 3; ++i) {
        senders.emplace_back([&] {
            while (!stop) {
                notify::SendEngineEvent(EngineEvent::BarBeat, 0, "00010001");
                notify::SendEngineEvent(EngineEvent::Playhead, sent++);
            }
        });
    }
    // The controller is destroyed in the middle of heavy traffic.
    ASSERT_TRUE(WaitFor([&] { return sent > 1000; }));
    controller_.reset();
    const int atClose = sent;
    // Another thousand events follow the destruction, so events posted during and after it are
    // exercised too.
    ASSERT_TRUE(WaitFor([&] { return sent > atClose + 1000; }));
    stop = true;
    for (auto& t : senders)
        t.join();
    // The leftover events are delivered here, where they must find nothing to act on.
    musical_test::RunDeferredDeletes();
    QCoreApplication::processEvents();
}

// ---- Edit mode ------------------------------------------------------------------------------------

TEST_F(MainWindowTest, AdminPermissionReachesTheWindowAndTheMenu)
{
    Create();
    // The spy counts the three calls below. Starting from true, each of them changes the
    // permission.
    QSignalSpy set(controller_.get(), &MusicalMainController::AdminPermissionSet);
    QObject* menu = Find("responsiveMenu");
    for (bool admin : {false, true, false}) {
        controller_->SetAdminPermission(admin);
        EXPECT_EQ(menu->property("isAdmin").toBool(), admin);
        EXPECT_EQ(controller_->GetAdminPermission(), admin);
    }
    EXPECT_EQ(set.count(), 3);
}

// ---- Timeline and edit panel ---------------------------------------------------------------------

// The rows the window's marker list shows, and the change-log items on the window's timeline.
int MarkerRows(QObject* window)
{
    // -1 tells a missing model apart from an empty list.
    auto* model = qobject_cast<QAbstractItemModel*>(window->property("markerListModel").value<QObject*>());
    return model == nullptr ? -1 : model->rowCount();
}

int TimelineItems(QObject* window)
{
    // -1 when the window exposes no timeline item.
    auto* timeline = window->property("timelineControl").value<QQuickItem*>();
    if (timeline == nullptr)
        return -1;
    int items = 0;
    for (QQuickItem* item : timeline->findChildren<QQuickItem*>()) {
        const QString type = QString::fromLatin1(item->metaObject()->className());
        // QML-defined types get generated class names that begin with their type name, so the
        // match is by prefix. The bool adds as 0 or 1.
        items += type.startsWith(QLatin1String("TimeRegion")) || type.startsWith(QLatin1String("TimeLineMarker"));
    }
    return items;
}

TEST_F(MainWindowTest, ASongLoadRebuildsTheTimelineAndTheListsForThatSong)
{
    Create();
    EXPECT_EQ(TimelineItems(Window()), 0) << "nothing is drawn before a song loads";
    struct Case {
        const char* song;
        int markerRows;
    };
    // Loading "1", "2", then "1" again checks that the lists are rebuilt, not appended to: back on
    // "1" the count is 3, not 6.
    for (const Case& c : {Case{"1", 3}, Case{"2", 0}, Case{"1", 3}}) {
        SCOPED_TRACE(c.song);
        // Set before the event, so the load the window handles serves this song.
        factory_->served.currentSong = c.song;
        notify::SendEngineEvent(EngineEvent::SongLoaded, 0, c.song);
        EXPECT_TRUE(WaitFor([&] { return MarkerRows(Window()) == c.markerRows; })) << MarkerRows(Window());
    }
    EXPECT_GT(TimelineItems(Window()), 3) << "the song's events and markers are on the timeline";
}

TEST_F(MainWindowTest, AnEditFromTheTimelineAndTheMenuReachesTheEngineAndIsUnsaved)
{
    Create();
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
    ASSERT_TRUE(WaitFor([&] { return MarkerRows(Window()) == 3; }));
    EXPECT_FALSE(controller_->HasUnsavedEdits());
    // The load count before the edit, to see whether the edit gave the engine a new log.
    const int loadsBefore = factory_->served.loads;
    const cmn::BrixEvent vamp = factory_->editor->GetEventsByEventId().at("@1");
    // Selects "@1" as the timeline would, then deletes it through the menu's deleteSelected.
    controller_->onBrixEditSelectedExternally(&vamp);
    QMetaObject::invokeMethod(Find("responsiveMenu"), "deleteSelected");
    EXPECT_GT(factory_->served.loads, loadsBefore) << "the engine was not given the edited log";
    // The log the engine plays must equal the editor's log for song "1" after the delete.
    EXPECT_EQ(factory_->served.played, factory_->editor->GetChangeLog().GetSongLog("1"));
    EXPECT_TRUE(controller_->HasUnsavedEdits());
    EXPECT_TRUE(Find("responsiveMenu")->property("canUndo").toBool());
}

// What the timeline reports when the operator drags an event: its new bounds in ticks and which edge.
struct TimelineDrag {
    int start;
    int end;
    bool adjustLeft;
    bool adjustRight;

    void To(MusicalMainController& window, const cmn::BrixEvent& event) const
    {
        // Passes the event by address, as the timeline's handler takes it.
        window.onBrixEditDragged(&event, start, end, adjustLeft, adjustRight);
    }
};

// Only an edit that changed the log marks it unsaved: a drag that puts an event back where it is, or an
// edge dragged to where it is, leaves Save and Share off; a real move turns them on.
TEST_F(MainWindowTest, AnEditThatChangesNothingLeavesTheLogSaved)
{
    using Song = musical_test::TimelineSong;
    Create();
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
    ASSERT_TRUE(WaitFor([&] { return MarkerRows(Window()) == 3; }));
    QObject* save = Find("saveButton");
    QObject* share = Find("shareButton");
    ASSERT_NE(save, nullptr);
    ASSERT_NE(share, nullptr);
    struct Case {
        const char* what;
        TimelineDrag drag;
        bool unsaved;
    };
    // B1 starts at bar 5, as each case asserts, and the no-change cases imply it ends at bar 6.
    const int bar5 = static_cast<int>(5 * Song::kBar);
    const int bar6 = static_cast<int>(6 * Song::kBar);
    // With adjustLeft only the start counts, so the end bar6-20 is ignored. With adjustRight only
    // the end counts, so bar5+20 is ignored. The last case moves both ends by 480 ticks.
    const Case cases[] = {
        {"moved to where it is", {bar5, bar6, false, false}, false},
        {"left edge to where it is", {bar5, bar6 - 20, true, false}, false},
        {"right edge to where it is", {bar5 + 20, bar6, false, true}, false},
        {"moved by a beat", {bar5 + 480, bar6 + 480, false, false}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Re-read each case. The move by a beat is last, so the three no-change cases see B1 still
        // at bar 5.
        const cmn::BrixEvent cut = factory_->editor->GetEventsByEventId().at("B1");
        ASSERT_EQ(cut.start(), 5 * Song::kBar);
        c.drag.To(*controller_, cut);
        EXPECT_EQ(controller_->HasUnsavedEdits(), c.unsaved);
        EXPECT_EQ(save->property("enabled").toBool(), c.unsaved);
        EXPECT_EQ(share->property("enabled").toBool(), c.unsaved);
    }
}

// A click on an OSC cue on the timeline while OSC is off selects nothing, so neither the event list
// nor the cue's glyph shows it as selected; a click on a cut selects it in both.
TEST_F(MainWindowTest, AnOscCueClickedWhileOscIsOffIsMarkedNowhere)
{
    Create();
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
    ASSERT_TRUE(WaitFor([&] { return MarkerRows(Window()) == 3; }));
    auto* window = qobject_cast<QQuickWindow*>(Window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QObject* eventList = Find("eventList");
    ASSERT_NE(eventList, nullptr);
    QQuickItem* cue = nullptr;
    QQuickItem* cut = nullptr;
    QObject* timeline = Window()->property("timelineControl").value<QObject*>();
    ASSERT_NE(timeline, nullptr);
    for (QQuickItem* item : timeline->findChildren<QQuickItem*>()) {
        // The cue is the item whose glyph path ends in "lan.svg". The cut is the first visible
        // TimeRegion, matched by class-name prefix as in TimelineItems.
        if (item->property("glyphPath").toString().endsWith(QLatin1String("lan.svg")))
            cue = item;
        else if (QString::fromLatin1(item->metaObject()->className()).startsWith(QLatin1String("TimeRegion")) &&
                 cut == nullptr && item->isVisible())
            cut = item;
    }
    ASSERT_NE(cue, nullptr);
    ASSERT_NE(cut, nullptr);
    const auto click = [window](QQuickItem* item) {
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        // An ASSERT inside a lambda returns only from the lambda. An item outside the window skips
        // its click, and the waits after it fail instead.
        ASSERT_TRUE(QRect(QPoint(), window->size()).contains(centre)) << centre.x() << "," << centre.y();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    };

    // Clicking the cut first gives the event list a selection. The cue's click must then visibly
    // clear it back to -1.
    click(cut);
    ASSERT_TRUE(WaitFor([&] { return eventList->property("currentIndex").toInt() >= 0; }));
    EXPECT_TRUE(cut->property("selected").toBool());

    click(cue);
    EXPECT_TRUE(WaitFor([&] { return eventList->property("currentIndex").toInt() == -1; }))
        << eventList->property("currentIndex").toInt();
    EXPECT_FALSE(cue->property("selected").toBool());
    EXPECT_FALSE(cut->property("selected").toBool());
}

TEST_F(MainWindowTest, ADraggedEventStaysInsideTheSong)
{
    using Song = musical_test::TimelineSong;
    struct Case {
        const char* what;
        TimelineDrag drag;
        std::uint32_t expectedStart;
        std::uint32_t expectedEnd;
    };
    const int bar = static_cast<int>(Song::kBar);
    constexpr std::uint32_t kLastTick = Song::kLength - 1;
    // With a bar of 1920 ticks, the whole-pixel drag spans 76 × 25 = 1900 ticks, yet the event is
    // expected to keep its own 1920. A drag from -960 to 960 lands at 0 to 1920, and one that
    // overshoots the end lands at kLastTick - 1920 to kLastTick.
    const Case cases[] = {
        {"moved inside", {5 * bar, 6 * bar, false, false}, 5 * Song::kBar, 6 * Song::kBar},
        // The timeline reports whole pixels of 25 ticks: the bar of 1920 ticks is 76 of them.
        {"moved by whole pixels keeps its own length", {5 * bar + 250, 5 * bar + 250 + 76 * 25, false, false},
         5 * Song::kBar + 250, 6 * Song::kBar + 250},
        {"moved before the start keeps its length", {-bar / 2, bar / 2, false, false}, 0, Song::kBar},
        {"moved past the end keeps its length",
         {static_cast<int>(kLastTick) - bar / 2, static_cast<int>(kLastTick) + bar / 2, false, false},
         kLastTick - Song::kBar, kLastTick},
    };
    Create();
    // As the engine does, the song's length is its last tick.
    ON_CALL(Fake(), GetSongLength(_)).WillByDefault(Return(kLastTick));
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
    ASSERT_TRUE(WaitFor([&] { return MarkerRows(Window()) == 3; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read fresh each case, since the previous case moved B1.
        const cmn::BrixEvent cut = factory_->editor->GetEventsByEventId().at("B1");
        c.drag.To(*controller_, cut);
        // Read again after the drag, because cut is the copy taken before the move.
        const cmn::BrixEvent moved = factory_->editor->GetEventsByEventId().at("B1");
        EXPECT_EQ(moved.start(), c.expectedStart);
        EXPECT_EQ(moved.end(), c.expectedEnd);
    }
}

// ---- Output paths --------------------------------------------------------------------------------

TEST_F(MainWindowTest, TheShowsOutputPathsReachTheEngineAtSetUp)
{
    std::vector<std::string> added;
    Create(FakeEngineFactory::DefaultProduct(), [&](NiceMock<FakeInterface>& fake) {
        ON_CALL(fake, GetOutputPathMap())
            .WillByDefault(Return(std::map<std::string, CL::OutputPath>{
                {"P1", CL::OutputPath("P1", "Stage Left", "", "")}, {"P2", CL::OutputPath("P2", "Booth", "", "")}}));
        ON_CALL(fake, onAddOutputhPath(_)).WillByDefault([&](const CL::OutputPath& path) {
            added.push_back(path.GetId() + ":" + path.GetName());
        });
    });
    // std::map keeps its keys in order, so the expected list has P1 before P2.
    EXPECT_EQ(added, (std::vector<std::string>{"P1:Stage Left", "P2:Booth"}));
}

// ---- Change-log versions ------------------------------------------------------------------------

// The titles of the dialogs the controller announces, in order.
std::vector<QString> DialogTitles(const QSignalSpy& created)
{
    std::vector<QString> titles;
    for (const QList<QVariant>& call : created) {
        // Other controllers announced through the same signal are skipped.
        if (call.at(0).toString() != "Dialog")
            continue;
        auto* dialog = qobject_cast<brix::qt::QmlController*>(call.at(1).value<QObject*>());
        // A dialog without a QmlController or a QML object adds an empty title, so the list still
        // has one entry per dialog.
        titles.push_back(dialog != nullptr && dialog->GetQmlObject() != nullptr
                             ? dialog->GetQmlObject()->property("title").toString()
                             : QString());
    }
    return titles;
}

TEST_F(MainWindowTest, SavingFromTheEditBarOrTheMenuSavesTheLogAndCompletesTheSave)
{
    struct Case {
        const char* what;
        std::function<void()> press;
    };
    // The same save is reached three ways: the edit bar's QML function, the menu's, and the
    // controller's onSaveButton slot.
    const Case cases[] = {
        {"edit bar", [this] { QMetaObject::invokeMethod(Find("editBar"), "saveButton"); }},
        {"menu", [this] { QMetaObject::invokeMethod(Find("responsiveMenu"), "saveClicked"); }},
        {"slot the close road calls", [this] { controller_->onSaveButton(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, int>> saved;
        // Each case creates the window again. SaveChangelog records the version it is given and
        // answers with a file name.
        Create(FakeEngineFactory::DefaultProduct(), [&](NiceMock<FakeInterface>& fake) {
            ON_CALL(fake, SaveChangelog(_, _)).WillByDefault([&](std::uint16_t major, std::uint16_t minor) {
                saved.emplace_back(major, minor);
                return std::string("Lanterns.logdata");
            });
        });
        notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
        ASSERT_TRUE(WaitFor([&] { return MarkerRows(Window()) == 3; }));
        const cmn::BrixEvent vamp = factory_->editor->GetEventsByEventId().at("@1");
        controller_->onBrixEditSelectedExternally(&vamp);
        // Deleting "@1" makes the log unsaved, the state in which a save has work to do.
        QMetaObject::invokeMethod(Find("responsiveMenu"), "deleteSelected");
        ASSERT_TRUE(controller_->HasUnsavedEdits());

        // The spies start after the edit, so they count only what the save does.
        QSignalSpy completed(controller_.get(), &MusicalMainController::SaveCompleted);
        QSignalSpy created(controller_.get(), &MusicalMainController::controllerCreated);
        c.press();
        EXPECT_EQ(saved.size(), 1u);
        EXPECT_EQ(completed.count(), 1);
        EXPECT_FALSE(controller_->HasUnsavedEdits());
        EXPECT_EQ(DialogTitles(created), std::vector<QString>{"Save Complete"});
        // The fake's action captures this iteration's saved, which goes out of scope at the end of
        // the loop body, so the controller goes first.
        controller_.reset();
    }
}

TEST_F(MainWindowTest, SharingWithoutAShowServerSaysItFailedAndCompletesNothing)
{
    ExpectSlotFailures("Server Error on Save");
    std::vector<std::pair<int, int>> saved;
    Create(FakeEngineFactory::DefaultProduct(), [&](NiceMock<FakeInterface>& fake) {
        ON_CALL(fake, SaveChangelog(_, _)).WillByDefault([&](std::uint16_t major, std::uint16_t minor) {
            saved.emplace_back(major, minor);
            return std::string("Lanterns.logdata");
        });
    });
    QSignalSpy completed(controller_.get(), &MusicalMainController::SaveCompleted);
    QSignalSpy created(controller_.get(), &MusicalMainController::controllerCreated);
    QMetaObject::invokeMethod(Find("responsiveMenu"), "shareClicked");
    // With no show server the share fails before saving, so SaveChangelog is never called.
    EXPECT_TRUE(saved.empty());
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(DialogTitles(created), std::vector<QString>{"Server Error on Save"});
    controller_.reset();
}

// The edit bar turns Save off while a save or share runs; one that fails leaves the edit unsaved, so
// Save is on again at once, not only after the next edit. So too after the show was set up again
// (its new edit bar controller sees the button before the save runs).
TEST_F(MainWindowTest, AFailedSaveOrShareLeavesSaveOnWhileTheEditIsUnsaved)
{
    ExpectSlotFailures("Save Failed", "Server Error on Save");
    struct Case {
        const char* what;
        const char* button;
        QString dialog;
        bool setUpAgain;
    };
    const Case cases[] = {
        {"save", "saveButton", "Save Failed", false},
        {"share without a show server", "shareButton", "Server Error on Save", false},
        {"save after the show was set up again", "saveButton", "Save Failed", true},
        {"share after the show was set up again", "shareButton", "Server Error on Save", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Create(FakeEngineFactory::DefaultProduct(), [&](NiceMock<FakeInterface>& fake) {
            // The explicit std::string return type lets a lambda that only throws serve as the
            // action for SaveChangelog.
            ON_CALL(fake, SaveChangelog(_, _)).WillByDefault([](std::uint16_t, std::uint16_t) -> std::string {
                throw std::runtime_error("The disk is full.");
            });
        });
        // Setting the show up again replaces the edit bar's controller before the save runs.
        if (c.setUpAgain)
            controller_->SetupShow();
        notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
        ASSERT_TRUE(WaitFor([&] { return MarkerRows(Window()) == 3; }));
        const cmn::BrixEvent vamp = factory_->editor->GetEventsByEventId().at("@1");
        controller_->onBrixEditSelectedExternally(&vamp);
        QMetaObject::invokeMethod(Find("responsiveMenu"), "deleteSelected");
        ASSERT_TRUE(controller_->HasUnsavedEdits());
        // The Save item is taken before the press, so the same item is checked after the failure.
        auto* save = Find("editBar")->property("saveControl").value<QQuickItem*>();
        ASSERT_NE(save, nullptr);
        ASSERT_TRUE(save->isEnabled());

        QSignalSpy created(controller_.get(), &MusicalMainController::controllerCreated);
        QMetaObject::invokeMethod(Find("editBar"), c.button);
        EXPECT_EQ(DialogTitles(created), std::vector<QString>{c.dialog});
        EXPECT_TRUE(controller_->HasUnsavedEdits());
        // After the failed save or share, Save is on again while the edit is still unsaved.
        EXPECT_TRUE(save->isEnabled());
        controller_.reset();
    }
}

// The Fade button: a click fades over 3 seconds; a hold opens the timing menu, and the release that
// ends the hold fades nothing, whether it comes on the button or off it (a cancelled press); a
// timing chosen in the menu fades over that time; and the next click fades again.
TEST_F(MainWindowTest, TheFadeButtonFadesOnAClickAndOffersItsTimingsOnAHold)
{
    Create();
    auto* window = qobject_cast<QQuickWindow*>(Window());
    ASSERT_NE(window, nullptr);
    // The window must be exposed for the synthetic mouse input to reach the button.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* button = qobject_cast<QQuickItem*>(Find("fadeButton"));
    QObject* menu = Find("fadeMenu");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(menu, nullptr);
    // PlaybackStarted enables the Fade button; the button's isEnabled shows when that has arrived.
    notify::SendEngineEvent(EngineEvent::PlaybackStarted, 0, "");
    ASSERT_TRUE(WaitFor([&] { return button->isEnabled(); }));
    // The fade(int) signal is declared in QML and has no C++ member pointer, so the spy uses the
    // SIGNAL macro with its signature.
    QSignalSpy fades(Window(), SIGNAL(fade(int)));
    const auto centre = [](QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    const QPoint onButton = centre(button);
    // A press with no release: the menu must open while the button is still held.
    const auto hold = [&] {
        QTest::mousePress(window, Qt::LeftButton, {}, onButton);
        EXPECT_TRUE(WaitFor([&] { return menu->property("opened").toBool(); }));
    };
    const auto closeMenu = [&] {
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_TRUE(WaitFor([&] { return !menu->property("opened").toBool(); }));
    };
    const auto fadeTimes = [&] {
        std::vector<int> times;
        for (const QList<QVariant>& call : fades)
            times.push_back(call.at(0).toInt());
        return times;
    };

    QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
    // A plain click fades over 3000 ms.
    EXPECT_EQ(fadeTimes(), std::vector<int>{3000});

    hold();
    QTest::mouseRelease(window, Qt::LeftButton, {}, onButton);
    closeMenu();
    QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
    // The hold released on the button added no fade: only the click after it did.
    EXPECT_EQ(fadeTimes(), (std::vector<int>{3000, 3000})) << "after a hold released on the button";

    hold();
    QQuickItem* fiveSeconds = nullptr;
    // The menu's third item must read "5 seconds"; it is found by index and checked by its text.
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, fiveSeconds), Q_ARG(int, 2));
    ASSERT_NE(fiveSeconds, nullptr);
    ASSERT_EQ(fiveSeconds->property("text").toString(), "5 seconds");
    // The press ends off the button, in the menu: Qt cancels it instead of clicking.
    QTest::mouseRelease(window, Qt::LeftButton, {}, centre(fiveSeconds));
    // Clicking the menu item chooses 5000 ms and closes the menu.
    QTest::mouseClick(window, Qt::LeftButton, {}, centre(fiveSeconds));
    EXPECT_TRUE(WaitFor([&] { return !menu->property("opened").toBool(); }));
    QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
    EXPECT_EQ(fadeTimes(), (std::vector<int>{3000, 3000, 5000, 3000})) << "after a hold released in the menu";
}

// ---- Guarded slots --------------------------------------------------------------------------------

// Calls every public slot and invokable method that the object's class declares below QmlController
// (or QObject), with default arguments and `event` where one takes an event; `afterEach` is called
// with the signature after each call. Returns what escaped from each call.
std::vector<std::string> WalkSlots(QObject* target, cmn::BrixEvent* event, int* walked,
                                   const std::function<void(const std::string&)>& afterEach)
{
    std::vector<std::string> escaped;
    const QMetaObject* meta = target->metaObject();
    // Methods below this index belong to QmlController or QObject, so only the class's own slots
    // and invokables are called.
    const int first = meta->inherits(&brix::qt::QmlController::staticMetaObject)
                          ? brix::qt::QmlController::staticMetaObject.methodCount()
                          : QObject::staticMetaObject.methodCount();
    // A QPointer ends the walk if a slot deleted the target.
    const QPointer<QObject> alive(target);
    for (int i = first; i < meta->methodCount() && alive; ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public ||
            (method.methodType() != QMetaMethod::Slot && method.methodType() != QMetaMethod::Method))
            continue;
        const std::string signature = std::string(meta->className()) + "::" + method.methodSignature().toStdString();
        // argv[0] is the return-value slot; nullptr discards any result.
        std::vector<void*> argv{nullptr};
        std::vector<std::pair<QMetaType, void*>> made;
        bool callable = true;
        for (int p = 0; p < method.parameterCount(); ++p) {
            const QByteArray name = method.parameterTypes().at(p);
            if (name.endsWith("BrixEvent*")) {
                // argv holds pointers to argument values, so a BrixEvent* parameter gets the
                // address of the pointer event.
                argv.push_back(&event);
                continue;
            }
            // A parameter taken by non-const reference has no meta type of its own: its value type's.
            const QMetaType type = name.endsWith('&') ? QMetaType::fromName(name.chopped(1)) : method.parameterMetaType(p);
            // create() default-constructs a value of the type on the heap; the value is destroyed
            // after the call.
            void* value = type.isValid() ? type.create() : nullptr;
            if (value == nullptr) {
                // No default value can be made (an event type): the slot is left out, and named.
                std::cout << "Not walked (no default " << name.toStdString() << "): " << signature << std::endl;
                callable = false;
                break;
            }
            made.emplace_back(type, value);
            argv.push_back(value);
        }
        if (callable) {
            try {
                // metacall runs the method directly on this thread, so any exception it throws
                // reaches the catch blocks here.
                QMetaObject::metacall(target, QMetaObject::InvokeMetaMethod, method.methodIndex(), argv.data());
            } catch (const std::exception& e) {
                escaped.push_back(signature + ": " + e.what());
            } catch (...) {
                escaped.push_back(signature);
            }
            // Counted and reported even when the call threw.
            ++*walked;
            afterEach(signature);
        }
        for (auto& [type, value] : made)
            type.destroy(value);
        // Runs the deletes a slot scheduled before the next slot runs.
        musical_test::RunDeferredDeletes();
    }
    return escaped;
}

// Every public slot of the main window's controller, of the controllers it makes for the show and of
// those they make in turn (the edit controller's lists and edit bar), called while every engine call
// throws: no exception leaves a slot (Qt would carry it to the application's last-resort handler,
// which ends the program), each slot that fails shows its own dialog, and the window goes on.
TEST_F(MainWindowTest, EverySlotSurvivesAnEngineThatThrows)
{
    Create();
    // The spy starts before SetupShow, so it sees the controllers made for the show.
    QSignalSpy made(controller_.get(), &MusicalMainController::controllerCreated);
    controller_->SetupShow();
    notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
    ASSERT_TRUE(WaitFor([&] { return MarkerRows(Window()) == 3; }));
    std::vector<QPointer<QObject>> controllers;
    for (const QList<QVariant>& call : made) {
        QObject* controller = call.at(1).value<QObject*>();
        controllers.emplace_back(controller);
        // The edit controller's song, marker and event lists and its edit bar are not announced,
        // so they are added here.
        if (auto* edit = qobject_cast<brix::qt::EditController*>(controller)) {
            controllers.emplace_back(&edit->GetSongList());
            controllers.emplace_back(&edit->GetMarkerList());
            controllers.emplace_back(&edit->GetEventList());
            controllers.emplace_back(&edit->GetEditBar());
        }
    }
    // At least six: the edit controller, its four children and at least one more announced
    // controller.
    ASSERT_GE(controllers.size(), 6u);
    cmn::BrixEvent vamp = factory_->editor->GetEventsByEventId().at("@1");
    // From here every engine call throws with the same message.
    musical_test::MakeEveryCallThrow(Fake(), "The engine failed.");
    // Each failure as it is recorded, and each error dialog as it is announced.
    std::vector<std::string> failures;
    // The previous failure log is kept and restored after the walk, so later tests log as before.
    const brix::qt::GuardedFailureLog previousLog =
        brix::qt::SetGuardedFailureLog([&](std::string_view line) { failures.emplace_back(line); });
    std::vector<QPointer<QObject>> dialogs;
    QObject::connect(controller_.get(), &MusicalMainController::controllerCreated,
                     [&dialogs](const QString& name, QObject* made) {
                         auto* dialog = qobject_cast<brix::qt::QmlController*>(made);
                         if (name == "Dialog" && dialog != nullptr && dialog->GetQmlObject() != nullptr)
                             dialogs.emplace_back(dialog->GetQmlObject());
                     });

    int walked = 0;
    std::vector<std::string> escaped;
    std::vector<std::string> unseen;
    std::size_t failuresBefore = 0;
    std::size_t dialogsBefore = 0;
    // A slot that recorded a failure but announced no dialog is listed in unseen, together with
    // its last failure.
    const auto checkDialog = [&](const std::string& signature) {
        if (failures.size() > failuresBefore && dialogs.size() == dialogsBefore)
            unseen.push_back(signature + ": " + failures.back());
        // The operator dismisses the dialog before the next slot.
        for (const QPointer<QObject>& dialog : dialogs)
            if (dialog)
                dialog->setProperty("visible", false);
        failuresBefore = failures.size();
        dialogsBefore = dialogs.size();
    };
    // The main controller comes last. Its slots, such as SetupShow, can replace the other
    // controllers, and their QPointers then skip them.
    controllers.emplace_back(controller_.get());
    for (const QPointer<QObject>& controller : controllers) {
        if (controller) {
            for (std::string& call : WalkSlots(controller, &vamp, &walked, checkDialog))
                escaped.push_back(std::move(call));
        }
    }
    brix::qt::SetGuardedFailureLog(previousLog);
    // The counts are floors, so adding slots or failures keeps the test passing while a dropped
    // walk fails it.
    EXPECT_GE(walked, 90);
    EXPECT_EQ(escaped, std::vector<std::string>{});
    EXPECT_EQ(unseen, std::vector<std::string>{});
    EXPECT_GE(failures.size(), 20u);
    EXPECT_NE(Window(), nullptr);
    controller_.reset();
}

// ---- Score ----------------------------------------------------------------------------------------

TEST_F(MainWindowTest, TheScoreShowsTheShowsPagesFollowsTheEngineAndAsksForAPageJump)
{
    auto product = FakeEngineFactory::DefaultProduct();
    product.showScore = true;
    // The pages are given out of name order, as "2", "1" and "10".
    const std::string archive = musical_test::MakeScoreArchive(
        {{"2.png", musical_test::MakePngPage(Qt::blue)}, {"1.png", musical_test::MakePngPage(Qt::red)},
         {"10.png", musical_test::MakePngPage(Qt::green)}},
        true);
    std::vector<int> lookedUp;
    Create(product, [&](NiceMock<FakeInterface>& fake) {
        fake.SetScoreTar(archive);
        ON_CALL(fake, GetCurrentSongNumber()).WillByDefault(Return("1"));
        // Each page looks up to song "1" at 960 ticks per page.
        ON_CALL(fake, LookupPage(_)).WillByDefault([&](int page) {
            lookedUp.push_back(page);
            return std::pair<std::string, unsigned int>("1", 960u * static_cast<unsigned int>(page));
        });
    });
    QObject* view = Find("scoreView");
    ASSERT_NE(view, nullptr);
    const auto pages = [&] { return view->property("imageListModel").toStringList().size(); };
    // The three images in the archive give three pages.
    EXPECT_EQ(pages(), 3);

    notify::SendEngineEvent(EngineEvent::PageNum, 3, "");
    // The engine's page 3 is expected at index 2: page numbers are one-based and indices
    // zero-based.
    EXPECT_TRUE(WaitFor([&] { return view->property("currentIndex").toInt() == 2; }));

    // pageChanged(2) passes 2 to LookupPage, which answers 960 × 2 = 1920, the tick expected in
    // the Seek.
    EXPECT_CALL(Fake(), Seek(1920u));
    QMetaObject::invokeMethod(view, "pageChanged", Q_ARG(int, 2));
    EXPECT_EQ(lookedUp, std::vector<int>{2});

    // A reload of the show replaces the pages; it never adds to them.
    controller_->SetupShow();
    EXPECT_EQ(pages(), 3);
}

// ---- Mixer ----------------------------------------------------------------------------------------

TEST_F(MainWindowTest, EachSongLoadMakesTheMixerThatProgramChangesReach)
{
    // The body runs once for each mixer setting ForEachMixerSwitch passes in.
    ForEachMixerSwitch([this](bool showMixer) {
        for (const char* song : {"1", "2"})
            notify::SendEngineEvent(EngineEvent::SongLoaded, 0, song);
        // The value packs 3 above bit 16 and 41 below; with the mixer on, it is expected to reach
        // it as "3:41".
        notify::SendEngineEvent(EngineEvent::ProgramChange, (3 << 16) | 41, "Viola");
        const std::vector<std::string> expected = showMixer ? std::vector<std::string>{"3:41"}
                                                            : std::vector<std::string>{};
        EXPECT_TRUE(WaitFor([&] { return factory_->programs == expected; })) << factory_->programs.size();
        // One mixer per song load with the mixer on, none with it off.
        EXPECT_EQ(factory_->mixersMade, showMixer ? 2 : 0);
    });
}

// The tabs beside the song list show only what the edition has: the Mixer tab comes with the mixer,
// and no tab that shows says its feature is not there.
TEST_F(MainWindowTest, TheMixerTabShowsWithTheMixerAndNoShownTabSaysItsFeatureIsMissing)
{
    ForEachMixerSwitch([this](bool showMixer) {
        QObject* tabs = Find("markerTabs");
        ASSERT_NE(tabs, nullptr);
        // The tab buttons: the items of the tab bar with a caption and a tool tip.
        std::vector<QQuickItem*> buttons;
        // An item counts as a tab button when it has a tool-tip object and a text property.
        for (QQuickItem* item : tabs->findChildren<QQuickItem*>())
            if (item->property("toolTip").value<QObject*>() != nullptr && item->property("text").isValid())
                buttons.push_back(item);
        // Exactly two tab buttons are expected, shown or hidden.
        ASSERT_EQ(buttons.size(), 2u);
        for (QQuickItem* tab : buttons) {
            const QString caption = tab->property("text").toString().trimmed();
            if (caption == "Mixer") {
                EXPECT_EQ(tab->isVisible(), showMixer);
            }
            const QString text = tab->property("toolTip").value<QObject*>()->property("text").toString();
            // Only tabs that are visible are checked, so a hidden tab's tool tip may still name a
            // missing feature.
            if (tab->isVisible()) {
                EXPECT_FALSE(text.contains("not available", Qt::CaseInsensitive)) << text.toStdString();
            }
        }
    });
}

}  // namespace
