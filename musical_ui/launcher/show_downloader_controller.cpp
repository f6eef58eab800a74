/*
 * Runs a show's repair download on a worker thread and turns the library's callbacks into Qt
 * signals for the QML window. Download stores the starting record and starts Work. Work wires a
 * DownloadCallbacks object to the Report members and calls RepairExistingShow with the shared
 * cancel_ flag. Three mutexes split the shared state: statusMutex_ guards the last status text,
 * recordMutex_ the record that DownloadFinished_ hands out, and progressMutex_ the throttle clock
 * and byte counters.
 */
#include "show_downloader_controller.h"

#include <brix_networking_http/ShowDownload.h>

#include <QMetaObject>

#include <iostream>
#include <optional>

namespace brix::qt {

namespace {

const char* const kShowDownloaderUrl = "qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/ShowDownloader.qml";
constexpr std::chrono::milliseconds kReportInterval{100};

}  // namespace

ShowDownloaderController::ShowDownloaderController(QQmlEngine* engine, QObject* parent, Clock clock)
    : QmlController(engine, QUrl(QString::fromLatin1(kShowDownloaderUrl)), parent, true), clock_(std::move(clock)),
      lastReport_(clock_())
{
    // Registration lets ShowRecord travel through queued connections, such as the one the store
    // window uses for DownloadFinishedSignal.
    qRegisterMetaType<networking::ShowRecord>();
    PostVisible(true);
    QObject* window = GetQmlObject();
    // Without a QML object the controller still works, but nothing is connected and no signal
    // reaches a window.
    if (window == nullptr) {
        return;
    }
    connect(window, SIGNAL(cancel()), this, SLOT(Cancel_()));
    connect(window, SIGNAL(downloadErrorAcknowledged()), this, SLOT(DownloadFinished_()));
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SIGNAL(Closing()));
    connect(this, SIGNAL(statusChanged(QString)), window, SIGNAL(statusChanged(QString)));
    // Only the error is queued explicitly; the other signals use Qt's automatic connection, which
    // also queues them when they are emitted from the worker thread.
    connect(this, SIGNAL(downloadError(QString)), window, SIGNAL(downloadError(QString)), Qt::QueuedConnection);
    connect(this, SIGNAL(totalProgressChanged(double,double)), window, SIGNAL(totalProgressChanged(double,double)));
    connect(this, SIGNAL(progressChanged(double,double)), window, SIGNAL(progressChanged(double,double)));
}

ShowDownloaderController::~ShowDownloaderController()
{
    CancelAndWait();
}

void ShowDownloaderController::CancelAndWait()
{
    // The flag is set before joining, so a running download stops at its next check and the join
    // then waits for Work to return.
    cancel_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
}

void ShowDownloaderController::Download(const std::filesystem::path& showFolder, const networking::ShowRecord& show,
                                        std::unique_ptr<networking::DownloadPlan> plan)
{
    // A second Download waits for the previous worker before reusing worker_; assigning to a
    // joinable std::thread would call std::terminate.
    if (worker_.joinable()) {
        worker_.join();
    }
    {
        std::lock_guard lock(recordMutex_);
        // show_ is set before the thread starts, so an error acknowledged before the download
        // returns still hands back the starting record.
        show_ = show;
    }
    worker_ = std::thread(&ShowDownloaderController::Work, this, showFolder, show, std::move(plan));
}

