/*
 * Tests OutputPathsModel, the list model behind the output path window, and
 * OutputPathsManagerController, which fills that model from the change log's paths plus the hwids
 * in outputpathdevices.json and writes that file after each create or change. The model tests
 * watch its own add and remove signals beside Qt's rowsInserted and dataChanged. The controller
 * tests point the shared directories object at a temporary show folder and inject two output
 * devices, hw:A and hw:B. They drive the window's QML through properties, invoked slots, mouse
 * clicks and held keys, and compare the file as bytes.
 */
#include "HeldKeys.h"
#include "OutputPathsModel.h"
#include "QmlTest.h"
#include "output_paths_manager_controller.h"

#include <brix_core/Directories.h>
#include <sfx_virtual/InjectedOutputDevices.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using brix::qt::OutputPathsManagerController;
using brix::qt::OutputPathsModel;
using musical_test::QmlTest;
using Paths = std::vector<CL::OutputPath>;

// Takes the first argument of each recorded signal as a path, in emission order, so a test can
// compare all announcements at once.
std::vector<CL::OutputPath> SignalledPaths(const QSignalSpy& spy)
{
    std::vector<CL::OutputPath> paths;
    for (const QList<QVariant>& arguments : spy)
        paths.push_back(arguments.at(0).value<CL::OutputPath>());
    return paths;
}

// The model's rows, its signals and what each operation changes.
class OutputPathsModelTest : public QmlTest {
protected:
    OutputPathsModel model;
    // Checks the model's row and index rules after every change, reporting a breach as a Qt
    // warning instead of aborting.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Warning};
    // The spies exist before any row is added, so they record every signal from the first
    // AddOutputPath on.
    QSignalSpy added{&model, &OutputPathsModel::AddOutputPathSignal};
    QSignalSpy removed{&model, &OutputPathsModel::RemoveOutputPathSignal};
    QSignalSpy changed{&model, &QAbstractItemModel::dataChanged};
    QSignalSpy inserted{&model, &QAbstractItemModel::rowsInserted};

    // Fields are id, name, device id and device name, in that order.
    const CL::OutputPath pit{"a", "Pit", "hw:A", "Speakers A"};
    const CL::OutputPath left{"b", "Stage Left", "", "(default)"};
};

// Roles start at 257, Qt::UserRole + 1, in the order name, id, device name, device id; DisplayRole
// gives no value, and a row outside the model gives empty strings through the invokables.
TEST_F(OutputPathsModelTest, RowsShowEachFieldUnderItsRoleAndThroughTheInvokables)
{
    model.AddOutputPath(pit);
    EXPECT_EQ(model.roleNames(), (QHash<int, QByteArray>{{257, "path_name"}, {258, "path_id"},
                                                          {259, "path_device_name"}, {260, "path_device_id"}}));
    const QModelIndex row = model.index(0);
    EXPECT_EQ(model.data(row, 257).toString(), "Pit");
    EXPECT_EQ(model.data(row, 258).toString(), "a");
    EXPECT_EQ(model.data(row, 259).toString(), "Speakers A");
    EXPECT_EQ(model.data(row, 260).toString(), "hw:A");
    EXPECT_FALSE(model.data(row, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.PathName(0), "Pit");
    EXPECT_EQ(model.PathId(0), "a");
    EXPECT_EQ(model.PathDeviceName(0), "Speakers A");
    EXPECT_EQ(model.PathDeviceId(0), "hw:A");
    for (const int outside : {-1, 1})
        EXPECT_EQ(model.PathName(outside), "") << outside;
}

// Adding an id already present replaces that row in place: no new row and no AddOutputPathSignal,
// only dataChanged on row 0, so three adds give two inserts and two announcements.
TEST_F(OutputPathsModelTest, AddingAnnouncesNewPathsAndReplacesAnExistingIdSilently)
{
    model.AddOutputPath(pit);
    model.AddOutputPath(left);
    const CL::OutputPath renamed{"a", "Orchestra Pit", "hw:B", "Monitor B"};
    model.AddOutputPath(renamed);

    EXPECT_EQ(model.GetPaths(), (Paths{renamed, left}));
    EXPECT_EQ(SignalledPaths(added), (Paths{pit, left}));
    EXPECT_EQ(inserted.size(), 2);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 0);
}

