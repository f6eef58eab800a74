/*
 * Runs the main window of a show: the constructor builds the window from QML with two product
 * switches as initial properties, and InitialiseUi reads the OSC settings, builds the show through
 * LoadShow, then adds the About panel, menu, wiring, audio settings and notices. LoadShow tears
 * down any earlier show and builds the engine, show manager, edit model and the show's windows;
 * TearDownShow and the destructor release each object before the ones it refers to. Errors reach
 * the user as dialogs, a repeated visible error only once. Callbacks from other threads reach the
 * object through PostedToGui and a shared liveness record the destructor clears.
 */
#include "musical_main_controller.h"

#include "EditModel.h"

#include "AppSettings.h"
#include "CurrentShow.h"
#include "MixerController.h"
#include "PlayerFactory.h"
#include "ShowManager.h"
#include "about_window_controller.h"
#include "audio_manager_controller.h"
#include "brix_menu_controller.h"
#include "changelog_files_controller.h"
#include "dialog_controller.h"
#include "dialog_kinds.h"
#include "edit_controller.h"
#include "main_window_events.h"
#include "midi_manager_controller.h"
#include "notice_dialogs.h"
#include "notice_windows.h"
#include "osc_manager_controller.h"
#include "output_paths_manager_controller.h"
#include "position_tools.h"
#include "range_tools.h"
#include "score_view_controller.h"
#include "song_work.h"
#include "timeline_controller.h"
#include "value_tools.h"

#include <BrixPlayerOscCallback.h>
#include <OscServer.h>

#include <brix_player_core/Interface.h>

#include <brix_core/EventObserver.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QVariant>
#include <QWindow>

#include <exception>
#include <iostream>
#include <utility>

