// The main window on the real engine and the demo show, offscreen, playing into a virtual MIDI output
// device: what the operator does reaches the device, and what the engine reports reaches the window.

#include "CueReceiver.h"
#include "DemoShowWindow.h"
#include "Launcher.h"
#include "input_dialog_controller.h"
#include "ShowStore.h"

#include <OscDatagram.h>
#include <OscSettings.h>

#include <brix_core/Editor.h>
#include <brix_core/NetworkPath.h>

#include <QColor>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>

namespace {

using brix::qt::MusicalMainController;
using musical_test::DemoShowWindow;
using musical_test::QmlTest;
using musical_test::WaitFor;
using std::chrono::seconds;

class MainWindowPlaysDemo : public QmlTest {
protected:
    // The measure the window shows, as a number (0 when it shows none).
    static int Measure(const DemoShowWindow& show) { return show.Property("measure").toInt(); }
};

TEST_F(MainWindowPlaysDemo, PlayPauseContinueReleaseAndStopFromTheWindow)
{
    DemoShowWindow show(Engine());
    ASSERT_TRUE(show.WaitForSongShown("1"));
    EXPECT_TRUE(WaitFor([&] { return show.Property("songTitle") == "Overture"; }));

    // Play: notes reach the device; the playhead and the beat move; the vamp lights the continue button.
    QMetaObject::invokeMethod(show.Window(), "play");
    ASSERT_TRUE(show.device.WaitForEventCount(1, seconds(10)));
    ASSERT_TRUE(WaitFor([&] { return show.Window()->property("currentTick").toInt() > 960; }, seconds(10)));
    EXPECT_TRUE(WaitFor([&] { return show.Property("beat") == "02"; }, seconds(10)));
    EXPECT_TRUE(WaitFor([&] { return show.Window()->property("highlightContinueButton").toBool(); }, seconds(10)));
    EXPECT_TRUE(FindByName(show.Window(), "playControl")->property("pauseEnabled").toBool());

    // Pause holds the playhead; continue goes on from it.
    QMetaObject::invokeMethod(show.Window(), "pause");
    ASSERT_TRUE(WaitFor([&] { return show.Engine().GetIsPaused(); }));
    const unsigned int pausedAt = show.Engine().GetTickIndex();
    EXPECT_TRUE(WaitFor([&] { return FindByName(show.Window(), "playControl")->property("pauseToggled").toBool(); }));
    show.controller->ContinuePlay_();
    // It plays on by a quarter of a beat, counted across the vamp's jump back to its start (a pause
    // near the vamp's end goes on there).
    unsigned int lastTick = pausedAt;
    unsigned int advanced = 0;
    EXPECT_TRUE(WaitFor([&] {
        const unsigned int tick = show.Engine().GetTickIndex();
        advanced += tick > lastTick ? tick - lastTick : 0;
        lastTick = tick;
        return advanced > 240;
    }, seconds(10))) << "paused at " << pausedAt << ", advanced " << advanced;

    // The vamp over bars 1-2 holds until released; released, bar 3 and on play.
    QMetaObject::invokeMethod(show.Window(), "continueFlow");
    EXPECT_TRUE(WaitFor([&] { return Measure(show) >= 3; }, seconds(15))) << show.Property("measure").toStdString();

    // Stop: every channel gets all notes off, and the transport shows stopped.
    show.device.ClearEvents();
    QMetaObject::invokeMethod(show.Window(), "stop");
    ASSERT_TRUE(WaitFor([&] { return show.Engine().IsStopped(); }));
    EXPECT_TRUE(show.device.WaitForEventCount(16, seconds(5)));
    std::set<int> silenced;
    for (const auto& event : show.device.GetEvents())
        if ((event.status & 0xF0) == 0xB0 && event.data1 == 123)
            silenced.insert(event.status & 0x0F);
    EXPECT_EQ(silenced.size(), 16u);
    EXPECT_TRUE(WaitFor([&] { return !FindByName(show.Window(), "playControl")->property("pauseEnabled").toBool(); }));
}

TEST_F(MainWindowPlaysDemo, SongStepsAndJumpsMoveTheWindow)
{
    DemoShowWindow show(Engine());
    QMetaObject::invokeMethod(show.Window(), "nextSong");
    ASSERT_TRUE(show.WaitForSongShown("2"));
    EXPECT_TRUE(WaitFor([&] { return show.Property("songTitle") == "Harbour Lights"; }));
    EXPECT_GT(show.Window()->property("endTick").toInt(), 0);
    QMetaObject::invokeMethod(show.Window(), "prevSong");
    ASSERT_TRUE(show.WaitForSongShown("1"));
    EXPECT_TRUE(WaitFor([&] { return show.Property("songTitle") == "Overture"; }));

    QSignalSpy results(show.controller.get(), &MusicalMainController::JumpToBarResult);
    QMetaObject::invokeMethod(show.Window(), "jumpToBar", Q_ARG(QString, "11"));
    QMetaObject::invokeMethod(show.Window(), "jumpToBar", Q_ARG(QString, "99"));
    ASSERT_EQ(results.count(), 2);
    EXPECT_TRUE(results.at(0).at(0).toBool());
    EXPECT_FALSE(results.at(1).at(0).toBool());
    EXPECT_TRUE(WaitFor([&] { return Measure(show) == 11; })) << show.Property("measure").toStdString();
}

TEST_F(MainWindowPlaysDemo, ACaesuraStopsThePlayAndContinueGoesOn)
{
    DemoShowWindow show(Engine());
    show.controller->JumpToBar_("11");
    show.controller->Play_();
    ASSERT_TRUE(WaitFor([&] { return show.Property("flowControlLabel") == "Caesura"; }, seconds(10)));
    EXPECT_EQ(show.Window()->property("flowControlBackgroundColor").value<QColor>(), QColor("#DC143C"));
    ASSERT_TRUE(WaitFor([&] { return !show.Engine().GetIsPlaying(); }, seconds(10)));
    // While held there the banner keeps showing the caesura.
    QTest::qWait(300);
    EXPECT_EQ(show.Property("flowControlLabel"), "Caesura");
    const std::size_t notesAtCaesura = show.NoteOns();
    show.controller->ContinuePlay_();
    EXPECT_TRUE(WaitFor([&] { return Measure(show) == 12 && show.NoteOns() > notesAtCaesura; }, seconds(10)))
        << show.Property("measure").toStdString();
    EXPECT_TRUE(WaitFor([&] { return show.Property("flowControlLabel") != "Caesura"; }, seconds(10)));
}

// Held at a caesura, a click on the transport's "Exit Vamp" button resumes playback, as its tool tip
// says ("(1) Resume playback after Caesura ...").
TEST_F(MainWindowPlaysDemo, TheExitVampButtonResumesPlaybackAtACaesura)
{
    DemoShowWindow show(Engine());
    auto* window = qobject_cast<QQuickWindow*>(show.Window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    show.controller->JumpToBar_("11");
    show.controller->Play_();
    ASSERT_TRUE(WaitFor([&] { return show.Property("flowControlLabel") == "Caesura"; }, seconds(10)));
    ASSERT_TRUE(WaitFor([&] { return !show.Engine().GetIsPlaying(); }, seconds(10)));
    const std::size_t notesAtCaesura = show.NoteOns();

    auto* button = qobject_cast<QQuickItem*>(FindByName(show.Window(), QStringLiteral("continueButton")));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible() && button->isEnabled());
    const QPoint centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    ASSERT_TRUE(QRect(QPoint(), window->size()).contains(centre));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);

