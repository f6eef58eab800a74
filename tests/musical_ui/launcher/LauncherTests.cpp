// The Launcher's roads with a fake main window: the show-file check against the in-process show
// server (nothing to fetch, a download, server failures), the notice after a download, a change log of
// a newer format, the store window when no show is current, and the close road with unsaved edits.

#include "Launcher.h"
#include "PlayerFactory.h"
#include "QmlTest.h"
#include "ScopedVariable.h"
#include "ShowFileCheck.h"
#include "LauncherTestSupport.h"
#include "guarded_slot.h"

#include <gmock/gmock.h>
#include "ShowStore.h"
#include "dialog_controller.h"
#include "input_dialog_controller.h"
#include "show_downloader_controller.h"
#include "show_store_window_controller.h"

#include <brix_core/LogDataFile.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace {

using brix::networking::DownloadPlan;
using brix::networking::ShowRecord;
using brix::qt::Launcher;
using brix::test::ScopedVariable;
using musical_test::QmlTest;
using musical_test::ServedShow;
using musical_test::WaitFor;
using namespace std::chrono_literals;

// Application id 42 is checked inside the window maker, which shows that the Launcher passes on
// the factory it was given.
brix::PlayerFactory::Product TestProduct() {
    brix::PlayerFactory::Product product;
    product.displayName = "Launcher Test";
    product.shortName = "launcher-test";
    product.applicationId = 42;
    return product;
}

class TestFactory : public brix::PlayerFactory {
public:
    TestFactory() : PlayerFactory(TestProduct()) {}
    // The Launcher tests always use FakeMainWindow, so no player engine is ever asked for.
    std::unique_ptr<Interface> CreatePlayer(const QString&, std::shared_ptr<brix::PlayerOscCallback>) override {
        throw std::logic_error("the fake main window makes no engine");
    }
};

}  // namespace

// The main window as the Launcher sees it.
class FakeMainWindow : public QObject, public brix::qt::LaunchedWindow {
    Q_OBJECT
public:
    // The Launcher reaches the Closing, SaveCompleted and SaveFailed signals and the onSaveButton
    // slot through this object. The tests emit these signals by hand.
    QObject* Controller() override { return this; }
    // unsaved sets this answer, which decides whether a close request brings up the save prompt.
    bool HasUnsavedEdits() const override { return unsaved; }
    void ShowNotice(const QString& title, const QString& text) override { notices.append({title, text}); }

    bool unsaved = false;
    int saves = 0;
    // Every notice handed to ShowNotice is kept in order as a title and text pair, so tests can
    // check both.
    QList<QPair<QString, QString>> notices;

signals:
    void Closing();
    void SaveCompleted();
    void SaveFailed();

public slots:
    // Counts the saves the Launcher asks for. No save really happens: tests emit SaveCompleted or
    // SaveFailed themselves to play the outcome.
    void onSaveButton() { ++saves; }
};

namespace {

class LauncherTest : public QmlTest {
protected:
    void SetUp() override {
        QmlTest::SetUp();
        ASSERT_TRUE(data_.isValid());
        // XDG_DATA_HOME points at the test's temporary folder, so what is written under the
        // standard data location, such as the show list and demo copy, stays inside it.
        xdg_.emplace("XDG_DATA_HOME", data_.path().toUtf8().constData());
    }
    void TearDown() override {
        // The Launcher is destroyed first, and the objects it left for deferred deletion are then
        // deleted, while XDG_DATA_HOME still points at the temporary folder. Only after that is
        // the variable restored.
        launcher_.reset();
        musical_test::RunDeferredDeletes();
        xdg_.reset();
        QmlTest::TearDown();
    }

