// Saving, sharing, fetching and loading change-log versions with the demo show's engine against the
// in-process show server, each success and failure with the one message it ends in; the change-log
// manager's lists and window; the export's messages.

#include "DemoShow.h"
#include "FakeInterface.h"
#include "QmlTest.h"
#include "ShowServer.h"

#include "changelog_files_controller.h"
#include "changelog_manager_controller.h"

#include <brix_core/Editor.h>
#include <brix_core/LogDataFile.h>

#include <QDateTime>
#include <QDir>
#include <QMetaObject>
#include <QQuickWindow>
#include <QUrl>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

namespace {

using brix::networking::ServerRoute;
using brix::networking::ServerSettings;
using brix::qt::ChangelogFilesController;
using brix::qt::WindowOf;
using changelog_test::DemoShow;
using nettest::ShowServer;
using testing::_;
using testing::HasSubstr;
using testing::NiceMock;
using testing::StartsWith;

// Server responses are JSON unless they carry change-log file bytes.
constexpr auto kJson = "application/json";
// Request-route and portal-route prefixes for the show "Quay", which is the show named in the
// credentials that UseServer gives the controller.
const std::string kShowRoute = "/api/shows/Quay";
const std::string kPortalRoute = "/portal/shows/Quay";

// One information or error signal as it arrived; the signals pass the text first and the title
// second, and the connections in MakeController put them into these fields.
struct Message {
    std::string kind;  // "information" or "error"
    std::string title;
    std::string text;
};

// A change-log file's bytes of a version, with one marker so that loading it shows.
std::string LogBytes(std::uint16_t major, std::uint16_t minor)
{
    // The version written is the one the fetch tests expect to be loaded afterwards: LogBytes(3,
    // 1) is served as demo-3.1.logdata, and the engine then reports version 3.1.
    CL::ChangeLog log;
    log.SetVersion({major, minor});
    CL::SongLog song("1", "Overture");
    song.AddMarker(CL::Marker(0, "Downloaded", "E1"));
    log.AddSongLog(song);
    return CL::WriteLogData(log);
}

std::string FileName(const std::string& path)
{
    // Drops the folder so that loaded paths can be compared by file name alone.
    return std::filesystem::path(path).filename().string();
}

// Fixture over the demo show. SetUp builds a files controller for it, and every message and
// parameterless signal that controller emits is recorded in messages and emitted. Tests clear both
// between table rows before acting again.
class ChangelogFilesTest : public musical_test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        // Made after QmlTest::SetUp because the controller takes the QML engine from Engine().
        files = MakeController(demo.showManager);
    }
    // A controller of the demo show's folder whose messages and signals the test records.
    std::unique_ptr<ChangelogFilesController> MakeController(std::shared_ptr<brix::ShowManager> showManager)
    {
        // The record callback calls Record each time it is used, so a server chosen by UseServer
        // after this point is still seen. The last argument reappears in the share message ("Your
        // edits are now available in Tarn|Wick and ...").
        auto controller = std::make_unique<ChangelogFilesController>(
            Engine(), std::move(showManager), [this] { return Record(); }, [] { return 53535; }, "Tarn|Wick");
        // The controller itself is the context object, so these connections go away with it; the
        // lambdas swap the (text, title) arguments into Message order.
        QObject::connect(controller.get(), &ChangelogFilesController::information, controller.get(),
                         [this](std::string text, std::string title) { messages.push_back({"information", title, text}); });
        QObject::connect(controller.get(), &ChangelogFilesController::error, controller.get(),
                         [this](std::string text, std::string title) { messages.push_back({"error", title, text}); });
        // Signals are recorded by their member pointer, so Emitted can look them up by the same
        // pointer.
        for (auto signal : {&ChangelogFilesController::ChangeLogSaved, &ChangelogFilesController::ChangeLogShared,
                            &ChangelogFilesController::SaveCompleted, &ChangelogFilesController::SignalAttaccaUpdate}) {
            QObject::connect(controller.get(), signal, controller.get(), [this, signal] { emitted.push_back(signal); });
        }
        return controller;
    }
    void TearDown() override
    {
        // The controller goes first and its deferred deletes are run before QmlTest tears down, so
        // deletions it deferred are carried out while the QML engine still exists.
        files.reset();
        musical_test::RunDeferredDeletes();
        QmlTest::TearDown();
    }

    // Built on every call from the current fields; record.server stays empty until UseServer sets
    // server.
    std::optional<brix::networking::ShowRecord> Record() const
    {
        brix::networking::ShowRecord record;
        record.id = "quay";
        record.name = "Lanterns on the Quay";
        record.customer = "Brix Demo Company";
        record.folder = demo.Folder().string();
        record.server = server;
        return record;
    }
    void UseServer(const std::string& address, ServerRoute route = ServerRoute::Request)
    {
        // The credentials name the show "Quay", which is why every request-route path starts with
        // kShowRoute and every portal path starts with kPortalRoute.
        server = ServerSettings{address, route, {"Quay", "token"}, {std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)}};
    }
    bool Emitted(void (ChangelogFilesController::*signal)()) const
    {
        // Any emission since emitted was last cleared counts, not only the latest one.
        return std::find(emitted.begin(), emitted.end(), signal) != emitted.end();
    }
    // The one message the action ended in.
    Message OnlyMessage() const
    {
        // Fails the test unless exactly one message arrived, yet still returns the last one, or an
        // empty Message, so that the caller's own checks run and report as well.
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? Message{} : messages.back();
    }
    // The engine's current change-log file, by name only.
    std::string LoadedFile() const { return FileName(demo.engine->GetChangelogFilename()); }
    // The portal functions read the server from the show folder's "show.json".
    void WritePortalServer(const std::string& address) const
    {
        const std::filesystem::path file = demo.Folder() / "show.json";
        std::ifstream in(file);
        std::string json{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // A server entry from an earlier call was inserted right after the opening brace. Erasing
        // from index 1 through the "}}," that closes its credentials and the entry therefore
        // removes exactly that entry, so repeated calls do not stack entries.
        const std::size_t previous = json.find("\"server\"");
        if (previous != std::string::npos)
            json.erase(1, json.find("}},", previous) + 3 - 1);
        // The new entry goes right after the opening brace and ends with a comma, so it sits in
        // front of the members already in the object.
        json.insert(1, R"("server": {"address": ")" + address +
                           R"(", "route": "portal", "credentials": {"show": "Quay", "token": "token"}},)");
        std::ofstream(file, std::ios::trunc) << json;
    }

    DemoShow demo;
    // Empty until UseServer; Record copies it into each record.
    std::optional<ServerSettings> server;
    std::unique_ptr<ChangelogFilesController> files;
    std::vector<Message> messages;
    // The recorded parameterless signals, in emission order.
    std::vector<void (ChangelogFilesController::*)()> emitted;
};