    EXPECT_TRUE(WaitFor([&] { return show.Engine().GetIsPlaying(); }, seconds(10))) << "playback did not resume";
    EXPECT_TRUE(WaitFor([&] { return Measure(show) == 12 && show.NoteOns() > notesAtCaesura; }, seconds(10)))
        << show.Property("measure").toStdString();
    EXPECT_TRUE(WaitFor([&] { return show.Property("flowControlLabel") != "Caesura"; }, seconds(10)));
}

// A song that ends without attacca stops at its end: the window shows stopped (the stop button off, no
// pause or fade, the playhead no longer following the music), and the next Space plays again.
TEST_F(MainWindowPlaysDemo, ASongPlayedToItsEndShowsStoppedAndTheNextSpacePlaysAgain)
{
    DemoShowWindow show(Engine());
    auto* window = qobject_cast<QQuickWindow*>(show.Window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(musical_test::WaitForExposed(window));
    QObject* playControl = FindByName(show.Window(), "playControl");
    auto* heardPosition = show.controller->findChild<QTimer*>("heardPositionTimer");
    ASSERT_NE(playControl, nullptr);
    ASSERT_NE(heardPosition, nullptr);
    const auto showsStopped = [&] {
        return !playControl->property("stopToggled").toBool() && !playControl->property("pauseEnabled").toBool() &&
               !playControl->property("fadeEnabled").toBool() && !heardPosition->isActive();
    };
    const auto space = [&] {
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_Space);
    };
    QSignalSpy started(show.controller.get(), &MusicalMainController::PlayStarted);
    QSignalSpy stopped(show.controller.get(), &MusicalMainController::Stopped);

    // The last bar of "2A" (6/8, two beats of 720 ticks a bar), not attacca.
    show.Engine().LoadSong("2A");
    ASSERT_TRUE(WaitFor([&] { return show.Property("songTitle") == "Harbour Lights (Reprise)"; }));
    ASSERT_EQ(show.Engine().GetAttacca("2A"), 0);
    show.Engine().SetTempoScale(2.0);
    const unsigned int lastBar = show.Engine().GetSongLength("2A") - 1440;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round == 1 ? "played to its end" : "the next Space");
        show.Engine().Seek(lastBar);
        const std::size_t notes = show.NoteOns();
        space();
        ASSERT_TRUE(WaitFor([&] { return started.count() == round; })) << "Space did not play";
        ASSERT_TRUE(WaitFor([&] { return show.Engine().IsStopped(); })) << "the song did not end";
        EXPECT_GT(show.NoteOns(), notes) << "nothing was heard";
        EXPECT_TRUE(WaitFor(showsStopped)) << "the window does not show stopped";
        EXPECT_EQ(stopped.count(), round);
    }
}

