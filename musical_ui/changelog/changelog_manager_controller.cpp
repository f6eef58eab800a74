/*
 * Backs the change-log manager window: the constructor loads the QML window, hands it the local
 * and server list models and forwards its row choices as ChangelogLocalSelected and
 * ChangelogServerSelected. The current show is read anew through showStore_ on each call, so the
 * folder and server always follow whichever show is current. The local list is rebuilt from the
 * files in the show folder. The server list comes straight from the request API, or, on the portal
 * route, the caller is asked for it and hands it back through SetServerLogs. Those rows are kept
 * in serverEntries_ so that DownloadServerChangelog can find each version's file id. Show
 * refreshes both lists before it makes the window visible.
 */
#include "changelog_manager_controller.h"

#include "ChangelogVersions.h"

#include <brix_networking_http/BRIXDownloader.h>
#include <brix_networking_http/ShowDownload.h>

#include <QVariant>
#include <QWindow>

#include <iostream>

namespace brix::qt {

namespace {

const QUrl kChangelogManagerUrl("qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/ChangelogManagerWindow.qml");

// Builds a list-model row that carries only a version and a modification time; both lists are
// filled through it, so both sort on the same fields.
CL::ChangeLog Row(const cmn::BRIXVersion& version, std::int64_t modified)
{
    CL::ChangeLog row;
    row.SetVersion(version);
    row.SetModificationTime(modified);
    return row;
}

// Thrown by DownloadServerChangelog when the current show has no server, so that failure has the
// same NetworkError type as the other download failures.
networking::NetworkError NoServer()
{
    return networking::NetworkError(networking::NetworkApiInterface::API_NO_SERVER, "No show server configured.");
}

}  // namespace

ChangelogManagerController::ChangelogManagerController(QQmlEngine* engine, CurrentShowSource showStore,
                                                       QObject* parent)
    : QmlController(engine, kChangelogManagerUrl, parent, true),
      showStore_(std::move(showStore)),
      localModel_(std::make_unique<ChangelogListModel>()),
      serverModel_(std::make_unique<ChangelogListModel>())
{
    // If the QML window did not load, the models are still built, but nothing is bound or
    // connected, so no selection or Closing() ever arrives.
    QObject* window = GetQmlObject();
    if (window == nullptr)
        return;
    window->setProperty("localModel", QVariant::fromValue(static_cast<QObject*>(localModel_.get())));
    window->setProperty("serverModel", QVariant::fromValue(static_cast<QObject*>(serverModel_.get())));
    // String-based connects, because these signals are declared in QML; each one is forwarded one
    // to one.
    connect(window, SIGNAL(loadSelectedLocal(int)), this, SLOT(LoadSelectedLocal_(int)));
    connect(window, SIGNAL(loadSelectedServer(int)), this, SLOT(LoadSelectedServer_(int)));
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SIGNAL(Closing()));
}

ChangelogManagerController::~ChangelogManagerController()
{
    // Disconnecting before the close keeps the window's closing signal from reaching Closing()
    // while this object is being destroyed.
    if (QObject* window = GetQmlObject()) {
        window->disconnect(this);
        if (QWindow* shown = WindowOf(window))
            shown->close();
    }
}

std::optional<networking::ShowRecord> ChangelogManagerController::CurrentShow() const
{
    // An empty source function counts as no current show, so callers get an empty folder and no
    // server.
    return showStore_ ? showStore_() : std::nullopt;
}

std::filesystem::path ChangelogManagerController::ShowFolder() const
{
    const auto show = CurrentShow();
    // An empty path when no show is current; RefreshLocalList treats it as nothing to list.
    return show ? std::filesystem::path(show->folder) : std::filesystem::path();
}

bool ChangelogManagerController::UsesPortal() const
{
    const auto show = CurrentShow();
    // False without a show, without a server, or on any route other than Portal.
    return show && show->server && show->server->route == networking::ServerRoute::Portal;
}

void ChangelogManagerController::Show()
{
    // Both lists are filled before the window appears; on the portal route the server list stays
    // empty until the caller answers PortalLogsRequested with SetServerLogs.
    RefreshLocalList();
    RefreshServerList();
    SetVisible(true);
}

void ChangelogManagerController::LoadSelectedLocal_(int index)
{
    std::cout << "LoadSelectedLocal_(), index = " << index << std::endl;
    emit ChangelogLocalSelected(index);
}

void ChangelogManagerController::LoadSelectedServer_(int index)
{
    std::cout << "LoadSelectedServer_(), index = " << index << std::endl;
    emit ChangelogServerSelected(index);
}

void ChangelogManagerController::RefreshLocalList()
{
    // Cleared first, so a missing folder, or a path that is not a directory, leaves an empty list
    // rather than the rows of a previous show; the error_code overload keeps is_directory from
    // throwing.
    localModel_->Clear();
    const std::filesystem::path folder = ShowFolder();
    std::error_code missing;
    if (folder.empty() || !std::filesystem::is_directory(folder, missing))
        return;
    for (const changelog::LocalVersion& file : changelog::ListLocalVersions(folder))
        localModel_->Add(Row(file.version, file.modified));
    localModel_->Sort();
}

