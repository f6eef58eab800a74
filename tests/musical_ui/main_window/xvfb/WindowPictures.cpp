// Opens each window of the program's dialogs on a real display (Xvfb in ctest) and saves a picture of
// it in the build folder, so a person can check that texts fit and every control can be reached.

#include "AppSettings.h"
#include "DemoShowWindow.h"
#include "FakeInterface.h"
#include "MixerControllerTW.h"
#include "QmlTest.h"
#include "ScopedVariable.h"
#include "WindowPicture.h"
#include "about_window_controller.h"
#include "brix_menu_controller.h"
#include "dialog_controller.h"
#include "input_dialog_controller.h"
#include "notice_dialogs.h"
#include "osc_manager_controller.h"
#include "ShowStore.h"
#include "show_downloader_controller.h"
#include "show_store_window_controller.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

using musical_test::QmlTest;

// Fixture whose tests each open one or more of the program's windows with long or typical texts
// and save one picture per window through Save, named after what it shows.
class WindowPictures : public QmlTest {
protected:
    // Waits for the window's first frame and saves it as <name>.png in the pictures folder.
    void Save(QObject* object, const QString& name)
    {
        // PICTURES_DIR is a compile-time string, read as UTF-8, naming the folder the pictures go
        // to.
        musical_test::SaveWindowPicture(object, QString::fromUtf8(PICTURES_DIR), name);
    }
};

// The error dialog is kind 0 and the warning kind 1. Both get long messages so the pictures show
// whether the text wraps and fits.
TEST_F(WindowPictures, MessageDialogs)
{
    brix::qt::DialogController error("The change log \"show-1.4.logdata\" could not be read: the file ends "
                                      "inside the record of song 3.",
                                      "Error Loading Change Log", 0, nullptr, Engine(), nullptr);
    Save(error.GetQmlObject(), QStringLiteral("dialog_error"));

    // Differs from the error dialog above in kind 1 and in its trailing arguments, which include
    // the "ShowAudioWarning" key and the button text "Acknowledge".
    brix::qt::DialogController warning(
        "The audio output device \"USB Audio CODEC\" is no longer connected. Playback goes to the default "
        "device until you choose another one in the Audio Manager.",
        "Error Setting Audio", 1, nullptr, Engine(), nullptr, true, "ShowAudioWarning", false, true, false,
        "Acknowledge");
    Save(warning.GetQmlObject(), QStringLiteral("dialog_warning_larger_with_checkbox"));

    // The notices get settings stored in a temporary folder, so they start from fresh settings,
    // and the folder goes away when the test ends.
    QTemporaryDir folder;
    auto settings = std::make_shared<brix::AppSettings>(brix::OpenGeneralSettings(folder.path()));
    auto rehearsal = brix::qt::ShowRehearsalNotice(QStringLiteral("Tarn|Wick"), nullptr, Engine(), settings);
    Save(rehearsal->GetQmlObject(), QStringLiteral("notice_rehearsal"));
    // Shares the rehearsal notice's settings object.
    auto performance =
        brix::qt::ShowPerformanceNotice(QStringLiteral("Tarn|Wick"), nullptr, Engine(), settings, false);
    Save(performance->GetQmlObject(), QStringLiteral("notice_performance"));
}