// Playback that stops on its own (here the clock cannot arm its timer) stops cleanly and tells the
// operator why in an error dialog, instead of a transport that just goes quiet.
TEST_F(MainWindowPlaysDemo, PlaybackThatStopsOnItsOwnShowsWhyInADialog)
{
    DemoShowWindow show(Engine());
    std::map<QString, QObject*> announced;
    QObject::connect(show.controller.get(), &MusicalMainController::controllerCreated, show.controller.get(),
                     [&](const QString& name, QObject* controller) { announced[name] = controller; });
    QMetaObject::invokeMethod(show.Window(), "play");
    ASSERT_TRUE(show.device.WaitForEventCount(1, seconds(10)));
    winmm_virtual::FailNextCall(winmm_virtual::Call::timeSetEvent, 0);

    ASSERT_TRUE(WaitFor([&] { return announced.count("Dialog") > 0; }, seconds(10))) << "no dialog was shown";
    auto* dialog = qobject_cast<brix::qt::QmlController*>(announced["Dialog"]);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetQmlObject()->property("title").toString(), "Playback Error");
    EXPECT_TRUE(dialog->GetQmlObject()->property("text").toString().contains("timeSetEvent"))
        << dialog->GetQmlObject()->property("text").toString().toStdString();
    EXPECT_TRUE(show.Engine().IsStopped());
    EXPECT_TRUE(WaitFor([&] { return !FindByName(show.Window(), "playControl")->property("pauseEnabled").toBool(); }));
}

