// What the operator sees and what is recorded when a slot of the main window fails: the dialog, the
// error log, and a window that shows the state the engine is in.
#include "ErrorLogWriter.h"
#include "edit_controller.h"
#include "MainWindowFixture.h"
#include "guarded_slot.h"
#include "main_window_events.h"

#include <brix_core/EventObserver.h>

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using brix::qt::MusicalMainController;
using musical_test::FakeInterface;
using musical_test::MainWindowTest;
using notify::EngineEvent;
using testing::_;
using testing::NiceMock;

// Opens the main window over a fake engine whose playing state is the test's own `playing_` flag,
// and gathers each Dialog controller's QML object so tests can ask which dialogs are visible and
// with what title.
class MainWindowFailureTest : public MainWindowTest {
protected:
    // The window on screen, its engine playing or stopped as `playing_` says.
    void Open(musical_test::FakeEngineFactory::Prepare prepare = {})
    {
        // GetIsPlaying and IsStopped read `playing_` each time they are called, so a fake call
        // that flips the flag (Stop, Play, a seek) changes what the engine reports from then on.
        // The caller's prepare runs after these two defaults, so it can override them.
        Create(musical_test::FakeEngineFactory::DefaultProduct(), [this, prepare](NiceMock<FakeInterface>& fake) {
            ON_CALL(fake, GetIsPlaying()).WillByDefault([this] { return playing_; });
            ON_CALL(fake, IsStopped()).WillByDefault([this] { return !playing_; });
            if (prepare)
                prepare(fake);
        });
        // Connected after Create returns, so a dialog made during Create is not collected. A made
        // object that is not a QmlController, or has no QML object yet, is skipped. QPointer lets
        // a dialog destroyed later read as null rather than dangle.
        QObject::connect(controller_.get(), &MusicalMainController::controllerCreated, controller_.get(),
                         [this](const QString& name, QObject* made) {
                             auto* dialog = qobject_cast<brix::qt::QmlController*>(made);
                             if (name == "Dialog" && dialog != nullptr && dialog->GetQmlObject() != nullptr)
                                 dialogs_.emplace_back(dialog->GetQmlObject());
                         });
        // Clicks and the exposure wait need a QQuickWindow. Waiting for exposure makes sure items
        // have their geometry before Click maps them to the scene.
        window_ = qobject_cast<QQuickWindow*>(Window());
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    void Click(const char* name)
    {
        // The item is found by object name; a missing one fails the assertion with the name in its
        // message.
        auto* item = qobject_cast<QQuickItem*>(Find(QString::fromLatin1(name)));
        ASSERT_NE(item, nullptr) << name;
        QTest::mouseClick(window_, Qt::LeftButton, {}, Centre(item));
    }

    static QPoint Centre(QQuickItem* item)
    {
        // Maps the item's own centre into scene coordinates. For example, a 100×40 button whose
        // top-left is at scene (10,20) gives (60,40). toPoint rounds the result.
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // The window's transport as its buttons show it: "playing" or "stopped".
    QString ShownTransport() const
    {
        // The transport is read from whether the pause button is enabled. So "playing" means the
        // window believes playback runs, whatever the fake reports.
        const bool pauseEnabled = Find("pauseButton")->property("enabled").toBool();
        return pauseEnabled ? QStringLiteral("playing") : QStringLiteral("stopped");
    }

    std::vector<QString> VisibleDialogTitles() const
    {
        // Dialogs that were destroyed (null QPointer) or hidden are left out; titles keep the
        // order in which the dialogs were made.
        std::vector<QString> titles;
        for (const QPointer<QObject>& dialog : dialogs_)
            if (dialog && dialog->property("visible").toBool())
                titles.push_back(dialog->property("title").toString());
        return titles;
    }

    // Shared by the fake's GetIsPlaying/IsStopped defaults and by the cases' fake calls that start
    // or stop the player.
    bool playing_ = false;
    QQuickWindow* window_ = nullptr;
    // Every Dialog made since Open. Tests clear it between cases, before the controller is reset.
    std::vector<QPointer<QObject>> dialogs_;
};

// A click on a song that cannot be loaded shows why, and the error log of the run records the
// failure with its time and the name of the slot that failed.
TEST_F(MainWindowFailureTest, ASongThatCannotLoadIsShownAndLogged)
{
    // The run's error log writes into the test data folder. The global guarded-failure sink is
    // pointed at it before Open so the failing slot writes there, and it is restored once the
    // click is handled so later tests do not write to this file.
    brix::qt::RunErrorLog log(DataFolder().toStdString(), "Tarn|Wick", "2.7.0 - ");
    const brix::qt::GuardedFailureLog previous =
        brix::qt::SetGuardedFailureLog([&log](std::string_view line) { log.WriteLine(line); });
    Open([](NiceMock<FakeInterface>& fake) {
        // LoadSong throws with the song it was given. The logged message below reads "Song 2", so
        // a click on row index 1 asks for song "2".
        ON_CALL(fake, LoadSong(_)).WillByDefault([](const std::string& song) {
            throw std::runtime_error("Song " + song + " cannot be read.");
        });
    });
    // As a click on the second row of the song list does.
    QObject* songs = Window()->property("editPanelControl").value<QObject*>()->property("songListControl").value<QObject*>();
    ASSERT_NE(songs, nullptr);
    // invokeMethod on an object in this thread calls directly, so the failure is handled and the
    // dialog made before it returns.
    QMetaObject::invokeMethod(songs, "itemClicked", Q_ARG(int, 1));
    brix::qt::SetGuardedFailureLog(previous);

    // The dialog's title is "Song", and the log line below carries the same title in parentheses.
    EXPECT_EQ(VisibleDialogTitles(), std::vector<QString>{"Song"});
    QFile file(QString::fromStdString(log.File().string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.File();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("Fernwhistle Studios Error Log\n")) << text.toStdString();
    // Expects a timestamp with milliseconds, the slot's qualified name, the dialog title in
    // parentheses, then the exception's message and a newline.
    EXPECT_TRUE(text.contains(QRegularExpression(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} Slot brix::qt::SongListController::ItemClicked_ failed \(Song\): )"
        R"(Song 2 cannot be read\.\n)")))
        << text.toStdString();
}

// A transport command that fails may leave the engine half way: a song change or a seek may have
// stopped the player before it failed. The engine is stopped once more (which turns every note off),
// the window shows the state the engine reports, not the one it showed, and the playhead follows the
// music only when the engine still plays.
TEST_F(MainWindowFailureTest, ATransportFailureLeavesTheEngineStoppedAndTheWindowShowingIt)
{
    using Calls = std::vector<std::string>;
    using Fake = NiceMock<FakeInterface>;
    // `playingBefore` decides whether the engine and window are playing before `operate`. `calls`
    // is the exact sequence of engine calls expected, and the recovery stop is included.
    struct Case {
        const char* name;
        bool playingBefore;
        std::function<void()> operate;
        // Makes one engine call fail part way, recording the calls.
        std::function<void(Fake&, bool& playing, Calls& calls)> fail;
        Calls calls;
        // The state the window shows afterwards.
        const char* shown = "stopped";
    };
    // Each case fails with this one error.
    const auto fails = [] { throw std::runtime_error("MIDI port failed"); };
    // An engine call that stops the player on its way and then fails, as a song change does inside.
    const auto stopsThenFails = [fails](const char* call, bool& playing, Calls& calls) {
        // The returned call holds `playing` and `calls` by reference. Here they are the loop's
        // `playing_` and `calls`, so it records and stops the player in the test's own state.
        return [call, fails, &playing, &calls] {
            calls.emplace_back(call);
            playing = false;
            fails();
        };
    };
    // Receives the completion callback the fake gets from Fade, so the test decides when a fade
    // ends and on which thread.
    std::function<void()> fadeDone;
    const Case cases[] = {
        {"the Stop button, failing after the player stopped", true, [this] { Click("stopButton"); },
         [fails](auto& fake, bool& playing, Calls& calls) {
             // Stop throws only on its first call (calls size 1). The button's stop fails, and the
             // recovery stop, the second call, succeeds, giving {"Stop","Stop"}.
             ON_CALL(fake, Stop()).WillByDefault([&, fails] {
                 calls.emplace_back("Stop");
                 playing = false;
                 if (calls.size() == 1)
                     fails();
             });
         },
         {"Stop", "Stop"}},
        {"the Play button, failing after playback started", false, [this] { Click("playButton"); },
         [fails](auto& fake, bool& playing, Calls& calls) {
             // Play starts the player and then throws, so the engine plays although the command
             // failed. The loop's default Stop then stops it, and the window shows "stopped".
             ON_CALL(fake, Play()).WillByDefault([&, fails] {
                 calls.emplace_back("Play");
                 playing = true;
                 fails();
             });
         },
         {"Play", "Stop"}},
        {"a playhead jump, failing after the pause", true, [this] { controller_->JumpPlayheadByTicks_(480); },
         [fails](auto& fake, bool& playing, Calls& calls) {
             // Pause succeeds and stops the player; Seek then throws. The expected calls are
             // Pause, Seek and then the recovery Stop.
             ON_CALL(fake, Pause(_)).WillByDefault([&](bool) {
                 calls.emplace_back("Pause");
                 playing = false;
             });
             ON_CALL(fake, Seek(_)).WillByDefault([&, fails](unsigned int) {
                 calls.emplace_back("Seek");
                 fails();
             });
         },
         {"Pause", "Seek", "Stop"}},
        {"the Play button, whose playback started and cannot be stopped", false, [this] { Click("playButton"); },
         [fails](auto& fake, bool& playing, Calls& calls) {
             // Both Play and the recovery Stop throw, so `playing_` stays true. The window must
             // then show "playing", as the engine reports, with the playhead timer running.
             ON_CALL(fake, Play()).WillByDefault([&, fails] {
                 calls.emplace_back("Play");
                 playing = true;
                 fails();
             });
             ON_CALL(fake, Stop()).WillByDefault([&, fails] {
                 calls.emplace_back("Stop");
                 fails();
             });
         },
         {"Play", "Stop"}, "playing"},
        {"the Next button, failing after the song change stopped the player", true, [this] { Click("nextButton"); },
         [&](Fake& fake, bool& playing, Calls& calls) {
             ON_CALL(fake, NextSong()).WillByDefault(stopsThenFails("NextSong", playing, calls));
         },
         {"NextSong", "Stop"}},
        {"the Previous button, failing after the song change stopped the player", true,
         [this] { Click("prevButton"); },
         [&](Fake& fake, bool& playing, Calls& calls) {
             ON_CALL(fake, PrevSong()).WillByDefault(stopsThenFails("PrevSong", playing, calls));
         },
         {"PrevSong", "Stop"}},
        {"a jump to a bar, failing after the player stopped", true, [this] { controller_->JumpToBar_("5"); },
         [&](Fake& fake, bool& playing, Calls& calls) {
             // SeekToBar returns bool, so the helper is wrapped in a call of that signature.
             ON_CALL(fake, SeekToBar(_)).WillByDefault([call = stopsThenFails("SeekToBar", playing, calls)](
                                                           const std::string&) -> bool {
                 call();
                 return true;
             });
         },
         {"SeekToBar", "Stop"}},
        {"the next-bar key, failing after the player stopped", true, [this] { controller_->SeekNextBarRequested_(); },
         [&](Fake& fake, bool& playing, Calls& calls) {
             ON_CALL(fake, SeekToNextMeasure()).WillByDefault(stopsThenFails("SeekToNextMeasure", playing, calls));
         },
         {"SeekToNextMeasure", "Stop"}},
        {"the previous-bar key, failing after the player stopped", true,
         [this] { controller_->SeekPrevBarRequested_(); },
         [&](Fake& fake, bool& playing, Calls& calls) {
             ON_CALL(fake, SeekToPreviousMeasure())
                 .WillByDefault(stopsThenFails("SeekToPreviousMeasure", playing, calls));
         },
         {"SeekToPreviousMeasure", "Stop"}},
        {"the next-marker key, failing after the player stopped", true,
         [this] { controller_->SeekNextMarkerRequested_(); },
         [&](Fake& fake, bool& playing, Calls& calls) {
             ON_CALL(fake, SeekRight()).WillByDefault(stopsThenFails("SeekRight", playing, calls));
         },
         {"SeekRight", "Stop"}},
        {"the previous-marker key, failing after the player stopped", true,
         [this] { controller_->SeekPrevMarkerRequested_(); },
         [&](Fake& fake, bool& playing, Calls& calls) {
             ON_CALL(fake, SeekLeft()).WillByDefault(stopsThenFails("SeekLeft", playing, calls));
         },
         {"SeekLeft", "Stop"}},
        {"a click on the timeline, failing after the player stopped", true, [this] { controller_->SeekToTick_(960); },
         [&](Fake& fake, bool& playing, Calls& calls) {
             ON_CALL(fake, Seek(_)).WillByDefault(
                 [call = stopsThenFails("Seek", playing, calls)](unsigned int) { call(); });
         },
         {"Seek", "Stop"}},
        {"the Fade button, whose next song fails once the fade is done", true,
         [&, this] {
             // Clicking Fade only stores the callback. Calling it ends the fade on the test
             // thread, which moves on to the next song, and the wait lets the dialog appear.
             Click("fadeButton");
             ASSERT_TRUE(fadeDone);
             fadeDone();
             ASSERT_TRUE(musical_test::WaitFor([&] { return !VisibleDialogTitles().empty(); }));
         },
         [&](Fake& fake, bool& playing, Calls& calls) {
             ON_CALL(fake, Fade(_, _)).WillByDefault([&](std::function<void()> done, float) {
                 fadeDone = std::move(done);
             });
             ON_CALL(fake, GetIsFaded()).WillByDefault(testing::Return(true));
             ON_CALL(fake, NextSong()).WillByDefault(stopsThenFails("NextSong", playing, calls));
         },
         {"NextSong", "Stop"}},
    };
    // Every case in the loop shows a dialog with this title.
    ExpectSlotFailures(MusicalMainController::kSlotFailedTitle);
    for (const Case& c : cases) {
        // Set before Open so the fake reports the right state from its first query.
        playing_ = c.playingBefore;
        Calls calls;
        Open([&](NiceMock<FakeInterface>& fake) {
            // The default Stop records itself and stops the player. It is registered before
            // `c.fail`, so a case's own Stop default wins, because gMock uses the newest matching
            // ON_CALL.
            ON_CALL(fake, Stop()).WillByDefault([&] {
                calls.emplace_back("Stop");
                playing_ = false;
            });
            c.fail(fake, playing_, calls);
        });
        if (c.playingBefore) {
            // The engine's PlaybackStarted event is what makes the window show "playing"; the wait
            // confirms it before the operation runs.
            notify::SendEngineEvent(EngineEvent::PlaybackStarted, 0, "");
            ASSERT_TRUE(musical_test::WaitFor([&] { return ShownTransport() == "playing"; })) << c.name;
        }
        c.operate();
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(ShownTransport(), c.shown) << c.name;
        // The heard-position timer must run exactly when the window shows "playing": the playhead
        // follows the music only while the engine still plays.
        auto* heardPosition = controller_->findChild<QTimer*>("heardPositionTimer");
        ASSERT_NE(heardPosition, nullptr);
        EXPECT_EQ(heardPosition->isActive(), ShownTransport() == "playing") << c.name;
        EXPECT_EQ(VisibleDialogTitles(), std::vector<QString>{MusicalMainController::kSlotFailedTitle}) << c.name;
        // Dropping the dialogs and the controller closes this window, so the next case opens a
        // fresh one with a new fake.
        dialogs_.clear();
        controller_.reset();
    }
}

// The stop at the end of a fade takes the Stop button's road: its failure is a dialog and a window
// that shows the stop, not the end of the program.
TEST_F(MainWindowFailureTest, AStopThatFailsAtTheEndOfAFadeIsShownAsTheStopButtonShowsIt)
{
    ExpectSlotFailures(MusicalMainController::kSlotFailedTitle);
    playing_ = true;
    std::function<void()> fadeDone;
    Open([&](NiceMock<FakeInterface>& fake) {
        // Stores the fade's completion callback without calling it.
        ON_CALL(fake, Fade(_, _)).WillByDefault([&](std::function<void()> done, float) { fadeDone = std::move(done); });
        // Stop reports the player stopped and then throws, so the window should show "stopped"
        // alongside the dialog.
        ON_CALL(fake, Stop()).WillByDefault([&] {
            playing_ = false;
            throw std::runtime_error("MIDI port failed");
        });
    });
    notify::SendEngineEvent(EngineEvent::PlaybackStarted, 0, "");
    ASSERT_TRUE(musical_test::WaitFor([&] { return ShownTransport() == "playing"; }));
    controller_->FadeToStop_(1000);
    ASSERT_TRUE(fadeDone);
    // The fade's end runs on another thread, as an engine callback would. It is joined before the
    // wait, and the dialog must still reach the window through its event loop.
    std::thread fader(fadeDone);
    fader.join();
    EXPECT_TRUE(musical_test::WaitFor([&] { return !VisibleDialogTitles().empty(); }));
    EXPECT_EQ(VisibleDialogTitles(), std::vector<QString>{MusicalMainController::kSlotFailedTitle});
    EXPECT_EQ(ShownTransport(), "stopped");
}

// A failure the window shows in a dialog, whatever its title, is recorded with it in the error log:
// the dialog and its line come from one place.
TEST_F(MainWindowFailureTest, EveryFailureShownInADialogIsRecorded)
{
    // One title for each of the three cases below.
    ExpectSlotFailures("Save Failed", "Edit Failed", "Playback Error");
    struct Case {
        const char* name;
        musical_test::FakeEngineFactory::Prepare prepare;
        std::function<void()> operate;
        QString title;
        std::string recorded;
    };
    // Filled by the controllerCreated connection in each case; reset to null after each one.
    brix::qt::EditController* edit = nullptr;
    const Case cases[] = {
        {"a Save that fails",
         [](NiceMock<FakeInterface>& fake) {
             // The expected record joins the dialog's own text with the exception's message.
             ON_CALL(fake, SaveChangelog(_, _)).WillByDefault([](std::uint16_t, std::uint16_t) -> std::string {
                 throw std::runtime_error("The disk is full.");
             });
         },
         [this] { controller_->onSaveButton(); }, "Save Failed",
         " Failure shown (Save Failed): The edits could not be saved. The disk is full."},
        {"an edit the editor refuses", {},
         [&, this] { edit->onBrixEditEventFloatValues(factory_->editor->GetEventsByEventId().at("F1"), 3.0); },
         "Edit Failed", " Failure shown (Edit Failed): "},
        {"a playback error the engine reports", {},
         [this] {
             notify::SendEngineEvent(EngineEvent::PlaybackError, 0, "The MIDI port went away.");
             ASSERT_TRUE(musical_test::WaitFor([&] { return !VisibleDialogTitles().empty(); }));
         },
         "Playback Error", " Failure shown (Playback Error): The MIDI port went away."},
    };
    for (const Case& c : cases) {
        Open(c.prepare);
        // The show's windows made anew, so that the test holds the edit controller.
        QObject::connect(controller_.get(), &MusicalMainController::controllerCreated, controller_.get(),
                         [&edit](const QString& name, QObject* made) {
                             if (name == "Edit")
                                 edit = qobject_cast<brix::qt::EditController*>(made);
                         });
        controller_->SetupShow();
        ASSERT_NE(edit, nullptr);
        // Loading song "1" fills the editor's events. The wait makes sure F1 exists, because the
        // edit case reads it with at(), which throws when the key is missing.
        notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
        ASSERT_TRUE(musical_test::WaitFor([&] { return factory_->editor->GetEventsByEventId().count("F1") == 1; }));
        // Counting beforehand lets each case check exactly one new record.
        const std::size_t before = SlotFailures().size();

        c.operate();

        EXPECT_EQ(VisibleDialogTitles(), std::vector<QString>{c.title}) << c.name;
        ASSERT_EQ(SlotFailures().size(), before + 1) << c.name;
        EXPECT_THAT(SlotFailures().back(), testing::HasSubstr(c.recorded)) << c.name;
        dialogs_.clear();
        edit = nullptr;
        controller_.reset();
    }
}

// An engine event that fails each time it comes (many times a second while playing) shows one dialog
// until the operator dismisses it; the next failure after that shows again.
TEST_F(MainWindowFailureTest, AFailingEngineEventShowsOneDialogUntilDismissed)
{
    ExpectSlotFailures(MusicalMainController::kSlotFailedTitle);
    Open();
    // From here every fake call throws, so each SongLoaded the window handles fails.
    musical_test::MakeEveryCallThrow(Fake(), "The engine failed.");
    const auto songLoads = [](int times) {
        for (int i = 0; i < times; ++i)
            notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
    };
    // Every failure is recorded, each as its event is handled; the dialog shows once.
    songLoads(20);
    // Waits for at least 20 records, then requires exactly 20: one for each event and no extras.
    ASSERT_TRUE(musical_test::WaitFor([&] { return SlotFailures().size() >= 20; }));
    EXPECT_EQ(SlotFailures().size(), 20u);
    // Twenty failures made only one dialog.
    EXPECT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(VisibleDialogTitles().size(), 1u);

    // Hiding the dialog stands for its dismissal. The next five failures then make a second
    // dialog, so two have been made and only the new one is visible.
    dialogs_.back()->setProperty("visible", false);
    songLoads(5);
    ASSERT_TRUE(musical_test::WaitFor([&] { return SlotFailures().size() >= 25; }));
    EXPECT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(VisibleDialogTitles().size(), 1u);
}

}  // namespace