namespace brix::qt {

namespace {

// A Qt resource path (the ":/" prefix), handed to the About panel as its acknowledgements source.
const char* const kAcknowledgementsPath =
    ":/qt/qml/com/fernwhistlestudios/resources/text/acknowledgements.txt";

}  // namespace

// showAlbumArtImage and showFade go in as initial properties, so the QML has them when the window
// is created rather than after. If the constructor throws, the destructor does not run; only the
// members built so far are destroyed.
MusicalMainController::MusicalMainController(QQmlEngine* engine, PlayerFactory* factory, CurrentShow show,
                                             QObject* parent)
    : QmlController(engine, QUrl(QString::fromLatin1(kWindowUrl)), parent, true,
                    {{QStringLiteral("showAlbumArtImage"), factory->GetShowAlbumArtImage()},
                     {QStringLiteral("showFade"), factory->GetShowFade()}}),
      factory_(factory),
      show_(std::move(show)),
      userDataFolder_(ProductDataFolder(factory->GetShortName())),
      liveness_(std::make_shared<Liveness>(this)),
      observer_(std::make_unique<notify::EventObserver>())
{
    // A window that failed to load leaves no QML object; throwing here stops everything that would
    // dereference it.
    if (GetQmlObject() == nullptr)
        throw std::runtime_error("The main window cannot be built from " + std::string(kWindowUrl));
    InitialiseUi();
}

MusicalMainController::~MusicalMainController()
{
    {
        // Taken under the mutex PostedToGui holds while it queues, so once this block ends no
        // callback can queue work to this object, and one already queuing finishes first.
        std::lock_guard lock(liveness_->mutex);
        liveness_->self = nullptr;
    }
    // The cue sender lets go of the engine before the engine is stopped and reset.
    if (oscCueSender_)
        oscCueSender_->ReleaseInterface();
    // An engine that fails to stop is recorded; the window goes all the same.
    RunGuarded(kSlotFailedTitle, SlotName(std::source_location::current()), [this] {
        if (engine_ && !engine_->IsStopped())
            engine_->Stop();
    }, [](const std::string&, const std::string&) {});
    // The show's windows go before the edit controller, show manager and engine they use.
    DeleteShowWindows();
    // The edit controller refers to the timeline, so it goes first.
    edit_.reset();
    timeline_.reset();
    oscCueQueue_.clear();
    settings_.reset();
    oscCueSender_.reset();
    // Waits for callbacks in flight; the ones they posted die with this object.
    observer_.reset();
    oscServer_.reset();
    notice_.reset();
    showNotices_.reset();
    dialog_.reset();
    mixer_.reset();
    menu_.reset();
    aboutWindow_.reset();
    // The show manager lets go of the player before engine_, its last owner here, is reset.
    if (showManager_)
        showManager_->ReleasePlayer();
    showManager_.reset();
    engine_.reset();
}

// ---- UI initialisation --------------------------------------------------------------------------

void MusicalMainController::InitialiseUi()
{
    // Engine events are registered with the observer before LoadShow makes any engine.
    RegisterEngineEvents();
    SetWindowProperty("showMixer", factory_->GetShowMixer());
    SetWindowProperty("showScore", factory_->GetShowScore());
    // The OSC settings are read before the show set-up starts OSC control and makes the cue sender,
    // so neither ever uses a port the user did not choose.
    oscSettingsPath_ = QDir(userDataFolder_).filePath(QString::fromLatin1(osc::OscSettings::kFileName));
    ReadOscSettings();
    // LoadShow runs before the About panel and menu exist, so its WireWindow and
    // WireChangelogFiles wire only the window; the second WireWindow below adds the menu
    // connections, and Qt::UniqueConnection keeps the window ones from doubling.
    LoadShow();
    if (!factory_->GetImageBase().isEmpty())
        SetWindowProperty("cornerLogoSource", factory_->GetImageBase() + QStringLiteral(".png"));
    CreateAboutWindow();
    CreateMenu();
    WireWindow();
    StartOscControl();
    // LoadShow emitted AdminPermissionSet before WireWindow connected it to the window or menu;
    // emitting again with the stored value brings both into step.
    SetAdminPermission(admin_);
    SetWindowProperty("oscEnable", factory_->GetOscEnable());
    ConnectOscCueSender();
    // Needs the engine from LoadShow; it also makes settings_, which the notices below are given.
    ApplyAudioSettings();
    ShowRehearsalNoticeIfWanted();
    // The latest change log is fetched at start only for a show served through the Portal route.
    if (changelogFiles_ && show_.server && show_.server->route == networking::ServerRoute::Portal)
        changelogFiles_->GetLatestLogPortal_();
    ShowPerformanceNotice(false);
}

void MusicalMainController::CreateAboutWindow()
{
    QObject* item = WindowItem("aboutWindow");
    if (item == nullptr)
        return;
    // The old controller is destroyed before a new one is built on the same item.
    aboutWindow_.reset();
    aboutWindow_ = std::make_unique<AboutWindowController>(
        item, GetEngine(), factory_->GetVersionString(), factory_->GetLongLogo(),
        QString::fromLatin1(kAcknowledgementsPath), factory_->GetBuildText());
    AnnounceWindow("AboutWindow", *aboutWindow_);
}

void MusicalMainController::CreateMenu()
{
    QObject* item = WindowItem("menu");
    if (item == nullptr)
        return;
    menu_.reset();
    menu_ = std::make_unique<ResponsiveMenuController>(factory_->GetShowAudioManager(), factory_->GetDisplayName(),
                                                       GetEngine(), item, factory_->GetOscEnable(),
                                                       factory_->GetShowPerformanceNotice());
    AnnounceWindow("ResponsiveMenu", *menu_);
}

void MusicalMainController::WireWindow()
{
    QObject* window = GetQmlObject();
    // Every connection here is unique because LoadShow calls this for each show and InitialiseUi
    // calls it again; repeats add nothing, so each signal is handled once.
    const auto unique = Qt::UniqueConnection;

    // Signal-to-signal: the controller's playback signals are re-emitted as the window's QML
    // signals.
    connect(this, SIGNAL(PlayStarted()), window, SIGNAL(playStarted()), unique);
    connect(this, SIGNAL(Stopped()), window, SIGNAL(stopped()), unique);
    connect(this, SIGNAL(Paused()), window, SIGNAL(paused()), unique);
    connect(this, SIGNAL(Fading()), window, SIGNAL(fading()), unique);
    connect(this, SIGNAL(JumpToBarResult(bool)), window, SIGNAL(jumpToBarResult(bool)), unique);
    connect(this, SIGNAL(AdminPermissionSet(bool)), window, SIGNAL(setAdminPermission(bool)), unique);
    connect(window, SIGNAL(closing(QQuickCloseEvent*)), this, SIGNAL(Closing()), unique);
    // If FadeComplete is emitted on another thread, this auto connection runs FadeComplete_ on the
    // controller's thread.
    connect(this, &MusicalMainController::FadeComplete, this, &MusicalMainController::FadeComplete_, unique);

    // Without a menu item only the window's own signals are wired.
    if (menu_) {
        auto* menu = menu_.get();
        connect(menu, &ResponsiveMenuController::StopRequested, this, &MusicalMainController::Stop_, unique);
        connect(menu, &ResponsiveMenuController::PlayPauseRequested, this,
                &MusicalMainController::PauseToggleSlot_, unique);
        connect(menu, &ResponsiveMenuController::ContinuePlayRequested, this, &MusicalMainController::ContinuePlay_,
                unique);
        connect(menu, &ResponsiveMenuController::JumpToBarStartRequested, this,
                &MusicalMainController::JumpToBarStartRequested, unique);
        connect(menu, &ResponsiveMenuController::SeekNextMarkerRequested, this,
                &MusicalMainController::SeekNextMarkerRequested_, unique);
        connect(menu, &ResponsiveMenuController::SeekPrevMarkerRequested, this,
                &MusicalMainController::SeekPrevMarkerRequested_, unique);
        connect(menu, &ResponsiveMenuController::SeekNextBarRequested, this,
                &MusicalMainController::SeekNextBarRequested_, unique);
        connect(menu, &ResponsiveMenuController::SeekPrevBarRequested, this,
                &MusicalMainController::SeekPrevBarRequested_, unique);
        // Opening the jump-to-bar pop-up moves nothing: the queue is cleared when a jump is made.
        for (auto signal : {&ResponsiveMenuController::SeekNextMarkerRequested,
                            &ResponsiveMenuController::SeekPrevMarkerRequested,
                            &ResponsiveMenuController::SeekNextBarRequested,
                            &ResponsiveMenuController::SeekPrevBarRequested})
            connect(menu, signal, this, &MusicalMainController::onClearOscQueue, unique);
        connect(menu, &ResponsiveMenuController::ZoomInRequested, this, &MusicalMainController::ZoomInRequested_,
                unique);
        connect(menu, &ResponsiveMenuController::ZoomOutRequested, this, &MusicalMainController::ZoomOutRequested_,
                unique);
        connect(menu, &ResponsiveMenuController::performanceEssentialsClicked, this,
                &MusicalMainController::performanceEssentialsClicked, unique);
        // Admin changes flow to the menu as well as to the window.
        connect(this, &MusicalMainController::AdminPermissionSet, menu, &ResponsiveMenuController::SetAdminPermission,
                unique);
        connect(menu, &ResponsiveMenuController::selectAllRequested, this,
                &MusicalMainController::onSelectAllRequested_, unique);
        connect(menu, &ResponsiveMenuController::audioManagerClicked, this, &MusicalMainController::ShowAudioManager_,
                unique);
        connect(menu, &ResponsiveMenuController::midiCommandsClicked, this, &MusicalMainController::ShowMidiManager_,
                unique);
        connect(menu, &ResponsiveMenuController::oscManagerClicked, this, &MusicalMainController::ShowOscManager_,
                unique);
        connect(menu, &ResponsiveMenuController::saveRequested, this, &MusicalMainController::onSaveButton, unique);
        connect(menu, &ResponsiveMenuController::shareRequested, this, &MusicalMainController::onSaveAndUploadButton,
                unique);
    }
    WireEditController();
    WireChangelogFiles();
    connect(window, SIGNAL(outputPathsOpened()), this, SLOT(ShowOutputPaths_()), unique);
    connect(window, SIGNAL(changelogManagerOpened()), this, SLOT(ShowChangelogManager_()), unique);
    connect(window, SIGNAL(caesuraButtonPressed(int)), this, SLOT(onCaesuraButton(int)), unique);
    connect(window, SIGNAL(markerButtonPressed(int)), this, SLOT(onMarkerButton(int)), unique);
    connect(window, SIGNAL(oscButtonPressed(int)), this, SLOT(onOscButton(int)), unique);
    connect(window, SIGNAL(clickButtonPressed(int,int)), this, SLOT(onClickButton(int,int)), unique);
    connect(window, SIGNAL(cutButtonPressed(int,int)), this, SLOT(onCutButton(int,int)), unique);
    connect(window, SIGNAL(repeatButtonPressed(int,int)), this, SLOT(onRepeatButton(int,int)), unique);
    connect(window, SIGNAL(skipButtonPressed(int,int)), this, SLOT(onSkipButton(int,int)), unique);
    connect(window, SIGNAL(tempoButtonPressed(int,int)), this, SLOT(onTempoButton(int,int)), unique);
    connect(window, SIGNAL(transposeButtonPressed(int,int)), this, SLOT(onTransposeButton(int,int)), unique);
    connect(window, SIGNAL(vampButtonPressed(int,int)), this, SLOT(onVampButton(int,int)), unique);

    // Stop and pause from the window take the same slots as the menu's stop and play-pause
    // entries, so both paths behave alike.
    connect(window, SIGNAL(play()), this, SLOT(Play_()), unique);
    connect(window, SIGNAL(stop()), this, SLOT(Stop_()), unique);
    connect(window, SIGNAL(pause()), this, SLOT(PauseToggleSlot_()), unique);
    connect(window, SIGNAL(fade(int)), this, SLOT(Fade_(int)), unique);
    connect(window, SIGNAL(continueFlow()), this, SLOT(ContinueFlow_()), unique);
    connect(window, SIGNAL(nextSong()), this, SLOT(NextSong_()), unique);
    connect(window, SIGNAL(prevSong()), this, SLOT(PrevSong_()), unique);
    connect(window, SIGNAL(jumpToBar(QString)), this, SLOT(JumpToBar_(QString)), unique);
}

void MusicalMainController::ApplyAudioSettings()
{
    // A fresh AppSettings is read from the user-data folder on each call, replacing the old one.
    settings_ = std::make_shared<AppSettings>(OpenGeneralSettings(userDataFolder_));
    settings_->Load();
    try {
        // A device or volume the engine rejects is reported in a dialog, and start-up goes on.
        engine_->SetOutputDeviceUid(settings_->GetDefaultOutputDeviceString().toStdString());
        engine_->SetVolume(settings_->GetDefaultVolume(), brix_audio::VolumeType::User);
    } catch (const std::exception& e) {
        onError(e.what(), "Error Setting Audio");
    }
}

void MusicalMainController::ShowRehearsalNoticeIfWanted()
{
    if (!factory_->GetShowRehearsalNotice())
        return;
    notice_.reset();
    notice_ = brix::qt::ShowRehearsalNotice(factory_->GetDisplayName(), GetQmlObject(), GetEngine(), settings_);
    emit controllerCreated(QStringLiteral("Dialog"), notice_.get());
}

void MusicalMainController::ShowPerformanceNotice(bool forced)
{
    // forced is true from the menu entry and false at start-up; both are skipped when the product
    // has no such notice.
    if (!factory_->GetShowPerformanceNotice())
        return;
    notice_.reset();
    notice_ = brix::qt::ShowPerformanceNotice(factory_->GetDisplayName(), GetQmlObject(), GetEngine(), settings_,
                                              forced);
    emit controllerCreated(QStringLiteral("Dialog"), notice_.get());
}

// ---- Show set-up --------------------------------------------------------------------------------

void MusicalMainController::SetupShow()
{
    // After TearDownShow the failure is rethrown, so GuardedSlot still sees it.
    GuardedSlot([&] {
        try {
            LoadShow();
        } catch (...) {
            // Nothing is left half made: the window goes on without a show.
            TearDownShow();
            throw;
        }
    });
}

void MusicalMainController::LoadShow()
{
    // The previous show's OSC control stops first; StartOscControl starts it again near the end.
    oscServer_.reset();
    SetWindowProperty("visible", true);
    QDir().mkpath(userDataFolder_);

    showName_ = show_.name.toStdString();
    // Gives "Export - <today as yyyy-MM-dd> - <show> - <customer>", set on the window as
    // exportBaseName.
    exportBaseName_ = QStringLiteral("Export - %1 - %2 - %3")
                          .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), show_.name,
                               show_.customer);
    SetWindowProperty("exportBaseName", exportBaseName_);

    // The old show's objects go only after the new names are set, and before any new one is built.
    TearDownShow();

    oscEnabled_ = factory_->GetOscEnable();
    // Without OSC no sender is made: TearDownShow has reset it, so CreatePlayer receives an empty
    // callback.
    if (oscEnabled_) {
        oscCueSender_ = std::make_shared<BrixPlayerOscCallback>(
            static_cast<unsigned short>(oscSettings_.GetOscListenPort()));
        ConnectOscCueSender();
    }
    // The factory's unique_ptr becomes a shared_ptr because the show manager, edit objects and
    // windows share the engine. A construction failure passes out of LoadShow.
    engine_ = std::shared_ptr<Interface>(factory_->CreatePlayer(show_.folder, oscCueSender_));
    showNotices_ = std::make_shared<NoticeWindows>(GetEngine());
    // The notice callback holds the notices weakly and the window by QPointer, so after
    // TearDownShow or the window's destruction it shows nothing instead of using a dead object.
    showManager_ = std::make_shared<ShowManager>(
        engine_, [notices = std::weak_ptr<NoticeWindows>(showNotices_),
                  above = QPointer<QWindow>(WindowOf(GetQmlObject()))](const std::string& title,
                                                                       const std::string& text) {
            if (const auto windows = notices.lock())
                windows->Show(QString::fromStdString(title), QString::fromStdString(text), above);
        });
    editModel_ = std::make_shared<EditModel>(showManager_);
    // The sender was given to the engine at creation and now gets the engine back; TearDownShow
    // and the destructor undo this link with ReleaseInterface.
    if (oscCueSender_)
        oscCueSender_->SetInterface(engine_);
    // Order matters: the edit controller refers to the timeline, and CreateChangelogFiles returns
    // early without the edit controller.
    CreateTimeline();
    CreateEditController();
    CreateChangelogFiles();
    CreateOutputPaths();
    CreateScoreView();

    SetWindowProperty("title", factory_->GetDisplayName() + QStringLiteral(" - ") + show_.name +
                                   QStringLiteral(" - ") + show_.customer);
    // A newly loaded show starts in edit mode.
    SetAdminPermission(true);
    StartOscControl();
    LoadAndDisplayAlbumArtwork_();
    // Reconnects the new timeline, edit and change-log objects; connections already made stay
    // unique.
    WireWindow();
}