TEST_F(MainWindowPlaysDemo, AFadeToStopEndsStoppedOnTheNextSong)
{
    DemoShowWindow show(Engine());
    show.controller->Play_();
    ASSERT_TRUE(show.device.WaitForEventCount(1, seconds(10)));
    show.controller->FadeToStop_(300);
    ASSERT_TRUE(show.WaitForSongShown("2"));
    EXPECT_TRUE(WaitFor([&] { return show.Property("songTitle") == "Harbour Lights"; }));
    EXPECT_TRUE(show.Engine().IsStopped());
    EXPECT_FALSE(show.Engine().GetIsFaded());
}

TEST_F(MainWindowPlaysDemo, AFadeOfTheFadeButtonGoesToTheNextSong)
{
    DemoShowWindow show(Engine());
    show.controller->Play_();
    ASSERT_TRUE(show.device.WaitForEventCount(1, seconds(10)));
    ASSERT_TRUE(WaitFor([&] { return FindByName(show.Window(), "playControl")->property("fadeEnabled").toBool(); }));
    QMetaObject::invokeMethod(show.Window(), "fade", Q_ARG(int, 300));
    ASSERT_TRUE(show.WaitForSongShown("2"));
    EXPECT_TRUE(WaitFor([&] { return show.Property("songTitle") == "Harbour Lights"; }));
    EXPECT_FALSE(show.Engine().GetIsFaded());
}

// The demo's lighting cue of song "2" (bar 14, tick 23520, "/cue/14/go") reaches a UDP receiver when
// the window plays the song with OSC on, not before its tick; a second cue a bar later never leaves,
// because Stop comes first.
TEST_F(MainWindowPlaysDemo, OutgoingCuesReachTheirDeskAtTheirTicksAndNoneAfterStop)
{
    osc_test::CueReceiver desk;
    auto show = std::make_unique<DemoShowWindow>(Engine(), true, [](const QString& data) {
        brix::osc::OscSettings(false, osc_test::FreeUdpPort())
            .Write(QDir(data).filePath("osc_settings.brix").toStdString());
    });
    CL::Editor& editor = *show->Engine().GetChangeLogEditor();
    editor.UpdateNetworks({CL::NetworkPath("Lighting desk", "lights", "127.0.0.1", desk.Port(), false)});
    editor.SelectSongLogForEditing("2");
    editor.DeleteEvent(editor.GetEventsByEventId().at("A1"));  // no chorus repeat: bar 13 runs into 14
    constexpr unsigned int kCueTick = 23520;
    editor.AddEvent(CL::Osc(kCueTick + 1440, "S9", CL::OscProperties("/cue/15/go", "lights")));
    show->Engine().LoadNewChangeLog();
    show->Engine().DoOscProcessing(true);
    show->Engine().LoadSong("2");

    // Song "2" plays 480 ticks a quarter at 96 quarters a minute.
    constexpr double kMsPerTick = 625.0 / 480.0;
    constexpr unsigned int kStart = kCueTick - 960;
    show->Engine().Seek(kStart);
    const qint64 playedAt = desk.NowMs();
    show->controller->Play_();
    ASSERT_TRUE(desk.WaitForCount(1, 20000));
    show->controller->Stop_();
    // What the engine sent before the Stop arrives before this sentinel: a busy machine may hold the
    // test past the next cue's tick, and that cue has gone out by right. Nothing may follow it.
    ASSERT_TRUE(desk.Sentinel());
    const std::size_t beforeStop = desk.All().size();
    const auto cue = desk.All().front();
    EXPECT_EQ(cue.datagram, brix::osc::BuildOscDatagram("/cue/14/go"));
    // Not early: the cue leaves with the MIDI events of its tick (the ring's lead is about 105 ms).
    EXPECT_GE(cue.atMs - playedAt, static_cast<qint64>((kCueTick - kStart) * kMsPerTick) - 20)
        << "the cue came before its tick";

    show.reset();
    ASSERT_TRUE(desk.Sentinel());
    EXPECT_EQ(desk.All().size(), beforeStop + 1) << "a cue left after Stop";
}