    // Starts the Launcher with the show folder named by the variable (none: the store's choice).
    Launcher& Start(const std::optional<std::string>& showFolder) {
        // The variable lives only through this statement. The Launcher reads it while being built,
        // and with no folder given, nullptr is passed so the store's choice applies.
        const ScopedVariable named(brix::qt::kShowFolderVariable, showFolder ? showFolder->c_str() : nullptr);
        launcher_ = std::make_unique<Launcher>(
            Engine(), std::make_unique<TestFactory>(),
            [this](QQmlEngine*, brix::PlayerFactory& factory, const ShowRecord& show) -> std::unique_ptr<brix::qt::LaunchedWindow> {
                EXPECT_EQ(factory.GetApplicationId(), 42);
                ++made_;
                madeFor_ = show;
                if (onMake_) {
                    onMake_();
                }
                if (versionError_) {
                    // The dialog tests expect this exact message to be quoted.
                    throw CL::ChangeLogVersionError("quay-9.0.logdata: change-log format 9 is newer than format 1");
                }
                if (!loadError_.empty()) {
                    throw std::runtime_error(loadError_);
                }
                auto window = std::make_unique<FakeMainWindow>();
                main_ = window.get();
                return window;
            });
        return *launcher_;
    }

    // Writes show.json (with the server's member when given) into the folder.
    static void WriteShow(const nettest::TempFolder& folder, const std::string& serverMember) {
        folder.Write("show.json", R"({"format": 1, "name": "Quay", "customer": "Quay Players")" + serverMember + "}");
    }

    // Runs the event loop around the action: 0 when the action ends it with status 0, -1 when it is
    // still running after `wait`.
    static int LoopStatusAfter(const std::function<void()>& action, std::chrono::milliseconds wait) {
        // Both timers are queued before exec starts. The action therefore runs inside the loop,
        // where a QCoreApplication::exit(0) from the Launcher ends exec with 0. With wait set to
        // 300 ms and no exit, the second timer ends the loop and exec returns -1.
        QTimer::singleShot(0, action);
        QTimer::singleShot(wait, [] { QCoreApplication::exit(-1); });
        return QCoreApplication::exec();
    }