void MusicalMainController::DeleteShowWindows()
{
    // The tools refer to the edit controller, the change-log versions to the show manager, and every
    // one of these windows to the engine.
    caesuraTool_.reset();
    clickTool_.reset();
    cutTool_.reset();
    markerTool_.reset();
    oscTool_.reset();
    repeatTool_.reset();
    skipTool_.reset();
    tempoTool_.reset();
    transposeTool_.reset();
    vampTool_.reset();
    audioManager_.reset();
    midiManager_.reset();
    oscManager_.reset();
    changelogFiles_.reset();
    outputPaths_.reset();
    scoreView_.reset();
}

void MusicalMainController::TearDownShow()
{
    // A song's work that waits belongs to the show's engine, and so does the song shown.
    if (songWork_ != nullptr)
        songWork_->Drop();
    shownSong_.clear();
    DeleteShowWindows();
    mixer_.reset();
    // Cuts the edit controller's connections to this object first, so nothing it emits while being
    // destroyed reaches a half-torn show.
    if (edit_)
        disconnect(edit_.get(), nullptr, this, nullptr);
    edit_.reset();
    timeline_.reset();
    // The old engine and its cue sender hold each other; the sender lets go first.
    if (oscCueSender_)
        oscCueSender_->ReleaseInterface();
    oscCueSender_.reset();
    // The edit model shares the show manager, so it goes before the manager lets go of the player.
    editModel_.reset();
    if (showManager_)
        showManager_->ReleasePlayer();
    showManager_.reset();
    engine_.reset();
    // The notices of the show go with it.
    showNotices_.reset();
}

