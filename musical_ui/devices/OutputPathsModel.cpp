/*
 * Holds the show's output paths as a flat Qt list model keyed by path id, for QML views and for
 * code that reads GetPaths. AddOutputPath and setData announce each path they add or change, and
 * RemoveOutputPath announces each path it takes out, so a listener can keep its own list in step.
 */
#include "OutputPathsModel.h"

#include <algorithm>

namespace brix::qt {

namespace {

QString PathText(const std::string& utf8)
{
    // Core strings are UTF-8, and fromStdString decodes them as such.
    return QString::fromStdString(utf8);
}

}  // namespace

void OutputPathsModel::AddOutputPath(const CL::OutputPath& path)
{
    // Ids stay unique among rows: a path whose id is already present overwrites that row instead
    // of adding a second one.
    const auto same = std::find_if(paths_.begin(), paths_.end(),
                                   [&path](const CL::OutputPath& row) { return row.GetId() == path.GetId(); });
    if (same != paths_.end()) {
        *same = path;
        const QModelIndex changed = index(static_cast<int>(same - paths_.begin()));
        emit dataChanged(changed, changed);
        return;
    }
    // The new row goes at the end, so its index is the old size; the begin/end pair around
    // push_back lets attached views insert it.
    const int row = static_cast<int>(paths_.size());
    beginInsertRows(QModelIndex(), row, row);
    paths_.push_back(path);
    endInsertRows();
    emit AddOutputPathSignal(path);
}

void OutputPathsModel::RemoveOutputPath(int row)
{
    if (!InRange(row))
        return;
    // Announced before the erase, since the signal passes a reference into paths_ that the erase
    // would invalidate.
    emit RemoveOutputPathSignal(paths_[static_cast<std::size_t>(row)]);
    beginRemoveRows(QModelIndex(), row, row);
    paths_.erase(paths_.begin() + row);
    endRemoveRows();
}

CL::OutputPath OutputPathsModel::GetPath(int row) const
{
    // Out-of-range rows give a default-constructed path, so the Path* accessors below read that
    // path's fields instead of failing.
    return InRange(row) ? paths_[static_cast<std::size_t>(row)] : CL::OutputPath();
}

QString OutputPathsModel::PathName(int index) const
{
    return PathText(GetPath(index).GetName());
}

QString OutputPathsModel::PathId(int index) const
{
    return PathText(GetPath(index).GetId());
}

QString OutputPathsModel::PathDeviceName(int index) const
{
    return PathText(GetPath(index).GetDeviceName());
}

QString OutputPathsModel::PathDeviceId(int index) const
{
    return PathText(GetPath(index).GetDeviceId());
}

int OutputPathsModel::rowCount(const QModelIndex& parent) const
{
    // Flat list: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(paths_.size());
}

QVariant OutputPathsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !InRange(index.row()))
        return {};
    const CL::OutputPath& path = paths_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case PathNameRole:
        return PathText(path.GetName());
    case PathIdRole:
        return PathText(path.GetId());
    case PathDeviceNameRole:
        return PathText(path.GetDeviceName());
    case PathDeviceIdRole:
        return PathText(path.GetDeviceId());
    default:
        return {};
    }
}

bool OutputPathsModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    // The role is ignored; only a value holding a whole CL::OutputPath can replace a row.
    if (!index.isValid() || !InRange(index.row()) || !value.canConvert<CL::OutputPath>())
        return false;
    const CL::OutputPath path = value.value<CL::OutputPath>();
    paths_[static_cast<std::size_t>(index.row())] = path;
    emit dataChanged(index, index);
    emit AddOutputPathSignal(path);
    return true;
}

QHash<int, QByteArray> OutputPathsModel::roleNames() const
{
    return {
        {PathNameRole, "path_name"},
        {PathIdRole, "path_id"},
        {PathDeviceNameRole, "path_device_name"},
        {PathDeviceIdRole, "path_device_id"},
    };
}

}  // namespace brix::qt
