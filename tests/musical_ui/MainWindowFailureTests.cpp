// What the operator sees and what is recorded when a slot of the main window fails: the dialog, the
// error log, and a window that shows the state the engine is in.
#include "ErrorLogWriter.h"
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

class MainWindowFailureTest : public MainWindowTest {
protected:
    // The window on screen, its engine playing or stopped as `playing_` says.
    void Open(musical_test::FakeEngineFactory::Prepare prepare = {})
    {
        Create(musical_test::FakeEngineFactory::DefaultProduct(), [this, prepare](NiceMock<FakeInterface>& fake) {
            ON_CALL(fake, GetIsPlaying()).WillByDefault([this] { return playing_; });
            ON_CALL(fake, IsStopped()).WillByDefault([this] { return !playing_; });
            if (prepare)
                prepare(fake);
        });
        QObject::connect(controller_.get(), &MusicalMainController::controllerCreated, controller_.get(),
                         [this](const QString& name, QObject* made) {
                             auto* dialog = qobject_cast<brix::qt::QmlController*>(made);
                             if (name == "Dialog" && dialog != nullptr && dialog->GetQmlObject() != nullptr)
                                 dialogs_.emplace_back(dialog->GetQmlObject());
                         });
        window_ = qobject_cast<QQuickWindow*>(Window());
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }

    void Click(const char* name)
    {
        auto* item = qobject_cast<QQuickItem*>(Find(QString::fromLatin1(name)));
        ASSERT_NE(item, nullptr) << name;
        QTest::mouseClick(window_, Qt::LeftButton, {}, Centre(item));
    }

    static QPoint Centre(QQuickItem* item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    // The window's transport as its buttons show it: "playing" or "stopped".
    QString ShownTransport() const
    {
        const bool pauseEnabled = Find("pauseButton")->property("enabled").toBool();
        return pauseEnabled ? QStringLiteral("playing") : QStringLiteral("stopped");
    }

    std::vector<QString> VisibleDialogTitles() const
    {
        std::vector<QString> titles;
        for (const QPointer<QObject>& dialog : dialogs_)
            if (dialog && dialog->property("visible").toBool())
                titles.push_back(dialog->property("title").toString());
        return titles;
    }

    bool playing_ = false;
    QQuickWindow* window_ = nullptr;
    std::vector<QPointer<QObject>> dialogs_;
};

// A click on a song that cannot be loaded shows why, and the error log of the run records the
// failure with its time and the name of the slot that failed.
TEST_F(MainWindowFailureTest, ASongThatCannotLoadIsShownAndLogged)
{
    brix::qt::RunErrorLog log(DataFolder().toStdString(), "Tarn|Wick", "2.7.0 - ");
    const brix::qt::GuardedFailureLog previous =
        brix::qt::SetGuardedFailureLog([&log](std::string_view line) { log.WriteLine(line); });
    Open([](NiceMock<FakeInterface>& fake) {
        ON_CALL(fake, LoadSong(_)).WillByDefault([](const std::string& song) {
            throw std::runtime_error("Song " + song + " cannot be read.");
        });
    });
    // As a click on the second row of the song list does.
    QObject* songs = Window()->property("editPanelControl").value<QObject*>()->property("songListControl").value<QObject*>();
    ASSERT_NE(songs, nullptr);
    QMetaObject::invokeMethod(songs, "itemClicked", Q_ARG(int, 1));
    brix::qt::SetGuardedFailureLog(previous);

    EXPECT_EQ(VisibleDialogTitles(), std::vector<QString>{"Song"});
    QFile file(QString::fromStdString(log.File().string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << log.File();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("Fernwhistle Studios Error Log\n")) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3} Slot brix::qt::SongListController::ItemClicked_ failed \(Song\): )"
        R"(Song 2 cannot be read\.\n)")))
        << text.toStdString();
}

