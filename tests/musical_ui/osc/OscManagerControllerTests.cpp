/*
 * Tests the OSC Manager window on its own: an OscManagerController built on a QML engine, a set of
 * OSC settings and a strict fake engine, driven through its QML objects found by name. Open sets
 * the engine calls the controller may make, builds the controller, attaches a model tester,
 * records every oscSettingsUpdated and error emission, then shows the window. Tests then act
 * through buttons, properties and QML functions and check the model rows, the recorded emissions
 * and the errors. Destination ids, editing, cancelling, keyboard handling and the QLab patch
 * export are covered.
 */
#include "FakeInterface.h"
#include "HeldKeys.h"
#include "QLabNetworkPatchWriter.h"
#include "QmlTest.h"
#include "osc_manager_controller.h"

#include <brix_core/Editor.h>
#include <brix_core/ShowFolder.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariant>

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using brix::osc::OscSettings;
using brix::qt::OscManagerController;
using musical_test::FakeInterface;
using musical_test::QmlTest;
using ::testing::Return;
using ::testing::StrictMock;

// Three destinations with ids NETWORK0 to NETWORK2; the true flag of the second shows as TCP in
// the list, the others as UDP.
const CL::NetworkPathVectorT kShowNetworks = {
    {"Lighting desk", "NETWORK0", "10.0.0.5", 53000, false},
    {"Sound", "NETWORK1", "10.0.0.6", 9000, true},
    {"Video", "NETWORK2", "10.0.0.7", 7000, false},
};

// One oscSettingsUpdated emission: the settings and destination list the manager handed on.
struct Emission {
    OscSettings settings;
    CL::NetworkPathVectorT networks;
};

// One error emission, kept as message and title.
struct ErrorReport {
    std::string message;
    std::string title;
};

// The OSC Manager on a strict fake engine: any engine call a test did not expect fails it.
class OscManager : public QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        // A fresh strict fake per test: any engine call not expected by Open or the test itself
        // fails it.
        engine_ = std::make_shared<StrictMock<FakeInterface>>();
    }

    void TearDown() override
    {
        // The tester goes before the controller whose model it watches.
        tester_.reset();
        controller_.reset();
        QmlTest::TearDown();
    }

    // withEngine false hands the controller a null engine and sets no expectations, as the
    // no-engine export case needs.
    void Open(const OscSettings& settings, const CL::NetworkPathVectorT& networks, bool withEngine = true)
    {
        // An earlier controller is dropped first, so reopening in a loop starts again from the
        // list given here.
        tester_.reset();
        controller_.reset();
        if (withEngine) {
            // GetNetworks is expected exactly once per opening; GetChangeLogEditor may be asked
            // any number of times and returns editor_, null unless the test built one.
            EXPECT_CALL(*engine_, GetNetworks()).WillOnce(Return(networks));
            EXPECT_CALL(*engine_, GetChangeLogEditor()).WillRepeatedly(Return(editor_.get()));
        }
        controller_ = std::make_unique<OscManagerController>(Engine(), settings,
                                                             withEngine ? engine_ : nullptr, nullptr);
        ASSERT_NE(Window(), nullptr);
        // Model rule breaks are reported as warnings rather than aborting the test.
        tester_ = std::make_unique<QAbstractItemModelTester>(controller_->GetModel(),
                                                             QAbstractItemModelTester::FailureReportingMode::Warning);
        // Connected after construction, so only emissions after opening are recorded; emissions_
        // is not cleared here, so looping tests clear it themselves.
        QObject::connect(controller_.get(), &OscManagerController::oscSettingsUpdated, controller_.get(),
                         [this](OscSettings settings, CL::NetworkPathVectorT& networks) {
                             emissions_.push_back({settings, networks});
                         });
        QObject::connect(controller_.get(), &OscManagerController::error, controller_.get(),
                         [this](std::string message, std::string title) { errors_.push_back({message, title}); });
        // Shown last, once the recorders are connected.
        controller_->SetVisible(true);
    }

    QObject* Window() const { return controller_->GetQmlObject(); }

    QObject* Find(const char* name) const
    {
        QObject* object = FindByName(Window(), QString::fromLatin1(name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    }

    // Emitting the button's clicked signal runs its handler without a mouse; the enabled check
    // first stops a test from pressing a button a user could not.
    static void Click(QObject* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->property("enabled").toBool()) << button->objectName().toStdString();
        QMetaObject::invokeMethod(button, "clicked");
    }

    // Selection is the list view's currentIndex; Edit and Delete act on that row.
    void Select(int row) { Find("networkList")->setProperty("currentIndex", row); }

    // The networkId role of each row, in row order.
    QStringList Ids() const
    {
        QStringList ids;
        for (int row = 0; row < controller_->GetModel()->rowCount(); ++row)
            ids << controller_->GetModel()->dataStr(row, "networkId").toString();
        return ids;
    }

    std::shared_ptr<StrictMock<FakeInterface>> engine_;
    // The engine's change-log editor; none unless a test makes one.
    std::unique_ptr<CL::Editor> editor_;
    std::unique_ptr<OscManagerController> controller_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
    std::vector<Emission> emissions_;
    std::vector<ErrorReport> errors_;
};