    QTemporaryDir data_;
    std::optional<ScopedVariable> xdg_;
    std::unique_ptr<Launcher> launcher_;
    // Counts calls to the window maker, including calls that throw. Tests reset it before each
    // Start they count.
    int made_ = 0;
    ShowRecord madeFor_;
    FakeMainWindow* main_ = nullptr;
    bool versionError_ = false;
    std::string loadError_;  // when set, making the main window throws it
    std::function<void()> onMake_;  // runs as the main window is made
};

// The rows cover a show with no server, a show whose files already match the plan, and a show
// where one file is outdated and the other is missing.
TEST_F(LauncherTest, TheShowFileCheckOpensAtOnceOrDownloadsWhatIsMissing) {
    // Random bytes with different seeds give the two files different contents, so a mixed-up
    // download would fail the comparison.
    const std::string song = nettest::RandomBytes(300000, 1);
    const std::string log = nettest::RandomBytes(40000, 2);
    const char* const bothUpdated =
        "The event log has been updated to version 3.1 and the show files have been repaired or updated to the latest "
        "version.";
    const struct {
        const char* what;
        bool server;
        bool filesPresent;
        bool download;
    } table[] = {
        {"no server", false, false, false},
        {"current files", true, true, false},
        {"missing and outdated files", true, false, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        ServedShow show;
        show.Add("MIDI", {1, 0}, "songs/one.mid", song);
        // The LOG file's version 3.1 is what the notice must quote.
        show.Add("LOG", {3, 1}, "quay-3.1.logdata", log);
        nettest::ShowServer server;
        show.Serve(server.Routes());
        server.Start();
        nettest::TempFolder folder;
        WriteShow(folder, row.server ? musical_test::ServerMember(server.Address()) : "");
        if (row.filesPresent) {
            folder.Write("songs/one.mid", song);
            folder.Write("quay-3.1.logdata", log);
        } else {
            folder.Write("songs/one.mid", "outdated");
        }
        // main_ is cleared for each row so that an ASSERT below cannot read the window from the
        // previous row.
        made_ = 0;
        main_ = nullptr;

        // Nothing goes wrong, and nothing is said (a show without a server has nothing to check); a
        // download window may draw the test platform's own remarks.
        testing::internal::CaptureStderr();
        Launcher& launcher = Start(folder.String());
        // When files must be fetched, the constructor returns with the download window open and no
        // main window yet. Otherwise the main window is made before the constructor returns.
        EXPECT_EQ(launcher.Downloader() != nullptr, row.download);
        EXPECT_EQ(made_, row.download ? 0 : 1);
        const bool made = WaitFor([this] { return made_ == 1; }, 20s);
        // The captured output is collected before the ASSERT below, so a failing row cannot leave
        // stderr captured.
        const std::string said = testing::internal::GetCapturedStderr();
        if (row.download) {
            EXPECT_EQ(said.find("failed"), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "");
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(madeFor_.folder, folder.String());
        EXPECT_EQ(madeFor_.name, "Quay");
        ASSERT_NE(main_, nullptr);
        if (row.download) {
            EXPECT_EQ(folder.Read("songs/one.mid"), song);
            EXPECT_EQ(folder.Read("quay-3.1.logdata"), log);
            // Both a LOG and a MIDI file were downloaded, so the notice names the log version and
            // the repaired show files.
            EXPECT_EQ(launcher.Notice(), bothUpdated);
            ASSERT_EQ(main_->notices.size(), 1);
            EXPECT_EQ(main_->notices[0].first, "Files Were Updated");
            EXPECT_EQ(main_->notices[0].second, bothUpdated);
            // The download window is released once the download has finished and the show has
            // opened.
            EXPECT_EQ(launcher.Downloader(), nullptr);
        } else {
            EXPECT_TRUE(main_->notices.isEmpty());
        }
        // The main window is made once only, however often the road asks for it.
        launcher.LaunchVsMainController();
        EXPECT_EQ(made_, 1);
        // Each row tears down its own Launcher, server and folder, so the next row starts fresh.
        launcher_.reset();
        musical_test::RunDeferredDeletes();
    }
}

TEST_F(LauncherTest, ServerFailuresAreReportedAndTheShowOpensWithoutADownload) {
    // The rows play a 401, a 400, a route that holds its answer, and an address where nothing
    // listens.
    const std::vector<musical_test::ServerFailure> table = musical_test::ServerFailures("/api/shows/quay/files");
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        nettest::ShowServer server;
        row.setUp(server);
        server.Start();
        nettest::TempFolder folder;
        WriteShow(folder, musical_test::ServerMember(row.refuse ? nettest::RefusingAddress() : server.Address()));
        made_ = 0;

        testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        // Start is timed because the file-list check runs before the constructor returns.
        Launcher& launcher = Start(folder.String());
        const auto took = std::chrono::steady_clock::now() - start;
        const std::string said = testing::internal::GetCapturedStderr();

        // Within the show.json's default timeouts (2 s to connect, 4 s to read), with room to spare.
        EXPECT_LT(took, 15s);
        EXPECT_NE(said.find("Getting file list failed: "), std::string::npos) << said;
        EXPECT_EQ(launcher.Downloader(), nullptr);
        // Even though the check fails, the show still opens, with no download window.
        EXPECT_EQ(made_, 1);
        // Release lets a handler held by the slow-server row return, so the server can stop at the
        // end of the iteration.
        server.Release();
        launcher_.reset();
        musical_test::RunDeferredDeletes();
    }
}

TEST_F(LauncherTest, TheNoticeNamesWhatThePlanUpdated) {
    using File = brix::networking::ShowFile;
    const struct {
        std::vector<File> files;
        const char* notice;
    } table[] = {
        {{{"LOG", {3, 1}, "quay-3.1.logdata", 1, 0, "a"}}, "The event log has been updated to version 3.1."},
        {{{"LOG", {2, 0}, "a", 1, 0, "a"}, {"MIDI", {1, 0}, "b", 1, 0, "b"}, {"LOG", {12, 30}, "c", 1, 0, "c"}},
         "The event log has been updated to version 12.30 and the show files have been repaired or updated to the "
         "latest version."},
        {{{"MIDI", {1, 0}, "b", 1, 0, "b"}}, "The show files have been repaired or updated to the latest version."},
        {{}, ""},
    };
    for (const auto& row : table) {
        // The notice is built only from the plan's files. The row with two LOG files names 12.30,
        // which is also the later of the two. The minor number is printed as it is, so 30 stays 30
        // and does not become 3, and an empty plan gives an empty notice.
        EXPECT_EQ(brix::UpdateNotice(DownloadPlan{row.files}).toStdString(), row.notice);
    }
}

TEST_F(LauncherTest, AChangeLogOfANewerFormatLeavesOnlyTheLoadingEditsFailedDialog) {
    nettest::TempFolder folder;
    WriteShow(folder, "");
    versionError_ = true;
    Launcher& launcher = Start(folder.String());

    // The maker was called once and then threw, so no main window was kept and only the error
    // dialog remains.
    EXPECT_EQ(made_, 1);
    EXPECT_EQ(launcher.MainWindow(), nullptr);
    ASSERT_NE(launcher.ErrorDialog(), nullptr);
    QObject* dialog = launcher.ErrorDialog()->GetQmlObject();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Loading Edits Failed");
    EXPECT_EQ(dialog->property("text").toString().toStdString(),
              "Loading show edits failed with the following error: quay-9.0.logdata: change-log format 9 is newer "
              "than format 1. \n\nBecause the error is related to log versioning, you may be able to fix this issue "
              "by downloading the latest version of the application from the BRIX website.");
    EXPECT_EQ(dialog->property("type").toString(), "error");
}

// A show that cannot be opened: the error is shown and logged, the store window offers the known shows
// and the demo, and the show is no longer current, so the next start offers the list again.
TEST_F(LauncherTest, AShowThatCannotBeOpenedLeadsToTheListOfShows) {
    nettest::TempFolder folder;
    WriteShow(folder, "");
    loadError_ = "songs/one.mid: not a MIDI file";
    std::vector<std::string> logged;
    // The previous failure log is kept so that it can be put back at the end of this test.
    const brix::qt::GuardedFailureLog previousLog =
        brix::qt::SetGuardedFailureLog([&logged](std::string_view line) { logged.emplace_back(line); });
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        made_ = 0;
        // Start 1 opens the failing folder by name. Start 2 names no folder, so the store's choice
        // applies. The failed show is no longer current, so nothing is made and the list is
        // offered again.
        Launcher& launcher = Start(start == 1 ? std::optional<std::string>(folder.String()) : std::nullopt);
        EXPECT_EQ(made_, start == 1 ? 1 : 0);
        EXPECT_EQ(launcher.MainWindow(), nullptr);
        ASSERT_NE(launcher.StoreWindow(), nullptr);
        QObject* window = launcher.StoreWindow()->GetQmlObject();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->property("visible").toBool());
        const QVariantList shows = window->property("shows").toList();
        // The list holds the demo at index 0 and the failed Quay show at index 1.
        ASSERT_EQ(shows.size(), 2);
        EXPECT_EQ(shows[1].toMap().value("name").toString(), "Quay");
        if (start == 1) {
            ASSERT_NE(launcher.ErrorDialog(), nullptr);
            QObject* dialog = launcher.ErrorDialog()->GetQmlObject();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->property("title").toString(), "Opening the Show Failed");
            EXPECT_TRUE(dialog->property("text").toString().contains("songs/one.mid: not a MIDI file"));
            // Recorded where the program's error log gets it, as its dialog is made.
            ASSERT_EQ(logged.size(), 1u);
            EXPECT_THAT(logged.front(), testing::HasSubstr(" Failure shown (Opening the Show Failed): The show "));
            EXPECT_THAT(logged.front(), testing::HasSubstr("songs/one.mid: not a MIDI file"));
        }
        launcher_.reset();
        musical_test::RunDeferredDeletes();
    }
    // The log is put back before the demo is opened.
    brix::qt::SetGuardedFailureLog(previousLog);
    // The demo still opens from the list.
    loadError_.clear();
    Launcher& launcher = Start(std::nullopt);
    // Index 0 is the demo. With loadError_ cleared, choosing it makes the main window.
    QMetaObject::invokeMethod(launcher.StoreWindow()->GetQmlObject(), "open", Q_ARG(int, 0));
    EXPECT_EQ(made_, 1);
    EXPECT_EQ(madeFor_.name, "Lanterns on the Quay");
}