void ShowDownloaderController::Work(std::filesystem::path showFolder, networking::ShowRecord show,
                                    std::unique_ptr<networking::DownloadPlan> plan)
{
    auto callbacks = std::make_shared<networking::DownloadCallbacks>();
    // Status and progress messages both end in the status text; each callback forwards to a Report
    // member, which may run on the library's threads.
    callbacks->status = [this](std::string status) { ReportStatus(status); };
    callbacks->progressMessage = [this](std::string status) { ReportStatus(status); };
    callbacks->fileProgress = [this](std::string file, std::uint64_t received, std::uint64_t total) {
        ReportFileProgress(file, received, total);
    };
    callbacks->totalSize = [this](long size) { ReportTotalSize(size); };
    callbacks->error = [this](std::string message) { ReportError(message); };
    try {
        networking::ShowRecord result =
            brix_download::RepairExistingShow(show, callbacks, &cancel_, showFolder.string(), std::move(plan));
        // An empty id from RepairExistingShow is taken as a cancelled download: the window is
        // hidden, Cancelled is emitted and the owner gets the starting record.
        if (result.id.empty()) {
            Cancel_();
            // The files fetched before the cancel stay; the show opens as it is on disk.
            emit DownloadFinishedSignal(show);
            return;
        }
        {
            std::lock_guard lock(recordMutex_);
            show_ = result;
        }
        emit DownloadFinishedSignal(result);
    } catch (const std::exception& e) {
        // On an exception no DownloadFinishedSignal is emitted here; it follows through
        // DownloadFinished_ once the user acknowledges the error dialog, with show_ still holding
        // the starting record.
        std::cerr << "An error occured: " << e.what() << std::endl;
        ReportError(e.what());
        ReportStatus("Error!");
    }
}

void ShowDownloaderController::ReportStatus(const std::string& status)
{
    {
        std::lock_guard lock(statusMutex_);
        status_ = status;
    }
    emit statusChanged(QString::fromStdString(status));
}

std::string ShowDownloaderController::GetStatus() const
{
    std::lock_guard lock(statusMutex_);
    return status_;
}

void ShowDownloaderController::ReportTotalSize(long size)
{
    std::lock_guard lock(progressMutex_);
    totalSize_ = size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

void ShowDownloaderController::ReportFileProgress(const std::string& file, std::uint64_t received,
                                                  std::uint64_t total)
{
    // A zero total means the library knows no size for this file yet; such reports move neither
    // bar.
    if (total == 0) {
        return;
    }
    std::unique_lock lock(progressMutex_);
    const auto now = clock_();
    // Reports within 100 ms of the last accepted one are dropped, byte counts included. The next
    // accepted report of the same file catches up, because bytesReceived_ grows by the difference
    // to that file's stored count: reports of 10, 20 (dropped) and 30 bytes add 10, then 20.
    if (now - lastReport_ < kReportInterval) {
        return;
    }
    lastReport_ = now;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> overall;
    // Nothing accumulates until ReportTotalSize has announced a size; a file's bytes received
    // before that are added in full at its first report afterwards, since its stored count starts
    // at 0.
    if (totalSize_ != 0) {
        auto& stored = fileProgress_[file];
        // A file fetched again after a failure starts from 0: count only what grew.
        bytesReceived_ += received > stored.first ? received - stored.first : 0;
        stored = {received, total};
        overall = std::make_pair(bytesReceived_, totalSize_);
    }
    // The signals go out after unlocking, so a directly connected receiver cannot re-enter the
    // progress path while the non-recursive lock is held.
    lock.unlock();
    emit progressChanged(static_cast<double>(received), static_cast<double>(total));
    if (overall) {
        emit totalProgressChanged(static_cast<double>(overall->first), static_cast<double>(overall->second));
    }
}

void ShowDownloaderController::ReportError(const std::string& message)
{
    // The window's error dialog shows it; it is recorded as every shown failure is.
    LogShownFailure("Error", message);
    emit downloadError(QString::fromStdString(message));
    PostVisible(false);
}

void ShowDownloaderController::PostVisible(bool visible)
{
    // Any thread: the window is reached on the GUI thread, queued after what was emitted before; the
    // call is dropped with the controller.
    QMetaObject::invokeMethod(
        this,
        [this, visible] {
            if (QObject* window = GetQmlObject()) {
                window->setProperty("visible", visible);
            }
        },
        Qt::QueuedConnection);
}

void ShowDownloaderController::Cancel_()
{
    // Runs both as the window's slot and from the worker; it only hides the window, raises the
    // flag and announces the cancel, while the worker's own return carries the rest.
    PostVisible(false);
    cancel_ = true;
    emit Cancelled();
}

void ShowDownloaderController::DownloadFinished_()
{
    networking::ShowRecord show;
    {
        // The lock matters because the worker may be replacing show_ with the downloaded record at
        // the same moment.
        std::lock_guard lock(recordMutex_);
        show = show_;
    }
    emit DownloadFinishedSignal(show);
}

}  // namespace brix::qt
