/*
 * Drives the change-log actions of a loaded show: saving a new local version, sharing one through
 * the show's server or its portal route, fetching the latest version, loading a chosen one,
 * exporting, and opening the change-log manager. The engine comes from the show manager and the
 * server from the show store, both asked anew at each use, so a show switched meanwhile is seen.
 * Failures of the file and network steps are caught and reported through error, with SaveFailed
 * for saves, and successes emit information and the matching saved, shared or reloaded signal. The
 * manager window lives in manager_ and sends its selections back here.
 */
#include "changelog_files_controller.h"

#include "ChangelogVersions.h"
#include "ShowManager.h"
#include "changelog_manager_controller.h"
#include "export_manager.h"

#include <brix_core/Editor.h>
#include <brix_core/LogDataFile.h>
#include <brix_networking_http/BRIXDownloader.h>
#include <brix_networking_http/NetworkApiInterface.h>
#include <brix_networking_http/ShowDownload.h>
#include <brix_player_core/Interface.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace brix::qt {

namespace {

using networking::NetworkApiInterface;
using networking::NetworkError;

const std::string kShareComplete = "Your edits are now available in Tarn|Wick and Vell|Stroud.";

std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read " + file.string() + ".");
    // Reads the whole file as raw bytes, the body that the upload sends.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Marks the file as changed now, so it counts as the newest copy of its version; a file that is gone
// is left alone.
void TouchNow(const std::filesystem::path& file)
{
    // Error codes are used so that a failed touch never throws once the share itself has
    // succeeded.
    std::error_code ignored;
    if (!file.empty() && std::filesystem::exists(file, ignored))
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ignored);
}

}  // namespace

ChangelogFilesController::ChangelogFilesController(QQmlEngine* engine, std::shared_ptr<ShowManager> showManager,
                                                   CurrentShowSource showStore, std::function<int()> oscPort,
                                                   QString displayName, QObject* windowParent)
    : engine_(engine),
      showManager_(std::move(showManager)),
      showStore_(std::move(showStore)),
      oscPort_(std::move(oscPort)),
      displayName_(std::move(displayName)),
      windowParent_(windowParent)
{
}

ChangelogFilesController::~ChangelogFilesController() = default;

// Every file step goes through this, so any action without a loaded show fails with "No show is
// loaded." before it touches disk or network.
std::shared_ptr<Interface> ChangelogFilesController::Engine() const
{
    std::shared_ptr<Interface> engine = showManager_->GetInterface();
    if (!engine)
        throw std::runtime_error("No show is loaded.");
    return engine;
}

std::filesystem::path ChangelogFilesController::ShowFolder() const
{
    return Engine()->GetShowDirectory();
}

// Throws a NetworkError with API_NO_SERVER when there is no show store, no current show or a show
// without a server, so every network path stops with the same message.
networking::ServerSettings ChangelogFilesController::Server() const
{
    const auto show = showStore_ ? showStore_() : std::nullopt;
    if (!show || !show->server)
        throw NetworkError(NetworkApiInterface::API_NO_SERVER, "No show server configured.");
    return *show->server;
}

// False in each case where Server() would throw, so the non-portal path is taken and reports the
// missing server itself.
bool ChangelogFilesController::UsesPortal() const
{
    const auto show = showStore_ ? showStore_() : std::nullopt;
    return show && show->server && show->server->route == networking::ServerRoute::Portal;
}

// ChangeLogReloaded is emitted whether step succeeds or throws, since a failed load may still have
// changed what is loaded; the exception is then passed on unchanged.
void ChangelogFilesController::Reload(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        emit ChangeLogReloaded();
        throw;
    }
    emit ChangeLogReloaded();
}

void ChangelogFilesController::LoadChangelogFile(const std::filesystem::path& file)
{
    const std::shared_ptr<Interface> engine = Engine();
    // Remembered so that a version which loads but cannot be shown can be undone by loading the
    // earlier file again.
    const std::string before = engine->GetChangelogFilename();
    std::optional<std::string> refreshFailure;
    Reload([&] {
        // A failure to set the file itself is not caught here: it leaves through Reload to the
        // caller.
        showManager_->SetChangelogFilename(file.string());
        try {
            // The song shown takes the loaded version's log; a show without songs shows none.
            const std::string song = engine->GetCurrentSongNumber();
            if (!song.empty())
                engine->LoadSong(song);
        } catch (const std::exception& e) {
            refreshFailure = e.what();
            // Nothing is restored when there was no earlier file or the same file was loaded
            // again; a restore that fails as well is only printed, and the failure reported stays
            // the refresh's.
            if (!before.empty() && before != file.string()) {
                try {
                    showManager_->SetChangelogFilename(before);
                } catch (const std::exception& restore) {
                    std::cerr << "The change log " << before << " could not be loaded again: " << restore.what()
                              << std::endl;
                }
            }
        }
    });
    // After a refresh failure the chosen file may have been swapped back for the earlier one;
    // error is emitted and SignalAttaccaUpdate is not.
    if (refreshFailure) {
        emit error("Changelog loaded, but the show could not be refreshed: " + *refreshFailure, "Changelog Error");
        return;
    }
    emit SignalAttaccaUpdate();
}