// The icon of each kind of message, tinted in the kind's colour: its shape shows the tint and its sign
// (the middle of the cross, the stem of the "i" and of the "!") shows the window behind it.
TEST_F(WindowPictures, MessageDialogIconsShowTheirSign)
{
    // One row per message kind: the kind number passed to DialogController, the picture's name,
    // the colour the icon is tinted in, and a point on the icon's shape away from its sign.
    const struct {
        unsigned kind;
        const char* picture;
        QColor tint;
        QPointF shape;  // a point of the shape outside the sign, in the icon's 24-unit square
    } kinds[] = {
        {0, "dialog_icon_error", QColor("#FF5757"), {12, 3.5}},
        {1, "dialog_icon_warning", QColor("#FFC400"), {6, 19.5}},
        {2, "dialog_icon_info", QColor("#00AEEF"), {12, 3.5}},
    };
    // Colours count as near when the absolute differences of their three channels add up to less
    // than 40. For example, #FF5757 against (250, 90, 80) gives 5 + 3 + 7 = 15, which is near.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.picture);
        brix::qt::DialogController dialog("The show's change log was saved as version 3.2.", "Change Log Saved",
                                          k.kind, nullptr, Engine(), nullptr);
        Save(dialog.GetQmlObject(), QString::fromLatin1(k.picture));
        auto* window = qobject_cast<QQuickWindow*>(dialog.GetQmlObject());
        auto* tint = qobject_cast<QQuickItem*>(FindByName(window, QStringLiteral("iconTint")));
        ASSERT_NE(tint, nullptr);
        const QImage picture = window->grabWindow();
        // Converts window units to pixels of the grabbed picture. For example, a picture 1600
        // pixels wide of an 800-unit window gives 2.
        const qreal scale = picture.width() / window->width();
        const auto at = [&](QPointF unit) {
            // A point of the icon's 24-unit square is scaled to the tint item's size, then mapped
            // to the scene. For example, (12, 3.5) on a 48-unit item is (24, 7) in the item.
            const QPointF scene = tint->mapToScene(QPointF(unit.x() * tint->width() / 24, unit.y() * tint->height() / 24));
            return picture.pixelColor((scene * scale).toPoint());
        };
        // The point on the shape must show the kind's tint.
        EXPECT_TRUE(near(at(k.shape), k.tint)) << at(k.shape).name().toStdString();
        // The centre of the square falls on the sign. It must differ from the tint and match the
        // window's colour, so the sign shows what is behind the icon.
        const QColor sign = at({12, 12.5});
        EXPECT_FALSE(near(sign, k.tint)) << sign.name().toStdString();
        EXPECT_TRUE(near(sign, window->color())) << sign.name().toStdString();
    }
}

// Three input dialogs: a password prompt of kind 3 with a value typed in, a confirmation with
// three buttons, and the close prompt with a caption.
TEST_F(WindowPictures, InputDialogs)
{
    brix::qt::InputDialogController password("Enter the administrator password to edit the change log.",
                                             "Admin Access", 3, Engine(), nullptr, nullptr, false);
    // The field gets a value so the picture shows it filled.
    password.SetProperty("value", QStringLiteral("secret"));
    Save(password.GetQmlObject(), QStringLiteral("input_lock"));

    brix::qt::InputDialogController unsaved("The change log has edits that are not saved.", "Unsaved Edits", 1,
                                            Engine(), nullptr, nullptr, true);
    unsaved.SetConfirmationPreamble(QStringLiteral("Closing without saving loses these edits."));
    // Hiding the input field and showing the negate button leaves a message with three buttons:
    // accept, negate and cancel.
    unsaved.SetProperty("showInputField", false);
    unsaved.SetProperty("showNegateButton", true);
    unsaved.SetProperty("negateButtonText", QStringLiteral("Don't Save"));
    unsaved.SetProperty("acceptButtonText", QStringLiteral("Save"));
    Save(unsaved.GetQmlObject(), QStringLiteral("input_confirmation_three_buttons"));

    // The close prompt's caption above its message.
    brix::qt::InputDialogController closing("You have unsaved changes.  If you quit now, they will be lost forever.",
                                            "Unsaved Changes", 1, Engine(), nullptr, nullptr, false);
    // The label property carries the caption shown above the message.
    closing.SetProperty("label", QStringLiteral("Unsaved Changes Detected:"));
    closing.SetProperty("showInputField", false);
    closing.SetProperty("showNegateButton", true);
    closing.SetProperty("acceptButtonText", QStringLiteral("Save and Close"));
    // On this prompt the cancel button reads as closing without saving, while the negate button
    // reads "Cancel".
    closing.SetProperty("cancelButtonText", QStringLiteral("Close Without Saving"));
    closing.SetProperty("negateButtonText", QStringLiteral("Cancel"));
    Save(closing.GetQmlObject(), QStringLiteral("input_unsaved_changes"));
}