TEST_F(LauncherTest, ClosingAsksAboutUnsavedEditsAndEndsWithStatusZero) {
    // Each Answer stands for one prompt button: accepted is Save and Close, cancelled is Close
    // Without Saving, and negated is Cancel.
    enum class Answer { None, SaveAndClose, CloseWithoutSaving, Cancel };
    const struct {
        const char* what;
        bool unsaved;
        Answer answer;
        // closeRequest says whether Closing is emitted. The two ends fields say whether the loop
        // must exit with 0 before the save, and after SaveCompleted is emitted.
        bool closeRequest;
        bool endsBeforeSave;
        int saves;
        bool endsAfterSave;
    } table[] = {
        {"nothing unsaved", false, Answer::None, true, true, 0, true},
        {"save and close", true, Answer::SaveAndClose, true, false, 1, true},
        {"close without saving", true, Answer::CloseWithoutSaving, true, true, 0, true},
        {"cancel", true, Answer::Cancel, true, false, 0, false},
        {"a save without a close request", true, Answer::None, false, false, 0, false},
    };
    nettest::TempFolder folder;
    WriteShow(folder, "");
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        Launcher& launcher = Start(folder.String());
        ASSERT_NE(main_, nullptr);
        main_->unsaved = row.unsaved;
        FakeMainWindow* main = main_;

        const int first = LoopStatusAfter([&] {
            if (row.closeRequest) emit main->Closing();
            if (launcher.SavePromptDialog() == nullptr) return;
            QObject* prompt = launcher.SavePromptDialog()->GetQmlObject();
            switch (row.answer) {
            case Answer::SaveAndClose: QMetaObject::invokeMethod(prompt, "accepted"); break;
            case Answer::CloseWithoutSaving: QMetaObject::invokeMethod(prompt, "cancelled"); break;
            case Answer::Cancel: QMetaObject::invokeMethod(prompt, "negated"); break;
            case Answer::None: break;
            }
        }, row.endsBeforeSave ? 20s : 300ms);
        EXPECT_EQ(first, row.endsBeforeSave ? 0 : -1);
        // The prompt exists only when there are unsaved edits and a close request.
        EXPECT_EQ(launcher.SavePromptDialog() != nullptr, row.unsaved && row.closeRequest);
        EXPECT_EQ(main->saves, row.saves);
        if (!row.endsBeforeSave) {
            // SaveCompleted ends the program only after Save and Close. After Cancel, or with no
            // close request, the same signal leaves it running.
            const int second = LoopStatusAfter([main] { emit main->SaveCompleted(); }, row.endsAfterSave ? 20s : 300ms);
            EXPECT_EQ(second, row.endsAfterSave ? 0 : -1);
        }
        launcher_.reset();
        musical_test::RunDeferredDeletes();
    }
}