void ChangelogFilesController::onSaveButton()
{
    try {
        const std::shared_ptr<Interface> engine = Engine();
        const auto latest = changelog::LatestLocalVersion(changelog::ListLocalVersions(ShowFolder()));
        const CL::Editor* editor = showManager_->GetEditor();
        // The base is the greatest local file's version, else the editor's version, else 1.0; for
        // example, a folder whose greatest file is 2.4 saves 2.5, and an empty folder with no
        // editor saves 1.1.
        const cmn::BRIXVersion base = latest ? latest->version : editor ? editor->GetVersion() : cmn::BRIXVersion(1, 0);
        const cmn::BRIXVersion next = changelog::NextLocalVersion(base);
        engine->SaveChangelog(next.GetMajor(), next.GetMinor());
        // The saved file is reloaded as the show's change log; the success signals follow only
        // when both saving and reloading succeeded.
        Reload([&] { engine->LoadNewChangeLog(); });
    } catch (const std::exception& e) {
        emit error(std::string("The edits could not be saved. ") + e.what(), "Save Failed");
        emit SaveFailed();
        return;
    }
    emit ChangeLogSaved();
    emit SaveCompleted();
    emit information("These changes are only saved locally and are NOT distributed to your cast. We always "
                     "recommend sharing changes when possible.",
                     "Save Complete");
}

void ChangelogFilesController::onSaveAndUploadButton()
{
    if (UsesPortal()) {
        onSaveAndUploadPortalButton();
        return;
    }
    networking::ServerSettings server;
    std::vector<cmn::BRIXVersion> stored;
    // The server's stored versions are fetched first so the share can pick a major above all of
    // them; any failure here ends the save before anything is written.
    try {
        server = Server();
        NetworkApiInterface api(server.address, server.timeouts);
        api.SetCredentials(server.credentials);
        const auto logs = api.GetAvailableLogs();
        if (logs.code != NetworkApiInterface::API_SUCCESS)
            throw NetworkError(logs.code, logs.displayMessage);
        // A successful answer without a list counts as an empty list.
        for (const networking::ChangelogFullInfo& log : logs.value.value_or(networking::ChangelogFullInfoList{}))
            stored.push_back(log.version);
    } catch (const std::exception&) {
        emit error("Failed to get current log on server. Check internet connectivity?", "Server Error on Save");
        emit SaveFailed();
        return;
    }
    Share([&] {
        const std::shared_ptr<Interface> engine = Engine();
        // Example: server versions 3.0 and 4.0 with a local 5.2 give major 6, saved as 6.0.
        const std::uint16_t major = changelog::NextSharedMajor(stored, changelog::ListLocalVersions(ShowFolder()));
        const std::string written = engine->SaveChangelog(major, 0);
        Reload([&] { engine->LoadNewChangeLog(); });
        // Only the file name of what SaveChangelog returned is kept, joined to the show folder.
        const std::filesystem::path file = ShowFolder() / std::filesystem::path(written).filename();
        const CL::Editor* editor = engine->GetChangeLogEditor();
        if (editor == nullptr)
            throw std::runtime_error("The show has no change log.");
        // The version sent is the editor's after the reload, that of the change log just loaded.
        const auto upload = networking::UploadChangelog(server, {}, editor->GetVersion(), ReadBytes(file));
        // On a failed upload the new version stays saved and loaded locally; only the error is
        // reported.
        if (upload.code != NetworkApiInterface::API_SUCCESS) {
            std::cerr << "Upload failed: " << upload.displayMessage << std::endl;
            throw NetworkError(upload.code, "Upload returned an error.");
        }
        // Touched only after a successful upload, so the shared copy counts as newer than any
        // other copy of its version when the folder is pruned.
        TouchNow(file);
    });
}