void MusicalMainController::CreateTimeline()
{
    // qobject_cast yields null for a missing item or one that is not a QQuickItem; the show then
    // has no timeline.
    auto* item = qobject_cast<QQuickItem*>(WindowItem("timelineControl"));
    if (item == nullptr)
        return;
    timeline_ = std::make_unique<TimelineController>(GetEngine(), item, engine_, showManager_, editModel_,
                                                     factory_->GetShowFade(), factory_->GetOscEnable());
    AnnounceWindow("Timeline", *timeline_);
    auto* timeline = timeline_.get();
    connect(timeline, &TimelineController::EditSelectedSignal, this,
            &MusicalMainController::onBrixEditSelectedExternally);
    connect(timeline, &TimelineController::EditDoubleClickedSignal, this, &MusicalMainController::onEditDoubleClicked);
    connect(timeline, &TimelineController::EditDraggedSignal, this, &MusicalMainController::onBrixEditDragged);
    // Clicking the timeline clears the queued OSC cues, as the seek entries do.
    connect(timeline, &TimelineController::timelineClicked, this, &MusicalMainController::onClearOscQueue);
}

void MusicalMainController::CreateChangelogFiles()
{
    // The change-log controller is wired to the edit controller, so without one there is none.
    if (!edit_)
        return;
    // The copy makes the source describe the show as it was at creation, not whatever show_ holds
    // later.
    const CurrentShow show = show_;
    CurrentShowSource currentShow = [show] {
        return std::optional<networking::ShowRecord>(networking::ShowRecord{
            {}, show.name.toStdString(), show.customer.toStdString(), show.folder.toStdString(), show.server});
    };
    // The port is read each time the lambda is called, so a later change in oscSettings_ is seen;
    // the lambda captures this, which owns the controller that holds it.
    changelogFiles_ = std::make_unique<ChangelogFilesController>(
        GetEngine(), showManager_, std::move(currentShow), [this] { return oscSettings_.GetOscListenPort(); },
        factory_->GetDisplayName(), GetQmlObject());
    auto* files = changelogFiles_.get();
    connect(files, &ChangelogFilesController::information, this, &MusicalMainController::onInformation);
    connect(files, &ChangelogFilesController::error, this, &MusicalMainController::onError);
    connect(files, &ChangelogFilesController::SignalAttaccaUpdate, this, &MusicalMainController::SignalAttaccaUpdate);
    connect(files, &ChangelogFilesController::SaveCompleted, this, &MusicalMainController::SaveCompleted);
    connect(files, &ChangelogFilesController::SaveFailed, this, &MusicalMainController::SaveFailed);
    connect(files, &ChangelogFilesController::controllerCreated, this, &MusicalMainController::controllerCreated);
    connect(files, &ChangelogFilesController::ChangeLogSaved, edit_.get(), &EditController::OnChangeLogSaved);
    connect(files, &ChangelogFilesController::ChangeLogShared, edit_.get(), &EditController::OnChangeLogShared);
    connect(files, &ChangelogFilesController::SaveFailed, edit_.get(), &EditController::OnChangeLogSaveFailed);
    connect(files, &ChangelogFilesController::ChangeLogReloaded, this, &MusicalMainController::RedrawChangeLog);
}