// "Save and Close" whose save fails leaves the program open, and the close road is over: the next
// ordinary save does not end the program.
TEST_F(LauncherTest, AFailedSaveAndCloseKeepsTheProgramOpenThroughLaterSaves) {
    nettest::TempFolder folder;
    WriteShow(folder, "");
    Launcher& launcher = Start(folder.String());
    ASSERT_NE(main_, nullptr);
    main_->unsaved = true;
    FakeMainWindow* main = main_;
    EXPECT_EQ(LoopStatusAfter([&] {
        emit main->Closing();
        ASSERT_NE(launcher.SavePromptDialog(), nullptr);
        QMetaObject::invokeMethod(launcher.SavePromptDialog()->GetQmlObject(), "accepted");
    }, 300ms), -1);
    // Save and Close asks for exactly one save and then waits for its outcome.
    EXPECT_EQ(main->saves, 1);

    EXPECT_EQ(LoopStatusAfter([main] {
        // After SaveFailed the close is over, so the SaveCompleted that follows must not end the
        // program.
        emit main->SaveFailed();
        emit main->SaveCompleted();  // a save the user starts later from the main window
    }, 300ms), -1);
}

TEST_F(LauncherTest, TheUnsavedChangesDialogOffersSaveCloseAndCancel) {
    nettest::TempFolder folder;
    WriteShow(folder, "");
    Launcher& launcher = Start(folder.String());
    ASSERT_NE(main_, nullptr);
    main_->unsaved = true;
    // Emitting Closing outside an event loop is enough to make the prompt, because only its
    // properties and layout are checked here.
    emit main_->Closing();
    ASSERT_NE(launcher.SavePromptDialog(), nullptr);
    QObject* prompt = launcher.SavePromptDialog()->GetQmlObject();
    ASSERT_NE(prompt, nullptr);
    const struct {
        const char* property;
        QVariant value;
    } table[] = {
        {"title", "Unsaved Changes"},
        {"label", "Unsaved Changes Detected:"},
        {"text", "You have unsaved changes.  If you quit now, they will be lost forever."},
        {"type", "warning"},
        {"acceptButtonText", "Save and Close"},
        {"cancelButtonText", "Close Without Saving"},
        {"negateButtonText", "Cancel"},
        {"showNegateButton", true},
        {"showInputField", false},
        {"escToNegate", true},
        {"visible", true},
    };
    for (const auto& row : table) {
        EXPECT_EQ(prompt->property(row.property), row.value) << row.property;
    }
    // The caption is shown above the message.
    auto* caption = qobject_cast<QQuickItem*>(FindByName(prompt, QStringLiteral("label")));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->property("text").toString(), QStringLiteral("Unsaved Changes Detected:"));
    auto* message = qobject_cast<QQuickItem*>(FindByName(prompt, QStringLiteral("message")));
    ASSERT_NE(message, nullptr);
    // The caption's top edge lies higher in the scene than the message's top edge.
    EXPECT_LT(caption->mapToScene({0, 0}).y(), message->mapToScene({0, 0}).y());
    // All three buttons, with their long texts, lie inside the window's margins.
    auto* content = qobject_cast<QQuickItem*>(FindByName(prompt, QStringLiteral("content")));
    ASSERT_NE(content, nullptr);
    for (const char* name : {"cancelButton", "okButton", "negateButton"}) {
        auto* button = qobject_cast<QQuickItem*>(FindByName(prompt, QString::fromLatin1(name)));
        ASSERT_NE(button, nullptr) << name;
        // Both boxes are mapped to scene coordinates, so items with different parents can be
        // compared.
        const auto sceneBox = [](QQuickItem* item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        // The check is polled rather than made once, so the layout can settle before the buttons
        // are measured.
        EXPECT_TRUE(WaitFor([&] { return sceneBox(content).contains(sceneBox(button)); }))
            << name << " reaches from " << sceneBox(button).left() << " to " << sceneBox(button).right()
            << ", past the margins at " << sceneBox(content).left() << " and " << sceneBox(content).right();
    }
}