TEST_F(ChangelogFilesTest, ASaveWritesTheNextLocalVersionAndNeverOverwritesAnOlderOne)
{
    struct Case {
        std::vector<std::string> extraFiles;
        std::string written;
    };
    // Only the written file is removed after a case, so the extra files pile up. The third case
    // sees demo-1.1 and demo-1.255 together, and after a minor of 255 the next save is expected at
    // the next major, 2.0.
    const std::vector<Case> cases{
        {{}, "demo-1.1.logdata"},
        {{"demo-1.1.logdata"}, "demo-1.2.logdata"},
        {{"demo-1.255.logdata"}, "demo-2.0.logdata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        // Copies of the 1.0 file overwrite any earlier copy with the same name.
        for (const std::string& name : c.extraFiles)
            std::filesystem::copy_file(demo.Folder() / "lanterns_on_the_quay-1.0.logdata", demo.Folder() / name,
                                       std::filesystem::copy_options::overwrite_existing);
        // The 1.0 file's write time before the save lets the check afterwards show that the save
        // left it untouched.
        const auto before = std::filesystem::last_write_time(demo.Folder() / "lanterns_on_the_quay-1.0.logdata");
        messages.clear();
        emitted.clear();

        files->onSaveButton();

        EXPECT_TRUE(std::filesystem::exists(demo.Folder() / c.written));
        EXPECT_EQ(LoadedFile(), c.written);
        EXPECT_EQ(std::filesystem::last_write_time(demo.Folder() / "lanterns_on_the_quay-1.0.logdata"), before);
        const Message message = OnlyMessage();
        EXPECT_EQ(message.title, "Save Complete");
        EXPECT_THAT(message.text, StartsWith("These changes are only saved locally"));
        EXPECT_TRUE(Emitted(&ChangelogFilesController::ChangeLogSaved));
        EXPECT_TRUE(Emitted(&ChangelogFilesController::SaveCompleted));
        // Removing the new file lets the next case number its save from its own extra files.
        std::filesystem::remove(demo.Folder() / c.written);
    }
}

// The show opened past a newest file it could not read: the next save still goes above that file and
// leaves it as it was.
TEST_F(ChangelogFilesTest, ASaveAfterTheShowOpenedPastAnUnreadableNewestLogWritesAboveIt)
{
    // demo-1.1 holds no change log, yet it is the highest version in the folder.
    const std::filesystem::path unreadable = demo.Folder() / "demo-1.1.logdata";
    std::ofstream(unreadable, std::ios::binary) << "no change log";
    // Loading skips the unreadable 1.1 and keeps 1.0, yet the save below still numbers from 1.1
    // and writes 1.2.
    ASSERT_NO_THROW(demo.engine->LoadChangeLogEditor());  // as the show does when it opens
    EXPECT_EQ(LoadedFile(), "lanterns_on_the_quay-1.0.logdata");

    files->onSaveButton();

    EXPECT_EQ(OnlyMessage().title, "Save Complete");
    EXPECT_EQ(LoadedFile(), "demo-1.2.logdata");
    // The unreadable file's bytes are compared to show that it was neither replaced nor rewritten.
    std::ifstream in(unreadable, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "no change log");
}

// The folder's files with their sizes and write times.
std::vector<std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type>> Listing(
    const std::filesystem::path& folder)
{
    // Full paths, sorted, with size and write time, so any file added, removed or rewritten
    // anywhere under the folder makes two listings differ.
    std::vector<std::tuple<std::string, std::uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.emplace_back(entry.path().string(), entry.file_size(), entry.last_write_time());
    std::sort(files.begin(), files.end());
    return files;
}

// An engine whose editor holds a log that the reader would refuse (one id in two songs): the save
// fails with the reason, completes nothing and changes nothing on disk.
TEST_F(ChangelogFilesTest, ASaveOfALogThatWouldNotReadBackFailsAndChangesNothing)
{
    // A fake engine replaces the demo's, so the content of the save can be made bad on purpose
    // while the real folder is still used.
    auto engine = std::make_shared<NiceMock<musical_test::FakeInterface>>(demo.Folder().string(), "");
    ON_CALL(*engine, GetShowDirectory()).WillByDefault(testing::Return(demo.Folder().string()));
    // The fake save writes a real file whose two songs both carry marker id E1, which is the log
    // the reader refuses; it returns only the file name.
    ON_CALL(*engine, SaveChangelog(_, _)).WillByDefault([this](std::uint16_t major, std::uint16_t minor) {
        CL::ChangeLog log;
        log.SetVersion({major, minor});
        for (const char* number : {"1", "2"}) {
            CL::SongLog song(number, "");
            song.AddMarker(CL::Marker(0, "Twice", "E1"));
            log.AddSongLog(song);
        }
        return CL::WriteLogDataFile(demo.Folder(), "demo", log).filename().string();
    });
    const auto showManager = std::make_shared<brix::ShowManager>(engine);
    // A second controller over the fake's show manager; the fixture's own controller takes no part
    // in this test.
    auto saver = MakeController(showManager);
    const auto before = Listing(demo.Folder());

    saver->onSaveButton();

    const Message message = OnlyMessage();
    EXPECT_EQ(message.kind, "error");
    EXPECT_EQ(message.title, "Save Failed");
    // The expected text chains the full path, the refusal and the reader's reason, which names the
    // duplicate id.
    EXPECT_THAT(message.text, StartsWith("The edits could not be saved. " + (demo.Folder() / "demo-1.1.logdata").string() +
                                         ": not saved: the change log would not read back: demo-1.1.logdata: "
                                         "damaged change-log file: event id"));
    EXPECT_THAT(message.text, HasSubstr("\"E1\" appears twice"));
    EXPECT_FALSE(Emitted(&ChangelogFilesController::SaveCompleted));
    EXPECT_FALSE(Emitted(&ChangelogFilesController::ChangeLogSaved));
    // Equal listings mean that the file the fake wrote did not survive and that nothing else in
    // the folder was touched.
    EXPECT_EQ(Listing(demo.Folder()), before);
    saver.reset();
    showManager->ReleasePlayer();
}

// A share saves the major number after the greatest on the server and in the show folder: after an
// upload that failed left its file and local saves went on above it, or past a damaged file the show
// opened past, the shared version is the newest on disk and no file is written over.
TEST_F(ChangelogFilesTest, SaveAndShareSavesTheNextMajorAfterTheServersAndTheFoldersAndUploadsIt)
{
    const std::string damaged = "no change log";
    struct Case {
        std::string logs;
        // Files put in the show folder first: a name and whether it is a damaged one.
        std::vector<std::pair<std::string, bool>> onDisk;
        std::string version;
    };
    const std::string oneStored = R"({"logs": [{"id": "a", "major": 1, "minor": 0, "modified": 1600000000}]})";
    // Worked cases: an empty server list with 1.0 in the folder shares 2.0; server majors 3 and 1
    // share 4.0; server 1.0 with local 2.0 to 2.2 shares 3.0; server 1.0 with only a damaged 2.0
    // on disk still shares 3.0, so an unreadable file counts toward the number.
    const std::vector<Case> cases{
        {R"({"logs": []})", {}, "2.0"},
        {R"({"logs": [{"id": "a", "major": 3, "minor": 2, "modified": 1700000000},
                      {"id": "b", "major": 1, "minor": 0, "modified": 1600000000}]})",
         {},
         "4.0"},
        {oneStored, {{"demo-2.0.logdata", false}, {"demo-2.1.logdata", false}, {"demo-2.2.logdata", false}}, "3.0"},
        {oneStored, {{"demo-2.0.logdata", true}}, "3.0"},
    };
    // Readable bytes for the files that are not damaged, made by reading the demo's 1.0 log and
    // writing it again.
    const std::string good = CL::WriteLogData(CL::ReadLogDataFile(demo.Folder() / "lanterns_on_the_quay-1.0.logdata"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::vector<std::pair<std::filesystem::path, std::string>> kept;
        for (const auto& [name, isDamaged] : c.onDisk) {
            // Each file's bytes are kept so they can be compared after the share.
            kept.emplace_back(demo.Folder() / name, isDamaged ? damaged : good);
            std::ofstream(kept.back().first, std::ios::binary) << kept.back().second;
        }
        ShowServer show;
        // Routes capture the case by reference; the server is destroyed at the end of the loop
        // body, before c changes.
        show.Routes().Get(kShowRoute + "/logs", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(c.logs, kJson);
        });
        // Only the expected version has an upload route, so a share of any other version records
        // no body and the size check below fails.
        show.Routes().Post(kShowRoute + "/logs/" + c.version, [&](const httplib::Request& req, httplib::Response& res) {
            show.KeepBody(req.body);
            // 201 is what a successful upload answers with here.
            res.status = 201;
        });
        show.Start();
        UseServer(show.Address());
        messages.clear();
        emitted.clear();

        files->onSaveAndUploadButton();

        const std::string written = "demo-" + c.version + ".logdata";
        EXPECT_EQ(LoadedFile(), written);
        ASSERT_EQ(show.Bodies().size(), 1u);
        // The body is compared with the saved file read and written again, which is the same
        // encoding that good was made with.
        EXPECT_EQ(show.Bodies().front(), CL::WriteLogData(CL::ReadLogDataFile(demo.Folder() / written)))
            << "the saved file's bytes are uploaded";
        const Message message = OnlyMessage();
        EXPECT_EQ(message.kind, "information");
        EXPECT_EQ(message.title, "Share Complete");
        // "Tarn|Wick" in the text comes from the name passed to the controller in MakeController.
        EXPECT_EQ(message.text, "Your edits are now available in Tarn|Wick and Vell|Stroud.");
        EXPECT_TRUE(Emitted(&ChangelogFilesController::ChangeLogShared));
        // Every file placed beforehand, damaged or not, must be left byte for byte. It is then
        // removed along with the shared file, so the next case starts from the demo folder alone.
        for (const auto& [file, bytes] : kept) {
            std::ifstream in(file, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes) << file << " stays as it was";
            std::filesystem::remove(file);
        }
        std::filesystem::remove(demo.Folder() / written);
    }
}

