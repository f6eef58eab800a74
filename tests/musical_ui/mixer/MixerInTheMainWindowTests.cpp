// The product's mixer in the main window on the demo show: at a song change the new song's rows are
// drawn, and take presses, before the rest of the song's work holds the GUI thread.

#include "DemoShowWindow.h"
#include "QmlTest.h"

#include <MixerControllerTW.h>
#include <MixerFixture.h>
#include <guarded_slot.h>

#include <brix_tarnwick/TarnwickInterface.h>

#include <QCoreApplication>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <functional>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using musical_test::DemoShowWindow;
using musical_test::WaitFor;

// What the mixer view showed each time the window's end tick changed.
class MixerAtEndTick : public QObject {
    Q_OBJECT

public:
    explicit MixerAtEndTick(QObject* mixerView) : mixerView_(mixerView) {}

    // Whether the mixer's rows were drawn (they take presses), and for which song.
    std::vector<std::pair<bool, std::string>> seen;

public slots:
    void Record()
    {
        seen.emplace_back(mixerView_->property("rowsDrawn").toBool(),
                          mixerView_->property("drawnSong").toString().toStdString());
    }

private:
    QObject* mixerView_;
};

class MixerInTheMainWindow : public musical_test::QmlTest {};

// The song's work shows first in the window's end tick: by then the mixer shows the new song's rows and
// takes presses on them.
TEST_F(MixerInTheMainWindow, TheNewSongsRowsTakePressesBeforeTheSongsWork)
{
    DemoShowWindow show(Engine(), false, {},
                        [](QObject* view, QQmlEngine* qml, std::shared_ptr<Interface> engine,
                           std::shared_ptr<brix::AppSettings> settings) {
                            return std::make_unique<brix::qt::MixerControllerTW>(view, qml, std::move(engine),
                                                                                 std::move(settings));
                        });
    ASSERT_TRUE(musical_test::WaitForExposed(show.Window()));
    auto* mixer = show.Window()->property("mixerControl").value<QObject*>();
    ASSERT_NE(mixer, nullptr);
    ASSERT_TRUE(show.WaitForSongShown("1"));
    ASSERT_TRUE(WaitFor([&] { return mixer->property("rowsDrawn").toBool(); }, musical_test::kSongWorkWait));

    // The work waits for the rows however slow the machine draws: the longest wait (for a window that
    // draws nothing) is not what this test is about.
    auto* longestWait = show.controller->findChild<QTimer*>(QStringLiteral("songWorkTimer"));
    ASSERT_NE(longestWait, nullptr);
    longestWait->setInterval(3'600'000);
    MixerAtEndTick atWork(mixer);
    ASSERT_TRUE(QObject::connect(show.Window(), SIGNAL(endTickChanged()), &atWork, SLOT(Record())));
    QMetaObject::invokeMethod(show.Window(), "nextSong");
    ASSERT_TRUE(show.WaitForSongShown("2"));
    ASSERT_FALSE(atWork.seen.empty());
    EXPECT_EQ(show.Property("songTitle"), "Harbour Lights");
    EXPECT_EQ(atWork.seen, (std::vector<std::pair<bool, std::string>>{{true, "2"}}));
}

// The operator clicks Overture's Piano mute, or Tabs to Piano's fader and presses Left (a key the
// window's shortcuts leave to the control), at each step of the window's song change to "Harbour
// Lights", each input delivered at once with nothing of the event loop between (a click as one burst
// of the pointer's move, press and release): after the engine has loaded the song, before the window
// has handled that; once the window has made the new song's mixer, before a frame has drawn its rows;
// once a frame has. Each is refused, in the mixer's notice and the error log, or acts on the rows
// drawn: never dropped without a word, and nothing of the new song changes before its rows are drawn.
class MixerInTheMainWindowAcrossASongChange : public MixerInTheMainWindow {
protected:
    void SetUp() override
    {
        MixerInTheMainWindow::SetUp();
        previousLog_ =
            brix::qt::SetGuardedFailureLog([this](std::string_view line) { failures_.emplace_back(line); });
    }
    void TearDown() override
    {
        brix::qt::SetGuardedFailureLog(previousLog_);
        MixerInTheMainWindow::TearDown();
    }

    std::vector<std::string> failures_;

private:
    brix::qt::GuardedFailureLog previousLog_;
};