// AboutWindow is hosted in a plain 800 by 600 window created from QML and is found by its
// objectName "about".
TEST_F(WindowPictures, AboutAndAcknowledgements)
{
    auto host = CreateFromQml("import QtQuick\nimport com.fernwhistlestudios.brix_ui\n"
                              "Window { width: 800; height: 600; visible: true; color: \"#202020\"\n"
                              "  AboutWindow { objectName: \"about\" } }\n");
    QObject* about = FindByName(host.get(), QStringLiteral("about"));
    ASSERT_NE(about, nullptr);

    QTemporaryDir folder;
    // The acknowledgements file is written to a temporary folder and holds 40 numbered lines, so
    // its window has more than a few lines of text to lay out.
    const QString textPath = QDir(folder.path()).filePath(QStringLiteral("acknowledgements.txt"));
    QFile text(textPath);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 40; ++i)
        text.write(QStringLiteral("Component %1: a library the program uses, under its own licence.\n").arg(i).toUtf8());
    text.close();

    // The controller is given the about item, a version, an icon from the resources, the text
    // file's path and an edition name.
    brix::qt::AboutWindowController controller(about, Engine(), QStringLiteral("2.7.0"),
                                               QStringLiteral("qrc:/images/test_icon.svg"), textPath,
                                               QStringLiteral("Rehearsal Edition"));
    // The popup is opened before the host window is saved, so the picture shows it.
    QMetaObject::invokeMethod(about, "open");
    Save(host.get(), QStringLiteral("about"));

    // The button's click is made through the controller's handler. The acknowledgements window it
    // opens is the one saved next.
    controller.AcknowledgementsClicked();
    Save(controller.GetAcknowledgementsWindow()->GetQmlObject(), QStringLiteral("acknowledgements"));
}

// The main menu's submenus, then File › Export Event Log... on an account without a documents folder:
// the dialog lists the folder it names, and its button reads as saving.
TEST_F(WindowPictures, MainMenu)
{
    // HOME points at an empty temporary folder, and XDG_CONFIG_HOME at a folder inside it, so the
    // account has no documents folder and no saved configuration while these variables are set.
    QTemporaryDir home;
    const brix::test::ScopedVariable homeVariable("HOME", home.path().toUtf8().constData());
    const brix::test::ScopedVariable configVariable("XDG_CONFIG_HOME",
                                                    (home.path() + QStringLiteral("/.config")).toUtf8().constData());
    // The alias exposes the ResponsiveMenu item as the window's "menu" property, which the test
    // reads below.
    auto host = CreateFromQml("import QtQuick\nimport \"qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml\"\n"
                              "Window { width: 800; height: 600; visible: true; color: \"#202020\"\n"
                              "  property alias menu: responsiveMenu\n"
                              "  ResponsiveMenu { id: responsiveMenu; x: 10; y: 10 } }\n");
    auto* window = qobject_cast<QQuickWindow*>(host.get());
    ASSERT_NE(window, nullptr);
    QObject* item = host->property("menu").value<QObject*>();
    brix::qt::ResponsiveMenuController controller(true, QStringLiteral("Tarn|Wick"), Engine(), item, false, true);
    controller.SetAdminPermission(true);
    // Sets the undo and redo state the menu shows while its pictures are taken.
    controller.UpdateUndoRedoState(true, false, true, false);
    QObject* menu = FindByName(item, QStringLiteral("mainMenu"));
    ASSERT_NE(menu, nullptr);
    // Waits up to 20 seconds for the window to be shown, since the mouse clicks below need it on
    // the display.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));

    // Each submenu opened from its entry in the main menu, as a click opens it.
    const QStringList submenus{"file", "edit", "player", "view", "tools", "help"};
    // Entry i of the main menu must open the submenu whose objectName is submenus[i] followed by
    // "Menu". For example, entry 0 opens "fileMenu", so the list keeps the menu's order.
    for (int index = 0; index < submenus.size(); ++index) {
        QMetaObject::invokeMethod(menu, "open");
        ASSERT_TRUE(musical_test::WaitFor([menu] { return menu->property("opened").toBool(); }));
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
        ASSERT_NE(entry, nullptr) << index;
        const QPointF centre = entry->mapToScene(QPointF(entry->width() / 2, entry->height() / 2));
        // A real mouse click at the entry's centre, mapped to scene coordinates, opens the submenu
        // the way the operator does.
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QObject* submenu = FindByName(item, submenus[index] + QStringLiteral("Menu"));
        ASSERT_NE(submenu, nullptr);
        ASSERT_TRUE(musical_test::WaitFor([submenu] { return submenu->property("opened").toBool(); }))
            << submenus[index].toStdString();
        Save(window, QStringLiteral("menu_") + submenus[index]);
        // Waits until the submenu is hidden, so the next picture shows only the next submenu.
        QMetaObject::invokeMethod(menu, "dismiss");
        ASSERT_TRUE(musical_test::WaitFor([submenu] { return !submenu->property("visible").toBool(); }));
    }

    // The export name is set before the dialog opens, so the dialog shows a name.
    item->setProperty("baseExportName", QStringLiteral("Lanterns on the Quay"));
    QObject* dialog = FindByName(item, QStringLiteral("exportDialog"));
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(musical_test::WaitFor([dialog] { return dialog->property("visible").toBool(); }));
    Save(window, QStringLiteral("export_dialog_fresh_account"));
    // Rejecting closes the dialog without exporting.
    QMetaObject::invokeMethod(dialog, "reject");
}