// Every failure of a server request, each ending in its own error message.
struct ServerFailure {
    const char* name;
    int status;  // of the failing route; 0: the server refuses connections
    const char* title;
    const char* text;  // the message starts with it
};

TEST_F(ChangelogFilesTest, AFailedShareSaysSoAndNeverCompletes)
{
    const std::vector<ServerFailure> logsFail{
        {"logs unauthorised", 401, "Server Error on Save", "Failed to get current log on server. Check internet connectivity?"},
        {"logs bad request", 400, "Server Error on Save", "Failed to get current log on server. Check internet connectivity?"},
        {"server refuses", 0, "Server Error on Save", "Failed to get current log on server. Check internet connectivity?"},
    };
    const std::vector<ServerFailure> uploadFail{
        {"upload bad request", 400, "Save and Share Failed", "The edits failed to upload. Upload returned an error."},
        {"upload unauthorised", 401, "Save and Share Failed", "The edits failed to upload. Upload returned an error."},
    };
    // Each row must end in exactly one error, with its title and opening text, and with no
    // ChangeLogShared; clearing here lets the next row start empty.
    const auto check = [&](const ServerFailure& failure) {
        SCOPED_TRACE(failure.name);
        const Message message = OnlyMessage();
        EXPECT_EQ(message.kind, "error");
        EXPECT_EQ(message.title, failure.title);
        EXPECT_THAT(message.text, StartsWith(failure.text));
        EXPECT_FALSE(Emitted(&ChangelogFilesController::ChangeLogShared));
        messages.clear();
        emitted.clear();
    };
    for (const ServerFailure& failure : logsFail) {
        ShowServer show;
        show.Routes().Get(kShowRoute + "/logs", [&](const httplib::Request&, httplib::Response& res) {
            res.status = failure.status;
        });
        show.Start();
        // Status 0 points the controller at an address that refuses connections, so the server
        // just started is never asked.
        UseServer(failure.status == 0 ? nettest::RefusingAddress() : show.Address());
        files->onSaveAndUploadButton();
        // A failed list request stops the share before anything is saved, so the 1.0 file stays
        // loaded.
        EXPECT_EQ(LoadedFile(), "lanterns_on_the_quay-1.0.logdata") << "nothing saved";
        check(failure);
    }
    for (const ServerFailure& failure : uploadFail) {
        ShowServer show;
        show.Routes().Get(kShowRoute + "/logs", [&](const httplib::Request&, httplib::Response& res) {
            // An empty list lets the share get past the list request, so the failure comes from
            // the upload step.
            res.set_content(R"({"logs": []})", kJson);
        });
        show.Routes().Post(kShowRoute + "/logs/1.0", [&](const httplib::Request&, httplib::Response& res) {
            res.status = failure.status;
        });
        show.Start();
        UseServer(show.Address());
        files->onSaveAndUploadButton();
        check(failure);
    }
}