// setData accepts only a QVariant holding a CL::OutputPath at a valid row; an accepted one emits
// dataChanged for that row and announces the new path, while a refused one emits nothing.
TEST_F(OutputPathsModelTest, SetDataReplacesARowSignallingTheChangeAndAnnouncingIt)
{
    model.AddOutputPath(pit);
    model.AddOutputPath(left);
    added.clear();
    const CL::OutputPath rerouted{"b", "Stage Left", "hw:A", "Speakers A"};

    struct Case {
        const char* what;
        int row;
        QVariant value;
        bool accepted;
    };
    const Case cases[] = {
        {"a path for a row", 1, QVariant::fromValue(rerouted), true},
        {"a row below the first", -1, QVariant::fromValue(rerouted), false},
        {"a row past the last", 2, QVariant::fromValue(rerouted), false},
        {"a value that holds no path", 0, QVariant(QStringLiteral("Pit")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        added.clear();
        changed.clear();
        const QModelIndex index = model.index(c.row);
        EXPECT_EQ(model.setData(index, c.value, Qt::EditRole), c.accepted);
        EXPECT_EQ(added.size(), c.accepted ? 1 : 0);
        EXPECT_EQ(changed.size(), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), c.row);
            EXPECT_EQ(SignalledPaths(added), Paths{rerouted});
        }
    }
    // Only row 1 changed; row 0 keeps pit, since the plain string was refused.
    EXPECT_EQ(model.GetPaths(), (Paths{pit, rerouted}));
}

// The removal is announced before the row goes, so a listener still counts two rows; rows 5 and -1
// are outside the model and neither remove nor announce anything.
TEST_F(OutputPathsModelTest, RemovingAnnouncesThePathWhileItsRowStillExists)
{
    model.AddOutputPath(pit);
    model.AddOutputPath(left);
    int rowsWhenAnnounced = -1;
    QObject::connect(&model, &OutputPathsModel::RemoveOutputPathSignal,
                     [&](const CL::OutputPath&) { rowsWhenAnnounced = model.rowCount(); });
    model.RemoveOutputPath(0);
    model.RemoveOutputPath(5);
    model.RemoveOutputPath(-1);

    EXPECT_EQ(SignalledPaths(removed), Paths{pit});
    EXPECT_EQ(rowsWhenAnnounced, 2);
    EXPECT_EQ(model.GetPaths(), Paths{left});
}

// The window's controller over a show folder of its own and two devices of this machine.
class OutputPathsManagerTest : public QmlTest {
protected:
    // Points the shared directories object at this test's own show folder; TearDown clears it,
    // since that folder is deleted with the fixture.
    void SetUp() override
    {
        QmlTest::SetUp();
        directories.SetShowDirectory(show.path().toStdString());
    }
    void TearDown() override
    {
        directories.SetShowDirectory("");
        QmlTest::TearDown();
    }