TEST_F(WindowPictures, OscManagerAndNetworkEditWindow)
{
    // A separate fake engine lists three networks. One has a long name, so the picture shows
    // whether it fits.
    auto engine = std::make_shared<testing::NiceMock<musical_test::FakeInterface>>();
    ON_CALL(*engine, GetNetworks())
        .WillByDefault(testing::Return(CL::NetworkPathVectorT{
            {"Lighting Desk (Stage Left)", "NETWORK0", "192.168.100.25", 53000, false},
            {"Sound Console", "NETWORK1", "10.0.0.6", 9000, true},
            {"Projection Server With A Long Name", "NETWORK2", "10.0.0.7", 7000, false}}));
    // The OSC settings passed here are a flag and a port, 55037.
    brix::qt::OscManagerController controller(Engine(), brix::osc::OscSettings(true, 55037), engine, nullptr);
    controller.SetVisible(true);
    Save(controller.GetQmlObject(), QStringLiteral("osc_manager"));

    QObject* list = FindByName(controller.GetQmlObject(), QStringLiteral("networkList"));
    ASSERT_NE(list, nullptr);
    // Selects the first network, then emits the edit button's clicked signal, which opens the edit
    // window for that row.
    list->setProperty("currentIndex", 0);
    QMetaObject::invokeMethod(FindByName(controller.GetQmlObject(), QStringLiteral("editNetworkButton")), "clicked");
    Save(FindByName(controller.GetQmlObject(), QStringLiteral("networkEditWindow")),
         QStringLiteral("osc_network_edit"));
}

TEST_F(WindowPictures, ShowDownloadInProgressAndTheShowStore)
{
    // No call here shows the window, so the test waits for it to become visible before reporting
    // progress.
    brix::qt::ShowDownloaderController download(Engine(), nullptr);
    QObject* window = download.GetQmlObject();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(musical_test::WaitFor([window] { return window->property("visible").toBool(); }));
    download.ReportStatus("Downloading songs/02_harbour_lights_with_a_long_name.mid (2 of 3)...");
    // The progress is 1572864 of 3145728, half of the total (1.5 MiB of 3 MiB), so the bar is half
    // full in the picture.
    emit download.totalProgressChanged(1572864.0, 3145728.0);
    Save(window, QStringLiteral("show_download_in_progress"));

    QTemporaryDir data;
    QTemporaryDir shows;
    ASSERT_TRUE(data.isValid() && shows.isValid());
    // A show folder "harbour" holding a show.json is made in one temporary folder, and the store
    // keeps its data in another.
    QDir().mkpath(QDir(shows.path()).filePath("harbour"));
    QFile show(QDir(shows.path()).filePath("harbour/show.json"));
    ASSERT_TRUE(show.open(QIODevice::WriteOnly));
    show.write(R"json({"format": 1, "name": "Harbour Lights (touring version)", "customer": "Quay Players"})json");
    show.close();
    auto store = std::make_shared<brix::ShowStore>(data.path().toStdString());
    // The store is pointed at that show folder, so the store window shows its name and customer.
    store->Choose(QDir(shows.path()).filePath("harbour").toStdString());
    brix::qt::ShowStoreWindowController storeWindow(Engine(), store, "42");
    storeWindow.SetVisible(true);
    Save(storeWindow.GetQmlObject(), QStringLiteral("show_store"));
}

}  // namespace