// The portal share posts the name of the currently loaded file as the "name" parameter rather than
// saving a new version. The body is kept whatever the status, and only 200 counts as shared.
TEST_F(ChangelogFilesTest, ThePortalShareSendsTheLoadedFileAndReportsEitherWay)
{
    struct Case {
        int status;
        const char* title;
    };
    for (const Case& c : {Case{200, "Share Complete"}, Case{401, "Save and Share Failed"}, Case{400, "Save and Share Failed"}}) {
        SCOPED_TRACE(c.status);
        ShowServer show;
        show.Routes().Post(kPortalRoute + "/share", [&](const httplib::Request& req, httplib::Response& res) {
            // Keeps only the name parameter, which is what the final check compares.
            show.KeepBody(req.get_param_value("name"));
            res.status = c.status;
        });
        show.Start();
        UseServer(show.Address(), ServerRoute::Portal);
        WritePortalServer(show.Address());
        messages.clear();
        emitted.clear();

        files->onSaveAndUploadButton();

        const Message message = OnlyMessage();
        EXPECT_EQ(message.title, c.title) << message.text;
        EXPECT_EQ(Emitted(&ChangelogFilesController::ChangeLogShared), c.status == 200);
        // Each row gets a fresh server, so exactly one request must have reached it.
        EXPECT_EQ(show.Bodies(), std::vector<std::string>{"lanterns_on_the_quay-1.0.logdata"});
    }
}