void ChangelogFilesController::onSaveAndUploadPortalButton()
{
    // The portal route shares the change-log file currently loaded, without writing a new version
    // first.
    Share([this] {
        const std::string file = Engine()->GetChangelogFilename();
        brix_download::ShareLogfiles(ShowFolder().string(), file);
        TouchNow(file);
    });
}

// Used by both routes: any std::exception from send becomes error plus SaveFailed, and otherwise
// ChangeLogShared and the completion message are emitted.
void ChangelogFilesController::Share(const std::function<void()>& send)
{
    try {
        send();
    } catch (const std::exception& e) {
        emit error(std::string("The edits failed to upload. ") + e.what(), "Save and Share Failed");
        emit SaveFailed();
        return;
    }
    emit ChangeLogShared();
    emit information(kShareComplete, "Share Complete");
}

void ChangelogFilesController::GetLatestLogClicked_()
{
    if (UsesPortal()) {
        GetLatestLogPortal_();
        return;
    }
    // Declared outside the try so the success message can name the version downloaded.
    cmn::BRIXVersion version;
    try {
        const networking::ServerSettings server = Server();
        NetworkApiInterface api(server.address, server.timeouts);
        api.SetCredentials(server.credentials);
        const auto latest = api.GetLatestLog();
        // A successful answer without a version counts as a failure.
        if (latest.code != NetworkApiInterface::API_SUCCESS || !latest.value) {
            emit error("Get Latest Log Version Failed. " + latest.displayMessage, "Download Error");
            return;
        }
        version = *latest.value;
        const auto linked = api.GetChangelogLinkByVersion(version.GetMajor(), version.GetMinor());
        // An empty link counts as a failure too; the server's own message is used when it gave
        // one.
        if (linked.code != NetworkApiInterface::API_SUCCESS || !linked.value || linked.value->empty()) {
            emit error("Latest Log Link Request Failed. " +
                           (linked.displayMessage.empty() ? std::string("The server gave no link.") : linked.displayMessage),
                       "Download Error");
            return;
        }
        networking::BRIXDownloader(server, {}).Download(*linked.value, ShowFolder());
    } catch (const std::exception& e) {
        emit error(std::string("Log failed to download. ") + e.what(), "Download Error");
        return;
    }
    // The download is reported before loading, so a later load failure shows a second, separate
    // error.
    emit information("Log version " + version.GetAsString() + " has been downloaded.", "Download successful");
    std::filesystem::path file;
    try {
        // The file loaded is the folder's greatest version, which is not the one just downloaded
        // when a greater local file exists.
        const auto newest = changelog::LatestLocalVersion(changelog::ListLocalVersions(ShowFolder()));
        if (!newest)
            throw std::runtime_error("no change-log file is in the show folder.");
        file = newest->path;
        LoadChangelogFile(file);
    } catch (const std::exception& e) {
        // file is still empty when the folder held no change-log file, so the message names none.
        emit error("Unable to load changelog " + file.filename().string() + ": " + e.what(), "Bad Changelog");
    }
}

void ChangelogFilesController::GetLatestLogPortal_()
{
    try {
        const std::filesystem::path folder = ShowFolder();
        // The local greatest version is read first so the download can be skipped when the portal
        // has nothing newer.
        const auto local = changelog::LatestLocalVersion(changelog::ListLocalVersions(folder));
        const auto rows = brix_download::PopulatePortalLogs(folder.string(), Server().credentials);
        const brix_download::ServerChangelogRow* newest = nullptr;
        for (const auto& row : rows) {
            if (newest == nullptr || cmn::BRIXVersion(row.major, row.minor) > cmn::BRIXVersion(newest->major, newest->minor))
                newest = &row;
        }
        // Nothing is downloaded and nothing shown when the portal lists no rows or its newest is
        // not above the local greatest; portal 3.2 against local 3.2 does nothing.
        if (newest == nullptr || (local && cmn::BRIXVersion(newest->major, newest->minor) <= local->version))
            return;
        const std::string path = brix_download::DownloadServerChangelogFile(newest->fileUuid, 2, folder.string());
        LoadChangelogFile(path);
        // A refresh failure inside LoadChangelogFile is reported there without throwing, so this
        // message still follows it.
        emit information("The event log has been updated to version " +
                             cmn::BRIXVersion(newest->major, newest->minor).GetAsString(),
                         "Files Were Updated");
    } catch (const std::exception& e) {
        emit error(std::string("Unable to check or download portal changelog. ") + e.what(),
                   "Portal Log Download Error");
    }
}

