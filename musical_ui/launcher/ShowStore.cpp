/*
 * Persists the known shows and the current choice as a JSON file in the user-data folder, and
 * copies the bundled demo show out of the program's resources. Each change goes through
 * ShowStore's in-memory vector shows_ and the id string current_, then Save rewrites the whole
 * file. Load runs only from the constructor, before anything else touches them. ReadRecord builds
 * a record from a show folder's show.json whenever a show is chosen; FromJson rebuilds one from
 * the store file, whose layout ShowRecordToJson mirrors. Paths cross between std::filesystem and
 * Qt through the local conversion helpers.
 */
#include "ShowStore.h"

#include <fennic/Exceptions.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace brix {

namespace {

using networking::ServerRoute;
using networking::ServerSettings;
using networking::ShowRecord;

const char* const kStoreName = "shows.json";
const char* const kDamagedSuffix = ".damaged";
constexpr int kFormat = 1;

// QFile::decodeName and encodeName convert between the local 8-bit file-name encoding and QString,
// so paths round-trip the way Qt itself writes them.
QString ToQ(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }
std::string ToStd(const QString& text) { return text.toStdString(); }
std::filesystem::path ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The record of a show folder: its normal absolute path as the id and folder, the names and server of
// its show.json.
ShowRecord ReadRecord(const std::filesystem::path& showFolder) {
    // absolute() then lexically_normal() collapse "a/./b" and "a/x/../b" to one spelling, so one
    // folder reached through different relative paths gets one id; symlinks are not resolved, so
    // two links to one folder still give two records.
    std::filesystem::path folder = std::filesystem::absolute(showFolder).lexically_normal();
    if (folder.filename().empty()) {
        folder = folder.parent_path();  // "show/." and "show/" name the folder "show"
    }
    const QString folderText = ToQ(folder);
    QFile file(QDir(folderText).filePath(QStringLiteral("show.json")));
    // Only the existence of show.json is required: a file that is not valid JSON gives an empty
    // object, so the name falls back to the folder name and the customer to empty.
    if (!file.open(QIODevice::ReadOnly)) {
        throw fennic::IoError(folder.string() + " is not a show folder: it has no show.json");
    }
    const QJsonObject show = QJsonDocument::fromJson(file.readAll()).object();
    ShowRecord record;
    record.id = folder.string();
    record.folder = folder.string();
    record.name = ToStd(show.value(QLatin1String("name")).toString());
    // A folder "/shows/gala" whose show.json has no "name" is listed as "gala".
    if (record.name.empty()) {
        record.name = folder.filename().string();
    }
    record.customer = ToStd(show.value(QLatin1String("customer")).toString());
    // The server settings are read from the folder each time, so choosing a show again picks up an
    // edited server section.
    record.server = networking::ReadServerSettings(folder);
    return record;
}

QJsonObject ShowRecordToJson(const ShowRecord& record) {
    QJsonObject server;
    // A record without a server is written with route "none" and no address or credentials, which
    // FromJson reads back as a show with no server.
    if (record.server) {
        server[QStringLiteral("address")] = QString::fromStdString(record.server->address);
        server[QStringLiteral("route")] =
            record.server->route == ServerRoute::Portal ? QStringLiteral("portal") : QStringLiteral("request");
        server[QStringLiteral("credentials")] =
            QJsonObject{{QStringLiteral("show"), QString::fromStdString(record.server->credentials.show)},
                        {QStringLiteral("token"), QString::fromStdString(record.server->credentials.token)}};
    } else {
        server[QStringLiteral("route")] = QStringLiteral("none");
    }
    return QJsonObject{{QStringLiteral("id"), QString::fromStdString(record.id)},
                       {QStringLiteral("name"), QString::fromStdString(record.name)},
                       {QStringLiteral("customer"), QString::fromStdString(record.customer)},
                       {QStringLiteral("folder"), QString::fromStdString(record.folder)},
                       {QStringLiteral("server"), server}};
}

// A record of the store file; none when it lacks its id or folder or names an unknown route.
std::optional<ShowRecord> FromJson(const QJsonObject& object) {
    ShowRecord record;
    record.id = ToStd(object.value(QLatin1String("id")).toString());
    record.folder = ToStd(object.value(QLatin1String("folder")).toString());
    record.name = ToStd(object.value(QLatin1String("name")).toString());
    record.customer = ToStd(object.value(QLatin1String("customer")).toString());
    // A record without id or folder can be neither matched nor opened, so it is dropped rather
    // than kept half-empty; name and customer may be empty.
    if (record.id.empty() || record.folder.empty()) {
        return std::nullopt;
    }
    const QJsonObject server = object.value(QLatin1String("server")).toObject();
    // A missing "server" object or a missing "route" defaults to "none", so entries written
    // without a server load as offline shows.
    const QString route = server.value(QLatin1String("route")).toString(QStringLiteral("none"));
    if (route == QLatin1String("none")) {
        return record;
    }
    // Any other route string drops the whole record rather than guessing a route.
    if (route != QLatin1String("request") && route != QLatin1String("portal")) {
        return std::nullopt;
    }
    ServerSettings settings;
    settings.address = ToStd(server.value(QLatin1String("address")).toString());
    settings.route = route == QLatin1String("portal") ? ServerRoute::Portal : ServerRoute::Request;
    const QJsonObject credentials = server.value(QLatin1String("credentials")).toObject();
    settings.credentials.show = ToStd(credentials.value(QLatin1String("show")).toString());
    settings.credentials.token = ToStd(credentials.value(QLatin1String("token")).toString());
    record.server = settings;
    return record;
}

}  // namespace