TEST_F(ChangelogFilesTest, ThePortalsNewestVersionIsFetchedOnlyWhenNewer)
{
    struct Case {
        const char* name;
        std::uint16_t major, minor;
        int logsStatus;
        std::vector<std::string> messages;  // title: text
        std::string loaded;
    };
    // The portal lists 0.9 and the case's version. Only the newer of the two, u1, is compared with
    // the loaded 1.0: an equal version gives no message and no change, a refused list gives one
    // error and no change, and 2.1 is downloaded and loaded.
    const std::vector<Case> cases{
        {"the same as the local one", 1, 0, 200, {}, "lanterns_on_the_quay-1.0.logdata"},
        {"list refused", 2, 1, 401, {"Portal Log Download Error: Unable to check or download portal changelog. "},
         "lanterns_on_the_quay-1.0.logdata"},
        {"newer", 2, 1, 200, {"Files Were Updated: The event log has been updated to version 2.1"}, "quay-2.1.logdata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowServer show;
        const std::string version = std::to_string(c.major) + "." + std::to_string(c.minor);
        show.Routes().Get(kPortalRoute + "/logs", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"logs": [{"fileUuid": "u0", "major": 0, "minor": 9, "modified": 1},
                                         {"fileUuid": "u1", "major": )" + std::to_string(c.major) +
                                R"(, "minor": )" + std::to_string(c.minor) + R"(, "modified": 2}]})",
                            kJson);
            // The status is set after the content, so the refused case answers 401 with the same
            // body.
            res.status = c.logsStatus;
        });
        // Only u1 has a file route; a request for u0 would find none.
        show.Routes().Get("/portal/files/u1", [&](const httplib::Request&, httplib::Response& res) {
            // The expected loaded name, quay-2.1.logdata, matches the filename in this header
            // rather than the demo- prefix that local saves use.
            res.set_header("Content-Disposition", "attachment; filename=\"quay-" + version + ".logdata\"");
            res.set_content(LogBytes(c.major, c.minor), "application/octet-stream");
        });
        show.Start();
        UseServer(show.Address(), ServerRoute::Portal);
        WritePortalServer(show.Address());
        messages.clear();

        files->GetLatestLogClicked_();

        // Each message becomes "title: text" so it can be matched by prefix against the case.
        std::vector<std::string> shown;
        for (const Message& m : messages)
            shown.push_back(m.title + ": " + m.text);
        // ASSERT, so that the indexed loop below never reads past the end of c.messages.
        ASSERT_EQ(shown.size(), c.messages.size());
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_THAT(shown[i], StartsWith(c.messages[i]));
        EXPECT_EQ(LoadedFile(), c.loaded);
    }
}

TEST_F(ChangelogFilesTest, FetchingTheNewestVersionStoresAndLoadsIt)
{
    ShowServer show;
    // The request route fetches in three steps: the latest version, a link for that version, and
    // the file at the link, which here is a path on the same server.
    show.Routes().Get(kShowRoute + "/logs/latest", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"major": 3, "minor": 1})", kJson);
    });
    show.Routes().Get(kShowRoute + "/logs/3.1/link", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"link": "/files/demo-3.1.logdata"})", kJson);
    });
    show.Routes().Get("/files/demo-3.1.logdata", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(LogBytes(3, 1), "application/octet-stream");
    });
    show.Start();
    UseServer(show.Address());

    files->GetLatestLogClicked_();

    // ASSERT guards messages.front() and messages.back() below.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().title, "Download successful");
    EXPECT_EQ(messages.front().text, "Log version 3.1 has been downloaded.");
    EXPECT_EQ(messages.size(), 1u) << messages.back().title << ": " << messages.back().text;
    // Stored under the demo- prefix with the fetched version and loaded, so the engine reports
    // 3.1.
    EXPECT_EQ(LoadedFile(), "demo-3.1.logdata");
    EXPECT_EQ(demo.engine->GetLogVersion(), "3.1");
    EXPECT_TRUE(Emitted(&ChangelogFilesController::SignalAttaccaUpdate));
}

