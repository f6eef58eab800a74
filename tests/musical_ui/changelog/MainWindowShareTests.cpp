// The change-log versions as the operator makes them from the main window, on the product's engine and
// a copy of the demo show, against an in-process show server: what the next start of the show opens.

#include "DemoShowWindow.h"
#include "QmlTest.h"
#include "ShowServer.h"
#include "edit_controller.h"
#include "guarded_slot.h"

#include <brix_core/Editor.h>

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using brix::qt::MusicalMainController;
using musical_test::WaitFor;

class MainWindowShareTest : public musical_test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        ASSERT_TRUE(home_.isValid());
        previousHome_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home_.path().toUtf8());
        show_ = std::filesystem::path(home_.path().toStdString()) / "lanterns";
        std::filesystem::copy(BRIX_DEMO_SHOW_DIR, show_, std::filesystem::copy_options::recursive);
        previousLog_ = brix::qt::SetGuardedFailureLog([this](std::string_view line) { failures_.emplace_back(line); });
    }
    void TearDown() override
    {
        controller_.reset();
        musical_test::RunDeferredDeletes();
        brix::qt::SetGuardedFailureLog(std::move(previousLog_));
        qputenv("XDG_DATA_HOME", previousHome_);
        QmlTest::TearDown();
    }

    // Starts the program's main window on the show, in edit mode, as the operator opens it.
    void Start(const std::string& server)
    {
        controller_.reset();
        musical_test::RunDeferredDeletes();
        brix::networking::ServerSettings settings{server, brix::networking::ServerRoute::Request, {"Quay", "token"},
                                                  {std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)}};
        controller_ = std::make_unique<MusicalMainController>(
            Engine(), &factory_,
            brix::qt::CurrentShow{QString::fromStdString(show_.string()), QStringLiteral("Lanterns on the Quay"),
                                  QStringLiteral("Brix Demo Company"), settings});
        auto* window = qobject_cast<QQuickWindow*>(controller_->GetQmlObject());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The show's windows are made anew, as a reload does, so that the test holds the edit controller
        // (the first set-up runs inside the constructor, before a test can listen).
        edit_ = nullptr;
        QObject::connect(controller_.get(), &MusicalMainController::controllerCreated, controller_.get(),
                         [this](const QString& name, QObject* made) {
                             if (name == "Edit")
                                 edit_ = qobject_cast<brix::qt::EditController*>(made);
                         });
        controller_->SetupShow();
        ASSERT_NE(edit_, nullptr);
        // The first song is loaded and selected for editing.
        ASSERT_TRUE(musical_test::WaitForSongShown(*controller_, "1"));
        controller_->SetAdminPermission(true);
    }

    // A marker named `name` on the song shown, made as the marker tool makes it.
    void Edit(const std::string& name, std::uint32_t tick)
    {
        ASSERT_TRUE(edit_->onBrixMakeEvent(CL::Marker(tick, name, ""))) << name;
    }

    // Presses a button of the main window, once the operator has dismissed the dialogs shown before.
    void Click(const char* name)
    {
        auto* window = qobject_cast<QQuickWindow*>(controller_->GetQmlObject());
        for (QWindow* shown : QGuiApplication::topLevelWindows())
            if (shown != window && shown->isVisible())
                shown->setVisible(false);
        auto* button = qobject_cast<QQuickItem*>(FindByName(window, QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(WaitFor([&] { return button->isEnabled(); })) << name << " stays off";
        QTest::mouseClick(window, Qt::LeftButton, {},
                          button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }

    // The markers of the change log that the engine loaded.
    std::set<std::string> Markers() const
    {
        std::set<std::string> names;
        CL::Editor* editor = controller_->GetInterface()->GetChangeLogEditor();
        if (editor == nullptr)
            return names;
        for (const CL::SongLog& song : editor->GetChangeLog().GetSongLogs())
            for (const cmn::BrixEvent& event : song.GetAllEvents())
                names.insert(event.value());
        return names;
    }

    std::string LoadedFile() const
    {
        return std::filesystem::path(controller_->GetInterface()->GetChangelogFilename()).filename().string();
    }

    QTemporaryDir home_;
    QByteArray previousHome_;
    std::filesystem::path show_;
    winmm_virtual::VirtualMidiOutput device_{u"main window output"};
    musical_test::DemoShowFactory factory_{false};
    std::unique_ptr<MusicalMainController> controller_;
    brix::qt::EditController* edit_ = nullptr;
    brix::qt::GuardedFailureLog previousLog_;
    std::vector<std::string> failures_;
};

// A share whose upload failed leaves its version on disk; local saves go on above it; the next share
// must go above them all, so the next start opens the show with every edit.
TEST_F(MainWindowShareTest, AfterAFailedShareAndTwoSavesTheNextShareIsWhatTheNextStartOpens)
{
    nettest::ShowServer server;
    std::mutex mutex;
    std::vector<std::string> stored;
    int uploads = 0;
    server.Routes().Get("/api/shows/Quay/logs", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex);
        std::string logs = R"({"logs": [)";
        for (std::size_t i = 0; i < stored.size(); ++i) {
            const std::size_t dot = stored[i].find('.');
            logs += (i == 0 ? "" : ",") + std::string(R"({"id": "v)") + std::to_string(i) + R"(", "major": )" +
                    stored[i].substr(0, dot) + R"(, "minor": )" + stored[i].substr(dot + 1) +
                    R"(, "modified": 1700000000})";
        }
        res.set_content(logs + "]}", "application/json");
    });
    server.Routes().Post(R"(/api/shows/Quay/logs/([0-9]+\.[0-9]+))", [&](const httplib::Request& req,
                                                                        httplib::Response& res) {
        std::lock_guard lock(mutex);
        // The first upload fails, as it does when the connection drops half way.
        if (uploads++ == 0) {
            res.status = 500;
            return;
        }
        stored.push_back(req.matches[1]);
        res.status = 201;
    });
    server.Start();

    Start(server.Address());
    const std::uint32_t bar = 4 * 480;
    Edit("Shared but not uploaded", 2 * bar);
    Click("shareButton");
    ASSERT_EQ(failures_.size(), 1u) << testing::PrintToString(failures_);
    EXPECT_THAT(failures_.front(), testing::HasSubstr("(Save and Share Failed): The edits failed to upload."));
    Edit("Saved first", 3 * bar);
    Click("saveButton");
    Edit("Saved second", 4 * bar);
    Click("saveButton");
    Edit("Shared", 9 * bar);
    Click("shareButton");
    EXPECT_EQ(failures_.size(), 1u) << failures_.back();
    ASSERT_EQ(stored.size(), 1u);
    const std::string shared = LoadedFile();
    EXPECT_THAT(shared, testing::EndsWith("-" + stored.front() + ".logdata"));

    // Quit and start again: the shared version opens, with every edit.
    Start(server.Address());
    EXPECT_EQ(LoadedFile(), shared);
    const std::set<std::string> markers = Markers();
    for (const char* name : {"Shared but not uploaded", "Saved first", "Saved second", "Shared"})
        EXPECT_EQ(markers.count(name), 1u) << name << " is missing after the start";
    // No version was written over: the failed share and both saves are still on disk.
    std::size_t versions = 0;
    for (const auto& entry : std::filesystem::directory_iterator(show_))
        versions += entry.path().extension() == ".logdata" ? 1 : 0;
    EXPECT_EQ(versions, 5u) << "the show's own version, the failed share, two saves and the share";
}

}  // namespace