void MusicalMainController::RedrawChangeLog()
{
    if (!engine_ || !edit_ || !timeline_)
        return;
    // An empty song number leaves the display as it is.
    const std::string song = engine_->GetCurrentSongNumber();
    if (song.empty())
        return;
    try {
        // The edit controller is told the song first, then the timeline is rebuilt; either failing
        // is shown in a dialog.
        edit_->OnSongChanged(song);
        timeline_->Rebuild();
    } catch (const std::exception& e) {
        onError(e.what(), "Changelog Error");
    }
}

void MusicalMainController::WireChangelogFiles()
{
    if (!changelogFiles_)
        return;
    const auto unique = Qt::UniqueConnection;
    auto* files = changelogFiles_.get();
    // The window's export request goes straight to the change-log controller without passing
    // through this object.
    connect(GetQmlObject(), SIGNAL(exportChangelogClicked(QUrl)), files, SLOT(ExportChangelogRequested_(QUrl)), unique);
    if (menu_)
        connect(menu_.get(), &ResponsiveMenuController::getLatestChangelogClicked, files,
                &ChangelogFilesController::GetLatestLogClicked_, unique);
}

void MusicalMainController::CreateOutputPaths()
{
    // Needs engine_: the path map comes from the engine of the show just built.
    outputPaths_ = std::make_unique<OutputPathsManagerController>(engine_->GetOutputPathMap(), GetEngine(),
                                                                  GetQmlObject());
    AnnounceWindow("OutputPathsManager", *outputPaths_);
    connect(outputPaths_.get(), &OutputPathsManagerController::AddOutputPathSignal, this,
            &MusicalMainController::onAddOutputhPath);
    connect(outputPaths_.get(), &OutputPathsManagerController::RemoveOutputPathSignal, this,
            &MusicalMainController::onRemoveOutputhPath);
    // The devices this machine chose for the paths reach the engine before anything plays.
    for (const CL::OutputPath& path : outputPaths_->GetModel()->GetPaths())
        onAddOutputhPath(path);
}