TEST_F(ChangelogFilesTest, AFailedFetchIsShownAndKeepsTheLoadedLog)
{
    struct Case {
        const char* name;
        int latestStatus, linkStatus, fileStatus;
        const char* link;
        bool refused;
        const char* text;
    };
    // Each step's failure has its own opening text under one "Download Error" title: the
    // latest-version request, including a refused connection; the link request, where an empty
    // link with status 200 also counts as failed; and the file itself answering 404.
    const std::vector<Case> cases{
        {"latest unauthorised", 401, 200, 200, "/f/demo-3.1.logdata", false, "Get Latest Log Version Failed. "},
        {"latest bad request", 400, 200, 200, "/f/demo-3.1.logdata", false, "Get Latest Log Version Failed. "},
        {"server refuses", 200, 200, 200, "/f/demo-3.1.logdata", true, "Get Latest Log Version Failed. "},
        {"link unauthorised", 200, 401, 200, "/f/demo-3.1.logdata", false, "Latest Log Link Request Failed. "},
        {"empty link", 200, 200, 200, "", false, "Latest Log Link Request Failed. "},
        {"file missing", 200, 200, 404, "/f/demo-3.1.logdata", false, "Log failed to download. "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowServer show;
        show.Routes().Get(kShowRoute + "/logs/latest", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"major": 3, "minor": 1})", kJson);
            res.status = c.latestStatus;
        });
        show.Routes().Get(kShowRoute + "/logs/3.1/link", [&](const httplib::Request&, httplib::Response& res) {
            // c.link goes straight into the JSON, so the empty case sends {"link": ""}.
            res.set_content(std::string(R"({"link": ")") + c.link + "\"}", kJson);
            res.status = c.linkStatus;
        });
        show.Routes().Get("/f/demo-3.1.logdata", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(LogBytes(3, 1), "application/octet-stream");
            res.status = c.fileStatus;
        });
        show.Start();
        UseServer(c.refused ? nettest::RefusingAddress() : show.Address());
        messages.clear();

        files->GetLatestLogClicked_();

        const Message message = OnlyMessage();
        EXPECT_EQ(message.kind, "error");
        EXPECT_EQ(message.title, "Download Error");
        EXPECT_THAT(message.text, StartsWith(c.text));
        EXPECT_EQ(LoadedFile(), "lanterns_on_the_quay-1.0.logdata");
        // A download that failed at any step may leave no file behind.
        EXPECT_FALSE(std::filesystem::exists(demo.Folder() / "demo-3.1.logdata"));
    }
}

// The change-log manager opened from the files controller, on the request route.
class ChangelogManagerTest : public ChangelogFilesTest {
protected:
    // The list is served newest first (2.0, then 1.5) to show that the manager sorts it. Only 2.0
    // has a link, which answers with linkStatus, and its file is at /f/demo-2.0.logdata.
    void Serve(int linkStatus = 200)
    {
        show.Routes().Get(kShowRoute + "/logs", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"logs": [{"id": "b", "major": 2, "minor": 0, "modified": 1700000000},
                                         {"id": "a", "major": 1, "minor": 5, "modified": 1600000000}]})",
                            kJson);
        });
        show.Routes().Get(kShowRoute + "/logs/2.0/link", [linkStatus](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"link": "/f/demo-2.0.logdata"})", kJson);
            res.status = linkStatus;
        });
        show.Routes().Get("/f/demo-2.0.logdata", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(LogBytes(2, 0), "application/octet-stream");
        });
        show.Start();
        UseServer(show.Address());
    }
    brix::qt::ChangelogManagerController& Manager()
    {
        // Opens the manager through the files controller; the reference returned is to the object
        // that GetChangelogManager hands out.
        files->ShowChangelogManager_();
        EXPECT_NE(files->GetChangelogManager(), nullptr);
        return *files->GetChangelogManager();
    }

    // One server per fixture, shared by Serve and by any test that adds its own routes, as the
    // refused-list test does.
    ShowServer show;
};

QStringList Versions(const brix::qt::ChangelogListModel& model)
{
    QStringList versions;
    // Rows are read in model order, so the lists compared below also check the sort.
    for (int row = 0; row < model.rowCount(); ++row)
        versions << model.data(model.index(row), brix::qt::ChangelogListModel::VersionRole).toString();
    return versions;
}

