/*
 * Keeps the change-log versions in a vector that Add, Clear and Sort change with the matching Qt
 * model notifications, so views bound to the roles stay in step; data() formats each row on demand
 * from the stored record.
 */
#include "ChangelogListModel.h"

#include <QDateTime>

#include <algorithm>

namespace brix::qt {

void ChangelogListModel::Add(const CL::ChangeLog& changeLog)
{
    // Duplicates are found with CL::ChangeLog's equality, so adding the same version twice leaves
    // one row.
    if (std::find(rows_.begin(), rows_.end(), changeLog) != rows_.end())
        return;
    const int row = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), row, row);
    rows_.push_back(changeLog);
    endInsertRows();
}

void ChangelogListModel::Clear()
{
    // Removes the front row one at a time, each removal announced on its own; an empty model emits
    // nothing.
    while (!rows_.empty()) {
        beginRemoveRows(QModelIndex(), 0, 0);
        rows_.erase(rows_.begin());
        endRemoveRows();
    }
}

void ChangelogListModel::Sort()
{
    // A reset rather than row moves: any row may change place, so views rebuild completely.
    beginResetModel();
    std::stable_sort(rows_.begin(), rows_.end(), [](const CL::ChangeLog& a, const CL::ChangeLog& b) {
        return a.GetVersion() < b.GetVersion();
    });
    endResetModel();
}

QString ChangelogListModel::GetVersionText(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return QString::fromStdString(rows_[static_cast<std::size_t>(row)].GetVersion().GetAsString());
}

int ChangelogListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ChangelogListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case VersionRole:
        return GetVersionText(index.row());
    case ModifiedRole:
        // The stored time is read as seconds since the epoch and shown in the machine's local
        // time.
        return QDateTime::fromSecsSinceEpoch(rows_[static_cast<std::size_t>(index.row())].GetModificationTime())
            .toString("MMM dd yyyy hh:mm AP");
    default:
        return {};
    }
}

QHash<int, QByteArray> ChangelogListModel::roleNames() const
{
    return {{VersionRole, "version"}, {ModifiedRole, "modified"}};
}

}  // namespace brix::qt