TEST_F(OscManager, WindowShowsTheSettingsAndTheShowsDestinations)
{
    struct Case {
        OscSettings settings;
        const char* port;
    };
    // A disabled setting still shows its port.
    const Case cases[] = {{{true, 55037}, "55037"}, {{false, 9000}, "9000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        Open(c.settings, kShowNetworks);
        EXPECT_EQ(Window()->property("title").toString(), "OSC Manager");
        EXPECT_EQ(Window()->property("width").toInt(), 550);
        EXPECT_EQ(Window()->property("oscListenPortString").toString(), c.port);
        EXPECT_EQ(Find("listenPortField")->property("text").toString(), c.port);
        EXPECT_EQ(Window()->property("oscEnabled").toBool(), c.settings.GetOscEnabled());
        EXPECT_EQ(Find("oscEnabledBox")->property("checked").toBool(), c.settings.GetOscEnabled());
        EXPECT_EQ(Find("networkList")->property("count").toInt(), 3);
        EXPECT_EQ(controller_->GetModel()->dataStr(1, "second").toString(), "10.0.0.6:9000, TCP");
        // Opening alone emits nothing.
        EXPECT_TRUE(emissions_.empty());
    }
}

TEST_F(OscManager, OkEmitsTheTypedSettingsAndEveryDestinationOnceThenHides)
{
    struct Case {
        const char* portText;
        bool enabled;
        OscSettings expected;
    };
    // A port field that is not a number is sent as port 0.
    const Case cases[] = {
        {"55037", true, {true, 55037}},
        {"9000", false, {false, 9000}},
        {"port", true, {true, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portText);
        emissions_.clear();
        Open({true, 55037}, kShowNetworks);
        Find("listenPortField")->setProperty("text", QString::fromLatin1(c.portText));
        Find("oscEnabledBox")->setProperty("checked", c.enabled);
        Click(Find("managerOkButton"));
        ASSERT_EQ(emissions_.size(), 1U);
        EXPECT_EQ(emissions_[0].settings, c.expected);
        // Unchanged, the TCP destination included.
        EXPECT_EQ(emissions_[0].networks, kShowNetworks);
        EXPECT_FALSE(Window()->property("visible").toBool());
    }
}

TEST_F(OscManager, NewDestinationsGetFreshIdsAndNeverADeletedOnes)
{
    Open({}, kShowNetworks);
    // Two in a row: NETWORK<n> and NETWORK<n+1>, n the row count before the first.
    QMetaObject::invokeMethod(Window(), "createNetwork", Q_ARG(QString, "192.168.0.9"), Q_ARG(int, 8000),
                              Q_ARG(QString, "udp"), Q_ARG(QString, "Projector"));
    QMetaObject::invokeMethod(Window(), "createNetwork", Q_ARG(QString, "192.168.0.10"), Q_ARG(int, 8001),
                              Q_ARG(QString, "udp"), Q_ARG(QString, "Fog"));
    EXPECT_EQ(Ids(), (QStringList{"NETWORK0", "NETWORK1", "NETWORK2", "NETWORK3", "NETWORK4"}));

    // The last one deleted: its id is not given again, though the row count is back to 4.
    Select(4);
    Click(Find("deleteNetworkButton"));
    EXPECT_EQ(Ids(), (QStringList{"NETWORK0", "NETWORK1", "NETWORK2", "NETWORK3"}));
    QMetaObject::invokeMethod(Window(), "createNetwork", Q_ARG(QString, "192.168.0.11"), Q_ARG(int, 8002),
                              Q_ARG(QString, "udp"), Q_ARG(QString, "Haze"));
    // NETWORK4 was deleted and the row count is 4 again, yet the new id is NETWORK5: an id given
    // once in this opening is not reused.
    EXPECT_EQ(Ids().last(), "NETWORK5");

    Click(Find("managerOkButton"));
    ASSERT_EQ(emissions_.size(), 1U);
    const CL::NetworkPathVectorT& sent = emissions_[0].networks;
    ASSERT_EQ(sent.size(), 5U);
    // createNetwork with "udp" gives a false TCP flag; NETWORK4 is absent because it was deleted.
    EXPECT_EQ(sent[3], CL::NetworkPath("Projector", "NETWORK3", "192.168.0.9", 8000, false));
    EXPECT_EQ(sent[4], CL::NetworkPath("Haze", "NETWORK5", "192.168.0.11", 8002, false));
}

TEST_F(OscManager, ADestinationDeletedInAnEarlierOpeningKeepsItsIdWhileCuesNameIt)
{
    // The demo show gives the editor a real song log; the cue added to song 1 names NETWORK3.
    brix_midi::LoadedShow demo = brix_midi::LoadShowFolder(BRIX_DEMO_SHOW_DIR);
    editor_ = std::make_unique<CL::Editor>(demo.show, demo.changeLog);
    editor_->SelectSongLogForEditing("1");
    editor_->AddEvent(CL::Osc(960, "S1", CL::OscProperties("/cue/1/go", "NETWORK3")));

    // First opening: the fourth destination, named by the cue, is deleted and the list confirmed.
    CL::NetworkPathVectorT four = kShowNetworks;
    four.emplace_back("Projector", "NETWORK3", "10.0.0.8", 8000, false);
    Open({}, four);
    // Row 3 is the fourth destination, NETWORK3.
    Select(3);
    Click(Find("deleteNetworkButton"));
    Click(Find("managerOkButton"));
    ASSERT_EQ(emissions_.size(), 1U);
    // The emission lists only the three left.
    EXPECT_EQ(emissions_[0].networks, kShowNetworks);

    // Reopened on the three left: a new destination must not take the id the cue still names.
    Open({}, kShowNetworks);
    QMetaObject::invokeMethod(Window(), "createNetwork", Q_ARG(QString, "192.168.0.9"), Q_ARG(int, 8000),
                              Q_ARG(QString, "udp"), Q_ARG(QString, "Fog"));
    // NETWORK3 is skipped because the editor's cue still names it, though no destination has it
    // any more.
    EXPECT_EQ(Ids(), (QStringList{"NETWORK0", "NETWORK1", "NETWORK2", "NETWORK4"}));
}

TEST_F(OscManager, TheEditWindowCreatesAndChangesDestinations)
{
    Open({}, kShowNetworks);
    // The edit window is a child window found by name; field looks up its inputs and flags any
    // that is missing.
    auto* edit = qobject_cast<QQuickWindow*>(Find("networkEditWindow"));
    ASSERT_NE(edit, nullptr);
    const auto field = [edit](const char* name) {
        QObject* object = FindByName(edit, QString::fromLatin1(name));
        EXPECT_NE(object, nullptr) << name;
        return object;
    };

    Click(Find("newNetworkButton"));
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->title(), "Create Network Destination");
    // A new destination opens with these defaults.
    EXPECT_EQ(field("nameField")->property("text").toString(), "New Network Destination");
    EXPECT_EQ(field("ipField")->property("text").toString(), "127.0.0.1");
    EXPECT_EQ(field("portField")->property("text").toString(), "8000");
    field("nameField")->setProperty("text", QStringLiteral("Projector"));
    field("portField")->setProperty("text", QStringLiteral("8100"));
    Click(field("okButton"));
    EXPECT_FALSE(edit->isVisible());
    ASSERT_EQ(controller_->GetModel()->rowCount(), 4);
    EXPECT_EQ(controller_->GetModel()->dataStr(3, "first").toString(), "Projector");
    EXPECT_EQ(controller_->GetModel()->dataStr(3, "second").toString(), "127.0.0.1:8100, UDP");
    // Three rows before it, so the new destination gets NETWORK3.
    EXPECT_EQ(controller_->GetModel()->dataStr(3, "networkId").toString(), "NETWORK3");

    // Edit fills the window from the selected row and changes that row only, keeping its id and mode.
    Select(1);
    Click(Find("editNetworkButton"));
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->title(), "Edit Network Destination");
    EXPECT_EQ(field("nameField")->property("text").toString(), "Sound");
    EXPECT_EQ(field("ipField")->property("text").toString(), "10.0.0.6");
    EXPECT_EQ(field("portField")->property("text").toString(), "9000");
    // The spy counts dataChanged from here on: the edit must change its row in one emission, and
    // the cancel below none.
    QSignalSpy changed(controller_->GetModel(), &QAbstractItemModel::dataChanged);
    field("ipField")->setProperty("text", QStringLiteral("10.0.0.60"));
    field("portField")->setProperty("text", QStringLiteral("9100"));
    Click(field("okButton"));
    EXPECT_EQ(changed.count(), 1);
    // Still TCP: editing keeps the row's mode.
    EXPECT_EQ(controller_->GetModel()->dataStr(1, "second").toString(), "10.0.0.60:9100, TCP");
    EXPECT_EQ(controller_->GetModel()->dataStr(1, "networkId").toString(), "NETWORK1");

    // Cancel sends nothing.
    Click(Find("editNetworkButton"));
    field("nameField")->setProperty("text", QStringLiteral("Dropped"));
    Click(field("cancelButton"));
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(controller_->GetModel()->dataStr(1, "name").toString(), "Sound");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(OscManager, CancelDropsTheEditsAndNeverReachesTheEngine)
{
    Open({}, kShowNetworks);
    Select(0);
    Click(Find("deleteNetworkButton"));
    // Deleting the first of three changes the window's list only; any engine call would fail the
    // strict fake.
    EXPECT_EQ(controller_->GetModel()->rowCount(), 2);
    Click(Find("managerCancelButton"));
    EXPECT_FALSE(Window()->property("visible").toBool());
    EXPECT_TRUE(emissions_.empty());

    // Opened again, the window shows the engine's list as it was.
    Open({}, kShowNetworks);
    EXPECT_EQ(Ids(), (QStringList{"NETWORK0", "NETWORK1", "NETWORK2"}));
}

TEST_F(OscManager, EditAndDeleteNeedASelection)
{
    // With an empty list nothing can be selected.
    Open({}, {});
    EXPECT_FALSE(Find("editNetworkButton")->property("enabled").toBool());
    EXPECT_FALSE(Find("deleteNetworkButton")->property("enabled").toBool());
    QMetaObject::invokeMethod(Window(), "createNetwork", Q_ARG(QString, "127.0.0.1"), Q_ARG(int, 8000),
                              Q_ARG(QString, "udp"), Q_ARG(QString, "Desk"));
    Select(0);
    EXPECT_TRUE(Find("editNetworkButton")->property("enabled").toBool());
    EXPECT_TRUE(Find("deleteNetworkButton")->property("enabled").toBool());
}

TEST_F(OscManager, ReturnConfirmsAndEscapeClosesEachWindow)
{
    Open({}, kShowNetworks);
    auto* manager = qobject_cast<QQuickWindow*>(Window());
    auto* edit = qobject_cast<QQuickWindow*>(Find("networkEditWindow"));
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(edit, nullptr);
    // Key clicks need the target window active; each press waits for that first.
    const auto press = [](QQuickWindow* window, Qt::Key key) {
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, key);
    };

    Click(Find("newNetworkButton"));
    // Return in the edit window confirms a new destination with its default fields, giving a
    // fourth row.
    press(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(controller_->GetModel()->rowCount(), 4);
    Click(Find("newNetworkButton"));
    press(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(controller_->GetModel()->rowCount(), 4);

    // Return in the manager acts as OK: one emission. Shown again, Escape hides it without
    // another.
    press(manager, Qt::Key_Return);
    EXPECT_EQ(emissions_.size(), 1U);
    controller_->SetVisible(true);
    press(manager, Qt::Key_Escape);
    EXPECT_FALSE(manager->isVisible());
    EXPECT_EQ(emissions_.size(), 1U);
}

// Return and Enter on a focused button press that button, not the window's OK: Cancel closes its
// window and drops the edit, the manager's Delete deletes the selected destination and leaves the
// manager open. The operator tabs to the button.
TEST_F(OscManager, ReturnOrEnterOnAFocusedButtonPressesThatButton)
{
    struct Case {
        const char* button;
        bool inEditWindow;  // the button of the window of a new destination, else of the manager
        int rows;
        bool managerOpen;
    };
    // Cancel in the edit window keeps three rows and the manager open; the manager's Cancel closes
    // it; Delete removes the selected first row.
    const Case cases[] = {
        {"cancelButton", true, 3, true},
        {"managerCancelButton", false, 3, false},
        {"deleteNetworkButton", false, 2, true},
    };
    for (const Case& c : cases) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(std::string(c.button) + (key == Qt::Key_Enter ? " Enter" : " Return"));
            Open({}, kShowNetworks);
            auto* manager = qobject_cast<QQuickWindow*>(Window());
            auto* edit = qobject_cast<QQuickWindow*>(Find("networkEditWindow"));
            ASSERT_NE(manager, nullptr);
            ASSERT_NE(edit, nullptr);
            // Row 0 is selected in every case so Delete has a target.
            Select(0);
            if (c.inEditWindow)
                Click(Find("newNetworkButton"));
            QQuickWindow* window = c.inEditWindow ? edit : manager;
            // Focus is moved by Tab, as the operator would; a button out of the tab chain fails
            // here.
            ASSERT_TRUE(musical_test::TabTo(window, qobject_cast<QQuickItem*>(Find(c.button))))
                << "Tab does not reach the button";

            QTest::keyClick(window, key);
            EXPECT_FALSE(edit->isVisible());
            EXPECT_EQ(manager->isVisible(), c.managerOpen);
            EXPECT_EQ(controller_->GetModel()->rowCount(), c.rows);
            // No case emits: none of these buttons is OK.
            EXPECT_TRUE(emissions_.empty());
        }
    }
}