ShowStore::ShowStore(std::filesystem::path userDataFolder) : userDataFolder_(std::move(userDataFolder)) {
    // ChooseDemo ends in Save, so after the first start the file exists and every later start goes
    // through Load.
    if (std::filesystem::exists(FilePath())) {
        Load();
    } else {
        ChooseDemo();
    }
}

std::filesystem::path ShowStore::FilePath() const { return userDataFolder_ / kStoreName; }

std::filesystem::path ShowStore::DemoFolder() const { return userDataFolder_ / "shows" / "demo"; }

std::optional<ShowRecord> ShowStore::Current() const {
    // Looked up by id on each call; the folder check makes a show whose folder was deleted or
    // moved report none while its record stays in the list. The error_code overload keeps a failed
    // filesystem query from throwing.
    const auto found = std::find_if(shows_.begin(), shows_.end(),
                                    [this](const ShowRecord& record) { return record.id == current_; });
    std::error_code ignored;
    if (found == shows_.end() || !std::filesystem::is_directory(found->folder, ignored)) {
        return std::nullopt;
    }
    return *found;
}

ShowRecord ShowStore::Choose(const std::filesystem::path& showFolder) {
    // Reading the folder comes before any member is touched, so a throw here leaves both the list
    // and the current id as they were.
    const ShowRecord record = ReadRecord(showFolder);
    const auto found = std::find_if(shows_.begin(), shows_.end(),
                                    [&record](const ShowRecord& known) { return known.id == record.id; });
    // Ids are normal absolute paths, so choosing the same folder again replaces its record instead
    // of adding a second one.
    if (found == shows_.end()) {
        shows_.push_back(record);
    } else {
        *found = record;
    }
    current_ = record.id;
    // If Save throws, the in-memory list and current id already hold the new choice; only the file
    // keeps the previous list.
    Save();
    return record;
}

void ShowStore::ClearCurrent() {
    current_.clear();
    Save();
}

ShowRecord ShowStore::ChooseDemo() {
    // PrepareDemoShow returns an existing copy untouched, so copying happens only on first use;
    // the returned QString is turned back into a filesystem path for Choose.
    return Choose(ToPath(qt::PrepareDemoShow(ToQ(userDataFolder_))));
}

void ShowStore::Update(const ShowRecord& record) {
    const auto found = std::find_if(shows_.begin(), shows_.end(),
                                    [&record](const ShowRecord& known) { return known.id == record.id; });
    // An id the store does not hold changes nothing and writes nothing.
    if (found == shows_.end()) {
        return;
    }
    *found = record;
    Save();
}

