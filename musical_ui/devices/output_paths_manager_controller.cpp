/*
 * Backs the output paths window with an OutputPathsModel. Construction fills the model from the
 * show's paths, reads this machine's output devices, and then pairs each path with the device
 * stored for it in the show folder's device file. The window's create, change, delete and close
 * signals reach the slots, which edit the model by row. The model's add and remove signals are
 * passed on as this controller's own. Create and change rewrite the device file from every path in
 * the model.
 */
#include "output_paths_manager_controller.h"

#include "OutputPathNaming.h"

#include <brix_core/Directories.h>
#include <sfx/DeviceControlWin32.h>

#include <QMetaObject>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <iostream>

namespace brix::qt {

namespace {

const QUrl kOutputPathsWindowUrl(QStringLiteral("qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/OutputPathsWindow.qml"));

// The window's device list: the default device first, then each device; the tool shows "name" and
// hands back "id".
QVariantList DeviceList(const std::vector<brix::audio::AudioDevice>& devices)
{
    // The default entry's id is empty, and DeviceById maps that back to the default device, so
    // choosing it stores no device identifier.
    QVariantList list{QVariantMap{{QStringLiteral("name"), QString::fromUtf8(OutputPathsManagerController::kDefaultDeviceName)},
                                  {QStringLiteral("id"), QString()}}};
    for (const brix::audio::AudioDevice& device : devices)
        list.append(QVariantMap{{QStringLiteral("name"), QString::fromStdString(device.GetDisplayName())},
                                {QStringLiteral("id"), QString::fromStdString(device.GetId())}});
    return list;
}

}  // namespace

OutputPathsManagerController::OutputPathsManagerController(const std::map<std::string, CL::OutputPath>& outputPaths,
                                                           QQmlEngine* engine, QObject* parent)
    : QmlController(engine, kOutputPathsWindowUrl, parent, true), model_(std::make_shared<OutputPathsModel>())
{
    // The window is null when its document failed to load; the model and the device list are still
    // built, so GetModel and the signals work without it.
    QObject* window = GetQmlObject();
    if (window != nullptr) {
        window->setProperty("model", QVariant::fromValue(static_cast<QObject*>(model_.get())));
        connect(window, SIGNAL(createPathRequest(QString, QString)), this,
                SLOT(onPathCreationRequest(QString, QString)));
        connect(window, SIGNAL(changePathRequest(QString, QString)), this, SLOT(onPathChangeRequest(QString, QString)));
        connect(window, SIGNAL(deleteOutputPath()), this, SLOT(onDeleteOutputPath()));
        connect(window, SIGNAL(closeWindow()), this, SLOT(onCloseWindow()));
    }
    // Forwards the model's signals signal-to-signal, so receivers connect to the controller
    // instead of the model.
    connect(model_.get(), &OutputPathsModel::AddOutputPathSignal, this, &OutputPathsManagerController::AddOutputPathSignal);
    connect(model_.get(), &OutputPathsModel::RemoveOutputPathSignal, this,
            &OutputPathsManagerController::RemoveOutputPathSignal);

    for (const auto& [id, path] : outputPaths)
        model_->AddOutputPath(path);

    devices_ = brix::audio::DeviceControlWin32().GetOutputDevices();
    if (window != nullptr)
        window->setProperty("deviceList", DeviceList(devices_));

    // Must run after the model is filled, because it addresses rows by index and those rows must
    // already exist.
    ApplyStoredDevices(outputPaths);

    // Selects the first path only when there is one; an empty list leaves the current index as the
    // document sets it.
    if (window != nullptr && model_->rowCount() > 0)
        window->setProperty("currentIndex", 0);
}

OutputPathsManagerController::~OutputPathsManagerController()
{
    // The window goes later, through the event loop: it must not show the model meanwhile.
    if (QObject* window = GetQmlObject())
        window->setProperty("model", QVariant::fromValue(static_cast<QObject*>(nullptr)));
}

void OutputPathsManagerController::ApplyStoredDevices(const std::map<std::string, CL::OutputPath>& outputPaths)
{
    deviceFile_ = std::make_unique<brix::OutputPathDeviceFile>(directories.GetShowDirectory());
    if (!deviceFile_->GetReadError().empty())
        std::cout << deviceFile_->GetReadError() << '\n';
    const std::map<std::string, std::string>& stored = deviceFile_->GetDevices();
    // Rows are paired with map entries by position: entry i goes to row i. This relies on the
    // constructor having added the same map to the model in the same order.
    int row = 0;
    for (const auto& [id, path] : outputPaths) {
        const auto found = stored.find(id);
        // A path with no stored entry gets an empty id. A stored id that no connected device has
        // keeps the id but gets an empty name, so the choice survives the device being unplugged.
        const std::string hwid = found != stored.end() ? found->second : std::string();
        std::string deviceName;
        for (const brix::audio::AudioDevice& device : devices_) {
            if (device.GetId() == hwid) {
                deviceName = device.GetDisplayName();
                break;
            }
        }
        model_->setData(model_->index(row),
                        QVariant::fromValue(CL::OutputPath(path.GetId(), path.GetName(), hwid, deviceName)));
        ++row;
    }
}

OutputPathsManagerController::Device OutputPathsManagerController::DeviceById(const std::string& id) const
{
    // Example: "" or an unknown id gives {"", "(default)"}; a connected device's id gives that id
    // and its display name.
    if (!id.empty()) {
        for (const brix::audio::AudioDevice& device : devices_) {
            if (device.GetId() == id)
                return {device.GetId(), device.GetDisplayName()};
        }
    }
    return {std::string(), kDefaultDeviceName};
}

std::optional<int> OutputPathsManagerController::CurrentRow() const
{
    QObject* window = GetQmlObject();
    if (window == nullptr)
        return std::nullopt;
    bool isInt = false;
    const int row = window->property("currentIndex").toInt(&isInt);
    // A property that is not a number, is negative or is past the last row gives no row, so the
    // slots that depend on it do nothing.
    if (!isInt || row < 0 || row >= model_->rowCount())
        return std::nullopt;
    return row;
}

void OutputPathsManagerController::onPathCreationRequest(const QString& pathName, const QString& pathDeviceId)
{
    const Device device = DeviceById(pathDeviceId.toStdString());
    // Every path's name goes to UniqueOutputPathName so the requested name can be made unique
    // among them; the new path gets a fresh id from NewOutputPathId.
    QStringList names;
    for (const CL::OutputPath& path : model_->GetPaths())
        names.append(QString::fromStdString(path.GetName()));
    const QString name = UniqueOutputPathName(pathName, names);
    model_->AddOutputPath(CL::OutputPath(NewOutputPathId().toStdString(), name.toStdString(), device.id, device.name));
    WriteDeviceFile();
}

void OutputPathsManagerController::onPathChangeRequest(const QString& pathName, const QString& pathDeviceId)
{
    const std::optional<int> row = CurrentRow();
    if (!row)
        return;
    // The path keeps its device unless another was chosen, also when that device is not connected now.
    const CL::OutputPath current = model_->GetPath(*row);
    // Example: a path on unplugged device "A", renamed while "A" is still chosen, keeps "A" and
    // its stored name. DeviceById would find no device and move the path to the default.
    const Device device = pathDeviceId.toStdString() == current.GetDeviceId()
                              ? Device{current.GetDeviceId(), current.GetDeviceName()}
                              : DeviceById(pathDeviceId.toStdString());
    const CL::OutputPath changed(current.GetId(), pathName.toStdString(), device.id, device.name);
    model_->setData(model_->index(*row), QVariant::fromValue(changed));
    WriteDeviceFile();
}

void OutputPathsManagerController::onDeleteOutputPath()
{
    if (const std::optional<int> row = CurrentRow())
        model_->RemoveOutputPath(*row);
}

void OutputPathsManagerController::onCloseWindow()
{
    std::cout << "CloseWindow_" << std::endl;
    // Asks the window to close through its own close method; the controller itself is not
    // destroyed here.
    if (QObject* window = GetQmlObject())
        QMetaObject::invokeMethod(window, "close");
}

void OutputPathsManagerController::WriteDeviceFile()
{
    // Writes every path in the model, not only the one that changed.
    Guarded("Error Saving Output Path Devices", [this] { deviceFile_->Write(model_->GetPaths()); });
}

}  // namespace brix::qt