// The main window on the demo show: stopped after loading, playing the overture, and held at its caesura.
namespace {

// A fixture with nothing added, which gives the main-window pictures a test suite of their own.
class MainWindowPictures : public WindowPictures {};

TEST_F(MainWindowPictures, StoppedPlayingAndAtACaesura)
{
    // Each picture waits until the demo show's song 1 is shown with the title "Overture".
    musical_test::DemoShowWindow show(Engine());
    ASSERT_TRUE(show.WaitForSongShown("1"));
    ASSERT_TRUE(musical_test::WaitFor([&] { return show.Property("songTitle") == "Overture"; }));
    Save(show.Window(), QStringLiteral("main_window_stopped"));

    show.controller->Play_();
    // Playing is captured once the beat reads "03", with up to 10 seconds allowed.
    ASSERT_TRUE(musical_test::WaitFor([&] { return show.Property("beat") == "03"; }, std::chrono::seconds(10)));
    Save(show.Window(), QStringLiteral("main_window_playing"));

    // Jumping to bar 11 reaches the caesura. The test waits for its label and then for the engine
    // to stop, with up to 10 seconds for each.
    show.controller->JumpToBar_(QStringLiteral("11"));
    ASSERT_TRUE(musical_test::WaitFor([&] { return show.Property("flowControlLabel") == "Caesura"; },
                                      std::chrono::seconds(10)));
    ASSERT_TRUE(musical_test::WaitFor([&] { return !show.Engine().GetIsPlaying(); }, std::chrono::seconds(10)));
    // Held at the caesura, the banner still says so.
    ASSERT_TRUE(musical_test::WaitFor([&] { return show.Property("flowControlLabel") == "Caesura"; }));
    Save(show.Window(), QStringLiteral("main_window_caesura"));
}

// Played into the overture's opening vamp, the engine waits there and "Exit Vamp" glows blue with a
// blue icon; released, the glow goes out. Under each scene graph: the software one draws no shader
// effect.
TEST_F(MainWindowPictures, ExitVampGlowsWhileTheEngineWaitsInTheVamp)
{
    musical_test::DemoShowWindow show(Engine());
    auto* window = qobject_cast<QQuickWindow*>(show.Window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(show.WaitForSongShown("1"));
    ASSERT_TRUE(musical_test::WaitFor([&] { return show.Property("songTitle") == "Overture"; }));
    auto* exitVamp = qobject_cast<QQuickItem*>(FindByName(show.Window(), QStringLiteral("continueButton")));
    auto* stop = qobject_cast<QQuickItem*>(FindByName(show.Window(), QStringLiteral("stopButton")));
    ASSERT_NE(exitVamp, nullptr);
    ASSERT_NE(stop, nullptr);
    // Blue: the glow's hue, well above red (the face is grey without it). The points: on the face
    // beside the icon, and on the icon's stroke.
    const auto blueAt = [&](QQuickItem* button, QPointF point) {
        const QImage picture = window->grabWindow();
        const QColor colour =
            picture.pixelColor((button->mapToScene(point) * picture.width() / window->width()).toPoint());
        // Blue means the blue channel exceeds red by more than 40. For example, grey (90, 90, 90)
        // fails and (40, 110, 220) passes.
        return colour.blue() > colour.red() + 40;
    };
    // Both points are in the button's own coordinates: near its left edge at height 26, and 5
    // units right of the centre, on the icon.
    const QPointF face(4, 26);
    const QPointF iconStroke(exitVamp->width() / 2 + 5, exitVamp->height() / 2);

    // Each step calls a controller method through a member pointer and then expects the glow on or
    // off. Playing enters the vamp, and ContinueFlow_ releases it.
    const struct {
        void (brix::qt::MusicalMainController::*act)();
        bool glowing;
        const char* picture;
    } steps[] = {
        {&brix::qt::MusicalMainController::Play_, true, "main_window_vamp"},
        {&brix::qt::MusicalMainController::ContinueFlow_, false, "main_window_vamp_released"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.picture);
        (show.controller.get()->*step.act)();
        // The pixels are read only after the window's highlight property matches the step, with up
        // to 10 seconds allowed.
        ASSERT_TRUE(musical_test::WaitFor(
            [&] { return show.Window()->property("highlightContinueButton").toBool() == step.glowing; },
            std::chrono::seconds(10)));
        Save(window, QString::fromLatin1(step.picture));
        EXPECT_EQ(blueAt(exitVamp, face), step.glowing);
        EXPECT_EQ(blueAt(exitVamp, iconStroke), step.glowing);
        // The stop button must never look blue, so a blue cast over the whole window cannot pass
        // the checks above.
        EXPECT_FALSE(blueAt(stop, face));
    }
}

// Help › About, then its Acknowledgments button, clicked as the operator does: the window shows the
// program's own acknowledgements text from the resources, not the message of an unreadable file.
TEST_F(MainWindowPictures, AcknowledgementsOfTheProgram)
{
    musical_test::DemoShowWindow show(Engine());
    auto* window = qobject_cast<QQuickWindow*>(show.Window());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 20000));
    QObject* about = show.Window()->property("aboutWindow").value<QObject*>();
    ASSERT_NE(about, nullptr);
    QObject* aboutEntry = nullptr;
    // Finds the Help menu's About action by its text. If several match, the last one found is
    // kept.
    for (QObject* action : show.Window()->findChildren<QObject*>()) {
        if (action->inherits("QQuickAction") && action->property("text").toString() == "About Tarn|Wick...")
            aboutEntry = action;
    }
    ASSERT_NE(aboutEntry, nullptr);
    QMetaObject::invokeMethod(aboutEntry, "trigger");
    QObject* popup = FindByName(about, QStringLiteral("aboutPopup"));
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(musical_test::WaitFor([popup] { return popup->property("opened").toBool(); }));
    auto* button = qobject_cast<QQuickItem*>(FindByName(about, QStringLiteral("acknowledgmentsButton")));
    ASSERT_NE(button, nullptr);
    // A mouse click at the button's centre, as the operator clicks it.
    QTest::mouseClick(window, Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());

