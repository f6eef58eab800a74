/*
 * Runs start-up as a chain of windows. Start picks the current show and runs a download when its
 * files need one; every path ends in LaunchVsMainController, which makes the main window and wires
 * its close and save signals back here. Controllers that may be sending the signal being handled
 * are released and deleted through the event loop. Closing goes through ClosingSaveQuery: closing_
 * records that a save was asked for as part of a close, so CloseAfterSave ends the program only
 * then, and NegateClose drops the close.
 */
#include "Launcher.h"

#include "PlayerFactory.h"
#include "ShowFileCheck.h"
#include "ShowStore.h"
#include "dialog_controller.h"
#include "input_dialog_controller.h"
#include "show_downloader_controller.h"
#include "show_store_window_controller.h"

#include <brix_core/Directories.h>
#include <brix_core/LogDataFile.h>
#include <brix_paths/Paths.h>

#include <QCoreApplication>
#include <QFile>
#include <QQuickItem>

#include <filesystem>
#include <iostream>

namespace brix::qt {

namespace {

using networking::ShowRecord;

// Deletes a controller through the event loop: it may be the sender of the signal being handled.
template <class Controller>
void DeleteLater(std::unique_ptr<Controller>& controller) {
    // Releasing first nulls the member at once, so checks such as if (downloader_) see it gone
    // before the object is actually deleted.
    if (controller) {
        controller.release()->deleteLater();
    }
}

// The factory's numeric id as decimal text, the form CheckShowFiles and the store window take.
std::string ApplicationId(const PlayerFactory& factory) { return std::to_string(factory.GetApplicationId()); }

}  // namespace

Launcher::Launcher(QQmlEngine* engine, std::unique_ptr<PlayerFactory> factory, QObject* parent)
    : Launcher(engine, std::move(factory), &MakeMainWindow, parent) {}

Launcher::Launcher(QQmlEngine* engine, std::unique_ptr<PlayerFactory> factory, MainWindowMaker makeMainWindow,
                   QObject* parent)
    : QObject(parent), factory_(std::move(factory)), engine_(engine), makeMainWindow_(std::move(makeMainWindow)) {
    // Start runs inside the constructor, so the first window, the download or the main window is
    // already under way when construction returns.
    Start();
}

Launcher::~Launcher() {
    // The main window reads the factory to its end: it goes first.
    downloader_.reset();
    // Default destruction runs in reverse declaration order and would destroy factory_ before
    // mainWindow_; these explicit resets set the order instead.
    storeWindow_.reset();
    store_.reset();
    mainWindow_.reset();
    factory_.reset();
    errorDialog_.reset();
    savePrompt_.reset();
}

void Launcher::Start() {
    // QFile::encodeName turns the Qt paths into local 8-bit file-name bytes for std::filesystem.
    userDataBasePath_ = QFile::encodeName(paths::UserDataBasePath()).toStdString();
    dataFolder_ =
        std::filesystem::path(userDataBasePath_) / QFile::encodeName(factory_->GetShortName()).toStdString();
    MakeDirectoryIfNeeded(dataFolder_);

    store_ = std::make_shared<ShowStore>(dataFolder_);
    // An unset or empty variable leaves the store's own choice; a set one is passed to Choose
    // before Current is read.
    const QString named = qEnvironmentVariable(kShowFolderVariable);
    if (!named.isEmpty()) {
        store_->Choose(QFile::encodeName(named).toStdString());
    }
    const auto current = store_->Current();
    // With no current show the store window takes over and no file check is made.
    if (!current) {
        OpenStoreWindow();
        return;
    }

    auto plan = CheckShowFiles(*current, ApplicationId(*factory_));
    // An empty plan means no files need fetching, and the main window opens at once.
    if (!plan->empty()) {
        downloader_ = std::make_unique<ShowDownloaderController>(engine_, nullptr);
        // The download read the show's names again: the store keeps them before the main window opens.
        connect(downloader_.get(), &ShowDownloaderController::DownloadFinishedSignal, this, [this](const ShowRecord& show) {
            // A failing Update is only logged to stderr; the queued launch connected next still
            // runs.
            try {
                store_->Update(show);
            } catch (const std::exception& e) {
                std::cerr << e.what() << std::endl;
            }
        }, Qt::QueuedConnection);
        // This launch and the store update above are both queued on the same signal in connection
        // order, so Current is read after the update.
        connect(downloader_.get(), SIGNAL(DownloadFinishedSignal(brix::networking::ShowRecord)), this,
                SLOT(LaunchVsMainController()), Qt::QueuedConnection);
        connect(downloader_.get(), SIGNAL(Closing()), this, SLOT(LaunchVsMainController()));
        // Kept until the main window exists, which then shows it as a notice.
        notice_ = UpdateNotice(*plan);
        downloader_->Download(current->folder, *current, std::move(plan));
        return;
    }
    LaunchVsMainController();
}

void Launcher::OpenStoreWindow() {
    storeWindow_ = std::make_unique<ShowStoreWindowController>(engine_, store_, ApplicationId(*factory_));
    connect(storeWindow_.get(), SIGNAL(ShowReady()), this, SLOT(LaunchVsMainController()));
    connect(storeWindow_.get(), SIGNAL(DownloadClosing()), this, SLOT(onShowDownloadComplete()));
    connect(storeWindow_.get(), SIGNAL(DownloadComplete()), this, SLOT(onShowDownloadComplete()));
    connect(storeWindow_.get(), SIGNAL(DownloadCancelled()), this, SLOT(CancelDownload()));
    connect(storeWindow_.get(), SIGNAL(Closing()), this, SLOT(ClosingSaveQuery()));
    storeWindow_->SetVisible(true);
}

void Launcher::LaunchVsMainController() {
    // Later calls, such as a Closing that arrives after DownloadFinishedSignal, end here.
    if (mainWindow_) {
        return;
    }
    if (downloader_) {
        // The show opens only once nothing writes into its folder any more (its window was closed
        // while the download ran).
        downloader_->CancelAndWait();
        DeleteLater(downloader_);
    }
    const auto current = store_->Current();
    if (!current) {
        // The show's folder went away meanwhile: let the user choose again.
        if (!storeWindow_) {
            OpenStoreWindow();
        }
        return;
    }
    try {
        mainWindow_ = makeMainWindow_(engine_, *factory_, *current);
    } catch (const CL::ChangeLogVersionError& e) {
        // Resetting first destroys any earlier dialog. Here, unlike other failures, the show stays
        // current and no store window is opened.
        errorDialog_.reset();
        errorDialog_ = ShowFailureDialog(
            std::string("Loading show edits failed with the following error: ") + e.what() +
                ". \n\nBecause the error is related to log versioning, you may be able to fix this issue by "
                "downloading the latest version of the application from the BRIX website.",
            "Loading Edits Failed", nullptr, engine_, nullptr);
        return;
    } catch (const std::exception& e) {
        ShowCannotBeOpened(*current, e);
        return;
    }
    // The store window goes only once a main window exists, so a failed attempt leaves it open for
    // another choice.
    DeleteLater(storeWindow_);
    QObject* controller = mainWindow_->Controller();
    connect(controller, SIGNAL(Closing()), this, SLOT(ClosingSaveQuery()));
    connect(controller, SIGNAL(SaveCompleted()), this, SLOT(CloseAfterSave()));
    // A "Save and Close" whose save failed keeps the program open: a later save must not close it.
    connect(controller, SIGNAL(SaveFailed()), this, SLOT(NegateClose()));
    // The notice is empty unless Start began a download.
    if (!notice_.isEmpty()) {
        mainWindow_->ShowNotice(QStringLiteral("Files Were Updated"), notice_);
    }
}

void Launcher::ShowCannotBeOpened(const networking::ShowRecord& show, const std::exception& error) {
    // It stays known but is no longer current, so that no later start stops on it either.
    try {
        // A failure to clear is only logged; the error dialog still appears.
        store_->ClearCurrent();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
    }
    errorDialog_.reset();
    errorDialog_ = ShowFailureDialog(
        "The show \"" + show.name + "\" could not be opened: " + error.what() +
            "\n\nChoose a show to open, or the demo.",
        "Opening the Show Failed", nullptr, engine_, nullptr);
    if (!storeWindow_) {
        OpenStoreWindow();
    }
}

void Launcher::onShowDownloadComplete() {
    // A download finished from the store window: the window is deleted, then the launch path reads
    // the current show again.
    DeleteLater(storeWindow_);
    LaunchVsMainController();
}

void Launcher::CancelDownload() {
    // Only drops the downloader; unlike LaunchVsMainController it does not call CancelAndWait, and
    // the store window stays open.
    DeleteLater(downloader_);
}

void Launcher::CloseApp() {
    QCoreApplication::exit(0);
}

void Launcher::ClosingSaveQuery() {
    // Before any main window exists (the store window closing), or with nothing unsaved, the
    // program ends without asking.
    if (!mainWindow_ || !mainWindow_->HasUnsavedEdits()) {
        CloseApp();
        return;
    }
    // Set before the prompt, so that a SaveCompleted coming from "Save and Close" ends the
    // program.
    closing_ = true;
    savePrompt_.reset();
    savePrompt_ = std::make_unique<InputDialogController>(
        "You have unsaved changes.  If you quit now, they will be lost forever.", "Unsaved Changes", kDialogWarning,
        engine_, qobject_cast<QQuickItem*>(parent()), nullptr, false);
    savePrompt_->SetProperty("label", QStringLiteral("Unsaved Changes Detected:"));
    savePrompt_->SetProperty("acceptButtonText", QStringLiteral("Save and Close"));
    savePrompt_->SetProperty("cancelButtonText", QStringLiteral("Close Without Saving"));
    savePrompt_->SetProperty("negateButtonText", QStringLiteral("Cancel"));
    savePrompt_->SetProperty("showNegateButton", true);
    savePrompt_->SetProperty("showInputField", false);
    savePrompt_->SetProperty("escToNegate", true);
    savePrompt_->SetProperty("visible", true);
    QObject* window = savePrompt_->GetQmlObject();
    // Without a QML window no buttons are connected, and closing_ stays true.
    if (window == nullptr) {
        return;
    }
    // Accept starts the main window's save; the close then comes through SaveCompleted and
    // CloseAfterSave, or is dropped through SaveFailed and NegateClose.
    connect(window, SIGNAL(accepted()), mainWindow_->Controller(), SLOT(onSaveButton()));
    connect(window, SIGNAL(cancelled()), this, SLOT(CloseApp()));
    // The Cancel button (negated) keeps the program running and forgets the close.
    connect(window, SIGNAL(negated()), this, SLOT(NegateClose()));
    // Accepted and cancelled also delete the prompt's QML window; negated is not connected to that
    // deletion.
    connect(window, SIGNAL(accepted()), this, SLOT(deleteSavePromptDialog()));
    connect(window, SIGNAL(cancelled()), this, SLOT(deleteSavePromptDialog()));
}

void Launcher::CloseAfterSave() {
    // A save not started from the close prompt leaves the program running.
    if (closing_) {
        CloseApp();
    }
}

void Launcher::NegateClose() {
    closing_ = false;
}

void Launcher::deleteSavePromptDialog() {
    // Deletes the QML window that emitted the signal through the event loop; savePrompt_ itself is
    // not reset.
    if (QObject* window = sender()) {
        window->deleteLater();
    }
}

}  // namespace brix::qt