// ---- Reloads of the played change log -------------------------------------------------------------

std::size_t SelectedTimelineItems(const DemoShowWindow& show)
{
    std::size_t selected = 0;
    for (QQuickItem* item : show.TimelineItems())
        if (item->property("selected").toBool())
            ++selected;
    return selected;
}

QStringList MarkerLabels(const DemoShowWindow& show)
{
    QStringList labels;
    for (QQuickItem* item : show.TimelineItems())
        if (item->property("labelText").isValid())
            labels << item->property("labelText").toString().trimmed();
    return labels;
}

// Save and loading a version make the engine replace the copy of the change log it plays. Afterwards
// every timeline item and every row of the marker and event lists still selects its event, and
// nothing reads the replaced copy (under AddressSanitizer such a read stops the test).
TEST_F(MainWindowPlaysDemo, AfterSaveOrALoadedVersionEveryTimelineItemAndListRowStillSelects)
{
    DemoShowWindow show(Engine());
    ASSERT_TRUE(show.WaitForSongShown("1"));
    ASSERT_TRUE(WaitFor([&] { return !show.TimelineItems().empty(); }));
    std::map<QString, QObject*> announced;
    QObject::connect(show.controller.get(), &MusicalMainController::controllerCreated, show.controller.get(),
                     [&](const QString& name, QObject* controller) { announced[name] = controller; });
    const auto windowOf = [&](const char* name) {
        auto* qml = qobject_cast<brix::qt::QmlController*>(announced[QString::fromLatin1(name)]);
        return qml == nullptr ? nullptr : qml->GetQmlObject();
    };

    // A marker on bar 3, from the marker tool.
    QMetaObject::invokeMethod(show.Window(), "markerButtonPressed", Q_ARG(int, 2 * 1920));
    ASSERT_NE(windowOf("MarkerTool"), nullptr);
    QMetaObject::invokeMethod(windowOf("MarkerTool"), "createMarkerRequest", Q_ARG(QString, "3"), Q_ARG(int, 1),
                              Q_ARG(QString, "Quayside"));
    ASSERT_TRUE(MarkerLabels(show).contains("Quayside"));

    QObject* markerList = FindByName(show.Window(), "markerList");
    QObject* eventList = FindByName(show.Window(), "eventList");
    ASSERT_NE(markerList, nullptr);
    ASSERT_NE(eventList, nullptr);
    const auto rows = [&](QObject* list) {
        const bool markers = list == markerList;
        return static_cast<int>(musical_test::ModelColumn(
            show.Window()->property(markers ? "markerListModel" : "eventListModel").value<QObject*>(),
            markers ? "tick" : "inTime").size());
    };
    const auto selectEverything = [&] {
        const std::vector<QQuickItem*> items = show.TimelineItems();
        ASSERT_FALSE(items.empty());
        for (QQuickItem* item : items) {
            QMetaObject::invokeMethod(item, "clicked");
            EXPECT_EQ(SelectedTimelineItems(show), 1u) << "a click selects its own item";
        }
        for (int row = 0; row < rows(markerList); ++row) {
            markerList->setProperty("currentIndex", row);
            QMetaObject::invokeMethod(markerList, "itemClicked", Q_ARG(int, row));
            EXPECT_EQ(SelectedTimelineItems(show), 1u) << "marker row " << row;
        }
        ASSERT_GT(rows(eventList), 0);
        for (int row = 0; row < rows(eventList); ++row) {
            eventList->setProperty("currentIndex", row);
            EXPECT_EQ(SelectedTimelineItems(show), 1u) << "event row " << row;
        }
    };

    // Save, from the edit bar.
    QMetaObject::invokeMethod(FindByName(show.Window(), "editBar"), "saveButton");
    ASSERT_TRUE(announced.count("Dialog"));
    EXPECT_EQ(windowOf("Dialog")->property("title").toString(), "Save Complete");
    selectEverything();

    // The first version again, from the Event Log Manager: the marker is not in it.
    QMetaObject::invokeMethod(show.Window(), "changelogManagerOpened");
    ASSERT_NE(windowOf("ChangelogManager"), nullptr);
    QMetaObject::invokeMethod(windowOf("ChangelogManager"), "loadSelectedLocal", Q_ARG(int, 0));
    selectEverything();
    EXPECT_TRUE(WaitFor([&] { return !MarkerLabels(show).contains("Quayside"); }));
    show.controller.reset();
    musical_test::RunDeferredDeletes();
}