void ChangelogFilesController::GetPortalLogs_()
{
    // Without an open manager window there is no list to fill, so the request is dropped.
    if (!manager_)
        return;
    try {
        manager_->SetServerLogs(brix_download::PopulatePortalLogs(ShowFolder().string(), Server().credentials));
    } catch (const std::exception& e) {
        emit error(std::string("The versions stored on the show server could not be listed. ") + e.what(),
                   "Server Error");
    }
}

void ChangelogFilesController::ChangelogLocalSelected_(int index)
{
    if (!manager_)
        return;
    // A row that does not exist yields empty text and is ignored.
    const QString versionText = manager_->LocalModel().GetVersionText(index);
    if (versionText.isEmpty())
        return;
    // Starts as the version text so the error names something even when no file matches.
    std::string name = versionText.toStdString();
    try {
        std::vector<changelog::LocalVersion> matching;
        // Rows hold only versions, so the folder is read again to find the file; of several copies
        // of that version, the name sorting first wins.
        for (changelog::LocalVersion& file : changelog::ListLocalVersions(ShowFolder())) {
            if (file.version.GetAsString() == versionText.toStdString())
                matching.push_back(std::move(file));
        }
        const auto chosen = changelog::LatestLocalVersion(matching);
        if (!chosen)
            throw std::runtime_error("the show folder holds no file of that version any more.");
        name = chosen->path.filename().string();
        LoadChangelogFile(chosen->path);
    } catch (const std::exception& e) {
        emit error("Unable to load changelog " + name + ": " + e.what(), "Bad Changelog");
    }
}

void ChangelogFilesController::ChangelogServerSelected_(int index)
{
    // A row that does not exist is only printed, not shown to the user.
    if (!manager_ || index < 0 || index >= manager_->ServerModel().rowCount()) {
        std::cerr << "Server file does not exist." << std::endl;
        return;
    }
    std::string name = manager_->ServerModel().GetVersionText(index).toStdString();
    try {
        const std::filesystem::path path = manager_->DownloadServerChangelog(name);
        name = path.filename().string();
        // Older duplicate copies in the folder are deleted before the downloaded path is loaded.
        manager_->PruneLocalVersions();
        LoadChangelogFile(path);
    } catch (const std::exception& e) {
        emit error("Unable to load downloaded changelog " + name + ": " + e.what(), "Bad Changelog");
    }
}

void ChangelogFilesController::ExportChangelogRequested_(QUrl path)
{
    try {
        const auto show = showStore_ ? showStore_() : std::nullopt;
        // The previous export manager is destroyed before the new one is built, so two never exist
        // at once.
        exportManager_.reset();
        // Without a port source the port passed is 0; without a current show the name is empty.
        exportManager_ = std::make_unique<ExportManager>(showStore_, showManager_, Engine(), oscPort_ ? oscPort_() : 0,
                                                         show ? QString::fromStdString(show->name) : QString(),
                                                         path, displayName_);
        exportManager_->ExportChangelog();
    } catch (const std::exception& e) {
        emit error(std::string("The event log could not be exported. ") + e.what(), "Export Failed");
        return;
    }
    // Reached only when ExportChangelog returned without throwing.
    emit information("The event log was exported to " + path.toLocalFile().toStdString() + ".", "Export Complete");
}

void ChangelogFilesController::ShowChangelogManager_()
{
    // Any open manager is deleted first, so only one manager controller exists at a time.
    manager_.reset();
    manager_ = std::make_unique<ChangelogManagerController>(engine_, showStore_, windowParent_);
    connect(manager_.get(), &ChangelogManagerController::ChangelogLocalSelected, this,
            &ChangelogFilesController::ChangelogLocalSelected_);
    connect(manager_.get(), &ChangelogManagerController::ChangelogServerSelected, this,
            &ChangelogFilesController::ChangelogServerSelected_);
    connect(manager_.get(), &ChangelogManagerController::PortalLogsRequested, this,
            &ChangelogFilesController::GetPortalLogs_);
    // Queued: the manager is deleted in answer to its own signal.
    connect(manager_.get(), &ChangelogManagerController::Closing, this,
            &ChangelogFilesController::ChangelogManagerClosing_, Qt::QueuedConnection);
    // The manager's own error and information messages reach the user through this controller's
    // signals.
    connect(manager_.get(), &QmlController::error, this, &ChangelogFilesController::error);
    connect(manager_.get(), &QmlController::information, this, &ChangelogFilesController::information);
    emit controllerCreated("ChangelogManager", manager_.get());
    manager_->Show();
}

void ChangelogFilesController::ChangelogManagerClosing_()
{
    // Runs from the queued Closing connection, after the manager's own signal has returned.
    manager_.reset();
}

}  // namespace brix::qt