TEST_F(ChangelogManagerTest, ListsLocalAndServerVersionsInAscendingOrder)
{
    // "2.5.logdata" has no name before the version and is still listed, while "demo-oops" has no
    // version and is left out. 10.0 sorts after 2.5, so versions compare as numbers and not as
    // text.
    for (const char* name : {"demo-10.0.logdata", "2.5.logdata", "demo-oops.logdata"})
        std::filesystem::copy_file(demo.Folder() / "lanterns_on_the_quay-1.0.logdata", demo.Folder() / name);
    Serve();
    brix::qt::ChangelogManagerController& manager = Manager();

    EXPECT_EQ(Versions(manager.LocalModel()), (QStringList{"1.0", "2.5", "10.0"}));
    EXPECT_EQ(Versions(manager.ServerModel()), (QStringList{"1.5", "2.0"}));
    // Row 1 is 2.0 after sorting, so its modified time is 1700000000, shown in local time in this
    // format.
    EXPECT_EQ(manager.ServerModel().data(manager.ServerModel().index(1), brix::qt::ChangelogListModel::ModifiedRole),
              QDateTime::fromSecsSinceEpoch(1700000000).toString("MMM dd yyyy hh:mm AP"));
    EXPECT_TRUE(WindowOf(manager.GetQmlObject())->isVisible());
    // No messages means that listing both sides raised no error.
    EXPECT_TRUE(messages.empty());

    // A picture of the window with a local row chosen.
    FindByName(manager.GetQmlObject(), "localList")->setProperty("index", 1);
    auto* window = qobject_cast<QQuickWindow*>(WindowOf(manager.GetQmlObject()));
    ASSERT_NE(window, nullptr);
    QDir().mkpath(CHANGELOG_PICTURES_DIR);
    // The predicate never holds, so this only waits the full 400 ms for the highlight to settle
    // before the grab.
    musical_test::WaitFor([] { return false; }, std::chrono::milliseconds(400));  // the highlight's move
    EXPECT_TRUE(window->grabWindow().save(QString(CHANGELOG_PICTURES_DIR) + "/changelog-manager.png"));
}

TEST(ChangelogListModel, KeepsOneRowPerEqualLogAndSortsByVersion)
{
    brix::qt::ChangelogListModel model;
    CL::ChangeLog a, b, c;
    a.SetVersion({2, 0});
    b.SetVersion({1, 3});
    c.SetVersion({2, 0});
    c.SetModificationTime(5);
    // a is added twice, and c has a's version but a different modification time.
    for (const CL::ChangeLog* log : {&a, &b, &a, &c})
        model.Add(*log);
    // The second add of a is dropped as equal; c stays because its modification time differs.
    EXPECT_EQ(model.rowCount(), 3) << "the repeated log is not added again";
    model.Sort();
    EXPECT_EQ(Versions(model), (QStringList{"1.3", "2.0", "2.0"}));
    // Row 1 is a (time 0), not c (time 5), so the sort is stable and keeps the order in which rows
    // were added.
    EXPECT_EQ(model.Rows()[1].GetModificationTime(), 0) << "equal versions keep their order";
    model.Clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ChangelogManagerTest, LoadingAServerRowDownloadsAndLoadsIt)
{
    Serve();
    brix::qt::ChangelogManagerController& manager = Manager();
    QObject* window = manager.GetQmlObject();
    QObject* localList = FindByName(window, "localList");
    QObject* serverList = FindByName(window, "serverList");
    ASSERT_TRUE(localList && serverList);

    // Choosing in the server list clears the local one; "Load Selected" then loads the server row.
    localList->setProperty("index", 0);
    // Row 1 of the sorted server list is 2.0.
    serverList->setProperty("index", 1);
    // Calling the list's listHasFocus function is what clears the other list's choice, which is
    // checked just below.
    QMetaObject::invokeMethod(serverList, "listHasFocus", Q_ARG(bool, false));
    EXPECT_EQ(localList->property("index").toInt(), -1);
    // "Load Selected" fetches the server row through its link and file routes and then loads it.
    QMetaObject::invokeMethod(FindByName(window, "loadSelected"), "clicked");

    EXPECT_EQ(LoadedFile(), "demo-2.0.logdata");
    EXPECT_EQ(demo.engine->GetLogVersion(), "2.0");
    EXPECT_TRUE(messages.empty()) << messages.front().title << ": " << messages.front().text;

    // A row that does not exist changes nothing.
    files->ChangelogServerSelected_(7);
    // Only rows 0 and 1 exist, so row 7 changes neither the loaded file nor the messages.
    EXPECT_EQ(LoadedFile(), "demo-2.0.logdata");
    EXPECT_TRUE(messages.empty());

    // Closing the window lets the manager go.
    WindowOf(window)->close();
    // The manager goes away only once the close has been handled, so the test polls for it.
    EXPECT_TRUE(musical_test::WaitFor([&] { return files->GetChangelogManager() == nullptr; }));
}

TEST_F(ChangelogManagerTest, AServerRowThatCannotBeFetchedIsShown)
{
    // The link for 2.0 answers 401, so choosing row 1 (2.0) fails before any file is fetched.
    Serve(401);
    Manager();
    files->ChangelogServerSelected_(1);
    const Message message = OnlyMessage();
    EXPECT_EQ(message.title, "Bad Changelog");
    EXPECT_THAT(message.text, StartsWith("Unable to load downloaded changelog 2.0: Link was not successfully received."));
    // The loaded log stays as it was.
    EXPECT_EQ(LoadedFile(), "lanterns_on_the_quay-1.0.logdata");
}