void ShowStore::Load() {
    QFile file(ToQ(FilePath()));
    QJsonParseError parseError{};
    const QJsonDocument document =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll(), &parseError) : QJsonDocument();
    file.close();
    const QJsonObject root = document.object();
    // The whole file is rejected when the root is not an object, the format number differs from
    // kFormat, or "shows" is not an array; single bad entries are instead skipped one by one
    // below.
    if (!document.isObject() || root.value(QLatin1String("format")).toInt() != kFormat ||
        !root.value(QLatin1String("shows")).isArray()) {
        const QString damaged = file.fileName() + QLatin1String(kDamagedSuffix);
        // An older .damaged copy is removed first because QFile::rename does not overwrite an
        // existing file; only the most recent damaged list is kept.
        QFile::remove(damaged);
        QFile::rename(file.fileName(), damaged);
        std::fprintf(stderr, "The show list %s cannot be read; it was kept as %s\n",
                     qPrintable(file.fileName()), qPrintable(damaged));
        // Returning here leaves shows_ and current_ empty; the store file is recreated only by the
        // next Save.
        return;
    }
    for (const QJsonValue& value : root.value(QLatin1String("shows")).toArray()) {
        // Entries that FromJson rejects are skipped silently and vanish from the file at the next
        // Save.
        if (auto record = FromJson(value.toObject())) {
            shows_.push_back(std::move(*record));
        }
    }
    // current_ is taken as stored, even when no loaded record has that id; Current then reports
    // none.
    current_ = ToStd(root.value(QLatin1String("current")).toString());
}

void ShowStore::Save() const {
    QJsonArray shows;
    for (const ShowRecord& record : shows_) {
        shows.append(ShowRecordToJson(record));
    }
    const QJsonObject root{{QStringLiteral("format"), kFormat},
                           {QStringLiteral("current"), QString::fromStdString(current_)},
                           {QStringLiteral("shows"), shows}};
    QSaveFile file(ToQ(FilePath()));
    // The checks short-circuit in order, so commit is never attempted after a failed open or
    // write, and the target keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 || !file.commit()) {
        throw fennic::IoError("Cannot write the show list " + FilePath().string() + ": " +
                              file.errorString().toStdString());
    }
}

namespace qt {

namespace {

const char* const kDemoShowResource = ":/shows/demo";

[[noreturn]] void ThrowCopyError(const QString& target, const QString& why) {
    throw fennic::IoError(QStringLiteral("Cannot copy the demo show to %1: %2").arg(target, why).toStdString());
}

}  // namespace

QString PrepareDemoShow(const QString& productDataFolder) {
    const QDir shows(QDir(productDataFolder).filePath(QStringLiteral("shows")));
    const QString target = shows.filePath(QStringLiteral("demo"));
    // Any existing entry at the target, file or folder, counts as the demo and is returned as it
    // is; this is what keeps a copy the user changed.
    if (QFileInfo::exists(target)) {
        return target;
    }
    // mkpath(".") creates the shows folder and any missing parents, and succeeds when they already
    // exist.
    if (!shows.mkpath(QStringLiteral("."))) {
        ThrowCopyError(target, QStringLiteral("cannot create %1").arg(shows.path()));
    }
    // The temporary folder sits beside the target in the same shows folder, so the final rename
    // stays on one filesystem; QTemporaryDir removes it on scope exit unless it has been renamed
    // away.
    QTemporaryDir copy(shows.filePath(QStringLiteral(".demo-XXXXXX")));
    if (!copy.isValid()) {
        ThrowCopyError(target, copy.errorString());
    }
    const QDir source(kDemoShowResource);
    // Only plain files at the top of the resource folder are copied; subfolders are not.
    const QStringList files = source.entryList(QDir::Files);
    if (files.isEmpty()) {
        ThrowCopyError(target, QStringLiteral("the program holds no demo show"));
    }
    for (const QString& name : files) {
        QFile file(source.filePath(name));
        const QString copied = QDir(copy.path()).filePath(name);
        if (!file.copy(copied)) {
            ThrowCopyError(target, QStringLiteral("%1: %2").arg(name, file.errorString()));
        }
        // Copies of resources are read-only; the show's files are the user's to change.
        QFile::setPermissions(copied, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::ReadOther);
    }
    // A failed rename is accepted when the target has appeared meanwhile, and that copy is used;
    // the temporary copy is then removed with copy.
    if (!QDir().rename(copy.path(), target) && !QFileInfo::exists(target)) {
        ThrowCopyError(target, QStringLiteral("cannot rename %1").arg(copy.path()));
    }
    return target;
}

}  // namespace qt
}  // namespace brix
