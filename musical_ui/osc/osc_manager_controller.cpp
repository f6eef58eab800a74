/*
 * Drives the OSC Manager window. The constructor loads the window, fills its properties and a
 * NetworkListModel, and connects the window's signals to the slots here. The create and edit slots
 * change only the model. OK turns the window's settings and the model's rows into an OscSettings
 * and a network path list and emits them, and the export slot writes the patch file.
 */
#include "osc_manager_controller.h"

#include "QLabNetworkPatchWriter.h"

#include <brix_player_core/Interface.h>

#include <brix_core/Editor.h>

#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QVariant>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace brix::qt {

namespace {

const char* const kOscManagerUrl = "qrc:/qt/qml/com/fernwhistlestudios/musical_ui/qml/OscManager.qml";
const char* const kExportErrorTitle = "QLab Export Failed";

// Writes the whole patch into a temporary file beside `path` that replaces the file only when
// complete, so a failure leaves no file (or the previous one) behind.
void WritePatchFile(const QLabNetworkPatchWriter& writer, const QString& path)
{
    // Rendered in memory first, so a throwing Write never opens the file.
    std::ostringstream text;
    writer.Write(text);
    const std::string bytes = text.str();
    QSaveFile file(path);
    // QSaveFile replaces the file only on commit. Any failed step throws with the file's error
    // text, and the uncommitted temporary file is dropped with the object.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), static_cast<qint64>(bytes.size())) < 0 ||
        !file.commit()) {
        throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    }
}

// The destinations the cues of the change log being edited name: a destination deleted in an earlier
// opening of the window is gone from the list, but its cues still name it.
QSet<QString> CueNetworkIds(Interface* engine)
{
    QSet<QString> ids;
    // No engine or no change log editor yields an empty set.
    const CL::Editor* editor = engine != nullptr ? engine->GetChangeLogEditor() : nullptr;
    if (editor == nullptr)
        return ids;
    for (const CL::SongLog& song : editor->GetChangeLog().GetSongLogs())
        for (const CL::Osc& cue : song.GetOscs())
            ids.insert(QString::fromStdString(cue.osc_properties().NetworkId()));
    return ids;
}

}  // namespace

OscManagerController::OscManagerController(QQmlEngine* qmlEngine, brix::osc::OscSettings settings,
                                           std::shared_ptr<Interface> engine, QObject* parentWindow)
    : QmlController(qmlEngine, QUrl(QString::fromLatin1(kOscManagerUrl)), parentWindow, true),
      engine_(std::move(engine)),
      settings_(settings)
{
    QObject* window = GetQmlObject();
    if (window == nullptr)
        throw std::runtime_error("The OSC Manager window could not be created.");
    window->setProperty("oscListenPortString", QString::number(settings_.GetOscListenPort()));
    window->setProperty("oscEnabled", settings_.GetOscEnabled());
    model_ = std::make_unique<NetworkListModel>(engine_ ? engine_->GetNetworks() : CL::NetworkPathVectorT{});
    // Ids named by existing cues are retired, so a new destination cannot take the id of a deleted
    // one that a cue still sends to.
    model_->RetireIds(CueNetworkIds(engine_.get()));
    window->setProperty("networkModel", QVariant::fromValue<QObject*>(model_.get()));

    // String-based connections: a signature the window lacks is only reported at run time, and the
    // slot then never fires.
    connect(window, SIGNAL(okay()), this, SLOT(onOkayClicked_()));
    connect(window, SIGNAL(exportQLab(QString)), this, SLOT(exportQLab_(QString)));
    connect(window, SIGNAL(createNetwork(QString, int, QString, QString)), this,
            SLOT(onCreateNetwork_(QString, int, QString, QString)));
    connect(window, SIGNAL(editNetwork(int, QString, int, QString, QString, QString)), this,
            SLOT(onEditNetwork_(int, QString, int, QString, QString, QString)));
}

OscManagerController::~OscManagerController()
{
    // The window must not show a deleted model while it waits for its own deletion.
    if (QObject* window = GetQmlObject())
        window->setProperty("networkModel", QVariant::fromValue<QObject*>(nullptr));
    model_.reset();
    engine_.reset();
}

void OscManagerController::onOkayClicked_()
{
    QObject* window = GetQmlObject();
    if (window == nullptr)
        return;
    const bool enabled = window->property("oscEnabled").toBool();
    bool isNumber = false;
    // Non-numeric port text such as "80a" gives port 0.
    const unsigned int port = window->property("oscListenPortString").toString().toUInt(&isNumber);
    const brix::osc::OscSettings settings(enabled, isNumber ? port : 0U);

    CL::NetworkPathVectorT networks;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const auto text = [this, row](const char* role) { return model_->dataStr(row, role).toString().toStdString(); };
        networks.emplace_back(text("name"), text("networkId"), text("ipAddress"), model_->dataStr(row, "port").toInt(),
                              model_->dataStr(row, "mode").toString() == QLatin1String("tcp"));
    }
    // Hidden before the signal; settings_ keeps the values given at construction.
    SetVisible(false);
    emit oscSettingsUpdated(settings, networks);
}

void OscManagerController::exportQLab_(QString folder)
{
    try {
        // Uses the listen port given at construction, not one typed into the window since.
        const QLabNetworkPatchWriter writer(engine_, settings_.GetOscListenPort());
        const QString path =
            QUrl(folder + QLatin1Char('/') + QString::fromStdString(QLabNetworkPatchWriter::FileName()),
                 QUrl::TolerantMode)
                .toLocalFile();
        if (path.isEmpty())
            throw std::runtime_error("\"" + folder.toStdString() + "\" is not a folder on this computer.");
        WritePatchFile(writer, path);
    } catch (const std::exception& e) {
        // Failures from the writer, the path check and the file all end here: logged, then emitted
        // with the export title.
        std::cerr << "Error exporting qlab: " << e.what() << '\n';
        emit error(e.what(), kExportErrorTitle);
    }
}

void OscManagerController::onCreateNetwork_(QString ip, int port, QString mode, QString name)
{
    auto item = std::make_shared<NetworkItem>();
    item->ipAddress = ip;
    item->port = port;
    item->mode = mode;
    item->name = name;
    // The model picks the id, so a new destination never takes a current, removed or retired id.
    item->networkId = model_->NewNetworkId();
    model_->AddNetwork(std::move(item));
}

void OscManagerController::onEditNetwork_(int index, QString ip, int port, QString mode, QString name,
                                          QString networkId)
{
    const auto item = model_->NetworkAt(index);
    if (!item)
        return;
    item->ipAddress = ip;
    item->port = port;
    item->mode = mode;
    item->name = name;
    item->networkId = networkId;
    // The item is changed in place, so the views learn of it only through this refresh.
    model_->RefreshRow(index);
}

}  // namespace brix::qt