// A key held down on the manager's focused Delete deletes the selected destination only: the key's
// auto-repeats delete no more, though the next destination is then selected and Delete still enabled.
TEST_F(OscManager, AKeyHeldOnTheFocusedDeleteDeletesOneDestination)
{
    // Each of Return, Enter and Space, with each repeat pattern the helper yields.
    for (const auto& [key, repeats] : brix_test::EveryKeyAndRepeats({Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString() + ", " + brix_test::Name(repeats));
        Open({}, kShowNetworks);
        auto* manager = qobject_cast<QQuickWindow*>(Window());
        ASSERT_NE(manager, nullptr);
        Select(0);
        ASSERT_TRUE(musical_test::TabTo(manager, qobject_cast<QQuickItem*>(Find("deleteNetworkButton"))))
            << "Tab does not reach Delete";

        EXPECT_TRUE(brix_test::HoldKey(manager, key, 5, repeats));
        // Only NETWORK0, the selected row, is gone, though NETWORK1 is then selected and Delete
        // stays enabled.
        EXPECT_EQ(Ids().join(' ').toStdString(), "NETWORK1 NETWORK2");
        EXPECT_TRUE(Find("deleteNetworkButton")->property("enabled").toBool());
        EXPECT_TRUE(manager->isVisible());
        EXPECT_TRUE(emissions_.empty());
    }
}

// exportQLab takes its folder as a URL string; this builds the file URL of a local path.
QString FolderUrl(const QString& path) { return QUrl::fromLocalFile(path).toString(); }

QStringList FilesIn(const QString& folder)
{
    // Hidden files count too, so a leftover temporary file would show in the checks.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(OscManager, ExportWritesThePatchForTheListeningPortAndReplacesAnEarlierOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QString::fromStdString(brix::QLabNetworkPatchWriter::FileName()));
    // Listening on 9000 with no destinations; the patch must carry that port.
    Open({true, 9000}, {});
    // The song table is read once per export; the second export sees song 2 ahead of 4.
    EXPECT_CALL(*engine_, GetSongNamesBySongNumber())
        .WillOnce(Return(Interface::SongNames{{"4", "Overture"}}))
        .WillOnce(Return(Interface::SongNames{{"2", "Prologue"}, {"4", "Overture"}}));

    for (const char* songNumber : {"4", "2"}) {
        SCOPED_TRACE(songNumber);
        QMetaObject::invokeMethod(Window(), "exportQLab", Q_ARG(QString, FolderUrl(folder.path())));
        EXPECT_TRUE(errors_.empty());
        // Exactly one file after each export: the second replaced the first rather than adding one
        // beside it.
        EXPECT_EQ(FilesIn(folder.path()), QStringList{QString::fromStdString(brix::QLabNetworkPatchWriter::FileName())});
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(root.value("network").toArray().at(0).toObject().value("defaultPort").toInt(), 9000);
        // The first condition's first parameter defaults to the first song number of the table, so
        // it follows the table from "4" to "2".
        const QJsonObject play =
            root.value("conditions").toArray().at(0).toObject().value("conditions").toArray().at(0).toObject();
        EXPECT_EQ(play.value("parameters").toArray().at(0).toObject().value("defaultValue").toString(), songNumber);
    }
}

TEST_F(OscManager, FailedExportsAreReportedAndLeaveNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A plain file, to pass where a folder is expected.
    QFile plainFile(QDir(folder.path()).filePath("notafolder"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();

    struct Case {
        const char* name;
        bool withEngine;
        QString folderUrl;
        std::string messageStart;
    };
    // Each case fails for its own reason, and the start of the message tells which.
    const Case cases[] = {
        {"no engine", false, FolderUrl(folder.path()), "QLab File Writer has no data to write."},
        {"missing folder", true, FolderUrl(folder.path() + "/missing/deeper"), "Cannot write "},
        {"a file, not a folder", true, FolderUrl(plainFile.fileName()), "Cannot write "},
        {"not a local folder", true, QStringLiteral("https://example.invalid/shows"), "\"https://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.clear();
        // The no-engine case opens with a null engine and no expectations.
        Open({}, {}, c.withEngine);
        if (c.withEngine)
            EXPECT_CALL(*engine_, GetSongNamesBySongNumber()).WillRepeatedly(Return(Interface::SongNames{}));
        QMetaObject::invokeMethod(Window(), "exportQLab", Q_ARG(QString, c.folderUrl));
        ASSERT_EQ(errors_.size(), 1U);
        // rfind from position 0 is a starts-with check.
        EXPECT_EQ(errors_[0].message.rfind(c.messageStart, 0), 0U) << errors_[0].message;
        EXPECT_EQ(errors_[0].title, "QLab Export Failed");
        // Only notafolder remains: no failed export leaves a file in the folder.
        EXPECT_EQ(FilesIn(folder.path()), QStringList{"notafolder"});
    }
}

}  // namespace