void MusicalMainController::CreateScoreView()
{
    QObject* view = WindowItem("scoreControl");
    // Both the product switch and the QML item are needed; the score then loads at once.
    if (!factory_->GetShowScore() || view == nullptr)
        return;
    scoreView_ = std::make_unique<ScoreViewController>(engine_, view, GetEngine());
    AnnounceWindow("ScoreView", *scoreView_);
    scoreView_->LoadScore();
}

bool MusicalMainController::HasUnsavedEdits() const
{
    // Only an admin can have unsaved edits; without an edit model there are none.
    return admin_ && editModel_ && editModel_->GetNeedsSave();
}

void MusicalMainController::LoadAndDisplayAlbumArtwork_()
{
    if (!factory_->GetShowAlbumArtImage())
        return;
    // The artwork is looked for only under this fixed name in the show's folder.
    const QString path = QDir(show_.folder).filePath(QStringLiteral("AlbumArtwork.jpg"));
    if (QFileInfo::exists(path)) {
        SetWindowProperty("albumArtImageUrl", QUrl::fromLocalFile(path));
        return;
    }
    std::cerr << "Artwork file not found at:" << path.toStdString() << '\n';
    // A missing file clears the image and turns off showAlbumArtImage, overriding the value set at
    // construction.
    SetWindowProperty("albumArtImageUrl", QUrl());
    SetWindowProperty("showAlbumArtImage", false);
}

