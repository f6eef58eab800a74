// The program's life in this process: a key held down reaches the program's windows once per press,
// and at the end every window the run made is deleted while the application object, and with it the
// scene graph the windows draw with, still exists.
#include "HeldKeys.h"
#include "MusicalApp.h"
#include "TarnwickPlayerFactory.h"

#include <brix_player_core/Interface.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <iterator>
#include <memory>
#include <vector>

namespace {

struct WindowCount {
    int made = 0;
    int deletedWithTheApplication = 0;
    // The Space presses that reached a window of the run from one held Space (a press, its repeats as
    // each window system sends them, the release), for each way of repeating.
    std::vector<int> heldSpacePresses;
};

// Counts the key presses that reach the object it watches.
class PressCount : public QObject {
public:
    int presses = 0;

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

// Sends `window` a Space held down, once for each way a window system sends its repeats (with the
// key's code and times, as a keyboard's), through the application, and counts the presses that reach the
// window each time.
std::vector<int> HeldSpacePresses(QWindow* window) {
    std::vector<int> presses;
    for (const brix_test::KeyRepeats repeats : brix_test::kEveryKeyRepeats) {
        PressCount count;
        window->installEventFilter(&count);
        brix_test::SendHeldKey(repeats, 4, [window](QEvent::Type type, quint64 time, bool flagged) {
            QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, brix_test::KeyCodeOf(Qt::Key_Space), 0, 0,
                          QStringLiteral(" "), flagged);
            key.setTimestamp(time);
            QCoreApplication::sendEvent(window, &key);
        });
        window->removeEventFilter(&count);
        presses.push_back(count.presses);
    }
    return presses;
}

// The product, whose engine's creation also ends the run as a quit does once the event loop runs,
// after noting every window then open and watching it for its deletion.
class QuittingFactory : public brix::qt::TarnwickPlayerFactory {
public:
    explicit QuittingFactory(WindowCount& count) : count_(count) {}

    std::unique_ptr<Interface> CreatePlayer(const QString& showDirectory,
                                            std::shared_ptr<brix::PlayerOscCallback> oscCallback) override {
        QTimer::singleShot(0, [&count = count_] {
            if (!QGuiApplication::topLevelWindows().isEmpty())
                count.heldSpacePresses = HeldSpacePresses(QGuiApplication::topLevelWindows().constFirst());
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                ++count.made;
                QObject::connect(window, &QObject::destroyed, [&count] {
                    if (QCoreApplication::instance() != nullptr)
                        ++count.deletedWithTheApplication;
                });
            }
            QCoreApplication::exit(0);
        });
        return TarnwickPlayerFactory::CreatePlayer(showDirectory, std::move(oscCallback));
    }

private:
    WindowCount& count_;
};

// Runs the program on a copy of the demo show until its engine is made, and tells what the run saw.
WindowCount RunTheProgramOnce() {
    QTemporaryDir home;
    if (!home.isValid()) {
        ADD_FAILURE() << "no temporary folder";
        return {};
    }
    const std::filesystem::path show = std::filesystem::path(home.path().toStdString()) / "lanterns";
    std::filesystem::copy(BRIX_DEMO_SHOW_DIR, show, std::filesystem::copy_options::recursive);
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("TARNWICK2_SHOW_FOLDER", QByteArray::fromStdString(show.string()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    WindowCount count;
    // With the console option, so the test's own output is not sent away with the program's.
    int argc = 2;
    char name[] = "tarnwick2";
    char console[] = "-c";
    char* argv[] = {name, console, nullptr};
    {
        brix::qt::MusicalApp app(argc, argv, std::make_unique<QuittingFactory>(count));
        EXPECT_EQ(app.ExitCode(), 0);
    }
    return count;
}

TEST(AppEnd, EveryWindowIsDeletedBeforeTheApplicationObject) {
    const WindowCount count = RunTheProgramOnce();
    EXPECT_GT(count.made, 0) << "the run made no window";
    EXPECT_EQ(count.deletedWithTheApplication, count.made);
}

TEST(AppEnd, ASpaceHeldDownReachesTheProgramsWindowsOncePerPress) {
    const WindowCount count = RunTheProgramOnce();
    ASSERT_GT(count.made, 0) << "the run made no window";
    EXPECT_EQ(count.heldSpacePresses, std::vector<int>(std::size(brix_test::kEveryKeyRepeats), 1))
        << "by way: flagged pairs, unflagged pairs, presses only";
}

}  // namespace
