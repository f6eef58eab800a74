/*
 * Decides which files a show needs before it opens, and phrases the notice shown after they are
 * fetched. CheckShowFiles picks a path from the show's server settings. On the Portal route it
 * asks the portal's repair plan first and falls back to CheckWithFileList, which asks the server
 * for its full file list and validates it against the show folder. Every caught exception and
 * every unsuccessful API result yields an empty plan, which callers take as nothing to download.
 * UpdateNotice reads a plan afterwards and splits its entries into the event log and everything
 * else.
 */
#include "ShowFileCheck.h"

#include <brix_networking_http/NetworkApiInterface.h>
#include <brix_networking_http/ShowDownload.h>

#include <iostream>

namespace brix {

namespace {

using networking::DownloadPlan;
using networking::NetworkApiInterface;

// The request route: the server's file list checked against the show folder (the show has a server).
std::unique_ptr<DownloadPlan> CheckWithFileList(const networking::ShowRecord& show, const std::string& applicationId) {
    // A fresh client is built for each check from the record's address, timeouts and credentials,
    // so the caller must have made sure show.server is set.
    NetworkApiInterface api(show.server->address, show.server->timeouts);
    api.SetCredentials(show.server->credentials);
    api.SetApplicationId(applicationId);
    const auto result = api.GetAllShowFiles();
    if (result.code != NetworkApiInterface::API_SUCCESS) {
        std::cerr << "Getting file list failed: "
                  << (result.displayMessage.empty() ? "No error message. Possible network failure."
                                                    : result.displayMessage)
                  << std::endl;
        return std::make_unique<DownloadPlan>();
    }
    // A successful call may still carry no list; that counts as nothing to fetch rather than as an
    // error.
    if (!result.value) {
        return std::make_unique<DownloadPlan>();
    }
    // The server's list is turned into a plan, which is then validated against the files in the
    // show folder.
    return networking::ValidateDownloadPlan(*networking::GetDownloadPlan(*result.value), show.folder);
}

}  // namespace

std::unique_ptr<DownloadPlan> CheckShowFiles(const networking::ShowRecord& show, const std::string& applicationId) {
    if (!show.server) {
        return std::make_unique<DownloadPlan>();
    }
    try {
        if (show.server->route == networking::ServerRoute::Portal) {
            try {
                auto plan = std::make_unique<DownloadPlan>();
                // Fills the plan in place; if it throws, the partly filled plan is discarded with
                // this scope and the request route is tried instead.
                brix_download::GetPortalRepairPlan(*plan, show.folder, applicationId);
                return plan;
            } catch (const std::exception& e) {
                std::cerr << "Portal file validation failed: " << e.what() << "\nTrying legacy file validation..."
                          << std::endl;
            }
        }
        return CheckWithFileList(show, applicationId);
    } catch (const std::exception& e) {
        // The folder cannot be read or the list cannot be checked: open the show as it is.
        std::cerr << "Getting file list failed: " << e.what() << std::endl;
        return std::make_unique<DownloadPlan>();
    }
}

QString UpdateNotice(const DownloadPlan& plan) {
    bool logUpdated = false;
    bool filesUpdated = false;
    QString logVersion;
    // Any entry whose kind is not exactly "LOG" counts as a show file. With several LOG entries
    // the last one's version wins: versions 2.3 then 2.4 give "2.4".
    for (const auto& file : plan.files) {
        if (file.kind == "LOG") {
            logUpdated = true;
            logVersion = QStringLiteral("%1.%2").arg(file.version.GetMajor()).arg(file.version.GetMinor());
        } else {
            filesUpdated = true;
        }
    }
    if (logUpdated && filesUpdated) {
        return QStringLiteral("The event log has been updated to version ") + logVersion +
               QStringLiteral(" and the show files have been repaired or updated to the latest version.");
    }
    if (logUpdated) {
        return QStringLiteral("The event log has been updated to version ") + logVersion + QStringLiteral(".");
    }
    if (filesUpdated) {
        return QStringLiteral("The show files have been repaired or updated to the latest version.");
    }
    return {};
}

}  // namespace brix