// ---- Dialogs ------------------------------------------------------------------------------------

void MusicalMainController::onInformation(std::string message, std::string title)
{
    // If the dialog itself cannot be built, the message goes to standard error so it is not lost.
    try {
        ShowDialog(std::make_unique<DialogController>(message, title, static_cast<unsigned int>(kDialogInfo),
                                                      GetQmlObject(), GetEngine(), settings_));
    } catch (const std::exception& e) {
        std::cerr << title << ": " << message << " (the dialog could not be shown: " << e.what() << ")" << std::endl;
    }
}

// Example: the same message and title arriving while that error dialog is still visible are
// dropped; after it is closed, or for any other text, a new dialog replaces it.
void MusicalMainController::onError(std::string message, std::string title)
{
    // A failure that repeats (an engine event many times a second) shows once until it is dismissed;
    // a guarded slot's repeat is still recorded (RunGuarded).
    if (dialog_ && shownError_ == std::pair(message, title) && dialog_->GetQmlObject() != nullptr &&
        dialog_->GetQmlObject()->property("visible").toBool())
        return;
    try {
        ShowDialog(ShowFailureDialog(message, title, GetQmlObject(), GetEngine(), settings_));
        // Recorded after ShowDialog, which clears it, so only an error dialog can suppress a
        // repeat; an information dialog shown in between lets the next error through.
        shownError_ = {std::move(message), std::move(title)};
    } catch (const std::exception& e) {
        std::cerr << title << ": " << message << " (the dialog could not be shown: " << e.what() << ")" << std::endl;
    }
}

