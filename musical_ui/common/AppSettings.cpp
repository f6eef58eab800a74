/*
 * Keeps the four general settings and the per-dialog choices in the owned QSettings store. Load
 * reads each value with its fallback and Save writes all four back and syncs at once. The dialog
 * choices skip the member values: each is read or written inside the "Dialogs" group as a
 * one-element string list.
 */
#include "AppSettings.h"

#include <QDir>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace brix {

namespace {

const QString kDefaultVolumeKey = QStringLiteral("defaultVolume");
const QString kClickVolumeKey = QStringLiteral("clickVolumeLinear");
const QString kOutputDeviceKey = QStringLiteral("defaultOutputDeviceString");
const QString kMidiSourceKey = QStringLiteral("currentMidiSourceName");
const QString kDialogsGroup = QStringLiteral("Dialogs");

// A stored number, or the fallback when it is missing or does not read as a number.
double ReadDouble(const QSettings& store, const QString& key, double fallback)
{
    // The ok flag matters because text that is not a number converts to 0.0; a stored "loud" gives
    // ok false and so the fallback 1.0.
    bool ok = false;
    const double value = store.value(key, fallback).toDouble(&ok);
    return ok ? value : fallback;
}

}  // namespace

AppSettings::AppSettings(std::unique_ptr<QSettings> store) : store_(std::move(store)) {}

AppSettings::~AppSettings() = default;

void AppSettings::Load()
{
    defaultVolume_ = ReadDouble(*store_, kDefaultVolumeKey, fallbackVolume_);
    clickVolumeLinear_ = ReadDouble(*store_, kClickVolumeKey, fallbackClickVolumeLinear_);
    defaultOutputDevice_ = store_->value(kOutputDeviceKey, fallbackOutputDevice_).toString();
    // The MIDI source has no fallback member, so a missing key reads as an empty string.
    currentMidiSourceName_ = store_->value(kMidiSourceKey, QString()).toString();
}

void AppSettings::Save()
{
    store_->setValue(kDefaultVolumeKey, defaultVolume_);
    store_->setValue(kOutputDeviceKey, defaultOutputDevice_);
    store_->setValue(kClickVolumeKey, clickVolumeLinear_);
    store_->setValue(kMidiSourceKey, currentMidiSourceName_);
    // sync writes to disk now rather than whenever QSettings next flushes.
    store_->sync();
}

bool AppSettings::GetShowDialog(const QString& dialogKey)
{
    // beginGroup and endGroup must pair, or later keys would be nested under "Dialogs".
    store_->beginGroup(kDialogsGroup);
    const QStringList stored = store_->value(dialogKey).toStringList();
    store_->endGroup();
    // A missing key gives an empty list and so true; otherwise QVariant's text-to-bool reads
    // "false" as false and other non-empty text as true.
    return stored.isEmpty() || QVariant(stored.first()).toBool();
}

void AppSettings::SetShowDialog(const QString& dialogKey, bool show)
{
    store_->beginGroup(kDialogsGroup);
    // Stored as a one-element list to match the toStringList read in GetShowDialog.
    store_->setValue(dialogKey, QStringList{show ? QStringLiteral("true") : QStringLiteral("false")});
    store_->endGroup();
    store_->sync();
}

std::unique_ptr<QSettings> OpenGeneralSettings(const QString& userDataFolder)
{
    return std::make_unique<QSettings>(QDir(userDataFolder).filePath(QString::fromLatin1(kGeneralSettingsFileName)),
                                       QSettings::IniFormat);
}

}  // namespace brix