    // The file the controller reads when it opens and writes after a path is created or changed.
    QString DeviceFilePath() const { return QDir(show.path()).filePath(QStringLiteral("outputpathdevices.json")); }
    void PutDeviceFile(const QByteArray& bytes) const
    {
        QFile file(DeviceFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // nullopt when the file cannot be opened, so a test can tell a missing file from an empty one.
    std::optional<QByteArray> DeviceFile() const
    {
        QFile file(DeviceFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    // A controller reads the device file when it is made, so tests put the file first and open
    // after.
    std::unique_ptr<OutputPathsManagerController> Open(const std::map<std::string, CL::OutputPath>& paths = {})
    {
        auto controller = std::make_unique<OutputPathsManagerController>(paths, Engine(), nullptr);
        EXPECT_NE(controller->GetQmlObject(), nullptr);
        return controller;
    }
    static QObject* Window(const OutputPathsManagerController& controller) { return controller.GetQmlObject(); }

    // The show's paths as the change log holds them (no devices).
    const std::map<std::string, CL::OutputPath> logPaths{
        {"p1", {"p1", "Pit", "", ""}},
        {"p2", {"p2", "Stage Left", "", ""}},
        {"p3", {"p3", "Monitor", "", ""}},
    };
    QTemporaryDir show;
    // The window lists these after a default entry, so the list indexes are 0 default, 1 hw:A and
    // 2 hw:B.
    sfx_virtual::InjectedOutputDevices devices{{{"hw:A", "Speakers A"}, {"hw:B", "Monitor B"}}};
};

// Names come from the log and hwids from the file by id; the device name comes from the injected
// device with that hwid and stays empty for hw:gone or the default device. A file that fails as a
// whole gives no devices at all, while a bad element drops only itself, and opening must never
// write.
TEST_F(OutputPathsManagerTest, OpensWithTheDevicesOfTheFileThatCouldBeRead)
{
    struct Case {
        const char* what;
        std::optional<QByteArray> file;
        // Device id and device name of p1, p2, p3.
        std::vector<std::pair<std::string, std::string>> devices;
    };
    const std::pair<std::string, std::string> none{"", ""};
    const Case cases[] = {
        {"no file", std::nullopt, {none, none, none}},
        {"a file for some paths, one device no longer present",
         R"({"outputpaths":[{"id":"p1","hwid":"hw:B"},{"id":"p2","hwid":"hw:gone"}]})",
         {{"hw:B", "Monitor B"}, {"hw:gone", ""}, none}},
        {"the default device", R"({"outputpaths":[{"id":"p3","hwid":""}]})", {none, none, none}},
        {"an element without an id keeps the others",
         R"({"outputpaths":[{"id":"p1","hwid":"hw:A"},{"hwid":"hw:B"},{"id":"p3","hwid":"hw:B"}]})",
         {{"hw:A", "Speakers A"}, none, {"hw:B", "Monitor B"}}},
        {"a hwid of the wrong type keeps the others",
         R"({"outputpaths":[{"id":"p1","hwid":7},{"id":"p2","hwid":"hw:A"}]})",
         {none, {"hw:A", "Speakers A"}, none}},
        {"a byte-order mark", "\xEF\xBB\xBF{\"outputpaths\":[{\"id\":\"p2\",\"hwid\":\"hw:B\"}]}",
         {none, {"hw:B", "Monitor B"}, none}},
        {"a parse error", R"({"outputpaths":[{"id":"p1","hwid":"hw:A"})", {none, none, none}},
        {"no outputpaths member", R"({"paths":[{"id":"p1","hwid":"hw:A"}]})", {none, none, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(DeviceFilePath());
        if (c.file)
            PutDeviceFile(*c.file);
        auto controller = Open(logPaths);
        const Paths rows = controller->GetModel()->GetPaths();
        ASSERT_EQ(rows.size(), 3u);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Rows follow the log map's key order, p1, p2, p3.
            EXPECT_EQ(rows[i].GetName(), logPaths.at("p" + std::to_string(i + 1)).GetName());
            EXPECT_EQ(rows[i].GetDeviceId(), c.devices[i].first) << i;
            EXPECT_EQ(rows[i].GetDeviceName(), c.devices[i].second) << i;
        }
        // With rows present, the first one is current.
        EXPECT_EQ(Window(*controller)->property("currentIndex").toInt(), 0);
        EXPECT_EQ(DeviceFile(), c.file) << "opening never writes the file";
    }
}

TEST_F(OutputPathsManagerTest, TheWindowListsTheDefaultDeviceFirstThenEachDevice)
{
    auto controller = Open();
    const QVariantList list = Window(*controller)->property("deviceList").toList();
    ASSERT_EQ(list.size(), 3);
    const std::pair<const char*, const char*> expected[] = {{"(default)", ""}, {"Speakers A", "hw:A"},
                                                            {"Monitor B", "hw:B"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list[row].toMap().value("name").toString(), expected[row].first);
        EXPECT_EQ(list[row].toMap().value("id").toString(), expected[row].second);
    }
    EXPECT_EQ(Window(*controller)->property("currentIndex").toInt(), -1) << "no paths, no current row";
}

// The second "Pit" becomes "Pit 2" on the default device, named "(default)". "hw:unknown" is not
// an injected device, so the fourth path falls back to the default device, and with "Pit" and "Pit
// 2" taken it becomes "Pit 3".
TEST_F(OutputPathsManagerTest, NewPathsGetUniqueNamesTheirDeviceByIdAndAreWrittenSortedById)
{
    auto controller = Open();
    QSignalSpy added(controller.get(), &OutputPathsManagerController::AddOutputPathSignal);
    const std::pair<const char*, const char*> requests[] = {
        {"Pit", "hw:B"}, {"Pit", ""}, {"Stage Left", "hw:A"}, {"Pit", "hw:unknown"}};
    for (const auto& [name, device] : requests)
        controller->onPathCreationRequest(QString::fromUtf8(name), QString::fromUtf8(device));

    const Paths rows = controller->GetModel()->GetPaths();
    ASSERT_EQ(rows.size(), 4u);
    const std::tuple<const char*, const char*, const char*> expected[] = {
        {"Pit", "hw:B", "Monitor B"},
        {"Pit 2", "", "(default)"},
        {"Stage Left", "hw:A", "Speakers A"},
        {"Pit 3", "", "(default)"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].GetName(), std::get<0>(expected[i])) << i;
        EXPECT_EQ(rows[i].GetDeviceId(), std::get<1>(expected[i])) << i;
        EXPECT_EQ(rows[i].GetDeviceName(), std::get<2>(expected[i])) << i;
        EXPECT_EQ(rows[i].GetId().size(), 36u) << "a UUID without braces: " << rows[i].GetId();
        EXPECT_EQ(rows[i].GetId().find_first_of("{}"), std::string::npos);
    }
    // Each creation is announced once, in order, with the same values as its row.
    EXPECT_EQ(SignalledPaths(added), rows);

    // The file is expected in the id order of std::map, which differs from creation order because
    // the ids are random UUIDs.
    std::map<std::string, std::string> sorted;
    for (const CL::OutputPath& path : rows)
        sorted[path.GetId()] = path.GetDeviceId();
    QByteArray expectedFile = "{\"outputpaths\":[";
    for (const auto& [id, hwid] : sorted)
        expectedFile += "{\"id\":\"" + QByteArray::fromStdString(id) + "\",\"hwid\":\"" + QByteArray::fromStdString(hwid) + "\"},";
    expectedFile.chop(1);
    expectedFile += "]}";
    EXPECT_EQ(DeviceFile(), expectedFile);

    // Opened again, the paths find their devices; the default device has no name then.
    std::map<std::string, CL::OutputPath> log;
    for (const CL::OutputPath& path : rows)
        log[path.GetId()] = CL::OutputPath(path.GetId(), path.GetName(), "", "");
    // The first controller is gone before the second opens, so only the file links the two.
    controller.reset();
    auto again = Open(log);
    for (const CL::OutputPath& path : again->GetModel()->GetPaths()) {
        // Rows are matched by id, since a reopened controller orders its rows by the log map's
        // ids.
        const auto before = std::find_if(rows.begin(), rows.end(), [&](const auto& p) { return p.GetId() == path.GetId(); });
        EXPECT_EQ(path.GetDeviceId(), before->GetDeviceId());
        EXPECT_EQ(path.GetDeviceName(), before->GetDeviceId().empty() ? "" : before->GetDeviceName());
    }
}

// onPathChangeRequest acts on the window's current row, here p2; it keeps "Pit" though p1 has that
// name, unlike creation, which numbers names.
TEST_F(OutputPathsManagerTest, ChangingTheCurrentPathRenamesAndReroutesItAndRewritesTheFile)
{
    auto controller = Open(logPaths);
    QSignalSpy added(controller.get(), &OutputPathsManagerController::AddOutputPathSignal);
    QSignalSpy changed(controller->GetModel().get(), &QAbstractItemModel::dataChanged);
    Window(*controller)->setProperty("currentIndex", 1);
    controller->onPathChangeRequest(QStringLiteral("Pit"), QStringLiteral("hw:A"));

    const CL::OutputPath expected("p2", "Pit", "hw:A", "Speakers A");
    EXPECT_EQ(controller->GetModel()->GetPath(1), expected) << "the name is taken as it is";
    EXPECT_EQ(SignalledPaths(added), Paths{expected});
    ASSERT_GE(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    // All three paths are rewritten, the ones without a device with an empty hwid.
    EXPECT_EQ(DeviceFile(),
              QByteArray(R"({"outputpaths":[{"id":"p1","hwid":""},{"id":"p2","hwid":"hw:A"},{"id":"p3","hwid":""}]})"));

    // Without a current row nothing changes.
    added.clear();
    // Rows -1 and 3 are outside the three rows, so neither change nor delete has a path to act on.
    for (const int row : {-1, 3}) {
        Window(*controller)->setProperty("currentIndex", row);
        controller->onPathChangeRequest(QStringLiteral("Nowhere"), QString());
        controller->onDeleteOutputPath();
    }
    EXPECT_EQ(added.size(), 0);
    EXPECT_EQ(controller->GetModel()->rowCount(), 3);
}

// Edit on a path whose device is not connected now: the tool shows no device of the list, and OK
// keeps the stored device unless the operator chose another one.
TEST_F(OutputPathsManagerTest, EditingAPathWhoseDeviceIsUnpluggedKeepsItsDevice)
{
    const struct {
        const char* what;
        int chosenDevice;  // -1: none chosen
        const char* deviceId;
        const char* file;
    } cases[] = {
        {"nothing chosen", -1, "hw:gone", R"({"outputpaths":[{"id":"p1","hwid":""},{"id":"p2","hwid":"hw:gone"},{"id":"p3","hwid":""}]})"},
        {"the default device chosen", 0, "", R"({"outputpaths":[{"id":"p1","hwid":""},{"id":"p2","hwid":""},{"id":"p3","hwid":""}]})"},
        {"a connected device chosen", 2, "hw:B", R"({"outputpaths":[{"id":"p1","hwid":""},{"id":"p2","hwid":"hw:B"},{"id":"p3","hwid":""}]})"},
    };
    // A real mouse click at the item's centre, which needs the window exposed; an ASSERT failing
    // inside the lambda returns only from the lambda.
    const auto click = [](QObject* item) {
        auto* quickItem = qobject_cast<QQuickItem*>(item);
        ASSERT_NE(quickItem, nullptr);
        QQuickWindow* window = quickItem->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          quickItem->mapToScene(QPointF(quickItem->width() / 2, quickItem->height() / 2)).toPoint());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // p2's device hw:gone is not among the injected devices, as if unplugged.
        PutDeviceFile(R"({"outputpaths":[{"id":"p2","hwid":"hw:gone"}]})");
        auto controller = Open(logPaths);
        QObject* window = Window(*controller);
        window->setProperty("visible", true);
        window->setProperty("currentIndex", 1);
        ASSERT_EQ(controller->GetModel()->GetPath(1), CL::OutputPath("p2", "Stage Left", "hw:gone", ""));
        QSignalSpy added(controller.get(), &OutputPathsManagerController::AddOutputPathSignal);

        click(FindByName(window, QStringLiteral("editButton")));
        QObject* tool = FindByName(window, QStringLiteral("outputPathTool"));
        ASSERT_TRUE(musical_test::WaitFor([tool] { return tool->property("visible").toBool(); }));
        QObject* deviceBox = FindByName(tool, QStringLiteral("deviceBox"));
        // As hw:gone is not in the list, the box has no current entry and shows no text.
        EXPECT_EQ(deviceBox->property("currentIndex").toInt(), -1);
        EXPECT_EQ(deviceBox->property("displayText").toString(), QString());
        // chosenDevice indexes the window's list: 0 is the default device with an empty id, 2 is
        // hw:B.
        if (c.chosenDevice >= 0)
            deviceBox->setProperty("currentIndex", c.chosenDevice);
        click(FindByName(tool, QStringLiteral("okButton")));

        EXPECT_FALSE(tool->property("visible").toBool());
        EXPECT_EQ(controller->GetModel()->GetPath(1).GetDeviceId(), c.deviceId);
        ASSERT_EQ(added.size(), 1);
        EXPECT_EQ(added.at(0).at(0).value<CL::OutputPath>().GetDeviceId(), c.deviceId);
        // Each OK rewrites the file with all three paths, p1 and p3 without a device.
        EXPECT_EQ(DeviceFile(), QByteArray(c.file));
    }
}

// Deleting announces the path but leaves the file; the next change rewrites it without p1, and
// with row 0 now p2, p2 takes hw:B.
TEST_F(OutputPathsManagerTest, DeletingAnnouncesThePathAndLeavesTheFileUntilTheNextWrite)
{
    PutDeviceFile(R"({"outputpaths":[{"id":"p1","hwid":"hw:A"},{"id":"p2","hwid":"hw:B"}]})");
    auto controller = Open(logPaths);
    QSignalSpy removed(controller.get(), &OutputPathsManagerController::RemoveOutputPathSignal);
    Window(*controller)->setProperty("currentIndex", 0);
    controller->onDeleteOutputPath();

    EXPECT_EQ(SignalledPaths(removed), (Paths{{"p1", "Pit", "hw:A", "Speakers A"}}));
    EXPECT_EQ(DeviceFile(), QByteArray(R"({"outputpaths":[{"id":"p1","hwid":"hw:A"},{"id":"p2","hwid":"hw:B"}]})"));
    Window(*controller)->setProperty("currentIndex", 0);
    controller->onPathChangeRequest(QStringLiteral("Stage Right"), QStringLiteral("hw:B"));
    EXPECT_EQ(DeviceFile(),
              QByteArray(R"({"outputpaths":[{"id":"p2","hwid":"hw:B"},{"id":"p3","hwid":""}]})"));
}

// In the first case the file fails to parse, so the write is refused and its bytes stay; in the
// second the show folder is a plain file, so the device file cannot be made under it. In both, the
// path is still added and one error is signalled.
TEST_F(OutputPathsManagerTest, AFileThatCouldNotBeReadIsNeverOverwrittenAndAFailedWriteIsShown)
{
    struct Case {
        const char* what;
        bool showIsAFile;
        QByteArray contents;
        const char* message;
    };
    const Case cases[] = {
        {"a parse error", false, "{\"outputpaths\":[", "is not overwritten, since it could not be read"},
        {"a show folder that is a file", true, "", "outputpathdevices.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(DeviceFilePath());
        QString folder = show.path();
        // An empty file named like a folder stands in the way, so nothing can be written beneath
        // it.
        if (c.showIsAFile) {
            folder = QDir(show.path()).filePath(QStringLiteral("not a folder"));
            QFile file(folder);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            PutDeviceFile(c.contents);
        }
        directories.SetShowDirectory(folder.toStdString());
        auto controller = Open(logPaths);
        // The error signal carries the message first and the title second, both as std::string.
        QSignalSpy errors(controller.get(), &OutputPathsManagerController::error);
        QSignalSpy added(controller.get(), &OutputPathsManagerController::AddOutputPathSignal);
        controller->onPathCreationRequest(QStringLiteral("Pit"), QStringLiteral("hw:A"));

        EXPECT_EQ(added.size(), 1) << "the path is made all the same";
        ASSERT_EQ(errors.size(), 1);
        EXPECT_NE(errors.at(0).at(0).value<std::string>().find(c.message), std::string::npos)
            << errors.at(0).at(0).value<std::string>();
        EXPECT_EQ(errors.at(0).at(1).value<std::string>(), "Error Saving Output Path Devices");
        // In the second case DeviceFilePath points into the fixture's folder, not the one in use,
        // so it is not checked.
        if (!c.showIsAFile) {
            EXPECT_EQ(DeviceFile(), c.contents);
        }
    }
}

// The window's buttons and tool, as the user works them.
TEST_F(OutputPathsManagerTest, TheWindowsToolCreatesAndEditsPathsThroughTheController)
{
    // New Path appends p4 after p1 to p3, and "Pit" becomes "Pit 2" because p1 is called Pit; Edit
    // on row 3 shows "Pit 2" with hw:B found by id at index 2, keeps the typed "Orchestra" and
    // takes hw:A at index 1. Both steps therefore land in row 3.
    auto controller = Open(logPaths);
    QObject* window = Window(*controller);
    window->setProperty("visible", true);  // the tool shows only over a window that shows
    QObject* tool = FindByName(window, QStringLiteral("outputPathTool"));
    ASSERT_NE(tool, nullptr);
    QObject* nameInput = FindByName(tool, QStringLiteral("nameInput"));
    QObject* deviceBox = FindByName(tool, QStringLiteral("deviceBox"));
    ASSERT_NE(nameInput, nullptr);
    ASSERT_NE(deviceBox, nullptr);

    // New Path opens the tool empty on the default device; Edit opens it on the current path with its
    // device chosen by id. OK hands the typed name and the chosen device to the controller.
    struct Step {
        const char* button;
        const char* title;
        const char* shownName;
        int shownDevice;
        const char* typedName;
        int chosenDevice;
        const char* name;
        const char* deviceId;
    };
    const Step steps[] = {
        {"newPathButton", "Create Output Path", "", 0, "Pit", 2, "Pit 2", "hw:B"},
        {"editButton", "Edit Output Path", "Pit 2", 2, "Orchestra", 1, "Orchestra", "hw:A"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        QMetaObject::invokeMethod(FindByName(window, QString::fromUtf8(step.button)), "clicked");
        EXPECT_TRUE(window->property("showOutputPathTool").toBool());
        EXPECT_EQ(tool->property("title").toString(), step.title);
        EXPECT_EQ(nameInput->property("text").toString(), step.shownName);
        EXPECT_EQ(deviceBox->property("currentIndex").toInt(), step.shownDevice);
        nameInput->setProperty("text", QString::fromUtf8(step.typedName));
        deviceBox->setProperty("currentIndex", step.chosenDevice);
        QMetaObject::invokeMethod(tool, "accept");
        EXPECT_FALSE(window->property("showOutputPathTool").toBool());
        ASSERT_EQ(controller->GetModel()->rowCount(), 4);
        EXPECT_EQ(controller->GetModel()->GetPath(3).GetName(), step.name);
        EXPECT_EQ(controller->GetModel()->GetPath(3).GetDeviceId(), step.deviceId);
        // Makes the new row current, so the next step's Edit and the final Delete act on it.
        window->setProperty("currentIndex", 3);
    }

    // Deleting the last of four rows leaves three; the current row moves to index 2, which WaitFor
    // allows to happen after the click returns.
    QMetaObject::invokeMethod(FindByName(window, QStringLiteral("deleteButton")), "clicked");
    EXPECT_EQ(controller->GetModel()->rowCount(), 3);
    EXPECT_TRUE(musical_test::WaitFor([window] { return window->property("currentIndex").toInt() == 2; }))
        << "the row before the deleted last one";

    QMetaObject::invokeMethod(FindByName(window, QStringLiteral("closeButton")), "clicked");
    EXPECT_FALSE(window->property("visible").toBool());
}

// A key held down on the window's focused Delete deletes the current path only: its auto-repeats delete
// no more, though the next path is then current and Delete still enabled.
TEST_F(OutputPathsManagerTest, AKeyHeldOnTheFocusedDeleteDeletesOnePath)
{
    // Each of Return, Enter and Space, with each repeat pattern the helper gives, gets a fresh
    // controller and window with p1 current.
    for (const auto& [key, repeats] : brix_test::EveryKeyAndRepeats({Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString() + ", " + brix_test::Name(repeats));
        auto controller = Open(logPaths);
        QSignalSpy removed(controller.get(), &OutputPathsManagerController::RemoveOutputPathSignal);
        auto* window = qobject_cast<QQuickWindow*>(Window(*controller));
        ASSERT_NE(window, nullptr);
        window->setProperty("currentIndex", 0);
        window->show();
        auto* deleteButton = qobject_cast<QQuickItem*>(FindByName(window, QStringLiteral("deleteButton")));
        // Delete is reached by Tab, the way a keyboard user gives it focus.
        ASSERT_TRUE(musical_test::TabTo(window, deleteButton)) << "Tab does not reach Delete";

        EXPECT_TRUE(brix_test::HoldKey(window, key, 5, repeats));
        EXPECT_EQ(removed.size(), 1) << "paths deleted";
        EXPECT_EQ(SignalledPaths(removed), Paths{logPaths.at("p1")});
        EXPECT_EQ(controller->GetModel()->rowCount(), 2);
        // Delete is still enabled and the window still shown, so the single removal is not because
        // nothing was left to press.
        EXPECT_TRUE(deleteButton->isEnabled());
        EXPECT_TRUE(window->isVisible());
    }
}

}  // namespace