void ChangelogManagerController::ReloadLocalList()
{
    RefreshLocalList();
}

void ChangelogManagerController::RefreshServerList()
{
    // Cleared before either route is taken, so a failed or pending fetch never shows stale rows.
    serverModel_->Clear();
    if (UsesPortal()) {
        emit PortalLogsRequested();
        return;
    }
    // GetAvailableLogs_ returns an empty list on any failure, after reporting it, so in that case
    // this loop adds nothing.
    for (const networking::ChangelogFullInfo& entry : GetAvailableLogs_())
        serverModel_->Add(Row(entry.version, entry.modified));
    serverModel_->Sort();
}

networking::ChangelogFullInfoList ChangelogManagerController::GetAvailableLogs_()
{
    const auto show = CurrentShow();
    // A missing show or server is not an error here: the list is just empty and nothing is
    // reported.
    if (!show || !show->server)
        return {};
    networking::NetworkApiInterface api(show->server->address, show->server->timeouts);
    api.SetCredentials(show->server->credentials);
    const auto result = api.GetAvailableLogs();
    // A success without a body still yields an empty list.
    if (result.code == networking::NetworkApiInterface::API_SUCCESS)
        return result.value.value_or(networking::ChangelogFullInfoList{});
    std::cout << "Networking Issue: "
              << (result.code == networking::NetworkApiInterface::API_BAD_REQUEST    ? "API_BAD_REQUEST"
                  : result.code == networking::NetworkApiInterface::API_UNAUTHORIZED ? "API_UNAUTHORIZED"
                                                                                     : "")
              << std::endl;
    // Each failed request produces exactly one error, with the API's display text appended.
    emit error("The versions stored on the show server could not be listed. " + result.displayMessage,
               "Server Error");
    return {};
}

void ChangelogManagerController::SetServerLogs(std::vector<brix_download::ServerChangelogRow> entries)
{
    // Kept so that a later portal download can look the chosen version up by major and minor.
    serverEntries_ = std::move(entries);
    serverModel_->Clear();
    for (const brix_download::ServerChangelogRow& entry : serverEntries_)
        serverModel_->Add(Row({entry.major, entry.minor}, entry.modified));
    serverModel_->Sort();
}

std::string ChangelogManagerController::DownloadServerChangelog(const std::string& versionText)
{
    cmn::BRIXVersion version;
    // Text that SetWithString rejects is thrown as API_BAD_REQUEST before the show or the server
    // is looked at.
    if (!version.SetWithString(versionText))
        throw networking::NetworkError(networking::NetworkApiInterface::API_BAD_REQUEST,
                                       "\"" + versionText + "\" is no change-log version.");
    const auto show = CurrentShow();
    if (!show || !show->server)
        throw NoServer();
    // The portal route downloads by file id, so it works only from the rows last handed to
    // SetServerLogs; a version missing from them, or one with no file id, is thrown as
    // API_NOT_FOUND.
    if (show->server->route == networking::ServerRoute::Portal) {
        const auto entry = std::find_if(serverEntries_.begin(), serverEntries_.end(), [&](const auto& row) {
            return row.major == version.GetMajor() && row.minor == version.GetMinor();
        });
        if (entry == serverEntries_.end() || entry->fileUuid.empty()) {
            std::cout << "No portal fileUuid found for selected server row." << std::endl;
            throw networking::NetworkError(networking::NetworkApiInterface::API_NOT_FOUND,
                                           "No portal fileUuid found for selected server row.");
        }
        return brix_download::DownloadServerChangelogFile(entry->fileUuid, 2, show->folder);
    }
    networking::NetworkApiInterface api(show->server->address, show->server->timeouts);
    api.SetCredentials(show->server->credentials);
    const auto link = api.GetChangelogLinkByVersion(version.GetMajor(), version.GetMinor());
    // A successful reply with no link, or an empty one, still fails; its code becomes
    // API_BAD_RESPONSE, so the thrown error never carries API_SUCCESS.
    if (link.code != networking::NetworkApiInterface::API_SUCCESS || !link.value || link.value->empty()) {
        std::cout << "Link was not successfully received." << std::endl;
        throw networking::NetworkError(link.code == networking::NetworkApiInterface::API_SUCCESS
                                           ? networking::NetworkApiInterface::API_BAD_RESPONSE
                                           : link.code,
                                       "Link was not successfully received. " + link.displayMessage);
    }
    // On the request route, the link the server returned is downloaded into the show folder, and
    // the resulting path is returned.
    return networking::BRIXDownloader(*show->server, {}).Download(*link.value, show->folder);
}

void ChangelogManagerController::PruneLocalVersions()
{
    // The list is rebuilt afterwards so the removed files disappear from the window.
    changelog::PruneLocalVersions(ShowFolder());
    RefreshLocalList();
}

}  // namespace brix::qt