TEST_F(LauncherTest, ClosingTheDownloadWindowStopsTheDownloadAndOpensTheShowOnce) {
    ServedShow show;
    show.Add("MIDI", {1, 0}, "big.mid", nettest::RandomBytes(1024 * 1024, 9));
    nettest::ShowServer server;
    // big.mid: the first block, then nothing until the test releases the server. Added before the
    // served show's routes, so it answers first.
    server.Routes().Get("/api/shows/quay/files/id0", [&server, &show](const httplib::Request&, httplib::Response& res) {
        // The handler looks up the same bytes the served show would send for id0.
        const std::string& bytes = show.contentById.at("id0");
        res.set_content_provider(bytes.size(), "application/octet-stream",
                                 [&server, &bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     // The call at offset 0 sends the first block. Every later
                                     // call holds, so the download stays unfinished until Release.
                                     if (offset > 0) server.Hold();
                                     // Each call sends at most 64 KiB, so the 1 MiB file needs
                                     // many calls and is still under way when the window closes.
                                     return sink.write(bytes.data() + offset, std::min<std::size_t>(length, 64 * 1024));
                                 });
    });
    show.Serve(server.Routes());
    server.Start();
    nettest::TempFolder folder;
    WriteShow(folder, musical_test::ServerMember(server.Address()));

    // The worker has ended (it removes its partial file) before the show opens.
    bool writingAtMake = true;
    // Records whether the partial file still exists at the moment the main window is made.
    onMake_ = [&] { writingAtMake = folder.Exists("big.mid.part"); };
    Launcher& launcher = Start(folder.String());
    ASSERT_NE(launcher.Downloader(), nullptr);
    // The partial file appears once the worker has started writing the first block.
    ASSERT_TRUE(WaitFor([&] { return folder.Exists("big.mid.part"); }, 20s));
    // The window is made visible by a queued call, which the worker's first block can overtake.
    QObject* window = launcher.Downloader()->GetQmlObject();
    ASSERT_TRUE(musical_test::WaitForExposed(window));
    // Closing the window cancels the download and opens the show before invokeMethod returns.
    QMetaObject::invokeMethod(window, "close");
    EXPECT_EQ(made_, 1);
    EXPECT_FALSE(writingAtMake);
    // Release lets the held handler return, so the server and the cancelled worker can end.
    server.Release();
    // The cancelled worker still reports its end (queued): no second main window.
    musical_test::RunDeferredDeletes();
    // The loop runs for 300 ms so the worker's queued end report arrives. It must not make a
    // second main window.
    WaitFor([] { return false; }, 300ms);
    EXPECT_EQ(made_, 1);
    EXPECT_EQ(launcher.Downloader(), nullptr);
    // Neither the partial file nor the final file is left behind after the cancel.
    EXPECT_FALSE(folder.Exists("big.mid"));
    EXPECT_FALSE(folder.Exists("big.mid.part"));
}