void MusicalMainController::ShowDialog(std::unique_ptr<DialogController> dialog)
{
    // Assigning destroys the previous dialog controller, so one dialog is held at a time.
    dialog_ = std::move(dialog);
    shownError_ = {};
    emit controllerCreated(QStringLiteral("Dialog"), dialog_.get());
}

// ---- Edit mode and notices ----------------------------------------------------------------------

void MusicalMainController::SetAdminPermission(bool admin)
{
    GuardedSlot([&] {
        // The stored flag is what HasUnsavedEdits checks.
        admin_ = admin;
        if (timeline_)
            timeline_->SetEditMode(admin);
        if (edit_)
            edit_->SetEditMode(admin);
        emit AdminPermissionSet(admin);
    });
}

void MusicalMainController::performanceEssentialsClicked()
{
    GuardedSlot([&] {
        ShowPerformanceNotice(true);
    });
}

// ---- Helpers ------------------------------------------------------------------------------------

std::function<void()> MusicalMainController::PostedToGui(std::function<void(MusicalMainController&)> onGui) const
{
    // The record is shared, not this pointer, so the returned function stays callable from any
    // thread after the controller is gone; it then does nothing.
    return [liveness = liveness_, onGui = std::move(onGui)] {
        std::lock_guard lock(liveness->mutex);
        // The lock is held while queuing, so the destructor cannot clear self between the check
        // and the post; the queued call runs on the controller's thread because self is its
        // context.
        if (MusicalMainController* self = liveness->self)
            QMetaObject::invokeMethod(self, [self, onGui] { onGui(*self); }, Qt::QueuedConnection);
    };
}

void MusicalMainController::SetWindowProperty(const char* name, const QVariant& value)
{
    // With no window the property is dropped silently.
    if (QObject* window = GetQmlObject())
        window->setProperty(name, value);
}

QObject* MusicalMainController::WindowItem(const char* property) const
{
    QObject* window = GetQmlObject();
    // Null when the property is missing or does not hold an object.
    return window == nullptr ? nullptr : window->property(property).value<QObject*>();
}

void MusicalMainController::HighlightOutgoingOsc()
{
    CallBanner("highlightOscOutgoingNotice");
}

void MusicalMainController::CallBanner(const char* function)
{
    // The banner's method is called by name; without a banner item nothing happens.
    if (QObject* banner = WindowItem("statusBannerControl"))
        QMetaObject::invokeMethod(banner, function);
}

}  // namespace brix::qt
