// The main window on the real engine of the demo show with its song list emptied, offscreen: every
// transport key and button, the edit tools, the position moves the remote controls ask for and a
// change-log version loaded either refuse in the dialog that shows a failed slot, saying why, or do
// nothing; the window goes on answering and the engine stays stopped with nothing sent.

#include "DemoShowWindow.h"
#include "ShowWithoutSongs.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using brix::qt::MusicalMainController;
using musical_test::DemoShowWindow;
using musical_test::QmlTest;
using musical_test::WaitFor;

class MainWindowWithoutSongs : public QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        show_ = std::make_unique<DemoShowWindow>(Engine(), false, nullptr, nullptr, brix_test::EmptyTheSongList);
        QObject::connect(show_->controller.get(), &MusicalMainController::controllerCreated, show_->controller.get(),
                         [this](const QString& name, QObject* made) {
                             auto* controller = qobject_cast<brix::qt::QmlController*>(made);
                             if (controller == nullptr)
                                 return;
                             if (name == "Dialog")
                                 dialogs_.emplace_back(controller->GetQmlObject());
                             else
                                 windows_[name] = controller->GetQmlObject();
                         });
        window_ = qobject_cast<QQuickWindow*>(show_->Window());
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(musical_test::WaitForExposed(window_));
        ASSERT_TRUE(show_->Engine().GetSongNamesBySongNumber().empty());
    }
    void TearDown() override
    {
        show_.reset();
        QmlTest::TearDown();
    }

    // The main window active, as the operator's next key finds it.
    void Activate()
    {
        window_->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Activate();
        QTest::keyClick(window_, key, modifiers);
    }
    void Click(const char* name)
    {
        auto* item = qobject_cast<QQuickItem*>(QmlTest::FindByName(show_->Window(), QString::fromLatin1(name)));
        ASSERT_NE(item, nullptr) << name;
        Activate();
        QTest::mouseClick(window_, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // The texts of the dialogs shown since the last call, each closed as the operator closes it (Return
    // on it), in the order they came.
    std::vector<std::string> TakeDialogs()
    {
        std::vector<std::string> texts;
        for (const QPointer<QObject>& dialog : dialogs_) {
            if (!dialog || !dialog->property("visible").toBool())
                continue;
            texts.push_back(
                (dialog->property("title").toString() + ": " + dialog->property("text").toString()).toStdString());
            auto* window = qobject_cast<QWindow*>(dialog.data());
            EXPECT_TRUE(window != nullptr && musical_test::WaitForExposed(window));
            if (window != nullptr)
                QTest::keyClick(window, Qt::Key_Return);
            EXPECT_TRUE(WaitFor([&] { return !dialog || !dialog->property("visible").toBool(); }));
        }
        dialogs_.clear();
        return texts;
    }

    std::unique_ptr<DemoShowWindow> show_;
    QQuickWindow* window_ = nullptr;
    std::vector<QPointer<QObject>> dialogs_;
    std::map<QString, QPointer<QObject>> windows_;
};

// What a step shows: the failed slot's dialog with the refusal, or nothing.
std::string Refused(const char* refusal)
{
    return std::string("Something Went Wrong: ") + refusal;
}
const char* const kPlay = "Play was refused: no song is loaded.";
const char* const kMarkerStep = "The marker step was refused: no song is loaded.";
const char* const kBarStep = "The bar step was refused: no song is loaded.";
const char* const kSeek = "The seek was refused: no song is loaded.";
const char* const kEditing = "Editing was refused: no song is loaded.";

TEST_F(MainWindowWithoutSongs, EveryTransportKeyAndButtonIsRefusedOrDoesNothingAndTheWindowGoesOn)
{
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> shown;
    };
    MusicalMainController& main = *show_->controller;
    QSignalSpy barResults(&main, &MusicalMainController::JumpToBarResult);
    const std::vector<Step> steps = {
        // The keys of the Player menu and the other keys of the window.
        {"Space: Play/Pause", [&] { Key(Qt::Key_Space); }, {Refused(kPlay)}},
        {"Shift+Space: Stop", [&] { Key(Qt::Key_Space, Qt::ShiftModifier); }, {}},
        {"Right: Advance", [&] { Key(Qt::Key_Right); }, {}},
        {"Period: next marker", [&] { Key(Qt::Key_Period); }, {Refused(kMarkerStep)}},
        {"Comma: previous marker", [&] { Key(Qt::Key_Comma); }, {Refused(kMarkerStep)}},
        {"Shift+Period: next bar", [&] { Key(Qt::Key_Period, Qt::ShiftModifier); }, {Refused(kBarStep)}},
        {"Shift+Comma: previous bar", [&] { Key(Qt::Key_Comma, Qt::ShiftModifier); }, {Refused(kBarStep)}},
        {"Ctrl+A: select all", [&] { Key(Qt::Key_A, Qt::ControlModifier); }, {}},
        {"Delete", [&] { Key(Qt::Key_Delete); }, {}},
        {"Ctrl+Z: undo", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }, {}},
        {"Q: selection start to the centre", [&] { Key(Qt::Key_Q); }, {}},
        {"Equal: zoom in", [&] { Key(Qt::Key_Equal); }, {}},
        {"Minus: zoom out", [&] { Key(Qt::Key_Minus); }, {}},
        // The transport bar.
        {"Prev", [&] { Click("prevButton"); }, {Refused("The previous song was refused: no song is loaded.")}},
        {"Next", [&] { Click("nextButton"); }, {Refused("The next song was refused: no song is loaded.")}},
        {"Stop", [&] { Click("stopButton"); }, {}},
        {"Play", [&] { Click("playButton"); }, {Refused(kPlay)}},
        {"Pause (disabled while stopped)", [&] { Click("pauseButton"); }, {}},
        {"Exit Vamp", [&] { Click("continueButton"); }, {}},
        {"Fade (disabled while stopped)", [&] { Click("fadeButton"); }, {}},
        // The edit tools of the edit bar.
        {"Caesura tool", [&] { Click("caesuraButton"); }, {Refused(kEditing)}},
        {"Click tool", [&] { Click("clickButton"); }, {Refused(kEditing)}},
        {"Cut tool", [&] { Click("cutButton"); }, {Refused(kEditing)}},
        {"Marker tool", [&] { Click("markerButton"); }, {Refused(kEditing)}},
        {"Repeat tool", [&] { Click("repeatButton"); }, {Refused(kEditing)}},
        {"Skip tool", [&] { Click("skipButton"); }, {Refused(kEditing)}},
        {"Tempo tool", [&] { Click("tempoButton"); }, {Refused(kEditing)}},
        {"Transpose tool", [&] { Click("transposeButton"); }, {Refused(kEditing)}},
        {"Vamp tool", [&] { Click("vampButton"); }, {Refused(kEditing)}},
        // What the OSC and MIDI remote controls ask of the window.
        {"a playhead jump", [&] { main.JumpPlayheadByTicks_(960); }, {Refused(kSeek)}},
        {"a seek to a tick", [&] { main.SeekToTick_(1920); }, {Refused(kSeek)}},
        {"a fade while stopped", [&] { main.Fade_(1000); }, {}},
        {"a jump to bar 1", [&] { QMetaObject::invokeMethod(show_->Window(), "jumpToBar", Q_ARG(QString, "1")); }, {}},
        // A change-log version loaded from the Event Log Manager: there is no song to show it on.
        {"a change-log version loaded",
         [&] {
             QMetaObject::invokeMethod(show_->Window(), "changelogManagerOpened");
             ASSERT_TRUE(windows_["ChangelogManager"]);
             QMetaObject::invokeMethod(windows_["ChangelogManager"], "loadSelectedLocal", Q_ARG(int, 0));
         },
         {}},
    };
    EXPECT_EQ(TakeDialogs(), std::vector<std::string>{}) << "on opening";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(TakeDialogs(), step.shown);
        EXPECT_TRUE(show_->Engine().IsStopped());
        EXPECT_EQ(show_->Engine().GetCurrentSongNumber(), "");
    }
    ASSERT_EQ(barResults.count(), 1);
    EXPECT_FALSE(barResults.at(0).at(0).toBool()) << "no bar 1 without a song";
    EXPECT_EQ(show_->Engine().GetLogVersion(), "1.0");
    EXPECT_EQ(show_->NoteOns(), 0u);
    EXPECT_FALSE(QmlTest::FindByName(show_->Window(), "playControl")->property("pauseEnabled").toBool());
    // The window still answers its keys.
    Key(Qt::Key_Space);
    EXPECT_EQ(TakeDialogs(), std::vector<std::string>{Refused(kPlay)});
}

}  // namespace
