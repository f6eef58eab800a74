/*
 * Drives the main window's menu item from C++: the constructor sets the item's feature properties
 * and export folder, then WireMenu gives it the application name and turns each item signal into
 * one of the controller's own. The edit state and admin flag later go in by property, and the
 * About entry opens the item's About panel by calling its open method.
 */
#include "brix_menu_controller.h"

#include <QDir>
#include <QMetaObject>
#include <QStandardPaths>
#include <QVariant>

namespace brix::qt {

namespace {

// The folder the export dialog starts in: the user's documents folder, made when it is missing (a
// fresh account may have none), else the home folder. A folder that does not exist would leave the
// dialog naming it while it lists another one, and the export would fail.
QString ExportFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also returns true when the folder already exists, so an existing documents folder is
    // used as is; an empty location or a failed creation falls back to the home folder.
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}

}  // namespace

ResponsiveMenuController::ResponsiveMenuController(bool showAudioManager, const QString& appName, QQmlEngine* engine,
                                                   QObject* menuItem, bool oscEnabled, bool showPerformanceEssentials)
    : QmlController(menuItem, engine), appName_(appName)
{
    menuItem->setProperty("showAudioManager", showAudioManager);
    menuItem->setProperty("oscEnabled", oscEnabled);
    menuItem->setProperty("showPerformanceEssentials", showPerformanceEssentials);
    // Passed as a file URL rather than a plain path, so the QML side receives it in URL form.
    menuItem->setProperty("exportFolder", QUrl::fromLocalFile(ExportFolder()));
    WireMenu();
}

ResponsiveMenuController::~ResponsiveMenuController() = default;

void ResponsiveMenuController::WireMenu()
{
    QObject* item = GetQmlObject();
    item->setProperty("appName", appName_);
    // About is handled here through AboutClicked_ instead of being relayed.
    connect(item, SIGNAL(aboutClicked()), this, SLOT(AboutClicked_()));
    // A signal-to-signal connection: each emission by the item emits the controller's signal.
    // These string-based connections are checked only at run time, so a name the item lacks fails
    // with a warning and that entry stays unconnected.
    connect(item, SIGNAL(performanceEssentialsClicked()), this, SIGNAL(performanceEssentialsClicked()));
    connect(item, SIGNAL(midiCommandsClicked()), this, SIGNAL(midiCommandsClicked()));
    connect(item, SIGNAL(oscManagerClicked()), this, SIGNAL(oscManagerClicked()));
    connect(item, SIGNAL(audioManagerClicked()), this, SIGNAL(audioManagerClicked()));
    connect(item, SIGNAL(playPause()), this, SIGNAL(PlayPauseRequested()));
    connect(item, SIGNAL(stop()), this, SIGNAL(StopRequested()));
    connect(item, SIGNAL(continuePlay()), this, SIGNAL(ContinuePlayRequested()));
    connect(item, SIGNAL(jumpToBarStart()), this, SIGNAL(JumpToBarStartRequested()));
    connect(item, SIGNAL(nextMarker()), this, SIGNAL(SeekNextMarkerRequested()));
    connect(item, SIGNAL(previousMarker()), this, SIGNAL(SeekPrevMarkerRequested()));
    connect(item, SIGNAL(nextBar()), this, SIGNAL(SeekNextBarRequested()));
    connect(item, SIGNAL(previousBar()), this, SIGNAL(SeekPrevBarRequested()));
    connect(item, SIGNAL(zoomIn()), this, SIGNAL(ZoomInRequested()));
    connect(item, SIGNAL(zoomOut()), this, SIGNAL(ZoomOutRequested()));
    connect(item, SIGNAL(deleteSelected()), this, SIGNAL(DeleteRequested()));
    connect(item, SIGNAL(undo()), this, SIGNAL(UndoRequested()));
    connect(item, SIGNAL(redo()), this, SIGNAL(RedoRequested()));
    // The item's name and the relayed name differ here: getLatestLogClicked becomes
    // getLatestChangelogClicked.
    connect(item, SIGNAL(getLatestLogClicked()), this, SIGNAL(getLatestChangelogClicked()));
    connect(item, SIGNAL(saveClicked()), this, SIGNAL(saveRequested()));
    connect(item, SIGNAL(shareClicked()), this, SIGNAL(shareRequested()));
    connect(item, SIGNAL(selectAll()), this, SIGNAL(selectAllRequested()));
}

void ResponsiveMenuController::UpdateUndoRedoState(bool canUndo, bool canRedo, bool canSave, bool canShare)
{
    QObject* item = GetQmlObject();
    item->setProperty("canUndo", canUndo);
    item->setProperty("canRedo", canRedo);
    item->setProperty("canSave", canSave);
    item->setProperty("canShare", canShare);
}

void ResponsiveMenuController::SetAdminPermission(bool admin)
{
    GetQmlObject()->setProperty("isAdmin", admin);
}

void ResponsiveMenuController::AboutClicked_()
{
    // The panel is looked up on every click; an item without one, or a property that does not hold
    // an object, gives null and the click does nothing. The open call goes by name, so a panel
    // without such a method is passed over too.
    auto* about = GetQmlObject()->property("aboutWindow").value<QObject*>();
    if (about != nullptr)
        QMetaObject::invokeMethod(about, "open", Qt::AutoConnection);
}

}  // namespace brix::qt
