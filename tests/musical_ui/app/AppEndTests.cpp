// The end of the program's life in this process: every window the run made is deleted while the
// application object, and with it the scene graph the windows draw with, still exists.
#include "MusicalApp.h"
#include "TarnwickPlayerFactory.h"

#include <brix_player_core/Interface.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <memory>

namespace {

struct WindowCount {
    int made = 0;
    int deletedWithTheApplication = 0;
};

// The product, whose engine's creation also ends the run as a quit does once the event loop runs,
// after noting every window then open and watching it for its deletion.
class QuittingFactory : public brix::qt::TarnwickPlayerFactory {
public:
    explicit QuittingFactory(WindowCount& count) : count_(count) {}

    std::unique_ptr<Interface> CreatePlayer(const QString& showDirectory,
                                            std::shared_ptr<brix::PlayerOscCallback> oscCallback) override {
        QTimer::singleShot(0, [&count = count_] {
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

TEST(AppEnd, EveryWindowIsDeletedBeforeTheApplicationObject) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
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
        ASSERT_EQ(app.ExitCode(), 0);
    }
    EXPECT_GT(count.made, 0) << "the run made no window";
    EXPECT_EQ(count.deletedWithTheApplication, count.made);
}

}  // namespace