// A transport call that fails may leave the engine half way. The engine is stopped once more (which
// turns every note off) and the window shows the state the engine reports, not the one it showed.
TEST_F(MainWindowFailureTest, ATransportFailureLeavesTheEngineStoppedAndTheWindowShowingIt)
{
    using Calls = std::vector<std::string>;
    struct Case {
        const char* name;
        bool playingBefore;
        std::function<void()> operate;
        // Makes one engine call fail part way, recording the calls.
        std::function<void(NiceMock<FakeInterface>&, bool& playing, Calls& calls)> fail;
        Calls calls;
    };
    const auto fails = [] { throw std::runtime_error("MIDI port failed"); };
    const Case cases[] = {
        {"the Stop button, failing after the player stopped", true, [this] { Click("stopButton"); },
         [fails](auto& fake, bool& playing, Calls& calls) {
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
             ON_CALL(fake, Play()).WillByDefault([&, fails] {
                 calls.emplace_back("Play");
                 playing = true;
                 fails();
             });
         },
         {"Play", "Stop"}},
        {"a playhead jump, failing after the pause", true, [this] { controller_->JumpPlayheadByTicks_(480); },
         [fails](auto& fake, bool& playing, Calls& calls) {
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
    };
    ExpectSlotFailures();
    for (const Case& c : cases) {
        playing_ = c.playingBefore;
        Calls calls;
        Open([&](NiceMock<FakeInterface>& fake) {
            ON_CALL(fake, Stop()).WillByDefault([&] {
                calls.emplace_back("Stop");
                playing_ = false;
            });
            c.fail(fake, playing_, calls);
        });
        if (c.playingBefore) {
            notify::SendEngineEvent(EngineEvent::PlaybackStarted, 0, "");
            ASSERT_TRUE(musical_test::WaitFor([&] { return ShownTransport() == "playing"; })) << c.name;
        }
        c.operate();
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(ShownTransport(), "stopped") << c.name;
        EXPECT_EQ(VisibleDialogTitles(), std::vector<QString>{MusicalMainController::kSlotFailedTitle}) << c.name;
        dialogs_.clear();
        controller_.reset();
    }
}

// The stop at the end of a fade takes the Stop button's road: its failure is a dialog and a window
// that shows the stop, not the end of the program.
TEST_F(MainWindowFailureTest, AStopThatFailsAtTheEndOfAFadeIsShownAsTheStopButtonShowsIt)
{
    ExpectSlotFailures();
    playing_ = true;
    std::function<void()> fadeDone;
    Open([&](NiceMock<FakeInterface>& fake) {
        ON_CALL(fake, Fade(_, _)).WillByDefault([&](std::function<void()> done, float) { fadeDone = std::move(done); });
        ON_CALL(fake, Stop()).WillByDefault([&] {
            playing_ = false;
            throw std::runtime_error("MIDI port failed");
        });
    });
    notify::SendEngineEvent(EngineEvent::PlaybackStarted, 0, "");
    ASSERT_TRUE(musical_test::WaitFor([&] { return ShownTransport() == "playing"; }));
    controller_->FadeToStop_(1000);
    ASSERT_TRUE(fadeDone);
    std::thread fader(fadeDone);
    fader.join();
    EXPECT_TRUE(musical_test::WaitFor([&] { return !VisibleDialogTitles().empty(); }));
    EXPECT_EQ(VisibleDialogTitles(), std::vector<QString>{MusicalMainController::kSlotFailedTitle});
    EXPECT_EQ(ShownTransport(), "stopped");
}

// An engine event that fails each time it comes (many times a second while playing) shows one dialog
// until the operator dismisses it; the next failure after that shows again.
TEST_F(MainWindowFailureTest, AFailingEngineEventShowsOneDialogUntilDismissed)
{
    ExpectSlotFailures();
    Open();
    musical_test::MakeEveryCallThrow(Fake(), "The engine failed.");
    const auto songLoads = [](int times) {
        for (int i = 0; i < times; ++i)
            notify::SendEngineEvent(EngineEvent::SongLoaded, 0, "1");
    };
    songLoads(20);
    ASSERT_TRUE(musical_test::WaitFor([&] { return SlotFailures().size() >= 1; }));
    QTest::qWait(50);
    EXPECT_EQ(SlotFailures().size(), 1u);
    EXPECT_EQ(VisibleDialogTitles().size(), 1u);

    dialogs_.back()->setProperty("visible", false);
    songLoads(5);
    EXPECT_TRUE(musical_test::WaitFor([&] { return SlotFailures().size() == 2; }));
    EXPECT_EQ(VisibleDialogTitles().size(), 1u);
}

}  // namespace