TEST_F(MixerInTheMainWindowAcrossASongChange, AClickOrAKeyAtEachStepIsRefusedOrActsOnTheRowsDrawn)
{
    const char* const refused = "The mixer change was not made: song 2 was loaded while the mixer showed song 1.";
    const struct {
        const char* what;
        const char* control;  // Piano's control of that objectName (the first row in both songs)
        bool byKey;
        std::function<bool(const TrackMix& before, const TrackMix& now)> acted;  // on song "2"'s Piano
    } inputs[] = {
        {"a click on Piano's mute", "trackMute", false,
         [](const TrackMix& before, const TrackMix& now) { return !before.isMuted && now.isMuted; }},
        {"Tab to Piano's fader and Left", "volumeSlider", true,
         [](const TrackMix& before, const TrackMix& now) { return now.volume < before.volume; }},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        DemoShowWindow show(Engine(), false, {},
                            [](QObject* view, QQmlEngine* qml, std::shared_ptr<Interface> engine,
                               std::shared_ptr<brix::AppSettings> settings) {
                                return std::make_unique<brix::qt::MixerControllerTW>(view, qml, std::move(engine),
                                                                                     std::move(settings));
                            });
        auto* window = qobject_cast<QQuickWindow*>(show.Window());
        ASSERT_TRUE(musical_test::WaitForExposed(window));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        auto* mixer = show.Window()->property("mixerControl").value<QQuickItem*>();
        ASSERT_NE(mixer, nullptr);
        FindByName(show.Window(), QStringLiteral("markerTabs"))->setProperty("currentIndex", 1);
        ASSERT_TRUE(WaitFor([&] {
            return mixer->isVisible() && mixer->property("rowsDrawn").toBool() &&
                   mixer->property("drawnSong").toString() == "1";
        }));
        auto& engine = dynamic_cast<TarnwickInterface&>(show.Engine());
        // Piano's control of the rows the view has now.
        const auto control = [&]() -> QQuickItem* {
            const auto named = [](QQuickItem* root, const std::function<bool(QQuickItem*)>& keep) {
                const std::vector<QQuickItem*> found = DemoShowWindow::ItemsBelow(root, keep);
                return found.size() == 1 ? found.front() : nullptr;
            };
            QQuickItem* piano =
                named(mixer, [](QQuickItem* item) { return item->property("trackName").toString() == "Piano"; });
            return piano == nullptr ? nullptr : named(piano, [&](QQuickItem* item) {
                return item->objectName() == QLatin1String(input.control);
            });
        };
        QQuickItem* overtures = control();
        ASSERT_NE(overtures, nullptr);
        const QPoint at = overtures->mapToScene(QPointF(overtures->width() / 2, overtures->height() / 2)).toPoint();
        const QPoint off = mixer->mapToScene(QPointF(mixer->width() - 2, 2)).toPoint();
        auto* reset = qobject_cast<QQuickItem*>(FindByName(mixer, QStringLiteral("resetMixer")));
        ASSERT_NE(reset, nullptr);
        const auto key = [&](Qt::Key code) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
                qt_handleKeyEvent(window, type, code, Qt::NoModifier);
        };
        // The click; or the focus taken by Tab from the mixer's Reset to the control, and the key.
        const auto act = [&] {
            if (!input.byKey) {
                mixer_test::BurstClick(window, off, at);
                // The pointer leaves the rows again.
                mixer_test::MovePointer(window, off);
                return;
            }
            QQuickItem* target = control();
            ASSERT_NE(target, nullptr);
            reset->forceActiveFocus();
            for (int tabs = 0; tabs < 20 && !target->hasActiveFocus(); ++tabs)
                key(Qt::Key_Tab);
            ASSERT_TRUE(target->hasActiveFocus()) << "Tab never reached the control";
            key(Qt::Key_Left);
        };
        const auto song2 = [&] {
            std::vector<std::pair<bool, int>> tracks;
            for (const auto& [id, track] : engine.GetSongMix("2").tracks)
                tracks.emplace_back(track.isMuted, track.volume);
            return tracks;
        };
        const auto expectRefused = [&](const char* step) {
            SCOPED_TRACE(step);
            const auto before = song2();
            const std::size_t told = failures_.size();
            mixer->setProperty("notice", QString());
            act();
            EXPECT_EQ(mixer->property("notice").toString().toStdString(), refused);
            ASSERT_EQ(failures_.size(), told + 1);
            EXPECT_NE(failures_.back().find(refused), std::string::npos) << failures_.back();
            EXPECT_EQ(song2(), before);
        };

        // The engine has loaded the song; its report waits in the window's queue.
        show.Engine().LoadSong("2");
        ASSERT_EQ(engine.GetCurrentSongNumber(), "2");
        expectRefused("the engine on song 2, the window not yet told");
        // The report, and nothing else of the event loop: the new song's mixer is made, undrawn.
        QCoreApplication::sendPostedEvents(show.controller.get(), QEvent::MetaCall);
        ASSERT_FALSE(mixer->property("rowsDrawn").toBool());
        ASSERT_EQ(mixer->property("mixerModel").value<QObject*>()->property("song").toString(), "2");
        expectRefused("song 2's mixer made, its rows not drawn");
        ASSERT_TRUE(WaitFor([&] { return mixer->property("rowsDrawn").toBool(); }));
        const TrackMix before = engine.GetSongMix("2").tracks.at(0);
        const std::size_t told = failures_.size();
        act();
        EXPECT_TRUE(input.acted(before, engine.GetSongMix("2").tracks.at(0)));
        EXPECT_EQ(failures_.size(), told);
    }
}

}  // namespace

#include "MixerInTheMainWindowTests.moc"