TEST_F(LauncherTest, WithoutACurrentShowTheStoreWindowOpensTheChosenShow) {
    nettest::TempFolder gone;
    WriteShow(gone, "");
    // The first start makes the gone folder current and adds it to the list. Once that folder is
    // deleted, the next start has no current show and opens the store window.
    Start(gone.String());
    launcher_.reset();
    musical_test::RunDeferredDeletes();
    std::filesystem::remove_all(gone.Path());
    made_ = 0;

    Launcher& launcher = Start(std::nullopt);
    EXPECT_EQ(made_, 0);
    ASSERT_NE(launcher.StoreWindow(), nullptr);
    QObject* window = launcher.StoreWindow()->GetQmlObject();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->property("visible").toBool());
    EXPECT_EQ(window->property("title").toString(), "Choose a Show");
    // The demo (made current on the first start) and the show that went away.
    const QVariantList shows = window->property("shows").toList();
    ASSERT_EQ(shows.size(), 2);
    EXPECT_EQ(shows[0].toMap().value("name").toString(), "Lanterns on the Quay");
    EXPECT_EQ(shows[1].toMap().value("name").toString(), "Quay");

    // A show whose folder is gone cannot be opened: the error is shown and the list stays.
    QMetaObject::invokeMethod(window, "open", Q_ARG(int, 1));
    EXPECT_EQ(made_, 0);
    // The error belongs to the store window, which stays open for another choice.
    ASSERT_NE(launcher.StoreWindow()->ErrorDialog(), nullptr);
    EXPECT_TRUE(window->property("visible").toBool());

    QMetaObject::invokeMethod(window, "open", Q_ARG(int, 0));
    EXPECT_EQ(made_, 1);
    EXPECT_EQ(madeFor_.name, "Lanterns on the Quay");
    // The demo was copied to a real folder before being opened from the list.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(madeFor_.folder) / "show.json"));
    // The store window is released once a show has opened from it.
    EXPECT_EQ(launcher.StoreWindow(), nullptr);
}

TEST_F(LauncherTest, ClosingTheStoreWindowEndsTheProgramWithStatusZero) {
    nettest::TempFolder gone;
    WriteShow(gone, "");
    Start(gone.String());
    launcher_.reset();
    musical_test::RunDeferredDeletes();
    std::filesystem::remove_all(gone.Path());
    made_ = 0;

    Launcher& launcher = Start(std::nullopt);
    ASSERT_NE(launcher.StoreWindow(), nullptr);
    QObject* window = launcher.StoreWindow()->GetQmlObject();
    // Closing the store window without a choice ends the loop with status 0, and no main window is
    // made.
    EXPECT_EQ(LoopStatusAfter([window] { QMetaObject::invokeMethod(window, "close"); }, 20s), 0);
    EXPECT_EQ(made_, 0);
}

}  // namespace

#include "LauncherTests.moc"