TEST_F(ChangelogManagerTest, ALocalRowLoadsItsFile)
{
    std::ofstream(demo.Folder() / "demo-4.2.logdata", std::ios::binary) << LogBytes(4, 2);
    brix::qt::ChangelogManagerController& manager = Manager();
    // The new 4.2 file sorts after 1.0 and so is row 1.
    ASSERT_EQ(Versions(manager.LocalModel()), (QStringList{"1.0", "4.2"}));
    files->ChangelogLocalSelected_(1);
    EXPECT_EQ(LoadedFile(), "demo-4.2.logdata");
    EXPECT_TRUE(messages.empty());

    // A damaged file is refused and the loaded log stays.
    std::ofstream(demo.Folder() / "demo-5.0.logdata", std::ios::binary) << "damaged";
    // The local list was built when the manager opened, so it is reloaded to take in the new file;
    // 5.0 then sorts to row 2.
    manager.ReloadLocalList();
    files->ChangelogLocalSelected_(2);
    const Message message = OnlyMessage();
    EXPECT_EQ(message.title, "Bad Changelog");
    EXPECT_THAT(message.text, StartsWith("Unable to load changelog demo-5.0.logdata: "));
    EXPECT_EQ(LoadedFile(), "demo-4.2.logdata");
}

TEST_F(ChangelogManagerTest, AServerThatRefusesTheListIsShownAndTheListStaysEmpty)
{
    show.Routes().Get(kShowRoute + "/logs", [](const httplib::Request&, httplib::Response& res) { res.status = 401; });
    show.Start();
    UseServer(show.Address());
    // The manager still opens when the server refuses its list; the server side just has no rows.
    EXPECT_TRUE(Manager().ServerModel().rowCount() == 0);
    const Message message = OnlyMessage();
    EXPECT_EQ(message.title, "Server Error");
}

TEST_F(ChangelogFilesTest, TheExportReportsSuccessAndFailure)
{
    // The scratch folder exists, so the PDF can be written there.
    const std::string pdf = (demo.Scratch() / "summary.pdf").string();
    files->ExportChangelogRequested_(QUrl::fromLocalFile(QString::fromStdString(pdf)));
    Message message = OnlyMessage();
    EXPECT_EQ(message.title, "Export Complete");
    EXPECT_TRUE(std::filesystem::exists(pdf));

    messages.clear();
    // The path lies under a folder "no" that the test never creates, so this export must end in
    // Export Failed.
    files->ExportChangelogRequested_(QUrl::fromLocalFile(QString::fromStdString((demo.Scratch() / "no" / "x.pdf").string())));
    message = OnlyMessage();
    EXPECT_EQ(message.kind, "error");
    EXPECT_EQ(message.title, "Export Failed");
}

// A reload that fails after the file was taken puts the file loaded before back.
class ChangelogFilesReload : public musical_test::QmlTest {};

TEST_F(ChangelogFilesReload, AFailedRefreshRestoresTheEarlierFile)
{
    // A folder whose only change log is quay-2.0, which is loaded through the manager below.
    changelog_test::ScratchFolder folder;
    folder.Write("quay-2.0.logdata", LogBytes(2, 0));
    // The fake reports old.logdata as the file that was loaded before.
    auto engine = std::make_shared<testing::NiceMock<musical_test::FakeInterface>>(folder.Path().string(), "old.logdata");
    // The fake hands out a pointer to this local editor, which is declared before files so that it
    // outlives the controller.
    CL::Editor editor{brix_midi::ShowData(), CL::ChangeLog()};
    ON_CALL(*engine, GetShowDirectory()).WillByDefault(testing::Return(folder.Path().string()));
    ON_CALL(*engine, GetChangeLogEditor()).WillByDefault(testing::Return(&editor));
    ON_CALL(*engine, GetChangelogFilename()).WillByDefault(testing::Return("old.logdata"));
    ON_CALL(*engine, GetCurrentSongNumber()).WillByDefault(testing::Return("1"));
    // Refreshing the current song "1" throws, so the reload fails after the chosen file has been
    // set.
    ON_CALL(*engine, LoadSong(testing::_)).WillByDefault(testing::Throw(std::runtime_error("song 1 is gone")));
    const std::string chosen = (folder.Path() / "quay-2.0.logdata").string();
    {
        // The chosen file must be set first and old.logdata set back after it; any other order
        // fails the test.
        testing::InSequence order;
        EXPECT_CALL(*engine, SetChangelogFilename(chosen));
        EXPECT_CALL(*engine, SetChangelogFilename("old.logdata"));
    }
    auto showManager = std::make_shared<brix::ShowManager>(engine);
    brix::networking::ShowRecord record;
    record.folder = folder.Path().string();
    // Only the record's folder is filled in, and the second callback is left empty.
    ChangelogFilesController files(Engine(), showManager, [record] { return std::optional(record); }, {}, "Tarn|Wick");
    std::vector<std::string> errors;
    QObject::connect(&files, &ChangelogFilesController::error,
                     [&](std::string text, std::string title) { errors.push_back(title + ": " + text); });

    files.ShowChangelogManager_();
    // Row 0 is quay-2.0, the folder's only file.
    files.ChangelogLocalSelected_(0);

    // Exactly one error is emitted, and it names the refresh failure.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "Changelog Error: Changelog loaded, but the show could not be refreshed: song 1 is gone"}));
    // The manager is closed and the player released before the controller and the editor go out of
    // scope.
    files.ChangelogManagerClosing_();
    showManager->ReleasePlayer();
    musical_test::RunDeferredDeletes();
}

}  // namespace
