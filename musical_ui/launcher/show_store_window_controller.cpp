/*
 * Shows the list of known shows, plus the bundled demo when it is not listed yet, and opens the
 * one the user picks. Open chooses the show in the ShowStore and asks CheckShowFiles for a plan.
 * It then either signals ShowReady at once or hands the plan to a ShowDownloaderController, whose
 * finish, close and cancel signals are forwarded as this controller's own. List indexes follow
 * Entries: the store's shows first, then the demo as the last entry.
 */
#include "show_store_window_controller.h"

#include "ShowFileCheck.h"
#include "ShowStore.h"
#include "dialog_controller.h"
#include "show_downloader_controller.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantMap>

#include <algorithm>

namespace brix::qt {

namespace {

const char* const kShowStoreWindowUrl = "qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/ShowStoreWindow.qml";

// The name of the bundled demo show, from its show.json in the program's resources.
QString DemoName() {
    // Read from the resources, not the copied folder, so the name is known before the demo has
    // ever been copied; a missing or nameless file falls back to "Demo show".
    QFile file(QStringLiteral(":/shows/demo/show.json"));
    const QString name = file.open(QIODevice::ReadOnly)
                             ? QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("name")).toString()
                             : QString();
    return name.isEmpty() ? QStringLiteral("Demo show") : name;
}

}  // namespace

ShowStoreWindowController::ShowStoreWindowController(QQmlEngine* engine, std::shared_ptr<ShowStore> store,
                                                     std::string applicationId)
    : QmlController(engine, QUrl(QString::fromLatin1(kShowStoreWindowUrl)), nullptr, true), store_(std::move(store)),
      applicationId_(std::move(applicationId)) {
    // The demo is offered only while no record has exactly this folder string; offerDemo_ is
    // computed once here and is not updated when the demo is chosen later.
    const std::string demo = store_->DemoFolder().lexically_normal().string();
    offerDemo_ = std::none_of(store_->Shows().begin(), store_->Shows().end(),
                              [&demo](const networking::ShowRecord& show) { return show.folder == demo; });
    QObject* window = GetQmlObject();
    if (window == nullptr) {
        return;
    }
    // The list is set once at construction and is not refreshed after a show is chosen.
    window->setProperty("shows", Entries());
    connect(window, SIGNAL(open(int)), this, SLOT(Open_(int)));
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SIGNAL(Closing()));
}

ShowStoreWindowController::~ShowStoreWindowController() = default;

QVariantList ShowStoreWindowController::Entries() const {
    QVariantList entries;
    for (const networking::ShowRecord& show : store_->Shows()) {
        entries.append(QVariantMap{{QStringLiteral("name"), QString::fromStdString(show.name)},
                                   {QStringLiteral("customer"), QString::fromStdString(show.customer)},
                                   {QStringLiteral("folder"), QString::fromStdString(show.folder)}});
    }
    if (offerDemo_) {
        entries.append(QVariantMap{{QStringLiteral("name"), DemoName()},
                                   {QStringLiteral("customer"), QStringLiteral("Demo show of the program")},
                                   {QStringLiteral("folder"), QString()}});
    }
    return entries;
}

void ShowStoreWindowController::Open_(int index) {
    try {
        Open(index);
    } catch (const std::exception& e) {
        // The list stays for another choice.
        SetVisible(true);
        // The old dialog is released before the new one is created, so at most one failure dialog
        // exists at a time.
        errorDialog_.reset();
        errorDialog_ = ShowFailureDialog(e.what(), "Cannot Open Show", GetQmlObject(), GetEngine(), nullptr);
    }
}

void ShowStoreWindowController::Open(int index) {
    const auto& shows = store_->Shows();
    // Index shows.size() is the demo entry and is valid only while the demo is offered: with 2
    // stored shows and the demo, indexes 0 to 2 open something and 3 is ignored.
    if (index < 0 || index > static_cast<int>(shows.size()) ||
        (index == static_cast<int>(shows.size()) && !offerDemo_)) {
        return;
    }
    // Even a listed show is chosen again from its folder, which refreshes its record from
    // show.json; a folder without show.json throws into Open_.
    const networking::ShowRecord show = index < static_cast<int>(shows.size())
                                            ? store_->Choose(std::filesystem::path(shows[index].folder))
                                            : store_->ChooseDemo();
    auto plan = CheckShowFiles(show, applicationId_);
    // The store window hides before any download window appears, and it comes back only through
    // Open_ on an error.
    SetVisible(false);
    if (plan->empty()) {
        emit ShowReady();
        return;
    }
    // Replacing downloader_ destroys any earlier downloader, whose destructor cancels and joins
    // its worker.
    downloader_ = std::make_unique<ShowDownloaderController>(GetEngine(), nullptr);
    connect(downloader_.get(), SIGNAL(DownloadFinishedSignal(brix::networking::ShowRecord)), this,
            SIGNAL(DownloadComplete()), Qt::QueuedConnection);
    connect(downloader_.get(), SIGNAL(Closing()), this, SIGNAL(DownloadClosing()));
    connect(downloader_.get(), SIGNAL(Cancelled()), this, SIGNAL(DownloadCancelled()));
    downloader_->Download(show.folder, show, std::move(plan));
}

}  // namespace brix::qt