// ---- The program's close road on the real main window ---------------------------------------------

// The vamps of the overture in the engine's change log.
std::size_t OvertureVamps(MusicalMainController& main)
{
    std::size_t vamps = 0;
    for (const auto& [id, event] : main.GetInterface()->GetChangeLogEditor()->GetEventsByEventId())
        if (event.code() == codes::vamp)
            ++vamps;
    return vamps;
}

TEST_F(MainWindowPlaysDemo, SaveAndCloseKeepsTheEditForTheNextStart)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("XDG_DATA_HOME");
    const QByteArray previousShow = qgetenv(brix::qt::kShowFolderVariable);
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const std::filesystem::path show = std::filesystem::path(home.path().toStdString()) / "lanterns";
    std::filesystem::copy(BRIX_DEMO_SHOW_DIR, show, std::filesystem::copy_options::recursive);
    qputenv(brix::qt::kShowFolderVariable, QByteArray::fromStdString(show.string()));
    const auto start = [this] {
        return std::make_unique<brix::qt::Launcher>(Engine(), std::make_unique<musical_test::DemoShowFactory>(false));
    };
    const auto mainOf = [](brix::qt::Launcher& launcher) {
        return qobject_cast<MusicalMainController*>(launcher.MainWindow()->Controller());
    };

    auto launcher = start();
    MusicalMainController* main = mainOf(*launcher);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(musical_test::WaitForSongShown(*main, "1"));
    ASSERT_EQ(OvertureVamps(*main), 1u);
    for (const auto& [id, event] : main->GetInterface()->GetChangeLogEditor()->GetEventsByEventId())
        if (event.code() == codes::vamp) {
            const cmn::BrixEvent vamp = event;
            main->onBrixEditSelectedExternally(&vamp);
            break;
        }
    QMetaObject::invokeMethod(FindByName(main->GetQmlObject(), "responsiveMenu"), "deleteSelected");
    ASSERT_TRUE(main->HasUnsavedEdits());

    // Closing asks; "Save and Close" saves a new version and ends the program with status 0.
    QTimer::singleShot(0, [&] {
        qobject_cast<QQuickWindow*>(main->GetQmlObject())->close();
        ASSERT_NE(launcher->SavePromptDialog(), nullptr);
        QMetaObject::invokeMethod(launcher->SavePromptDialog()->GetQmlObject(), "accepted");
    });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(-1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The engine names its versions after the show's folder.
    EXPECT_TRUE(std::filesystem::exists(show / "lanterns-1.1.logdata"));
    launcher.reset();
    musical_test::RunDeferredDeletes();

    // The next start loads the saved version: the vamp stays deleted and nothing is unsaved.
    launcher = start();
    main = mainOf(*launcher);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(musical_test::WaitForSongShown(*main, "1"));
    EXPECT_EQ(OvertureVamps(*main), 0u);
    EXPECT_FALSE(main->HasUnsavedEdits());
    launcher.reset();
    musical_test::RunDeferredDeletes();
    qputenv("XDG_DATA_HOME", previousHome);
    qputenv(brix::qt::kShowFolderVariable, previousShow);
}

}  // namespace