    QQuickWindow* acknowledgements = nullptr;
    // The acknowledgements window is the visible child window of the about item that has an
    // acknowledgementText property.
    ASSERT_TRUE(musical_test::WaitFor([&] {
        for (QQuickWindow* child : about->findChildren<QQuickWindow*>()) {
            if (child->property("acknowledgementText").isValid() && child->isVisible())
                acknowledgements = child;
        }
        return acknowledgements != nullptr;
    }));
    // The expected text is the resource file itself. The shown text must equal it and must not be
    // the error message shown when the file cannot be read.
    QFile text(QStringLiteral(":/qt/qml/com/fernwhistlestudios/resources/text/acknowledgements.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString shown = acknowledgements->property("acknowledgementText").toString();
    EXPECT_NE(shown, QStringLiteral("Error: Unable to Load Acknowledgements."));
    EXPECT_EQ(shown, QString::fromUtf8(text.readAll()));
    Save(acknowledgements, QStringLiteral("acknowledgements_of_the_program"));
}

// The overture with the mixer in the edit panel under the timeline, then the score mode on its first
// page, as an operator sees them.
TEST_F(MainWindowPictures, TimelineWithTheMixerAndTheScore)
{
    // The demo show is built with a factory that gives it a MixerControllerTW, so the mixer view
    // has a controller.
    musical_test::DemoShowWindow show(Engine(), false, {},
                                      [](QObject* view, QQmlEngine* qml, std::shared_ptr<Interface> engine,
                                         std::shared_ptr<brix::AppSettings> settings) {
                                          return std::make_unique<brix::qt::MixerControllerTW>(
                                              view, qml, std::move(engine), std::move(settings));
                                      });
    ASSERT_TRUE(show.WaitForSongShown("1"));
    ASSERT_TRUE(musical_test::WaitFor([&] { return show.Property("songTitle") == "Overture"; }));
    QObject* mixerView = FindByName(show.Window(), QStringLiteral("mixerView"));
    ASSERT_NE(mixerView, nullptr);
    ASSERT_TRUE(musical_test::WaitFor([&] { return mixerView->property("visible").isValid(); }));
    // Selecting the second tab of markerTabs shows the mixer in the edit panel before the picture
    // is taken.
    FindByName(show.Window(), QStringLiteral("markerTabs"))->setProperty("currentIndex", 1);
    Save(show.Window(), QStringLiteral("main_window_timeline_and_mixer"));

    QObject* score = FindByName(show.Window(), QStringLiteral("scoreView"));
    ASSERT_NE(score, nullptr);
    // The score needs at least one page image, or the score picture would be blank.
    EXPECT_GT(score->property("imageListModel").toStringList().size(), 0);
    // The second mode tab switches to the score, and the picture waits until the first page's
    // image is set.
    FindByName(show.Window(), QStringLiteral("modeTabs"))->setProperty("currentIndex", 1);
    ASSERT_TRUE(musical_test::WaitFor([&] { return !score->property("currentImage1").toString().isEmpty(); }));
    Save(show.Window(), QStringLiteral("main_window_score"));
    // The scene graph reports the pages' mipmap filtering when it is set before a page's texture has
    // its pixels (the view loads pages asynchronously); the pages show as they should.
    QStringList warnings = musical_test::TakeQtWarnings();
    // Drops only the mipmap warnings. Any other Qt warning fails the test.
    warnings.removeIf([](const QString& warning) { return warning.contains("Mipmap settings changed"); });
    for (const QString& warning : warnings)
        ADD_FAILURE() << "Qt warning: " << warning.toStdString();
}

}  // namespace
